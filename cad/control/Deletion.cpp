// Deleting shapes (members before their group, every list-position reference
// renumbered as entries leave) and layers (with their shapes).
#include <algorithm>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"

namespace dduv {

namespace {

// Members first, then the shape unless it is locked (its members may still go).
void CollectForDeletion(TDeDUV& cad, TMyShape& shape, std::vector<int>& numbers) {
    WalkShapeTree(cad, shape, TTreeOrder::MembersFirst, [&cad, &numbers](TMyShape& t) {
        if (t.Locked()) return;
        for (int idx : t.LinkLines())
            if (TMyShape* line = cad.ShapeAt(idx)) line->DetachLinkEndsAt(t.Index());
        t.DetachFromAttachedShapes(t.Index());
        numbers.push_back(t.ShapeNo());
    });
}

// Removes every entry equal to Position and moves the entries above it down by one.
void DropPosition(TMyShapeNo& List, int Position) {
    List.erase(std::remove(List.begin(), List.end(), Position), List.end());
    for (int& i : List)
        if (i > Position) --i;
}

}  // namespace

bool TDeDUV::DeleteShape(int AShapeNo, bool ARecord) {
    TMyShape* s = FindShapeByNo(AShapeNo);
    if (!s || s->FLocked) return false;
    FireEvent(OnShapeDeleted, s);
    // The handler may have deleted this shape (then this call deletes nothing), deleted
    // others so that it moved, or locked it: look again.
    s = FindShapeByNo(AShapeNo);
    if (!s || s->FLocked) return false;
    if (ARecord) RecordAction({s}, "ACT_DELETE");

    std::vector<int> numbers;
    CollectForDeletion(*this, *s, numbers);
    for (int no : numbers) {
        const int b = IndexOfShapeNo(no);
        if (b < 0) continue;
        // References to the removed position go with it: left in place they would name
        // whichever shape moves down into it (a kept locked member would join a stranger's
        // group, a group could end up listing its own group as a member and loop).
        for (TMyShape* u : FShapes) {
            if (u->FParent == b) u->FParent = -1;
            else if (u->FParent > b) --u->FParent;
            DropPosition(u->FChildren, b);
            DropPosition(u->FLinkLines, b);
            u->ShiftLinkEndsAbove(b);
        }
        // A line being drawn follows the list like any listed one.
        if (FShapeUnderConstruction) FShapeUnderConstruction->ShiftLinkEndsAbove(b);
        TMyShape* gone = FShapes[static_cast<size_t>(b)];
        FShapes.erase(FShapes.begin() + b);
        ShapeListChanged();
        for (int i = b; i < ShapeCount(); ++i) FShapes[static_cast<size_t>(i)]->FIndex = i;
        if (FShapeUnderMouse == gone) FShapeUnderMouse = nullptr;
        if (FHighlightShape == gone) ClearHotHighlight();
        if (FSelectedChild == gone) FSelectedChild = nullptr;
        RemoveFromSelection(gone);
        delete gone;
    }
    ClearSelection();
    if (FCurrentShape != FShapeUnderConstruction.get()) FCurrentShape = nullptr;   // a shape being drawn stays
    return true;
}

bool TDeDUV::DeleteLayer(int ALayerId) {
    bool result = true;
    ClearSelection();
    FCurrentShape = nullptr;
    const int at = IndexOfLayer(ALayerId);
    if (at < 0) return false;
    std::vector<int> numbers;
    for (TMyShape* s : FShapes)
        if (s->FParent == -1 && s->FLayerId == ALayerId) numbers.push_back(s->FShapeNo);
    for (int no : numbers) result = DeleteShape(no, true);
    // A layer that still holds a top-level shape (a locked one, wherever it stood in the
    // list, or a locked member its deleted group left behind) stays: without its layer that
    // shape would never be painted or picked again.
    const auto onThisLayer = [ALayerId](const TMyShape* s) { return s->FParent == -1 && s->FLayerId == ALayerId; };
    if (std::any_of(FShapes.begin(), FShapes.end(), onThisLayer)) result = false;
    if (result) {
        const LayerRec gone = FLayers[static_cast<size_t>(at)];
        FLayers.erase(FLayers.begin() + at);
        // The current layer names a layer that exists before the host hears of it: a shape
        // its handler adds would otherwise go to the removed layer, never to be painted.
        FCurrentLayer = FLayers.empty() ? -1 : FLayers.front().Id;
        FireEvent(OnDeleteLayer, gone.Id, gone.Name, gone.Visible);
    }
    Invalidate();
    return result;
}

bool TDeDUV::DeleteAllLayers() {
    std::vector<int> ids;
    for (const LayerRec& l : FLayers) ids.push_back(l.Id);
    bool result = true;
    for (int id : ids) result = DeleteLayer(id);
    // Ids start over only when every layer is gone: a layer kept for its locked shapes would
    // otherwise share its id with the next new layer, and new shapes would go to no layer.
    result = result && FLayers.empty();
    if (result) {
        FCurrentLayer = -1;
        FNextLayerId = 0;
    }
    return result;
}

}  // namespace dduv
