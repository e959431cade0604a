// Deleting shapes (a shape with its members; the shape list renumbers what stays) and
// layers (with their shapes).
#include <algorithm>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"

namespace dduv {

namespace {

// Members first, then the shape unless it is locked (its members may still go): the list
// positions that leave.
void CollectForDeletion(TDeDUV& cad, TMyShape& shape, std::vector<char>& leaving) {
    WalkShapeTree(cad, shape, TTreeOrder::MembersFirst, [&cad, &leaving](TMyShape& t) {
        if (!t.Locked() && cad.ShapeAt(t.Index()) == &t) leaving[static_cast<size_t>(t.Index())] = 1;
    });
}

}  // namespace

bool TDeDUV::DeleteShape(int AShapeNo, bool ARecord) {
    const TUndoStepScope step(*this, "Delete");
    TMyShape* s = FindShapeByNo(AShapeNo);
    if (!s || s->FLocked) return false;
    FireEvent(OnShapeDeleted, s);
    // The handler may have deleted this shape (then this call deletes nothing), deleted
    // others so that it moved, or locked it: look again.
    s = FindShapeByNo(AShapeNo);
    if (!s || s->FLocked) return false;
    if (ARecord) RecordAction({s}, "ACT_DELETE");

    std::vector<char> leaving(static_cast<size_t>(ShapeCount()), 0);
    CollectForDeletion(*this, *s, leaving);
    RemoveListed(leaving);
    return true;
}

// The shapes that stay close up in their order; every reference to one that leaves (a link
// line's end, a member entry, a group) goes with it. The selection is emptied; a shape being
// drawn stays.
void TDeDUV::RemoveListed(const std::vector<char>& Leaving) {
    std::vector<int> newPositionOf(Leaving.size(), -1);
    int next = 0;
    for (size_t i = 0; i < Leaving.size(); ++i)
        if (!Leaving[i]) newPositionOf[i] = next++;
    RemapShapes(newPositionOf);
    ClearSelection();
    if (FCurrentShape != FShapeUnderConstruction.get()) FCurrentShape = nullptr;
}

// The host hears of every shape first (and may change the drawing then); what is still
// there and unlocked afterwards goes in one change of the list.
bool TDeDUV::DeleteSelection() {
    const TUndoStepScope step(*this, "Delete");
    std::vector<THeldShape> held;
    for (TMyShape* s : FSelection)
        if (!s->FLocked) held.push_back(Hold(s));
    if (held.empty()) return false;
    if (OnShapeDeleted)
        for (const THeldShape& h : held)
            if (TMyShape* s = Refind(h)) FireEvent(OnShapeDeleted, s);
    std::vector<char> leaving(static_cast<size_t>(ShapeCount()), 0);
    bool any = false;
    for (const THeldShape& h : held) {
        TMyShape* s = Refind(h);
        if (!s || s->FLocked || leaving[static_cast<size_t>(s->FIndex)]) continue;
        RecordAction({s}, "ACT_DELETE");
        CollectForDeletion(*this, *s, leaving);
        any = true;
    }
    if (!any) return false;
    RemoveListed(leaving);
    FModified = true;
    Invalidate();
    return true;
}

bool TDeDUV::DeleteLayer(int ALayerId) {
    const TUndoStepScope step(*this, "Delete Layer");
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
