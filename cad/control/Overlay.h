// The preview overlay of the smooth rendering mode.
//
// Classic previews are drawn in XOR on the surface and erased by drawing them again. The
// overlay instead keeps the frame the last paint left on the surface and, for each preview
// step, puts back from it only the area the previous preview covered and lays the new
// preview over it: the drawing itself is never repainted while the mouse moves.
//
// A preview is drawn through an ordinary canvas onto a transparent layer at twice the
// control's resolution (so the shapes' own preview code serves both modes), then reduced,
// which smooths its edges, and given one selection colour. Its extent is read back from
// the layer, so whatever a shape draws is restored exactly at the next step.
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

    // Takes area R of the surface as the clean frame (after a paint of R). A surface of
    // another size replaces the whole frame.
    void Capture(TBitmap& Surface, const TRect& R);

    // Starts the next preview of a control W by H: an empty layer and the canvas to draw it
    // on, in control coordinates, with a solid one-pixel pen and no brush.
    TCanvas& Begin(int W, int H);
    // The canvas Begin gave, to add to the same preview (nullptr before the first Begin).
    TCanvas* Layer() const { return FCanvas.get(); }
    // Keeps this preview within R: what is drawn beyond it is left out, and only R is
    // searched for what was drawn (a move's outline, whose reach is known, spares the search
    // of the whole layer).
    void Limit(const TRect& R);
    // A selection band over R: a translucent fill inside a solid border.
    void Band(const TRect& R);
    // Puts the frame back over the previous preview, lays the new one over the surface and
    // returns the area that changed (both extents), for the host to show.
    TRect Present(TBitmap& Surface);

    // The surface area the preview shown last covers (empty when none is shown).
    TRect Extent() const { return FExtent; }

    // The colour of every preview.
    static constexpr unsigned kSelectionRgb = 0x0078D7;

private:
    void EnsureLayer(int W, int H);
    QImage FFrame;                  // the surface as the last paints left it
    QImage FLayer;                  // the preview, at twice the size
    std::unique_ptr<TCanvas> FCanvas;   // draws on FLayer
    TRect FExtent{};                // on the surface, shown now
    QRect FLayerUsed;               // of FLayer, drawn since it was last cleared
    QRect FSearched;                // of FLayer, where this preview may have drawn
    int FWidth = 0, FHeight = 0;
};

}  // namespace dduv
