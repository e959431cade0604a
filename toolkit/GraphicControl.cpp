// The windowless control base: geometry, the painting surface with its pending dirty
// area, and mouse input as the host delivers it.
#include "GraphicControl.h"

#include <algorithm>
#include <cstring>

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
    // The surface is made first: when it cannot be (it would not fit in memory), the
    // error leaves the control as it was.
    FSurface->SetSize(AWidth, AHeight);
    FWidth = AWidth;
    FHeight = AHeight;
    // Old pixels would sit at the wrong place after a resize; the surface starts blank
    // and everything is painted anew.
    FillWhite(*FSurface);
    FDirty = TRect{};
    Invalidate();
    if (FHost) FHost->SizeChanged();
    Resize();
}

void TGraphicControl::SetDevicePixelRatio(double Ratio) {
    const double before = FSurface->DevicePixelRatio();
    FSurface->SetDevicePixelRatio(Ratio);   // a blank surface at the new density
    if (FSurface->DevicePixelRatio() == before) return;
    Invalidate();
}

void TGraphicControl::Invalidate() { InvalidateRect(ClientRect()); }

void TGraphicControl::InvalidateRect(const TRect& R) {
    TRect clipped;
    if (!IntersectRect(clipped, R, ClientRect())) return;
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
    if (FHost && IntersectRect(clipped, R, ClientRect())) FHost->ShowSurface(clipped);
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
