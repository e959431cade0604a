// Selection list, selecting by number, stacking (bring to front and the swap, both a
// remap of the shape list), and the flip, lock, move and rotate trees over members.
#include <algorithm>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"

namespace dduv {

int TDeDUV::IndexInSelection(const TMyShape* AShape) const {
    auto it = std::find(FSelection.begin(), FSelection.end(), AShape);
    return it == FSelection.end() ? -1 : static_cast<int>(it - FSelection.begin());
}

int TDeDUV::AddToSelection(TMyShape* AShape) {
    if (!AShape) return -1;
    TMyShape* top = TopGroupOf(AShape);
    const int at = IndexInSelection(top);
    if (at >= 0) return at;
    FSelection.push_back(top);
    return SelectedCount() - 1;
}

void TDeDUV::RemoveFromSelection(TMyShape* AShape) {
    const int at = IndexInSelection(AShape);
    if (at < 0) return;
    if (AShape == FCurrentShape) FCurrentShape = nullptr;
    FSelection.erase(FSelection.begin() + at);
}

void TDeDUV::ClearSelection() {
    if (std::find(FSelection.begin(), FSelection.end(), FCurrentShape) != FSelection.end()) FCurrentShape = nullptr;
    FSelection.clear();
}

void TDeDUV::ClearSelectionAndRepaint() {
    ClearSelection();
    Invalidate();
}

bool TDeDUV::SelectShapeByNo(int AShapeNo, bool AExclusive) {
    TMyShape* s = FindShapeByNo(AShapeNo);
    if (!s) return false;
    FireEvent(OnShapeSelected, FSelection.empty() ? nullptr : FSelection.front(), s);
    s = FindShapeByNo(AShapeNo);   // the handler may have deleted it
    if (!s) return false;
    if (AExclusive) ClearSelection();
    AddToSelection(s);
    Invalidate();
    return true;
}

// The shape climbs past every top-level shape above it, as if exchanged with each in turn,
// in one pass: the top-level positions from its own up turn round by one, the shape takes
// the last and each of the others the one before its own; members between stay.
void TDeDUV::BringToFront(TMyShape* AShape, bool ARecord) {
    const TUndoStepScope step(*this, "Bring to Front");
    if (!AShape) return;
    if (ShapeAt(AShape->FIndex) == AShape) {
        std::vector<int> slots{AShape->FIndex};
        for (int i = AShape->FIndex + 1; i < ShapeCount(); ++i)
            if (FShapes[static_cast<size_t>(i)]->FParent == -1) slots.push_back(i);
        if (slots.size() > 1) RotateSlotsToFront(slots);
    }
    // Recorded before the repaint is asked for: the host may change the drawing when it is.
    if (ARecord) RecordAction({AShape}, "ACT_BRINGTOFRONT");
    Invalidate();
}

void TDeDUV::RotateSlotsToFront(const std::vector<int>& Slots) {
    // Where each position's shape goes.
    std::vector<int> moved(static_cast<size_t>(ShapeCount()));
    for (size_t i = 0; i < moved.size(); ++i) moved[i] = static_cast<int>(i);
    for (size_t k = 1; k < Slots.size(); ++k) moved[static_cast<size_t>(Slots[k])] = Slots[k - 1];
    moved[static_cast<size_t>(Slots.front())] = Slots.back();
    RemapShapes(moved);
}

void TDeDUV::SwapShapes(TMyShape* A, TMyShape* B) {
    if (!A || !B || A == B || !InShapeList(A) || !InShapeList(B)) return;
    std::vector<int> swapped(static_cast<size_t>(ShapeCount()));
    for (size_t i = 0; i < swapped.size(); ++i) swapped[i] = static_cast<int>(i);
    std::swap(swapped[static_cast<size_t>(A->FIndex)], swapped[static_cast<size_t>(B->FIndex)]);
    RemapShapes(swapped);
}

// Every member turns about the centre of the outermost group, taken once before any of them
// moves; the link lines of the flipped shapes follow once the whole tree has flipped.
void TDeDUV::FlipTree(TMyShape* S, bool Horizontal) {
    const TMyPoint centre = S->OuterRotateCentre();
    std::vector<TMyShape*> flipped;
    WalkShapeTree(*this, *S, TTreeOrder::MembersFirst, [this, Horizontal, &centre, &flipped](TMyShape& m) {
        if (m.FLocked) return;
        if (Horizontal) m.FlipHorz(centre);
        else m.FlipVert(centre);
        ShapeChanged(&m);
        flipped.push_back(&m);
    });
    for (TMyShape* m : flipped) RerouteLinesAt(*m);
    Invalidate();   // after the walk: the host may change the drawing when told
}

void TDeDUV::FlipShapeHorz(TMyShape* AShape) {
    const TUndoStepScope step(*this, "Flip");
    if (!AShape || AShape->IsLinkLine()) return;
    RecordAction({AShape}, "ACT_CHANGE");
    FlipTree(AShape, true);
}

void TDeDUV::FlipShapeVert(TMyShape* AShape) {
    const TUndoStepScope step(*this, "Flip");
    if (!AShape || AShape->IsLinkLine()) return;
    RecordAction({AShape}, "ACT_CHANGE");
    FlipTree(AShape, false);
}

void TDeDUV::SetLockedTree(TMyShape* AShape, bool AValue) {
    if (!AShape) return;
    WalkShapeTree(*this, *AShape, TTreeOrder::MembersFirst, [AValue](TMyShape& m) { m.FLocked = AValue; });
}

void TDeDUV::RotateTree(TMyShape* Shape, const TMyPoint& Centre, double Angle) {
    if (!Shape) return;
    WalkShapeTree(*this, *Shape, TTreeOrder::ShapeFirst, [this, &Centre, Angle](TMyShape& m) {
        if (!m.FLocked) m.Rotate(Centre, Angle);
        ShapeChanged(&m);
    });
}

void TDeDUV::ScaleTree(TMyShape* Shape, const TMyPoint& Origin, const TMyPoint& Centre, double sx, double sy,
                       float FrameAngle) {
    if (!Shape) return;
    WalkShapeTree(*this, *Shape, TTreeOrder::MembersFirst, [&](TMyShape& m) {
        if (!m.FLocked) m.ScaleInFrame(Origin, Centre, sx, sy, FrameAngle);
    });
}

void TDeDUV::MoveTree(TMyShape* Shape, double dx, double dy) {
    if (!Shape) return;
    WalkShapeTree(*this, *Shape, TTreeOrder::MembersFirst, [this, dx, dy](TMyShape& m) {
        if (!m.FLocked) m.MoveBy(dx, dy);
        ShapeChanged(&m);
    });
}

}  // namespace dduv
