// Arranging: sending a shape to the back, stepping the selection up or down the stacking
// order, aligning and distributing the selection's boxes. Every restacking is one remap of
// the shape list, so that every relation keeps naming the same shapes; moves go through
// MoveTree, so that locked shapes stay and attached link lines are routed again.
#include <algorithm>
#include <numeric>
#include <set>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"

namespace dduv {

namespace {

struct TBox {
    double l, t, r, b;
    double Width() const { return r - l; }
    double Height() const { return b - t; }
};

TBox BoxOf(const TMyShape& S) {
    TMyPoint tl, br;
    S.GetTopLeft(tl);
    S.GetBottomRight(br);
    return {tl.x, tl.y, br.x, br.y};
}

bool Overlap(const TBox& A, const TBox& B) { return A.l <= B.r && B.l <= A.r && A.t <= B.b && B.t <= A.b; }

}  // namespace

// The top-level positions from the bottom up to the shape's own turn round by one: the shape
// takes the first and each of the others the one after its own; members between stay.
void TDeDUV::SendToBack(TMyShape* AShape, bool ARecord) {
    const TUndoStepScope step(*this, "Send to Back");
    if (!AShape) return;
    if (ShapeAt(AShape->FIndex) == AShape) {
        std::vector<int> slots;
        for (int i = 0; i < AShape->FIndex; ++i)
            if (FShapes[static_cast<size_t>(i)]->FParent == -1) slots.push_back(i);
        if (!slots.empty()) {
            slots.push_back(AShape->FIndex);
            std::vector<int> moved(static_cast<size_t>(ShapeCount()));
            std::iota(moved.begin(), moved.end(), 0);
            for (size_t k = 0; k + 1 < slots.size(); ++k) moved[static_cast<size_t>(slots[k])] = slots[k + 1];
            moved[static_cast<size_t>(slots.back())] = slots.front();
            RemapShapes(moved);
        }
    }
    // Recorded before the repaint is asked for: the host may change the drawing when it is.
    if (ARecord) RecordAction({AShape}, "ACT_SENDTOBACK");
    Invalidate();
}

bool TDeDUV::BringForwardOneStep(bool ARecord) {
    const TUndoStepScope step(*this, "Bring Forward");
    const bool moved = StepSelection(true);
    if (ARecord && moved) RecordAction(TArrMyShape(FSelection), "ACT_BRINGTOFRONTBYSTEP");
    return moved;
}

bool TDeDUV::SendBackwardOneStep(bool ARecord) {
    const TUndoStepScope step(*this, "Send Backward");
    const bool moved = StepSelection(false);
    if (ARecord && moved) RecordAction(TArrMyShape(FSelection), "ACT_SENDTOBACKBYSTEP");
    return moved;
}

// Works on the list order as a sequence of old positions; each selected top-level shape is a
// block of itself and all its members. The topmost selected block steps first going up (the
// bottommost going down), and a block looks for the shape to pass only as far as the next
// selected one, so that selected blocks never pass one another. The order that results is
// applied by one remap.
bool TDeDUV::StepSelection(bool Forward) {
    const int n = ShapeCount();
    std::vector<int> unit(static_cast<size_t>(n));   // the top-level position each position belongs to
    for (int p = 0; p < n; ++p) unit[static_cast<size_t>(p)] = TopGroupOf(ShapeAt(p))->FIndex;
    std::set<int> selected;
    for (TMyShape* s : FSelection)
        if (InShapeList(s)) selected.insert(TopGroupOf(s)->FIndex);
    std::vector<int> movers(selected.begin(), selected.end());
    if (Forward) std::reverse(movers.begin(), movers.end());

    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    const auto isTop = [&unit](int old) { return unit[static_cast<size_t>(old)] == old; };
    for (int u : movers) {
        const int at = static_cast<int>(std::find(order.begin(), order.end(), u) - order.begin());
        const TBox box = BoxOf(*ShapeAt(u));
        int target = -1, next = -1;
        for (int i = Forward ? at + 1 : at - 1; i >= 0 && i < n; i += Forward ? 1 : -1) {
            const int old = order[static_cast<size_t>(i)];
            if (!isTop(old)) continue;
            if (selected.count(old)) break;   // selected blocks keep their order among themselves
            if (next < 0) next = old;
            if (Overlap(box, BoxOf(*ShapeAt(old)))) {
                target = old;
                break;
            }
        }
        if (target < 0) target = next;
        if (target < 0) continue;
        std::vector<int> block, rest;
        for (int old : order) (unit[static_cast<size_t>(old)] == u ? block : rest).push_back(old);
        const auto inTarget = [&unit, target](int old) { return unit[static_cast<size_t>(old)] == target; };
        auto where = Forward ? std::find_if(rest.rbegin(), rest.rend(), inTarget).base()
                             : std::find_if(rest.begin(), rest.end(), inTarget);
        rest.insert(where, block.begin(), block.end());
        order = std::move(rest);
    }

    std::vector<int> newPositionOf(static_cast<size_t>(n));
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        newPositionOf[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
        changed = changed || order[static_cast<size_t>(i)] != i;
    }
    if (!changed) return false;
    RemapShapes(newPositionOf);
    Invalidate();
    return true;
}

namespace {

// The selected shapes that arranging places: top-level, in the list, not link lines (those
// follow the shapes they are attached to).
struct TPlaced {
    TMyShape* Shape;
    TBox Box;
};

}  // namespace

bool TDeDUV::AlignSelection(TAlign AAlign) {
    const TUndoStepScope step(*this, "Align");
    std::vector<TPlaced> placed;
    for (TMyShape* s : FSelection)
        if (InShapeList(s) && !s->IsLinkLine()) placed.push_back({s, BoxOf(*s)});
    if (placed.size() < 2) return false;
    TBox all = placed.front().Box;
    for (const TPlaced& p : placed)
        all = {std::min(all.l, p.Box.l), std::min(all.t, p.Box.t), std::max(all.r, p.Box.r), std::max(all.b, p.Box.b)};
    std::vector<TMyShape*> movable;
    for (const TPlaced& p : placed)
        if (!p.Shape->FLocked) movable.push_back(p.Shape);
    if (movable.empty()) return false;

    RecordAction(movable, "ACT_ALIGN");
    for (const TPlaced& p : placed) {
        if (p.Shape->FLocked) continue;
        double dx = 0, dy = 0;
        switch (AAlign) {
            case TAlign::Left: dx = all.l - p.Box.l; break;
            case TAlign::Centre: dx = (all.l + all.r) / 2 - (p.Box.l + p.Box.r) / 2; break;
            case TAlign::Right: dx = all.r - p.Box.r; break;
            case TAlign::Top: dy = all.t - p.Box.t; break;
            case TAlign::Middle: dy = (all.t + all.b) / 2 - (p.Box.t + p.Box.b) / 2; break;
            case TAlign::Bottom: dy = all.b - p.Box.b; break;
        }
        MoveTree(p.Shape, dx, dy);
    }
    for (TMyShape* s : movable) RerouteLinkLinesOf(s);
    Invalidate();
    return true;
}

bool TDeDUV::DistributeSelection(bool Horizontal) {
    const TUndoStepScope step(*this, "Distribute");
    std::vector<TPlaced> placed;
    for (TMyShape* s : FSelection)
        if (InShapeList(s) && !s->IsLinkLine()) placed.push_back({s, BoxOf(*s)});
    if (placed.size() < 3) return false;
    const auto lo = [Horizontal](const TBox& b) { return Horizontal ? b.l : b.t; };
    const auto size = [Horizontal](const TBox& b) { return Horizontal ? b.Width() : b.Height(); };
    std::stable_sort(placed.begin(), placed.end(), [&](const TPlaced& a, const TPlaced& b) {
        return lo(a.Box) + size(a.Box) / 2 < lo(b.Box) + size(b.Box) / 2;
    });
    std::vector<TMyShape*> movable;
    for (size_t i = 1; i + 1 < placed.size(); ++i)
        if (!placed[i].Shape->FLocked) movable.push_back(placed[i].Shape);
    if (movable.empty()) return false;

    double sizes = 0;
    for (const TPlaced& p : placed) sizes += size(p.Box);
    const TBox& first = placed.front().Box;
    const TBox& last = placed.back().Box;
    const double gap = (lo(last) + size(last) - lo(first) - sizes) / static_cast<double>(placed.size() - 1);

    RecordAction(movable, "ACT_DISTRIBUTE");
    double at = lo(first) + size(first) + gap;
    for (size_t i = 1; i + 1 < placed.size(); ++i) {
        const TPlaced& p = placed[i];
        if (!p.Shape->FLocked) {
            const double d = at - lo(p.Box);
            MoveTree(p.Shape, Horizontal ? d : 0, Horizontal ? 0 : d);
        }
        at += size(p.Box) + gap;
    }
    for (TMyShape* s : movable) RerouteLinkLinesOf(s);
    Invalidate();
    return true;
}

}  // namespace dduv
