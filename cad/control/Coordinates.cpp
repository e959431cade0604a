// Coordinates, units and snapping: the measured-length text, grid and
// shape-edge snapping, rectangle snapping for moves, displayed coordinates,
// the drag constraint, status labels, cursor confinement and shape bounds.
#include <algorithm>
#include <cstdlib>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "toolkit/Environment.h"
#include "toolkit/Rounding.h"
#include "toolkit/SysUtils.h"

namespace dduv {

namespace {

// A length in inches reaches the metric units as millimetres first, then divided
// down (inches x 25.4 / 10 for cm). Multiplying by a folded factor such as 2.54
// instead rounds differently and tips lengths that sit on a half hundredth, like
// 1.905 cm, to the other side in the two-decimal text.
struct UnitInfo {
    double PerInch;   // value of one inch before the divisor (pixel: resolved at run time)
    double Divisor;
    const char* Suffix;
};

UnitInfo UnitOf(TUnits u) {
    switch (u) {
        case pixel: return {0, 1, " pixel(s)"};
        case mm: return {25.4, 1, " mm"};
        case cm: return {25.4, 10, " cm"};
        case dm: return {25.4, 100, " dm"};
        case m: return {25.4, 1000, " m"};
        case inch: return {1, 1, " in"};
    }
    return {25.4, 1, " mm"};
}

double InchesInUnit(double Inches, TUnits u) {
    const UnitInfo info = UnitOf(u);
    const double perInch = u == pixel ? Screen().PixelsPerInch() : info.PerInch;
    return Inches * perInch / info.Divisor;
}

constexpr int kNoCandidate = 10000;

// Of two candidate corrections the non-zero one with the smaller magnitude; the first wins a tie.
int SmallerCorrection(int first, int second) {
    int best = kNoCandidate;
    for (int c : {first, second})
        if (c != 0 && std::abs(c) < std::abs(best)) best = c;
    return best;
}

}  // namespace

double TDeDUV::UnitFactor() const { return InchesInUnit(1, FSettings.TheUNIT); }

std::string TDeDUV::LengthText(Extended Distance) const {
    const int l = RoundToInt(Distance);
    const double inches = (FSettings.Ratio / FSettings.Zoom) * (static_cast<double>(l) / Screen().PixelsPerInch());
    return Format("%9.2f", InchesInUnit(inches, FSettings.TheUNIT)) + UnitOf(FSettings.TheUNIT).Suffix;
}

namespace {

// The shape a held button is moving, resizing or turning: it must not snap to itself. At
// other times FCurrentShape is only the shape last added or picked, as much a snap target
// as any other (a shape just added by code among them).
const TMyShape* ShapeUnderMouseEdit(const TDeDUV& Cad) {
    switch (Cad.MouseAction()) {
        case maResizing:
        case maDragging:
        case maRotating: return Cad.MouseIsDown() ? Cad.CurrentShape() : nullptr;
        default: return nullptr;
    }
}

}  // namespace

bool TDeDUV::SnapPoint(int& X, int& Y) {
    bool snapped = false;
    if (FSnap) {
        const int gw = FSettings.GridOperation.GridWidth(), gh = FSettings.GridOperation.GridHeight();
        const int s = FSnapPixels;
        auto snapAxis = [&snapped, s](int& v, int g) {
            if (g <= 0) return;   // no grid spacing, nothing to snap to
            const int r = v % g;
            if (0 < r && r < s) {
                v = g * (v / g);
                snapped = true;
            } else if (r > g - s) {
                v = SaturatedInt(static_cast<long long>(g) * (v / g + 1));
                snapped = true;
            }
        };
        snapAxis(X, gw);
        snapAxis(Y, gh);
    }
    if (snapped || !FSnapShape) return snapped;

    int left = 0, right = 0, top = 0, bottom = 0;
    bool horz = false, vert = false;
    const Extended s = FSnapPixels;
    const TMyShape* edited = ShapeUnderMouseEdit(*this);
    for (TMyShape* shape : FShapes) {
        if (shape->InGroup() || shape == edited || shape->PointCount() == 0) continue;
        const TMyRect r = ShapesZoomedBounds({shape}, 0);
        const bool inYWindow = 0.8L * r.Top < Y && Y < 1.2L * r.Bottom;
        const bool inXWindow = 0.8L * r.Left < X && X < 1.2L * r.Right;
        if (r.Left - s < X && X < r.Left + s && inYWindow) { left = RoundToInt(X - static_cast<Extended>(r.Left)); horz = true; }
        if (r.Right - s < X && X < r.Right + s && inYWindow) { right = RoundToInt(X - static_cast<Extended>(r.Right)); horz = true; }
        if (r.Top - s < Y && Y < r.Top + s && inXWindow) { top = RoundToInt(Y - static_cast<Extended>(r.Top)); vert = true; }
        if (r.Bottom - s < Y && Y < r.Bottom + s && inXWindow) { bottom = RoundToInt(Y - static_cast<Extended>(r.Bottom)); vert = true; }
    }
    if (horz) {
        const int dx = SmallerCorrection(left, right);
        if (dx != kNoCandidate) X = SaturatedSub(X, dx);
    }
    if (vert) {
        const int dy = SmallerCorrection(top, bottom);
        if (dy != kNoCandidate) Y = SaturatedSub(Y, dy);
    }
    return horz || vert;
}

void TDeDUV::SnapRect(const TRect& Rect, int& X, int& Y) {
    const TPoint corners[4] = {{Rect.Left, Rect.Top}, {Rect.Left, Rect.Bottom}, {Rect.Right, Rect.Top},
                               {Rect.Right, Rect.Bottom}};
    int bestX = kNoCandidate, bestY = kNoCandidate;
    for (const TPoint& c : corners) {
        int sx = c.X, sy = c.Y;
        if (!SnapPoint(sx, sy)) continue;
        const int dx = SaturatedSub(c.X, sx), dy = SaturatedSub(c.Y, sy);
        if (dx != 0 && std::abs(dx) < std::abs(bestX)) bestX = dx;
        if (dy != 0 && std::abs(dy) < std::abs(bestY)) bestY = dy;
    }
    if (bestX != kNoCandidate) X = SaturatedSub(X, bestX);
    if (bestY != kNoCandidate) Y = SaturatedSub(Y, bestY);
}

TPoint TDeDUV::XYModePoint(const TPoint& P) const {
    switch (FSettings.XYMode) {
        case Mode1: return {P.X, Height() - P.Y};
        case Mode2: return {Width() - P.X, Height() - P.Y};
        case Mode3: return {Width() - P.X, P.Y};
        default: return P;
    }
}

void TDeDUV::ConstrainDrag(const TPoint& DownPoint, TPoint& MovePoint) const {
    if (FDragMode == dgHorz) MovePoint.Y = DownPoint.Y;
    else if (FDragMode == dgVert) MovePoint.X = DownPoint.X;
}

void TDeDUV::ShowXY(int X, int Y) {
    if (!FLabelXY) return;
    const TPoint d = XYModePoint({X, Y});
    FLabelXY->SetCaption("(" + std::to_string(d.X) + "," + std::to_string(d.Y) + ")");
}

void TDeDUV::ShowValue(const std::string& Text) {
    if (FLabelValue) FLabelValue->SetCaption(Text);
}

void TDeDUV::ClipMouse(const TRect& R, int ShrinkX, int ShrinkY, bool HideCursor) {
    if (!Host()) return;
    if (HideCursor) Host()->SetCursor(crNone);
    // The host works in control pixels: the rectangle's origin is the control's own.
    const TRect confine{0, 0, R.Right - ShrinkX, R.Bottom - ShrinkY};
    Host()->ConfineCursor(&confine);
}

void TDeDUV::ReleaseMouse() {
    if (!Host()) return;
    Host()->ConfineCursor(nullptr);
    Host()->SetCursor(crDefault);
}

TMyRect TDeDUV::ShapesBounds(const TArrMyShape& Shapes, int High) const {
    TMyRect r;
    bool first = true;
    for (int i = 0; i <= High && i < static_cast<int>(Shapes.size()); ++i) {
        // Read through a const view: a read must not count as a write of the points.
        const TArrMyPoint& points = Shapes[static_cast<size_t>(i)]->FPoints;
        for (const TMyPoint& p : points) {
            if (first) {
                r = {p.x, p.y, p.x, p.y};
                first = false;
                continue;
            }
            r.Left = std::min(r.Left, p.x);
            r.Top = std::min(r.Top, p.y);
            r.Right = std::max(r.Right, p.x);
            r.Bottom = std::max(r.Bottom, p.y);
        }
    }
    return r;
}

TMyRect TDeDUV::ShapesZoomedBounds(const TArrMyShape& Shapes, int High) const {
    TMyRect r = ShapesBounds(Shapes, High);
    const Extended z = FSettings.Zoom;
    return {static_cast<float>(r.Left * z), static_cast<float>(r.Top * z), static_cast<float>(r.Right * z),
            static_cast<float>(r.Bottom * z)};
}

}  // namespace dduv
