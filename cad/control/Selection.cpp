// Selection list, selecting by number, stacking (bring to front and the index
// swap it rests on), and the flip, lock, move and rotate trees over members.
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
    while (!FSelection.empty()) RemoveFromSelection(FSelection.front());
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

void TDeDUV::BringToFront(TMyShape* AShape, bool ARecord) {
    if (!AShape) return;
    while (TMyShape* t = NextTopLevelShape(AShape->FIndex)) SwapShapes(AShape, t);
    Invalidate();
    if (ARecord) RecordAction({AShape}, "ACT_BRINGTOFRONT");
}

void TDeDUV::SwapShapes(TMyShape* A, TMyShape* B) {
    if (!A || !B || A == B) return;
    const int a = A->FIndex, b = B->FIndex;
    auto swapped = [a, b](int v) { return v == a ? b : v == b ? a : v; };
    for (TMyShape* s : FShapes) {
        s->SwapLinkEnds(a, b);
        s->FParent = swapped(s->FParent);
        for (int& i : s->FLinkLines) i = swapped(i);
        for (int& i : s->FChildren) i = swapped(i);
    }
    FShapes[static_cast<size_t>(b)] = A;
    A->FIndex = b;
    FShapes[static_cast<size_t>(a)] = B;
    B->FIndex = a;
}

void TDeDUV::FlipTree(TMyShape* S, bool Horizontal) {
    WalkShapeTree(*this, *S, TTreeOrder::MembersFirst, [this, Horizontal](TMyShape& m) {
        if (m.FLocked) return;
        if (Horizontal) m.FlipHorz();
        else m.FlipVert();
        RerouteLinkLines(&m);
    });
}

void TDeDUV::FlipShapeHorz(TMyShape* AShape) {
    if (!AShape || AShape->IsLinkLine()) return;
    RecordAction({AShape}, "ACT_CHANGE");
    FlipTree(AShape, true);
}

void TDeDUV::FlipShapeVert(TMyShape* AShape) {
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
    WalkShapeTree(*this, *Shape, TTreeOrder::ShapeFirst, [&Centre, Angle](TMyShape& m) {
        if (!m.FLocked) m.Rotate(Centre, Angle);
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
    WalkShapeTree(*this, *Shape, TTreeOrder::MembersFirst, [dx, dy](TMyShape& m) {
        if (!m.FLocked) m.MoveBy(dx, dy);
    });
}

}  // namespace dduv
