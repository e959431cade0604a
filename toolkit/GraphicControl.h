// The base of windowless controls. The control paints into its surface, a
// 32-bit bitmap that holds exactly what the window shows; a host (a widget, or
// nothing in headless tests) asks it to paint the invalidated area and copies
// the surface to the screen. A host that shows only part of the control (a scroll
// area's viewport) says which: the surface then holds that part alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "Canvas.h"
#include "Component.h"
#include "Event.h"
#include "Types.h"

namespace dduv {

class TStrings;

// What a control needs from the window that shows it. All positions are control pixels.
class TControlHost {
public:
    virtual ~TControlHost() = default;
    virtual void InvalidateRect(const TRect& R) = 0;   // schedule Paint of R, then a copy
    virtual void ShowSurface(const TRect& R) = 0;      // copy R of the surface to the screen now, no Paint
    virtual void SetCursor(TCursor C) = 0;
    virtual void ConfineCursor(const TRect* R) = 0;    // nullptr releases
    virtual TPoint CursorPos() = 0;                    // current mouse position
    virtual void ShowHint(const TPoint& At, const std::string& Text) = 0;   // empty text hides
    // Opens the string list editor on Lines; true when the user accepted (Lines then updated).
    virtual bool EditStrings(TStrings& Lines, const std::string& Caption) = 0;
    // Asks the user for a picture file to open; true, with its name in FileName, when one
    // was chosen. A host without a file dialog chooses nothing.
    virtual bool ChoosePictureFile(std::string& FileName) {
        (void)FileName;
        return false;
    }
    virtual void SizeChanged() = 0;                    // the control's Width or Height changed
    // The control is being destroyed and will not be reached through this host again; a host
    // that keeps a pointer to it drops it here (either may be destroyed first).
    virtual void ControlDestroyed() {}
};

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TGraphicControl : public TComponent {
public:
    explicit TGraphicControl(TComponent* AOwner = nullptr);
    ~TGraphicControl() override;

    // Geometry.
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    // Resizes the surface, invalidates, tells the host and calls Resize when the size changed.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }

    // Painting.
    TCanvas& Canvas() { return FSurface->Canvas(); }
    TBitmap& Surface() { return *FSurface; }
    void Invalidate();                          // the whole control
    void InvalidateRect(const TRect& R);
    TRect DirtyRect() const { return FDirty; }  // empty when nothing is pending
    // Runs Paint with the canvas clipped to the pending area, if any. Hosts and tests call it.
    void Update();
    void ShowSurface(const TRect& R);           // host copy without Paint (after XOR previews)
    // Device pixels per control pixel of the surface, for a high-density screen: the surface
    // holds Width x Ratio by Height x Ratio pixels and everything is painted at that density,
    // while positions, sizes, mouse coordinates, handles and tolerances stay in control
    // pixels. 1 unless set (the Qt host sets its screen's); a change repaints everything.
    double DevicePixelRatio() const { return FSurface->DevicePixelRatio(); }
    void SetDevicePixelRatio(double Ratio);

    // The part of the control the host shows, in control pixels; empty (the default) for the
    // whole control. The surface holds only its part of the control (SurfaceArea), so memory
    // and painting follow what is seen, not the control's size. Moving it keeps the pixels
    // that stay in view and invalidates the newly exposed part.
    TRect VisibleRect() const { return FVisibleRect; }
    void SetVisibleRect(const TRect& R);
    // The control area the surface holds: surface pixel (0, 0) shows its top-left corner, and
    // the surface's canvas takes control coordinates. The whole control unless a visible
    // rectangle limits it: then the view and up to kScrollMargin rows beyond it, kept for
    // scrolling. Never more than kMaxSurfaceSide a side and kMaxSurfacePixels in all (then
    // the part from the top-left corner of the view, or of the control when none is given),
    // so a very large control never holds a very large surface.
    TRect SurfaceArea() const { return FSurfaceArea; }
    static constexpr int kScrollMargin = 256;
    static constexpr int kMaxSurfaceSide = MaxBitmapSide;
    static constexpr std::int64_t kMaxSurfacePixels = std::int64_t{1} << 26;

    // Host.
    void SetHost(TControlHost* H) { FHost = H; }
    TControlHost* Host() const { return FHost; }

    // Mouse input as the host delivers it; each calls the protected virtual of the same name.
    void DoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void DoMouseMove(TShiftState Shift, int X, int Y);
    void DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void DoClick() { Click(); }
    void DoDblClick() { DblClick(); }
    void DoMouseEnter() { CMMouseEnter(); }
    void DoMouseLeave() { CMMouseLeave(); }

    // Appearance and state.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor c);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& h) { FHint = h; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool v) { FShowHint = v; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; Invalidate(); }

    // Host events.
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    std::function<void(TObject*)> OnClick;
    std::function<void(TObject*)> OnDblClick;

protected:
    virtual void Paint() {}
    virtual void Resize() {}
    // The base versions fire the host events OnMouseDown, OnMouseMove, OnMouseUp.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Click() { FireEvent(OnClick, this); }
    virtual void DblClick() { FireEvent(OnDblClick, this); }
    virtual void CMMouseEnter() {}
    virtual void CMMouseLeave() {}
    // The surface came to hold another part of the control (the view moved or resized);
    // the pixels that stayed in view were moved with it.
    virtual void SurfaceAreaChanged() {}

private:
    TRect AreaFor(const TRect& Visible) const;   // what the surface holds for a visible rectangle
    static TRect WithinSurfaceLimits(const TRect& R);
    void MoveSurfaceTo(const TRect& Area);
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    std::unique_ptr<TBitmap> FSurface;
    TRect FVisibleRect{};
    TRect FSurfaceArea{};
    TRect FDirty{};
    TControlHost* FHost = nullptr;
    TCursor FCursor = crDefault;
    std::string FHint;
    bool FShowHint = false;
    bool FEnabled = true;
    bool FVisible = true;
};

}  // namespace dduv
