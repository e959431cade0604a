// Deleting shapes (a shape with its members; the shape list renumbers what stays) and
// layers (with their shapes).
#include <algorithm>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"

namespace dduv {

namespace {

// Members first, then the shape unless it is locked (its members may still go): Leave(position)
// for each shape that leaves.
template <typename LeaveFn>
void CollectForDeletion(TDeDUV& cad, TMyShape& shape, LeaveFn&& Leave) {
    WalkShapeTree(cad, shape, TTreeOrder::MembersFirst, [&cad, &Leave](TMyShape& t) {
        if (!t.Locked() && cad.ShapeAt(t.Index()) == &t) Leave(t.Index());
    });
}

const std::vector<int>& NoPositions() {
    static const std::vector<int> none;
    return none;
}

// The positions a batch of deletions has taken so far, while the list still holds them: where
// each position will stand once they are gone (a count of the gone positions before it, kept
// in a binary indexed tree, so that each answer costs the logarithm of the list's length).
class TGoneSoFar : public TPositionMap {
public:
    explicit TGoneSoFar(int Count)
        : TPositionMap(0, NoPositions()), FCount(Count), FGone(static_cast<size_t>(Count), 0), FTree(static_cast<size_t>(Count) + 1, 0) {}

    void Take(int Position) {
        if (Position < 0 || Position >= FCount || FGone[static_cast<size_t>(Position)]) return;
        FGone[static_cast<size_t>(Position)] = 1;
        for (int i = Position + 1; i <= FCount; i += i & -i) ++FTree[static_cast<size_t>(i)];
    }
    bool Taken(int Position) const { return FGone[static_cast<size_t>(Position)] != 0; }

    int NewPosition(int Old) const override {
        if (Old < 0 || Old >= FCount) return Old;
        if (FGone[static_cast<size_t>(Old)]) return -1;
        int before = 0;
        for (int i = Old; i > 0; i -= i & -i) before += FTree[static_cast<size_t>(i)];
        return Old - before;
    }

    std::vector<int> Positions() const {
        std::vector<int> out;
        for (int i = 0; i < FCount; ++i)
            if (FGone[static_cast<size_t>(i)]) out.push_back(i);
        return out;
    }

private:
    int FCount;
    std::vector<char> FGone;
    std::vector<int> FTree;
};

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

    std::vector<int> leaving;
    CollectForDeletion(*this, *s, [&leaving](int p) { leaving.push_back(p); });
    RemoveListed(std::move(leaving));
    return true;
}

// The shapes that stay close up in their order; every reference to one that leaves (a link
// line's end, a member entry, a group) goes with it. The selection is emptied; a shape being
// drawn stays. Only the list from the first position that leaves on moves.
void TDeDUV::RemoveListed(std::vector<int> Leaving) {
    const int n = ShapeCount();
    std::sort(Leaving.begin(), Leaving.end());
    Leaving.erase(std::unique(Leaving.begin(), Leaving.end()), Leaving.end());
    Leaving.erase(std::remove_if(Leaving.begin(), Leaving.end(), [n](int p) { return p < 0 || p >= n; }), Leaving.end());
    const int from = Leaving.empty() ? n : Leaving.front();
    std::vector<int> tail(static_cast<size_t>(n - from));
    int next = from;
    size_t k = 0;
    for (int i = from; i < n; ++i) {
        const bool leaves = k < Leaving.size() && Leaving[k] == i;
        k += leaves;
        tail[static_cast<size_t>(i - from)] = leaves ? -1 : next++;
    }
    RemapShapes(TPositionMap(from, tail));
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
    std::vector<char> collected(static_cast<size_t>(ShapeCount()), 0);
    std::vector<int> leaving;
    bool any = false;
    for (const THeldShape& h : held) {
        TMyShape* s = Refind(h);
        if (!s || s->FLocked || collected[static_cast<size_t>(s->FIndex)]) continue;
        RecordAction({s}, "ACT_DELETE");
        CollectForDeletion(*this, *s, [&](int p) {
            collected[static_cast<size_t>(p)] = 1;
            leaving.push_back(p);
        });
        any = true;
    }
    if (!any) return false;
    RemoveListed(std::move(leaving));
    FModified = true;
    Invalidate();
    return true;
}

// The journal gets what one DeleteShape after the other would record, each copy with the
// positions it would have had once the shapes before it were gone; actions that would leave
// the journal again before the batch ends are only noted for the undo step. The list changes
// once, at the end.
bool TDeDUV::DeleteTopShapes(const std::vector<TMyShape*>& Tops) {
    bool result = true;
    int actions = 0;
    for (const TMyShape* s : Tops) actions += !s->FLocked;
    const int pushedOut = std::max(0, actions - static_cast<int>(FUndoRedoSize));
    TGoneSoFar gone(ShapeCount());
    int action = 0;
    for (TMyShape* s : Tops) {
        result = !s->FLocked;
        if (!result) continue;
        RecordActionAt({s}, "ACT_DELETE", &gone, action++ >= pushedOut);
        CollectForDeletion(*this, *s, [&gone](int p) { gone.Take(p); });
    }
    RemoveListed(gone.Positions());
    return result;
}

bool TDeDUV::DeleteLayer(int ALayerId) {
    const TUndoStepScope step(*this, "Delete Layer");
    bool result = true;
    ClearSelection();
    FCurrentShape = nullptr;
    const int at = IndexOfLayer(ALayerId);
    if (at < 0) return false;
    const auto onThisLayer = [ALayerId](const TMyShape* s) { return s->FParent == -1 && s->FLayerId == ALayerId; };
    if (OnShapeDeleted) {
        // The host hears of each shape with the ones before it gone, and may change the
        // drawing in between: one deletion after the other.
        std::vector<int> numbers;
        for (TMyShape* s : FShapes)
            if (onThisLayer(s)) numbers.push_back(s->FShapeNo);
        for (int no : numbers) result = DeleteShape(no, true);
    } else {
        std::vector<TMyShape*> tops;
        for (TMyShape* s : FShapes)
            if (onThisLayer(s)) tops.push_back(s);
        if (!tops.empty()) result = DeleteTopShapes(tops);
    }
    // A layer that still holds a top-level shape (a locked one, wherever it stood in the
    // list, or a locked member its deleted group left behind) stays: without its layer that
    // shape would never be painted or picked again.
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
