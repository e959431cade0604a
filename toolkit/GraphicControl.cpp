// The windowless control base: geometry, the painting surface with its pending dirty
// area, and mouse input as the host delivers it.
#include "GraphicControl.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Event.h"

namespace dduv {

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TComponent(AOwner), FSurface(std::make_unique<TBitmap>(0, 0, pf32bit)) {}

TGraphicControl::~TGraphicControl() {
    if (FHost) FHost->ControlDestroyed();
}

namespace {
// Every pixel of a 32-bit bitmap to opaque white.
void FillWhite(TBitmap& B) {
    const size_t rowBytes = static_cast<size_t>(B.Width()) * 4;
    if (rowBytes == 0) return;
    for (int y = 0; y < B.Height(); ++y) std::memset(B.ScanLine(y), 0xFF, rowBytes);
}
}  // namespace

void TGraphicControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    FLeft = ALeft;
    FTop = ATop;
    if (AWidth == FWidth && AHeight == FHeight) return;
    const int oldW = FWidth, oldH = FHeight;
    FWidth = AWidth;
    FHeight = AHeight;
    const TRect area = AreaFor(FVisibleRect);
    // The surface is made first: when it cannot be (it would not fit in memory), the
    // error leaves the control as it was.
    try {
        FSurface->SetSize(area.Width(), area.Height());
    } catch (...) {
        FWidth = oldW;
        FHeight = oldH;
        throw;
    }
    FSurfaceArea = area;
    FSurface->Canvas().SetOrigin({area.Left, area.Top});
    // Old pixels would sit at the wrong place after a resize; the surface starts blank
    // and everything is painted anew.
    FillWhite(*FSurface);
    FDirty = TRect{};
    Invalidate();
    if (FHost) FHost->SizeChanged();
    SurfaceAreaChanged();
    Resize();
}

// What the surface holds for a visible rectangle. No visible rectangle: the whole control.
// One that misses the control: nothing. Otherwise the view with up to kScrollMargin rows
// beyond it, ahead of the way it last moved (below it at first), so that scrolling within
// them moves no pixels: the held area stays put while the view stays inside it.
TRect TGraphicControl::AreaFor(const TRect& Visible) const {
    TRect view = ClientRect();
    if (Visible.IsEmpty()) return WithinSurfaceLimits(view);
    if (!IntersectRect(view, Visible, ClientRect())) return TRect{};
    const TRect& held = FSurfaceArea;
    const bool sameColumns = view.Left == held.Left && view.Right == held.Right;
    if (sameColumns && view.Top >= held.Top && view.Bottom <= held.Bottom &&
        held.Height() <= view.Height() + kScrollMargin)
        return held;
    TRect area = view;
    if (sameColumns && view.Top < held.Top) area.Top = std::max(0, view.Top - kScrollMargin);
    else area.Bottom = std::min(Height(), view.Bottom + kScrollMargin);
    // The margin goes first when the limits do not leave room for it.
    const TRect capped = WithinSurfaceLimits(area);
    return capped == area ? area : WithinSurfaceLimits(view);
}

// R cut to the surface limits from its top-left corner.
TRect TGraphicControl::WithinSurfaceLimits(const TRect& R) {
    const int width = std::min(R.Width(), kMaxSurfaceSide);
    const auto rows = std::max<std::int64_t>(kMaxSurfacePixels / std::max(width, 1), 1);
    const int height = static_cast<int>(std::min<std::int64_t>({R.Height(), kMaxSurfaceSide, rows}));
    return {R.Left, R.Top, R.Left + width, R.Top + height};
}

void TGraphicControl::SetVisibleRect(const TRect& R) {
    FVisibleRect = R;
    const TRect area = AreaFor(R);
    if (area == FSurfaceArea) return;
    MoveSurfaceTo(area);
}

// The new surface takes the pixels of the old one where the two areas meet; the rest is
// white and invalidated. On a surface with a fractional number of pixels to each control
// pixel the two grids may not line up, and everything is painted anew.
void TGraphicControl::MoveSurfaceTo(const TRect& Area) {
    const TRect old = FSurfaceArea;
    const double ratio = FSurface->DevicePixelRatio();
    TRect overlap{};
    if (ratio != std::floor(ratio) || !IntersectRect(overlap, old, Area)) overlap = {};
    const int r = static_cast<int>(ratio);
    // A scroll keeps the surface's size: the kept pixels move within it. Otherwise they are
    // taken out first and put into the new surface.
    const bool sameSize = Area.Width() == old.Width() && Area.Height() == old.Height();
    QImage kept;
    if (!overlap.IsEmpty() && !sameSize) kept = std::as_const(*FSurface).Image().copy();
    if (!sameSize) {
        FSurface->SetSize(Area.Width(), Area.Height());
        FillWhite(*FSurface);
    }
    FSurfaceArea = Area;
    FSurface->Canvas().SetOrigin({Area.Left, Area.Top});
    if (!overlap.IsEmpty()) {
        QImage& image = FSurface->Image();
        const QImage& from = sameSize ? image : kept;
        const int bytes = image.depth() / 8;
        const int fromX = (overlap.Left - old.Left) * r, toX = (overlap.Left - Area.Left) * r;
        const int fromY = (overlap.Top - old.Top) * r, toY = (overlap.Top - Area.Top) * r;
        const size_t rowBytes = static_cast<size_t>(overlap.Width() * r * bytes);
        const int rows = overlap.Height() * r;
        // Rows moving down are moved from the bottom up, so that none is overwritten before
        // it has moved; memmove takes care of the overlap within a row.
        for (int i = 0; i < rows; ++i) {
            const int y = toY > fromY ? rows - 1 - i : i;
            std::memmove(image.scanLine(toY + y) + toX * bytes, from.constScanLine(fromY + y) + fromX * bytes, rowBytes);
        }
    }
    // What is pending stays pending where it is still held; what came into view is new.
    TRect pending{};
    IntersectRect(pending, FDirty, Area);
    FDirty = pending;
    if (overlap.IsEmpty()) {
        InvalidateRect(Area);
    } else {
        // The exposed bands beside the part kept: left, right, above and below it.
        const TRect bands[] = {{Area.Left, Area.Top, overlap.Left, Area.Bottom},
                               {overlap.Right, Area.Top, Area.Right, Area.Bottom},
                               {overlap.Left, Area.Top, overlap.Right, overlap.Top},
                               {overlap.Left, overlap.Bottom, overlap.Right, Area.Bottom}};
        for (const TRect& band : bands)
            if (!band.IsEmpty()) InvalidateRect(band);
    }
    SurfaceAreaChanged();
}

void TGraphicControl::SetDevicePixelRatio(double Ratio) {
    const double before = FSurface->DevicePixelRatio();
    FSurface->SetDevicePixelRatio(Ratio);   // a blank surface at the new density
    if (FSurface->DevicePixelRatio() == before) return;
    Invalidate();
}

void TGraphicControl::Invalidate() { InvalidateRect(ClientRect()); }

// Only what the surface holds can be painted; the rest is painted when it comes into view.
void TGraphicControl::InvalidateRect(const TRect& R) {
    TRect clipped;
    if (!IntersectRect(clipped, R, FSurfaceArea)) return;
    FDirty = UnionRect(FDirty, clipped);
    if (FHost) FHost->InvalidateRect(clipped);
}

void TGraphicControl::Update() {
    if (FDirty.IsEmpty()) return;
    const TRect area = FDirty;
    // Cleared first: whatever Paint invalidates stays pending for the next round.
    FDirty = TRect{};
    TCanvas& canvas = Canvas();
    canvas.SetClipRect(area);
    struct ClipReset {
        TCanvas& C;
        ~ClipReset() { C.ResetClipRect(); }
    } reset{canvas};
    Paint();
}

void TGraphicControl::ShowSurface(const TRect& R) {
    TRect clipped;
    if (FHost && IntersectRect(clipped, R, FSurfaceArea)) FHost->ShowSurface(clipped);
}

void TGraphicControl::DoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FEnabled) MouseDown(Button, Shift, X, Y);
}

void TGraphicControl::DoMouseMove(TShiftState Shift, int X, int Y) {
    if (FEnabled) MouseMove(Shift, X, Y);
}

void TGraphicControl::DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FEnabled) MouseUp(Button, Shift, X, Y);
}

void TGraphicControl::SetCursor(TCursor c) {
    FCursor = c;
    if (FHost) FHost->SetCursor(c);
}

void TGraphicControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FireEvent(OnMouseDown, this, Button, Shift, X, Y);
}

void TGraphicControl::MouseMove(TShiftState Shift, int X, int Y) {
    FireEvent(OnMouseMove, this, Shift, X, Y);
}

void TGraphicControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FireEvent(OnMouseUp, this, Button, Shift, X, Y);
}

}  // namespace dduv
