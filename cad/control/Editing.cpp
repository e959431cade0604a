// Editing the selection as a whole: selecting everything, nudging, grouping and ungrouping.
// Each operation is one undo step and one journal action; groups keep the relation rules
// every operation relies on (a group's member list and its members' parent name each other,
// members stay ordinary shapes of the list).
#include <algorithm>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"
#include "cad/shapes/MyGroup.h"
#include "cad/shapes/MyLinkLine.h"

namespace dduv {

void TDeDUV::SelectAll() {
    ClearSelection();
    // Top-level shapes are their own outermost groups, each once: no need to look for them
    // in the selection as AddToSelection does.
    for (TMyShape* s : FShapes)
        if (s->FParent == -1 && IsShown(s)) FSelection.push_back(s);
    Invalidate();
}

// The selected top-level shapes that are in the list, bottom first.
static std::vector<TMyShape*> SelectedTops(const TDeDUV& Cad) {
    std::vector<TMyShape*> tops;
    for (TMyShape* s : Cad.Selection())
        if (Cad.ShapeAt(s->Index()) == s && s->Parent() == -1) tops.push_back(s);
    std::sort(tops.begin(), tops.end(), [](const TMyShape* a, const TMyShape* b) { return a->Index() < b->Index(); });
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    return tops;
}

// A link line moves with the nudge only when no end holds it to a shape.
static bool NudgeMoves(const TMyShape& S) {
    if (!S.IsLinkLine()) return !S.Locked();
    const auto& l = static_cast<const TMyLinkLine&>(S);
    return !S.Locked() && l.StartShape() < 0 && l.EndShape() < 0;
}

bool TDeDUV::NudgeSelection(int dx, int dy) {
    const TUndoStepScope step(*this, "Move");
    if (dx == 0 && dy == 0) return false;
    std::vector<TMyShape*> moving;
    for (TMyShape* s : SelectedTops(*this))
        if (NudgeMoves(*s)) moving.push_back(s);
    if (moving.empty()) return false;
    RecordAction(moving, "ACT_CHANGE");
    const double z = FSettings.Zoom;
    for (TMyShape* s : moving) MoveTree(s, dx / z, dy / z);
    for (TMyShape* s : moving) RerouteLinkLinesOf(s);
    FModified = true;
    Invalidate();
    return true;
}

// The group's box is the bounds of its members' boxes; it goes into the list just above its
// topmost member, so the drawing looks as before, and on that member's layer.
bool TDeDUV::GroupSelection(bool ACombine) {
    const TUndoStepScope step(*this, ACombine ? "Combine" : "Group");
    const std::vector<TMyShape*> members = SelectedTops(*this);
    if (members.size() < 2 || FLayers.empty()) return false;
    std::unique_ptr<TMyShape> group = CreateShapeByClassName(ACombine ? "TMyCombine" : "TMyGroup", this);
    TMyPoint lo{}, hi{};
    for (size_t i = 0; i < members.size(); ++i) {
        TMyPoint tl, br;
        members[i]->GetTopLeft(tl);
        members[i]->GetBottomRight(br);
        lo = i == 0 ? tl : TMyPoint{std::min(lo.x, tl.x), std::min(lo.y, tl.y)};
        hi = i == 0 ? br : TMyPoint{std::max(hi.x, br.x), std::max(hi.y, br.y)};
    }
    const double z = FSettings.Zoom;
    const auto zoomed = [z](float x, float y) {
        return TMyPoint{static_cast<float>(x * z), static_cast<float>(y * z)};
    };
    group->AddZoomedPoint(zoomed(lo.x, lo.y));
    group->AddZoomedPoint(zoomed(hi.x, lo.y));
    group->AddZoomedPoint(zoomed(hi.x, hi.y));
    group->AddZoomedPoint(zoomed(lo.x, hi.y));
    group->FLinkPoints.clear();
    group->SetName("Shape" + std::to_string(FNextShapeNo));
    group->TMyShape::AfterCreate({}, {});   // rotation centre and label anchor
    const int top = members.back()->FIndex;
    group->FLayerId = members.back()->FLayerId;
    TMyShape* g = group.get();
    if (!AppendShape(g, true, false)) return false;
    group.release();   // owned by the list now

    // Into place just above the topmost member: the shapes above it move up by one.
    const int n = ShapeCount();
    std::vector<int> tail(static_cast<size_t>(n - top - 1));
    for (int i = top + 1; i < n - 1; ++i) tail[static_cast<size_t>(i - top - 1)] = i + 1;
    tail.back() = top + 1;
    RemapShapes(TPositionMap(top + 1, tail));

    for (TMyShape* m : members) {
        ShapeWillChange(m);
        m->FParent = g->FIndex;
        g->FChildren.push_back(m->FIndex);
        ShapeChanged(m);
    }
    ShapeChanged(g);
    RecordAction({g}, "ACT_GROUP");
    ClearSelection();
    AddToSelection(g);
    FModified = true;
    Invalidate();
    return true;
}

// Each selected group (not locked) gives its direct members back to the top level and goes.
bool TDeDUV::UngroupSelection() {
    const TUndoStepScope step(*this, "Ungroup");
    std::vector<TMyShape*> groups;
    for (TMyShape* s : SelectedTops(*this))
        if (IsGroupKind(s) && !s->FLocked) groups.push_back(s);
    if (groups.empty()) return false;
    std::vector<int> freed;   // shape numbers of the former members
    std::vector<int> leaving;
    for (TMyShape* g : groups) {
        RecordAction({g}, "ACT_UNGROUP");
        for (int m : g->FChildren) {
            TMyShape* member = ShapeAt(m);
            if (!member) continue;
            ShapeWillChange(member);
            member->FParent = -1;
            ShapeChanged(member);
            freed.push_back(member->FShapeNo);
        }
        ShapeWillChange(g);
        g->FChildren.clear();
        leaving.push_back(g->FIndex);
    }
    RemoveListed(std::move(leaving));
    for (int no : freed)
        if (TMyShape* s = FindShapeByNo(no)) AddToSelection(s);
    FModified = true;
    Invalidate();
    return true;
}

}  // namespace dduv
