// The preview overlay of the smooth rendering mode.
//
// Classic previews are drawn in XOR on the surface and erased by drawing them again. The
// overlay instead keeps the frame the last paint left on the surface and, for each preview
// step, puts back from it only the area the previous preview covered and lays the new
// preview over it: the drawing itself is never repainted while the mouse moves.
//
// A preview is drawn through an ordinary canvas onto a transparent layer (so the shapes'
// own preview code serves both modes) and given one selection colour. Over a surface of one
// pixel per control pixel the layer has twice the control's resolution and is reduced,
// which smooths its edges; over a denser surface it has the surface's own pixels and draws
// smoothly. Its extent is read back from the layer where the canvas says it drew, so
// whatever a shape draws is restored exactly at the next step.
#pragma once

#include <QImage>
#include <memory>

#include "toolkit/Types.h"

namespace dduv {

class TBitmap;
class TCanvas;

class TOverlay {
public:
    TOverlay();
    ~TOverlay();
    TOverlay(const TOverlay&) = delete;
    TOverlay& operator=(const TOverlay&) = delete;

    // The surface shows the control from Origin on (its pixel (0, 0) shows that control
    // point); every area given and returned is in control coordinates.

    // Takes area R of the surface as the clean frame (after a paint of R). A surface of
    // another size replaces the whole frame.
    void Capture(TBitmap& Surface, const TPoint& Origin, const TRect& R);

    // Starts the next preview over Surface: an empty layer and the canvas to draw it on, in
    // control coordinates, with a solid one-pixel pen and no brush.
    TCanvas& Begin(const TBitmap& Surface, const TPoint& Origin);
    // The canvas Begin gave, to add to the same preview (nullptr before the first Begin).
    TCanvas* Layer() const { return FCanvas.get(); }
    // Keeps this preview within R: what is drawn beyond it is left out.
    void Limit(const TRect& R);
    // A selection band over R: a translucent fill inside a solid border.
    void Band(const TRect& R);
    // Puts the frame back over the previous preview, lays the new one over the surface and
    // returns the area that changed (both extents), for the host to show.
    TRect Present(TBitmap& Surface, const TPoint& Origin);

    // The surface area the preview shown last covers (empty when none is shown).
    TRect Extent() const { return FExtent; }

    // The colour of every preview.
    static constexpr unsigned kSelectionRgb = 0x0078D7;

private:
    void EnsureLayer(const TBitmap& Surface);
    QRect LayerRectOf(const TRect& R) const;        // control area to layer pixels
    QRect SurfaceRectOf(const TRect& R) const;      // control area to surface pixels
    TRect ControlRectOfLayer(const QRect& D) const; // layer pixels to the control area they show in
    QImage FFrame;                  // the surface as the last paints left it
    QImage FLayer;                  // the preview
    std::unique_ptr<TCanvas> FCanvas;   // draws on FLayer
    TRect FExtent{};                // of the control, shown now
    QRect FLayerUsed;               // of FLayer, drawn since it was last cleared
    QRect FLimit;                   // of FLayer, where this preview may draw
    QRect FBandArea;                // of FLayer, the band drawn in this preview
    int FWidth = 0, FHeight = 0;
    double FRatio = 1.0;            // the surface's pixels per control pixel
    TPoint FOrigin{0, 0};           // the control point at the surface's top-left pixel
    double FLayerRatio = 1.0;       // the ratio FLayer was made for
    bool FDense = false;            // the layer has the surface's pixels
};

}  // namespace dduv
