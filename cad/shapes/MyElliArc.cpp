// The elliptic arc: the circle through three pixels computed in integers first
// and then in floating point, walked clockwise in steps whose length depends on
// the radius; the conic arc as a rational quadratic Bezier curve; the previews,
// the hit test and the circumcentre used for rotating and flipping.
#include "cad/shapes/MyElliArc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "toolkit/Canvas.h"
#include "toolkit/Region.h"
#include "toolkit/Rounding.h"

namespace dduv {

namespace {

// The angle added to an end angle below the start angle: this literal, not 2 pi, so that
// the number of steps comes out the same as it always has.
constexpr long double kArcTurn = 6.28319L;

// Points of a curve through a huge circle are held to this range, which keeps them far
// beyond any window yet within what the rasterizer can take.
constexpr long double kArcCoordinateLimit = 1 << 24;

// The number of pieces for a count worked out as X (rounded), or -1 when it exceeds
// kMaxArcSteps (or is not a number at all).
int StepCount(long double X) {
    if (!(X <= kMaxArcSteps)) return -1;
    return RoundToInt(X);
}

TPoint ArcPixel(long double X, long double Y) {
    return {RoundToInt(std::clamp(X, -kArcCoordinateLimit, kArcCoordinateLimit)),
            RoundToInt(std::clamp(Y, -kArcCoordinateLimit, kArcCoordinateLimit))};
}

// The three points of an array, completed when fewer are given: C := B, B := A.
void CompletePoints(const TArrPoint& Given, TPoint (&Pts)[3]) {
    const size_t n = Given.size();
    Pts[0] = n > 0 ? Given[0] : TPoint{};
    Pts[1] = n > 1 ? Given[1] : Pts[0];
    Pts[2] = n > 2 ? Given[2] : Pts[1];
}

}  // namespace

// ---------------------------------------------------------------- curves

// The centre comes from integer sums and products; the products can exceed 64 bits for
// points far apart, so they are formed in extended precision, which holds them exactly in
// every range a drawing uses.
bool CircleArcThrough(const TPoint& A, const TPoint& B, const TPoint& C, TCircleArc& Arc) {
    if (B == C) return false;
    const Extended ax = A.X, ay = A.Y, bx = B.X, by = B.Y, cx = C.X, cy = C.Y;
    const Extended r = (ax + bx) * (ax - bx) + (ay + by) * (ay - by);
    const Extended m = (cx + bx) * (cx - bx) + (cy + by) * (cy - by);
    const Extended d = (ax - bx) * (cy - by) - (bx - cx) * (by - ay);
    if (d == 0) return false;   // the points lie on one line
    TCircleArc a;
    a.H = static_cast<double>((r * (cy - by) + m * (by - ay)) / (2 * d));
    a.K = static_cast<double>((r * (bx - cx) + m * (ax - bx)) / (2 * d));
    a.Radius = static_cast<double>(std::hypot(ax - a.H, ay - a.K));
    a.Start = static_cast<double>(std::atan2(ay - a.K, ax - a.H));
    a.End = static_cast<double>(std::atan2(cy - a.K, cx - a.H));
    if (a.End < a.Start) a.End = static_cast<double>(a.End + kArcTurn);
    // The arc length per step grows with the radius: 0.381, 1.524, 1.905 or 3.81 pixels.
    const Extended p = a.Radius < 5.08 ? 0.015L : a.Radius < 7.62 ? 0.06L : a.Radius < 25.4 ? 0.075L : 0.15L;
    a.Step = static_cast<double>(p * 25.4L / a.Radius);
    Extended span = static_cast<Extended>(a.End) - a.Start;
    a.Count = StepCount(span / a.Step + 0.5L);
    if (a.Count == 0) {   // start and end coincide: the whole circle
        span = kArcTurn;
        a.Count = StepCount(span / a.Step + 0.5L);
    }
    if (a.Count < 0) {
        a.Count = kMaxArcSteps;
        a.Step = static_cast<double>(span / kMaxArcSteps);
    }
    Arc = a;
    return true;
}

TArrPoint CircleArcOutline(const TPoint& A, const TPoint& B, const TPoint& C, TArcStyle Style) {
    TCircleArc arc;
    if (!CircleArcThrough(A, B, C, arc)) return {};
    TArrPoint pts;
    pts.reserve(static_cast<size_t>(arc.Count) + 3);
    const Extended h = arc.H, k = arc.K, rho = arc.Radius;
    // Angles grow clockwise on screen, so the arc runs clockwise from A; B only fixes the circle.
    double n = arc.Start;
    pts.push_back(ArcPixel(h + rho * std::cos(static_cast<Extended>(n)), k + rho * std::sin(static_cast<Extended>(n))));
    for (int i = 1; i <= arc.Count; ++i) {
        n = static_cast<double>(static_cast<Extended>(n) + arc.Step);
        pts.push_back(ArcPixel(h + rho * std::cos(static_cast<Extended>(n)), k + rho * std::sin(static_cast<Extended>(n))));
    }
    const TPoint first = pts.front();
    if (Style == asSector) pts.push_back(ArcPixel(h, k));
    if (Style == asChord || Style == asSector) pts.push_back(first);
    return pts;
}

// P(t) = (A + 2(B - A) t + g t^2) / (1 + t^2) with g = A - 2B + 2C: the rational quadratic
// Bezier curve with control points A, B, C and weights 1, 1, 2, a piece of an ellipse.
// When the step count comes out as 0 (g = 0, or nearly) the piece from A straight to C is
// drawn, which is also what every count of 1 draws.
TArrPoint ConicArcOutline(const TPoint& A, const TPoint& B, const TPoint& C) {
    const Extended ax = A.X, ay = A.Y;
    const Extended ux = 2 * (static_cast<Extended>(B.X) - ax), uy = 2 * (static_cast<Extended>(B.Y) - ay);
    const Extended gx = ax - 2 * static_cast<Extended>(B.X) + 2 * static_cast<Extended>(C.X);
    const Extended gy = ay - 2 * static_cast<Extended>(B.Y) + 2 * static_cast<Extended>(C.Y);
    int n = StepCount(std::sqrt(100 * std::hypot(gx, gy)));
    if (n < 0) n = kMaxArcSteps;
    TArrPoint pts;
    pts.reserve(static_cast<size_t>(n) + 2);
    pts.push_back(A);
    for (int i = 1; i <= n; ++i) {
        const Extended t = static_cast<Extended>(i) / n;
        const Extended w = 1 + t * t;
        pts.push_back(ArcPixel((ax + ux * t + gx * t * t) / w, (ay + uy * t + gy * t * t) / w));
    }
    pts.push_back(C);
    return pts;
}

// ---------------------------------------------------------------- TMyElliArc: drawing

void TMyElliArc::ArcPoints(TPoint (&Pts)[3]) const { CompletePoints(RoundedZoomedPoints(), Pts); }

TArrPoint TMyElliArc::Outline(const TPoint (&Pts)[3]) const {
    if (FArcMode == amEllipse) return ConicArcOutline(Pts[0], Pts[1], Pts[2]);
    return CircleArcOutline(Pts[0], Pts[1], Pts[2], FArcStyle);
}

// A chord or sector is filled straight away with the shape's brush; the outline goes
// wherever the canvas sends lines (into the path while Draw builds one). A fill of a huge
// circle's piece is cut to the canvas first, so that only what can show is rasterized.
void TMyElliArc::DrawCircleArc(TCanvas& Canvas, const TPoint (&Pts)[3], bool Fill) {
    const TArrPoint outline = CircleArcOutline(Pts[0], Pts[1], Pts[2], FArcStyle);
    if (outline.empty()) return;
    if (Fill && (FArcStyle == asChord || FArcStyle == asSector)) {
        TRect window;
        InflateRectBy(Canvas.ClipRect(), 16, window);
        const TArrPoint inside = ClipOutlineToRect(outline, window);
        if (inside.size() >= 3) {
            const TRegion region(inside.data(), static_cast<int>(inside.size()), ALTERNATE);
            FillRegionWith(Canvas, region, *FBrush);
        }
    }
    StrokeChain(Canvas, outline);
}

void TMyElliArc::DrawConicArc(TCanvas& Canvas, const TPoint (&Pts)[3]) {
    StrokeChain(Canvas, ConicArcOutline(Pts[0], Pts[1], Pts[2]));
}

void TMyElliArc::DrawCurve(TCanvas& Canvas, const TPoint (&Pts)[3]) {
    if (FArcMode == amEllipse)
        DrawConicArc(Canvas, Pts);
    else
        DrawCircleArc(Canvas, Pts, false);
}

void TMyElliArc::Draw(TCanvas& Canvas) {
    ApplyPenAndBrush(Canvas);
    if (PointCount() > 0) {
        TPoint pts[3];
        ArcPoints(pts);
        Canvas.BeginPath();
        const auto oldPen = SelectGeometricPen(Canvas, FPen->Style(), FPen->Width(), FPen->Color());
        if (FArcMode == amEllipse)
            DrawConicArc(Canvas, pts);
        else
            DrawCircleArc(Canvas, pts, true);
        Canvas.EndPath();
        Canvas.StrokePath();
        Canvas.SelectGeometricPen(oldPen);
    }
    DrawInfo(Canvas);
}

void TMyElliArc::DrawHotPoints(TCanvas& Canvas) { DrawPointHandles(Canvas, PointCount()); }

// ---------------------------------------------------------------- previews

// In circle mode the placed points are marked with handles; the arc appears once two
// points fix a circle with the mouse.
void TMyElliArc::DrawCreating(TCanvas& Canvas, const TPoint&, const TPoint& EndPt) {
    const int n = PointCount();
    if (n == 0) return;
    TArrPoint given = RoundedZoomedPoints();
    if (given.size() < 3) given.resize(3, EndPt);
    TPoint pts[3];
    CompletePoints(given, pts);
    if (FArcMode == amEllipse) {
        DrawConicArc(Canvas, pts);
        return;
    }
    for (int i = 0; i < std::min(n, 2); ++i) {
        TMyPoint z;
        GetZoomedPoint(i, z);
        DrawHotPoint(Canvas, z);
    }
    if (n < 2) return;
    SetXorStyle(Canvas);
    DrawCircleArc(Canvas, pts, false);
}

void TMyElliArc::DrawDragOutline(TCanvas& Canvas, const TPoint& FromPt, const TPoint& ToPt) {
    if (PointCount() == 0) return;
    TPoint pts[3];
    CompletePoints(ShiftedZoomedPoints(SaturatedSub(ToPt.X, FromPt.X), SaturatedSub(ToPt.Y, FromPt.Y)), pts);
    DrawCurve(Canvas, pts);
}

void TMyElliArc::DrawRotating(TCanvas& Canvas, const TMyPoint& Centre, Extended AAngle) {
    if (PointCount() == 0) return;
    SetXorStyle(Canvas);
    TPoint pts[3];
    CompletePoints(RotatedZoomedPoints(Centre, static_cast<float>(AAngle)), pts);
    DrawCurve(Canvas, pts);
}

// The dragged point is where the mouse is.
void TMyElliArc::DrawResizing(TCanvas& Canvas, const TPoint&, const TPoint& CurPt) {
    if (PointCount() == 0) return;
    TPoint pts[3];
    ArcPoints(pts);
    if (FHotIndex >= 0 && FHotIndex < std::min(PointCount(), 3)) pts[FHotIndex] = CurPt;
    DrawCurve(Canvas, pts);
}

// ---------------------------------------------------------------- hit test and handles

int TMyElliArc::HotPointAt(const TPoint& Pt) { return HotPointAtPoints(Pt); }

// Any piece of the curve counts, the closing chord and the radii of a sector included.
bool TMyElliArc::ContainsPoint(TCanvas&, const TPoint& Pt) {
    if (PointCount() == 0) return false;
    TPoint pts[3];
    ArcPoints(pts);
    const TRegion triangle(pts, 3, ALTERNATE);
    if (triangle.PtInRegion(Pt.X, Pt.Y)) return true;
    return NearPolyline(Outline(pts), Pt, kArcHitDistance);
}

// ---------------------------------------------------------------- creation and editing

bool TMyElliArc::CreationComplete(TMouseButton, const TPoint&) { return PointCount() == 3; }

void TMyElliArc::MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) {
    TMyShape::MoveHotPoint(FromPt, ToPt);
    if (ValidPointIndex(FHotIndex, FPoints))
        MovePoint(FHotIndex, static_cast<Extended>(ToPt.x) - FromPt.x, static_cast<Extended>(ToPt.y) - FromPt.y);
    GetBoundsCentre(FRotateCentre);
}

void TMyElliArc::AssignShape(const TMyShape& Source) {
    TMyShape::AssignShape(Source);
    if (&Source == this) return;
    if (const auto* arc = dynamic_cast<const TMyElliArc*>(&Source)) {
        FArcStyle = arc->FArcStyle;
        FArcMode = arc->FArcMode;
    }
}

void TMyElliArc::ExchangeEnds() {
    if (PointCount() >= 3) std::swap(FPoints[0], FPoints[2]);
}

void TMyElliArc::FlipHorz(const TMyPoint& Centre) {
    TMyShape::FlipHorz(Centre);
    ExchangeEnds();
}

void TMyElliArc::FlipVert(const TMyPoint& Centre) {
    TMyShape::FlipVert(Centre);
    ExchangeEnds();
}

// Three points on one line have no circle; they then turn about the middle of their
// bounds, as other shapes do. "On one line" is judged to the precision the points are
// stored in: points that were on a line and have been turned are off it only by float
// rounding, and the circle that rounding makes up would lie absurdly far away, so that a
// turn about it would throw the shape out of the drawing.
void TMyElliArc::GetRotateCentre(TMyPoint& C) {
    if (PointCount() < 3) {
        GetBoundsCentre(C);
        return;
    }
    const TArrMyPoint& p = FPoints;
    const Extended a = p[0].x, b = p[0].y, c = p[1].x, d = p[1].y, e = p[2].x, f = p[2].y;
    const Extended u = (a + c) * (a - c) + (d + b) * (b - d);
    const Extended v = (c + e) * (e - c) + (f + d) * (f - d);
    const Extended w = 2 * ((a - c) * (f - d) - (c - e) * (d - b));
    // The largest error float rounding of the points can put into w / 2.
    const Extended magnitude = std::max({Extended{1}, std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d),
                                         std::fabs(e), std::fabs(f)});
    const Extended noise = 4 * std::numeric_limits<float>::epsilon() * magnitude *
                           (std::fabs(a - c) + std::fabs(f - d) + std::fabs(c - e) + std::fabs(d - b));
    if (!(std::fabs(w) / 2 > noise)) {
        GetBoundsCentre(C);
        return;
    }
    const TMyPoint centre{static_cast<float>(((f - d) * u + (d - b) * v) / w),
                          static_cast<float>((u * (c - e) + (a - c) * v) / w)};
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) {
        GetBoundsCentre(C);
        return;
    }
    C = centre;
}

void TMyElliArc::GetRotateCentreZoomed(TMyPoint& C) {
    TMyPoint c;
    GetRotateCentre(c);
    ZoomMyPoint(c, C);
}

}  // namespace dduv
