// Link point markers and junctions: the square around the press point, the
// cross and the dot, and a junction's split of the link line it is dropped on.
#include "cad/shapes/MyLinkPoint.h"

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "toolkit/Canvas.h"
#include "toolkit/Rounding.h"

namespace dduv {

namespace {

// The pen colour fills: a junction's dot and a marker's strokes are one colour.
void PenColouredBrush(TCanvas& Canvas) {
    Canvas.Brush().SetColor(Canvas.Pen().Color());
    Canvas.Brush().SetStyle(bsSolid);
}

}  // namespace

// ---------------------------------------------------------------- TMyLinkPoint

void TMyLinkPoint::AddPoint(const TPoint& Pt) {
    if (PointCount() > 0) return;
    const Extended h = Zoom() * FSize / 2;
    const Extended x = Pt.X, y = Pt.Y;
    auto corner = [](Extended cx, Extended cy) { return TMyPoint{static_cast<float>(cx), static_cast<float>(cy)}; };
    AddZoomedPoint(corner(x - h, y - h));
    AddZoomedPoint(corner(x + h, y - h));
    AddZoomedPoint(corner(x + h, y + h));
    AddZoomedPoint(corner(x - h, y + h));
}

void TMyLinkPoint::DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint&) {
    Canvas.Ellipse(StartPt.X, StartPt.Y, SaturatedAdd(StartPt.X, FSize), SaturatedAdd(StartPt.Y, FSize));
}

int TMyLinkPoint::HotPointAt(const TPoint&) {
    FHotIndex = -1;
    return -1;
}

void TMyLinkPoint::AssignShape(const TMyShape& Source) {
    TMyRectangle::AssignShape(Source);
    if (const auto* marker = dynamic_cast<const TMyLinkPoint*>(&Source); marker && marker != this)
        FSize = marker->FSize;
}

TRect TMyLinkPoint::DotBox() const {
    TMyPoint a, c;
    GetZoomedPoint(0, a);
    GetZoomedPoint(2, c);
    const TPoint p = MyPointToPoint(a), q = MyPointToPoint(c);
    return {p.X, p.Y, q.X, q.Y};
}

void TMyLinkPoint::Draw(TCanvas& Canvas) {
    if (!HasCorners()) return;
    ApplyPenAndBrush(Canvas);
    PenColouredBrush(Canvas);
    for (int i : {0, 1}) {
        TMyPoint a, b;
        GetZoomedPoint(i, a);
        GetZoomedPoint(i + 2, b);
        DrawSegment(Canvas, a, b);
    }
}

// ---------------------------------------------------------------- TMyLineLinkLine

void TMyLineLinkLine::AddPoint(const TPoint& Pt) {
    const bool fresh = PointCount() == 0;
    TMyLinkPoint::AddPoint(Pt);
    if (!fresh || !HasCorners()) return;
    FLinkPoints = {Centre()};   // link lines attach here, always as link point 0
}

void TMyLineLinkLine::Draw(TCanvas& Canvas) {
    if (!HasCorners()) return;
    ApplyPenAndBrush(Canvas);
    PenColouredBrush(Canvas);
    const TRect r = DotBox();
    Canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
}

void TMyLineLinkLine::DrawHotPoints(TCanvas& Canvas) {
    if (!HasCorners()) return;
    ApplyPenAndBrush(Canvas);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(clLime);
    Canvas.Pen().SetColor(clBlack);
    const TRect r = DotBox();
    Canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
}

// Dropped on a link line, the junction splits it there and moves onto the line.
void TMyLineLinkLine::AfterCreate(const TPoint&, const TPoint&) {
    if (!FCAD || !HasCorners()) return;
    TMyPoint c = Centre();
    TMyLinkLine* line = nullptr;
    const int j = FCAD->LinkLineSegmentAt(c, line, nullptr);
    if (j < 0 || !line) return;
    if (!FCAD->SplitLinkLineAtJunction(c, line, this, j)) return;
    const Extended z = Zoom();
    ClearPoints();
    AddPoint({RoundToInt(c.x * z), RoundToInt(c.y * z)});
}

}  // namespace dduv
