// The line family: drawing with arrowheads, the band hit test around the
// segments, handles, mouse creation, handle dragging and the XOR previews;
// the polygon's closed outline, its region hit test and its closing point.
#include "cad/shapes/MyLine.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyRuleLine.h"
#include "toolkit/Canvas.h"
#include "toolkit/Region.h"
#include "toolkit/Rounding.h"

namespace dduv {

namespace {

// Whether Pt lies within the tolerance band of the segment A-B. Axis-parallel segments get a
// rectangle grown sideways only; a sloped segment must first contain Pt in its bounding box
// (no tolerance there), then Pt must lie within the band measured along the flatter axis.
// Rectangles leave their right and bottom edges out.
bool SegmentBandHit(const TPoint& A, const TPoint& B, const TPoint& Pt) {
    const int left = std::min(A.X, B.X), right = std::max(A.X, B.X);
    const int top = std::min(A.Y, B.Y), bottom = std::max(A.Y, B.Y);
    if (A.X == B.X)
        return PtInRect({SaturatedSub(left, kLineHitBand), top, SaturatedAdd(right, kLineHitBand), bottom}, Pt);
    if (A.Y == B.Y)
        return PtInRect({left, SaturatedSub(top, kLineHitBand), right, SaturatedAdd(bottom, kLineHitBand)}, Pt);
    if (!PtInRect({left, top, right, bottom}, Pt)) return false;
    const Extended dx = static_cast<Extended>(B.X) - A.X;
    const Extended dy = static_cast<Extended>(B.Y) - A.Y;
    if (std::fabs(dy) < std::fabs(dx)) {
        const Extended yl = dy / dx * (static_cast<Extended>(Pt.X) - A.X) + A.Y;
        return yl - kLineHitBand <= Pt.Y && Pt.Y <= yl + kLineHitBand;
    }
    const Extended xl = dx / dy * (static_cast<Extended>(Pt.Y) - A.Y) + A.X;
    return xl - kLineHitBand <= Pt.X && Pt.X <= xl + kLineHitBand;
}

}  // namespace

// ---------------------------------------------------------------- TMyLine

TMyLine::TMyLine(TDeDUV* AOwner) : TMyShape(AOwner) {
    if (AOwner) {
        FArrowOffset = AOwner->ArrowOffset();
        FArrowLength = AOwner->ArrowLength();
        FArrowAngle = AOwner->ArrowAngle();
        FArrowStyle = AOwner->ArrowStyle();
    }
}

void TMyLine::AssignShape(const TMyShape& Source) {
    TMyShape::AssignShape(Source);
    if (&Source == this) return;
    if (const auto* line = dynamic_cast<const TMyLine*>(&Source)) {
        FArrowLength = line->FArrowLength;
        FArrowAngle = line->FArrowAngle;
        FArrowStyle = line->FArrowStyle;
        FArrowOffset = line->FArrowOffset;
    }
}

// ---- drawing

void TMyLine::Draw(TCanvas& Canvas) {
    const auto oldPen = DrawChainAndArrowHeads(Canvas);
    ApplyPenAndBrush(Canvas);
    DrawInfo(Canvas);
    Canvas.SelectGeometricPen(oldPen);
}

std::optional<TGeometricPen> TMyLine::DrawChainAndArrowHeads(TCanvas& Canvas) {
    ApplyPenAndBrush(Canvas);
    const auto oldPen = SelectGeometricPen(Canvas, FPen->Style(), FPen->Width(), FPen->Color());
    const int n = PointCount();
    for (int i = 0; i + 1 < n; ++i) {
        TMyPoint a, b;
        GetZoomedPoint(i, a);
        GetZoomedPoint(i + 1, b);
        DrawSegment(Canvas, a, b);
    }
    DrawArrowHeads(Canvas);
    return oldPen;
}

void TMyLine::DrawArrowHeads(TCanvas& Canvas) {
    // Arrowheads are filled in the line's colour.
    ApplyPenAsFill(Canvas);
    const int n = PointCount();
    if (n >= 2) {
        TMyPoint first, second, beforeLast, last;
        GetZoomedPoint(0, first);
        GetZoomedPoint(1, second);
        GetZoomedPoint(n - 2, beforeLast);
        GetZoomedPoint(n - 1, last);
        if (FArrowStyle == ALeft || FArrowStyle == ADouble) DrawArrowHead(Canvas, last, beforeLast);
        if (FArrowStyle == ARight || FArrowStyle == ADouble) DrawArrowHead(Canvas, first, second);
    }
}

void TMyLine::DrawArrowHeadsAndInfo(TCanvas& Canvas) {
    DrawArrowHeads(Canvas);
    ApplyPenAndBrush(Canvas);
    DrawInfo(Canvas);
}

bool TMyLine::GetZoomedExtent(TCanvas& Canvas, TPixelExtent& Extent) {
    if (!IsExactly<TMyLine>() && !IsExactly<TMyPolyLine>()) return false;
    AddLineExtent(Canvas, Extent);
    return true;
}

void TMyLine::AddLineExtent(TCanvas& Canvas, TPixelExtent& Extent, Extended PointMargin) {
    // The hit band reaches kLineHitBand pixels beside a segment, past neither end.
    AddPointsExtent(Extent, std::max({PenAndHandleMargin(), static_cast<Extended>(kLineHitBand + 2), PointMargin}));
    const int n = PointCount();
    if (n >= 2 && FArrowStyle != ANone) {
        const Extended margin = std::max(FPen->Width(), 1) + 2;
        auto addHead = [&](int End, int From) {
            TMyPoint e, f, tip, barbs[2];
            GetZoomedPoint(End, e);
            GetZoomedPoint(From, f);
            ArrowHeadPoints(e, f, tip, barbs);
            for (const TMyPoint& p : {tip, barbs[0], barbs[1]}) Extent.AddPoint(p.x, p.y, margin);
        };
        if (FArrowStyle == ALeft || FArrowStyle == ADouble) addHead(n - 1, n - 2);
        if (FArrowStyle == ARight || FArrowStyle == ADouble) addHead(0, 1);
    }
    AddCommonExtent(Canvas, Extent);
}

void TMyLine::ArrowHeadPoints(const TMyPoint& EndPt, const TMyPoint& FromPt, TMyPoint& Tip,
                              TMyPoint (&Barbs)[2]) const {
    // The offset is in screen pixels: the tip stays the same distance inside at every zoom.
    TMyPoint moved[2];
    MoveAlongLine(EndPt, FromPt, FArrowOffset, moved);
    Tip = moved[0];
    const float halfAngle = static_cast<float>(FArrowAngle * kPi / 180);
    // Whole pixels at every zoom: barbs keep growing with the zoom, however long they get.
    ArrowBarbs(Tip, FromPt, RoundToInt(Zoom() * FArrowLength), Barbs, halfAngle);
}

void TMyLine::DrawArrowHead(TCanvas& Canvas, const TMyPoint& EndPt, const TMyPoint& FromPt) {
    TMyPoint tip, barbs[2];
    ArrowHeadPoints(EndPt, FromPt, tip, barbs);
    const TPoint triangle[3] = {MyPointToPoint(tip), MyPointToPoint(barbs[0]), MyPointToPoint(barbs[1])};
    Canvas.Polygon(triangle, 3);
}

void TMyLine::DrawHotPoints(TCanvas& Canvas) { DrawPointHandles(Canvas, PointCount()); }

// ---- previews

void TMyLine::DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt) {
    DrawLineSegment(Canvas, StartPt, EndPt);
}

void TMyLine::DrawDragOutline(TCanvas& Canvas, const TPoint& FromPt, const TPoint& ToPt) {
    const int dx = SaturatedSub(ToPt.X, FromPt.X), dy = SaturatedSub(ToPt.Y, FromPt.Y);
    for (int i = 0; i + 1 < PointCount(); ++i)
        DrawLineSegment(Canvas, ShiftedZoomedPoint(i, dx, dy), ShiftedZoomedPoint(i + 1, dx, dy));
}

void TMyLine::DrawRotating(TCanvas& Canvas, const TMyPoint& Centre, Extended AAngle) {
    const TArrPoint turned = RotatedZoomedPoints(Centre, static_cast<float>(AAngle));
    // Each turned point is joined back to the one before it.
    for (size_t i = 1; i < turned.size(); ++i) DrawLineSegment(Canvas, turned[i], turned[i - 1]);
}

void TMyLine::DrawResizing(TCanvas& Canvas, const TPoint& AnchorPt, const TPoint& CurPt) {
    const int h = FHotIndex;
    if (h < 0 || h >= PointCount()) return;
    const int dx = SaturatedSub(CurPt.X, AnchorPt.X), dy = SaturatedSub(CurPt.Y, AnchorPt.Y);
    const TPoint moved = ShiftedZoomedPoint(h, dx, dy);
    if (h >= 1) DrawLineSegment(Canvas, moved, RoundedZoomedPoint(h - 1));
    if (h + 1 < PointCount()) DrawLineSegment(Canvas, moved, RoundedZoomedPoint(h + 1));
}

// ---- hit tests and handles

bool TMyLine::SegmentAt(int& Index, const TPoint& Pt) {
    Index = -1;
    for (int i = 0; i + 1 < PointCount(); ++i) {
        Index = i + 1;
        if (SegmentBandHit(RoundedZoomedPoint(i), RoundedZoomedPoint(i + 1), Pt)) return true;
    }
    return false;
}

bool TMyLine::ContainsPoint(TCanvas&, const TPoint& Pt) {
    int index;
    return SegmentAt(index, Pt);
}

int TMyLine::HotPointAt(const TPoint& Pt) { return HotPointAtPoints(Pt); }

// ---- creation and editing

bool TMyLine::CreationComplete(TMouseButton, const TPoint&) { return PointCount() == 2; }

void TMyLine::MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) {
    TMyShape::MoveHotPoint(FromPt, ToPt);
    if (ValidPointIndex(FHotIndex, FPoints))
        MovePoint(FHotIndex, static_cast<Extended>(ToPt.x) - FromPt.x, static_cast<Extended>(ToPt.y) - FromPt.y);
    AfterHotPointMoved();
    GetBoundsCentre(FRotateCentre);
}

void TMyLine::UpdateMeasureInfo(std::string& S) {
    // Polylines, polygons and link lines keep whatever label they carry.
    if (!IsExactly<TMyLine>() && !IsExactly<TMyRuleLine>()) return;
    GetMeasureText(RoundedZoomedPoint(0), RoundedZoomedPoint(1), S);
    SetInfo(S);
}

// ---------------------------------------------------------------- TMyPolyLine

TMyPolyLine::TMyPolyLine(TDeDUV* AOwner) : TMyLine(AOwner) { FArrowStyle = ANone; }

// A second click on the same spot ends the polyline; that repeated point is dropped.
bool TMyPolyLine::CreationComplete(TMouseButton, const TPoint&) {
    const int n = PointCount();
    if (n < 3) return false;
    TMyPoint last, beforeLast;
    GetZoomedPoint(n - 1, last);
    GetZoomedPoint(n - 2, beforeLast);
    if (last != beforeLast) return false;
    FPoints.pop_back();
    return true;
}

// ---------------------------------------------------------------- TMyPolygon

void TMyPolygon::Draw(TCanvas& Canvas) {
    ApplyPenAndBrush(Canvas);
    const TArrPoint outline = RoundedZoomedPoints();
    DrawPolygonShape(Canvas, outline, true, static_cast<int>(outline.size()));
    DrawInfo(Canvas);
}

// The outline, its fill and the region hit test all lie within the points.
bool TMyPolygon::GetZoomedExtent(TCanvas& Canvas, TPixelExtent& Extent) {
    if (!IsExactly<TMyPolygon>()) return false;
    AddPointsExtent(Extent, PenAndHandleMargin());
    AddCommonExtent(Canvas, Extent);
    return true;
}

// The closing copy of point 0 gets no handle of its own.
void TMyPolygon::DrawHotPoints(TCanvas& Canvas) { DrawPointHandles(Canvas, PointCount() - 1); }

bool TMyPolygon::ContainsPoint(TCanvas&, const TPoint& Pt) {
    if (PointCount() < 3) return false;   // no area to hit
    const TArrPoint outline = RoundedZoomedPoints();
    const TRegion region(outline.data(), static_cast<int>(outline.size()), ALTERNATE);
    return region.PtInRegion(Pt.X, Pt.Y);
}

// A click close to the first point closes the polygon: the last point becomes its copy.
bool TMyPolygon::CreationComplete(TMouseButton, const TPoint& Pt) {
    if (PointCount() < 3) return false;
    const int h = FCAD ? FCAD->HotSize() : 4;
    TMyPoint first;
    GetZoomedPoint(0, first);
    if (!(std::fabs(static_cast<Extended>(Pt.X) - first.x) < h && std::fabs(static_cast<Extended>(Pt.Y) - first.y) < h))
        return false;
    FPoints.back() = FPoints.front();
    return true;
}

// Point 0 and the closing copy move together so the outline stays closed. Polygon points are
// moved without a journal entry and the rotation centre stays where it was.
void TMyPolygon::MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) {
    const int n = PointCount();
    if (FHotIndex < 0 || FHotIndex >= n) return;
    const Extended dx = static_cast<Extended>(ToPt.x) - FromPt.x;
    const Extended dy = static_cast<Extended>(ToPt.y) - FromPt.y;
    MovePoint(FHotIndex, dx, dy);
    if (FHotIndex == 0)
        MovePoint(n - 1, dx, dy);
    else if (FHotIndex == n - 1)
        MovePoint(0, dx, dy);
}

void TMyPolygon::DrawResizing(TCanvas& Canvas, const TPoint& AnchorPt, const TPoint& CurPt) {
    TMyLine::DrawResizing(Canvas, AnchorPt, CurPt);
    const int h = FHotIndex, n = PointCount();
    if (h < 0 || h >= n) return;
    const int dx = SaturatedSub(CurPt.X, AnchorPt.X), dy = SaturatedSub(CurPt.Y, AnchorPt.Y);
    // The other copy of the closing point drags its own side along.
    if (h >= 1 && h == n - 1) DrawLineSegment(Canvas, ShiftedZoomedPoint(0, dx, dy), RoundedZoomedPoint(1));
    if (h == 0 && h + 1 < n) DrawLineSegment(Canvas, ShiftedZoomedPoint(n - 1, dx, dy), RoundedZoomedPoint(n - 2));
}

}  // namespace dduv
