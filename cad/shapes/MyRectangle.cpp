// The rectangle family: the corner model built from two presses, the diagonal
// centre, the corner handles and region hit test, sizing by a corner in the
// box's own frame, the XOR previews, the filled box and ellipse, and the
// width/height and area measurement texts.
#include "cad/shapes/MyRectangle.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdlib>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "toolkit/Region.h"
#include "toolkit/Rounding.h"
#include "toolkit/SysUtils.h"

namespace dduv {

namespace {

constexpr int kCornerCount = 4;

// For each corner: its neighbour on the same horizontal edge and on the same vertical edge
// of the box's own frame (P0-P1 and P3-P2 are the horizontal edges).
constexpr int kRowNeighbour[kCornerCount] = {1, 0, 3, 2};
constexpr int kColumnNeighbour[kCornerCount] = {3, 2, 1, 0};

TMyPoint Turned(const TMyPoint& P, const TMyPoint& Centre, float AAngle) {
    TMyPoint r;
    RotateMyPoint(P, Centre, r, AAngle);
    return r;
}

TMyPoint Scaled(const TMyPoint& P, Extended Factor) {
    return {static_cast<float>(P.x * Factor), static_cast<float>(P.y * Factor)};
}

// Sizes the box whose corners are Corners (centre Centre, own-frame box Box, turned by
// AAngle) by dragging corner k to Target. The two neighbours follow along the box's own axes
// and the opposite corner stays. Refused, leaving the corners as they are, when the target
// passes the far side of the box, which would turn it inside out.
bool SizeByCorner(TMyPoint (&Corners)[kCornerCount], int k, const TMyPoint& Target, const TMyPoint& Centre,
                  const TMyRect& Box, float AAngle) {
    if (k < 0 || k >= kCornerCount) return false;
    const TMyPoint tl{Box.Left, Box.Top}, tr{Box.Right, Box.Top};
    const TMyPoint br{Box.Right, Box.Bottom}, bl{Box.Left, Box.Bottom};
    const TMyPoint m = Turned(Corners[k], Centre, -AAngle);
    const TMyPoint t = Turned(Target, Centre, -AAngle);
    const bool allowed = (IsTopLeftOf(Centre, m) && IsTopLeftOf(br, t)) ||
                         (IsBottomRightOf(Centre, m) && IsBottomRightOf(tl, t)) ||
                         (IsTopRightOf(Centre, m) && IsTopRightOf(bl, t)) ||
                         (IsBottomLeftOf(Centre, m) && IsBottomLeftOf(tr, t));
    if (!allowed) return false;
    const Extended dx = static_cast<Extended>(t.x) - m.x;
    const Extended dy = static_cast<Extended>(t.y) - m.y;
    TMyPoint& row = Corners[kRowNeighbour[k]];
    TMyPoint& column = Corners[kColumnNeighbour[k]];
    TMyPoint r = Turned(row, Centre, -AAngle);
    r.y = static_cast<float>(r.y + dy);
    TMyPoint c = Turned(column, Centre, -AAngle);
    c.x = static_cast<float>(c.x + dx);
    Corners[k] = Turned(t, Centre, AAngle);
    row = Turned(r, Centre, AAngle);
    column = Turned(c, Centre, AAngle);
    return true;
}

// A length text with the space between number and unit taken out ("2.54 cm" -> "2.54cm").
// The number carries leading padding only, so the first blank after it is the unit's.
std::string WithoutSpaceBeforeUnit(std::string Text) {
    const size_t number = Text.find_first_not_of(' ');
    if (number == std::string::npos) return Text;
    const size_t gap = Text.find(' ', number);
    if (gap != std::string::npos) Text.erase(gap, 1);
    return Text;
}

}  // namespace

TArrPoint EllipseOutline(Extended X0, Extended Y0, Extended A, Extended B, float Angle) {
    const Extended ca = std::cos(static_cast<Extended>(Angle));
    const Extended sa = std::sin(static_cast<Extended>(Angle));
    TArrPoint pts(kEllipseOutlineCount);
    for (int i = 0; i < kEllipseOutlineCount; ++i) {
        const Extended t = i * kPi / 36;
        const Extended u = A * std::sin(t);   // along the shape's own x
        const Extended v = B * std::cos(t);   // along the shape's own y
        pts[static_cast<size_t>(i)] = {RoundToInt(u * ca - v * sa + X0), RoundToInt(u * sa + v * ca + Y0)};
    }
    return pts;
}

// ---------------------------------------------------------------- TMyRectangle: geometry

// A box without width or height, once turned, has its diagonals on one line: it is that
// line, and its centre is the middle of its corners. Painting and hit testing come here,
// so the parallel diagonals are not reported to the user.
TMyPoint TMyRectangle::Centre() const {
    TMyPoint p[kCornerCount], c;
    for (int i = 0; i < kCornerCount; ++i) GetPoint(i, p[i]);
    if (LinesMeet(p[0], p[1], p[2], p[3], c)) return c;
    Extended x = 0, y = 0;
    for (const TMyPoint& q : p) {
        x += q.x;
        y += q.y;
    }
    return {static_cast<float>(x / kCornerCount), static_cast<float>(y / kCornerCount)};
}

TMyRect TMyRectangle::UnrotatedBox() const {
    const TMyPoint c = Centre();
    TArrMyPoint turned(kCornerCount);
    for (int i = 0; i < kCornerCount; ++i) {
        TMyPoint p;
        GetPoint(i, p);
        turned[static_cast<size_t>(i)] = Turned(p, c, -FAngle);
    }
    TMyRect r;
    MyPointsBounds(turned, r);
    return r;
}

void TMyRectangle::GetRotateCentre(TMyPoint& C) { C = Centre(); }

void TMyRectangle::GetRotateCentreZoomed(TMyPoint& C) { ZoomMyPoint(Centre(), C); }

void TMyRectangle::RoundedZoomedCorners(TPoint (&Corners)[4]) const {
    for (int i = 0; i < kCornerCount; ++i) {
        TMyPoint z;
        GetZoomedPoint(i, z);
        Corners[i] = MyPointToPoint(z);
    }
}

// ---------------------------------------------------------------- TMyRectangle: extent

void TMyRectangle::AddBoxExtent(TCanvas& Canvas, TPixelExtent& Extent) {
    const Extended margin = PenAndHandleMargin();
    for (int i = 0; i < kCornerCount; ++i) {
        TMyPoint z;
        GetZoomedPoint(i, z);
        Extent.AddPoint(z.x, z.y, margin);
    }
    AddCommonExtent(Canvas, Extent);
}

bool TMyRectangle::GetZoomedExtent(TCanvas& Canvas, TPixelExtent& Extent) {
    if (!IsExactly<TMyRectangle>()) return false;
    AddBoxExtent(Canvas, Extent);
    return true;
}

// ---------------------------------------------------------------- TMyRectangle: creation

// The first press gives P0; the second gives the opposite corner P2, and P1 and P3 complete
// the box on P0's row and column, whichever corner the user started from.
void TMyRectangle::AddPoint(const TPoint& Pt) {
    if (PointCount() == 0) {
        AddZoomedPoint(PointToMyPoint(Pt));
    } else if (PointCount() == 1) {
        TMyPoint first;
        GetZoomedPoint(0, first);
        AddZoomedPoint({static_cast<float>(Pt.X), first.y});
        AddZoomedPoint(PointToMyPoint(Pt));
        AddZoomedPoint({first.x, static_cast<float>(Pt.Y)});
    }
}

bool TMyRectangle::CreationComplete(TMouseButton, const TPoint&) { return PointCount() >= kCornerCount; }

// ---------------------------------------------------------------- TMyRectangle: handles and hit test

int TMyRectangle::HotPointAt(const TPoint& Pt) {
    TArrMyPoint zoomed(static_cast<size_t>(std::min(kCornerCount, PointCount())));
    for (size_t i = 0; i < zoomed.size(); ++i) ZoomMyPoint(FPoints[i], zoomed[i]);
    return HotPointAtPositions(Pt, zoomed);
}

bool TMyRectangle::ContainsPoint(TCanvas&, const TPoint& Pt) {
    if (!HasCorners()) return false;
    TPoint corners[kCornerCount];
    RoundedZoomedCorners(corners);
    const TRegion region(corners, kCornerCount, ALTERNATE);
    return region.PtInRegion(Pt.X, Pt.Y);
}

void TMyRectangle::DrawHotPoints(TCanvas& Canvas) {
    for (int i = 0; i < std::min(kCornerCount, PointCount()); ++i) {
        TMyPoint z;
        GetZoomedPoint(i, z);
        DrawHotPoint(Canvas, z);   // draws nothing while the control hides handles
    }
    TMyPoint info;
    ZoomMyPoint(FInfoPos, info);
    DrawInfoHandle(Canvas, info);
}

// ---------------------------------------------------------------- TMyRectangle: sizing

void TMyRectangle::MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) {
    TMyShape::MoveHotPoint(FromPt, ToPt);
    if (HasCorners()) {
        const Extended z = Zoom();
        TMyPoint corners[kCornerCount], old[kCornerCount];
        for (int i = 0; i < kCornerCount; ++i) GetPoint(i, corners[i]);
        std::copy(std::begin(corners), std::end(corners), std::begin(old));
        const TMyPoint target{static_cast<float>(ToPt.x / z), static_cast<float>(ToPt.y / z)};
        if (SizeByCorner(corners, FHotIndex, target, Centre(), UnrotatedBox(), FAngle)) {
            for (int i = 0; i < kCornerCount; ++i) SetPoint(i, corners[i]);
            LinkPointsFollowBox(old);   // whoever drags the handle, the mouse or the host
        }
    }
    GetBoundsCentre(FRotateCentre);
}

// The same sizing on screen copies of the corners; a refused move shows no outline.
void TMyRectangle::DrawResizing(TCanvas& Canvas, const TPoint&, const TPoint& CurPt) {
    if (!HasCorners()) return;
    const Extended z = Zoom();
    TMyPoint corners[kCornerCount];
    for (int i = 0; i < kCornerCount; ++i) GetZoomedPoint(i, corners[i]);
    const TMyRect box = UnrotatedBox();
    const TMyRect zoomedBox{static_cast<float>(box.Left * z), static_cast<float>(box.Top * z),
                            static_cast<float>(box.Right * z), static_cast<float>(box.Bottom * z)};
    if (!SizeByCorner(corners, FHotIndex, PointToMyPoint(CurPt), Scaled(Centre(), z), zoomedBox, FAngle)) return;
    TPoint outline[kCornerCount];
    for (int i = 0; i < kCornerCount; ++i) outline[i] = MyPointToPoint(corners[i]);
    StrokeChain(Canvas, outline, true);
}

// ---------------------------------------------------------------- TMyRectangle: previews and drawing

void TMyRectangle::DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt) {
    Canvas.Rectangle(StartPt.X, StartPt.Y, EndPt.X, EndPt.Y);
}

void TMyRectangle::DrawDragOutline(TCanvas& Canvas, const TPoint& FromPt, const TPoint& ToPt) {
    const int dx = SaturatedSub(ToPt.X, FromPt.X), dy = SaturatedSub(ToPt.Y, FromPt.Y);
    TPoint corners[kCornerCount];
    RoundedZoomedCorners(corners);
    // Saturated: a far corner moved on stays at the end of the integers.
    for (TPoint& c : corners) c = {RoundToInt(static_cast<Extended>(c.X) + dx), RoundToInt(static_cast<Extended>(c.Y) + dy)};
    StrokeChain(Canvas, corners, true);
}

void TMyRectangle::DrawRotating(TCanvas& Canvas, const TMyPoint& Centre, Extended AAngle) {
    TPoint turned[kCornerCount];
    for (int i = 0; i < kCornerCount; ++i) {
        TMyPoint z;
        GetZoomedPoint(i, z);
        turned[i] = MyPointToPoint(Turned(z, Centre, static_cast<float>(AAngle)));
    }
    StrokeChain(Canvas, turned, true);
}

void TMyRectangle::DrawBox(TCanvas& Canvas) {
    ApplyPenAndBrush(Canvas);
    TPoint corners[kCornerCount];
    RoundedZoomedCorners(corners);
    const TArrPoint outline{corners[0], corners[1], corners[2], corners[3], corners[0]};
    DrawPolygonShape(Canvas, outline, true, static_cast<int>(outline.size()));
}

void TMyRectangle::Draw(TCanvas& Canvas) {
    DrawBox(Canvas);
    DrawInfo(Canvas);
}

// ---------------------------------------------------------------- TMyRectangle: measurements

// Width and height of the box between two screen points, each measured like a length.
void TMyRectangle::GetMeasureText(const TPoint& P1, const TPoint& P2, std::string& S) {
    if (!FCAD) {
        S.clear();
        return;
    }
    const long long w = std::llabs(static_cast<long long>(P2.X) - P1.X);
    const long long h = std::llabs(static_cast<long long>(P2.Y) - P1.Y);
    S = "m=" + FCAD->LengthText(w) + '\r' + "n=" + WithoutSpaceBeforeUnit(FCAD->LengthText(h));
}

std::string TMyRectangle::AreaText(Extended Q) const {
    const Extended r = FCAD->Ratio();
    const Extended p = Screen().PixelsPerInch();
    const Extended squareInches = Q * r * r / (p * p);
    const Extended squareMillimetres = squareInches * 25.4L * 25.4L;
    Extended value = squareMillimetres;
    const char* suffix = "mm2";
    switch (FCAD->TheUNIT()) {
        case pixel: value = Q * r * r; suffix = "pixel(s)2"; break;
        case mm: break;
        case cm: value = squareMillimetres / 100; suffix = "cm2"; break;
        case dm: value = squareMillimetres / 10000; suffix = "dm2"; break;
        case m: value = squareMillimetres / 1000000; suffix = "m2"; break;
        case inch: value = squareInches; suffix = "inch2"; break;
    }
    return "Area=" + Format("%9.2f", static_cast<double>(value)) + suffix;
}

void TMyRectangle::SideLengths(int& A, int& B) const {
    TMyPoint p0, p1, p2;
    GetPoint(0, p0);
    GetPoint(1, p1);
    GetPoint(2, p2);
    A = MyPointDistance(p0, p1);
    B = MyPointDistance(p1, p2);
}

void TMyRectangle::UpdateMeasureInfo(std::string& S) {
    if (!FCAD) return;
    int a = 0, b = 0;
    SideLengths(a, b);
    S = AreaText(static_cast<Extended>(a) * b);
    SetInfo(S);
}

// ---------------------------------------------------------------- TMyEllipse

TArrPoint TMyEllipse::ZoomedOutline(int dx, int dy) const {
    const Extended z = Zoom();
    const TMyPoint c = Scaled(Centre(), z);
    return EllipseOutline(static_cast<Extended>(c.x) + dx, static_cast<Extended>(c.y) + dy,
                          z * GetUnrotatedWidth() / 2, z * GetUnrotatedHeight() / 2, FAngle);
}

// The outline is measured as drawn: its half-axes come from the rounded unrotated size, so at
// a high zoom it may stand a little outside the box.
bool TMyEllipse::GetZoomedExtent(TCanvas& Canvas, TPixelExtent& Extent) {
    if (!IsExactly<TMyEllipse>() || !HasCorners()) return false;
    // Parallel diagonals have no centre; drawing reports that itself.
    TMyPoint p[kCornerCount];
    for (int i = 0; i < kCornerCount; ++i) GetPoint(i, p[i]);
    const Extended cross = (static_cast<Extended>(p[2].x) - p[0].x) * (static_cast<Extended>(p[3].y) - p[1].y) -
                           (static_cast<Extended>(p[2].y) - p[0].y) * (static_cast<Extended>(p[3].x) - p[1].x);
    if (!(std::fabs(cross) > 1e-6L)) return false;
    AddBoxExtent(Canvas, Extent);
    const Extended margin = std::max(FPen->Width(), 1) + 2;
    for (const TPoint& q : ZoomedOutline()) Extent.AddPoint(q.X, q.Y, margin);
    return true;
}

void TMyEllipse::Draw(TCanvas& Canvas) {
    ApplyPenAndBrush(Canvas);
    const TArrPoint outline = ZoomedOutline();
    DrawPolygonShape(Canvas, outline, true, static_cast<int>(outline.size()));
    DrawInfo(Canvas);
}

void TMyEllipse::DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt) {
    Canvas.Ellipse(StartPt.X, StartPt.Y, EndPt.X, EndPt.Y);
}

void TMyEllipse::DrawDragOutline(TCanvas& Canvas, const TPoint& FromPt, const TPoint& ToPt) {
    const TArrPoint outline = ZoomedOutline(SaturatedSub(ToPt.X, FromPt.X), SaturatedSub(ToPt.Y, FromPt.Y));
    Canvas.BeginPath();
    StrokeChain(Canvas, outline);
    Canvas.EndPath();
    Canvas.StrokeAndFillPath();
}

void TMyEllipse::UpdateMeasureInfo(std::string& S) {
    if (!FCAD) return;
    int a = 0, b = 0;
    SideLengths(a, b);
    S = AreaText(kPi * (a / 2) * (b / 2));   // half-axes halved as integers
    SetInfo(S);
}

}  // namespace dduv
