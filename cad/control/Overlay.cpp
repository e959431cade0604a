#include "cad/control/Overlay.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

namespace dduv {

namespace {

constexpr int kFactor = 2;   // layer pixels per control pixel, each way

const QColor& SelectionColor() {
    static const QColor c(QRgb(0xFF000000u | TOverlay::kSelectionRgb));
    return c;
}

QRect QtRect(const TRect& R) { return {R.Left, R.Top, R.Width(), R.Height()}; }

// The bounds of the pixels of Image that are not fully transparent, within Within.
QRect DrawnBounds(const QImage& Image, const QRect& Within) {
    int top = -1, bottom = -1, left = Within.right() + 1, right = Within.left() - 1;
    for (int y = Within.top(); y <= Within.bottom(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(Image.constScanLine(y));
        const std::uint32_t* first = row + Within.left();
        const std::uint32_t* end = row + Within.right() + 1;
        const std::uint32_t* hit = std::find_if(first, end, [](std::uint32_t p) { return p != 0; });
        if (hit == end) continue;
        const std::uint32_t* last = end - 1;
        while (*last == 0) --last;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, static_cast<int>(hit - row));
        right = std::max(right, static_cast<int>(last - row));
    }
    if (top < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Layer pixel D reduces into control pixel (D + 1) div 2: a one-pixel pen stroked along
// a control pixel's row or column is thus reduced into that one row or column.
int ControlPixelOf(int D) { return (D + 1) / kFactor; }

}  // namespace

TOverlay::TOverlay() = default;
TOverlay::~TOverlay() = default;

void TOverlay::Capture(TBitmap& Surface, const TRect& R) {
    const QImage& image = std::as_const(Surface).Image();
    if (FFrame.size() != image.size() || FFrame.format() != image.format()) {
        FFrame = image.copy();
        return;
    }
    const QRect area = QtRect(R) & FFrame.rect();
    if (area.isEmpty()) return;
    const int bytes = image.depth() / 8;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(FFrame.scanLine(y) + area.left() * bytes, image.constScanLine(y) + area.left() * bytes,
                    static_cast<size_t>(area.width() * bytes));
}

void TOverlay::EnsureLayer(int W, int H) {
    if (W == FWidth && H == FHeight && FCanvas) return;
    FCanvas.reset();   // its painter is on the old layer
    FWidth = std::max(W, 1);
    FHeight = std::max(H, 1);
    FLayer = QImage(FWidth * kFactor, FHeight * kFactor, QImage::Format_ARGB32_Premultiplied);
    FLayer.fill(Qt::transparent);
    FLayerUsed = {};
    FCanvas = std::make_unique<TCanvas>(FLayer, static_cast<double>(kFactor));
}

TCanvas& TOverlay::Begin(int W, int H) {
    EnsureLayer(W, H);
    if (!FLayerUsed.isEmpty()) {
        QPainter& p = FCanvas->Painter();
        p.save();
        p.setClipping(false);
    p.setTransform(QTransform());   // layer pixels
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(FLayerUsed, Qt::transparent);
        p.restore();
        FLayerUsed = {};
    }
    TCanvas& c = *FCanvas;
    c.ResetClipRect();
    FSearched = FLayer.rect();
    c.Pen().SetColor(static_cast<TColor>(kSelectionRgb));
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    c.Pen().SetMode(pmCopy);
    c.Brush().SetStyle(bsClear);
    return c;
}

void TOverlay::Limit(const TRect& R) {
    if (!FCanvas) return;
    FCanvas->SetClipRect(R);
    FSearched = QRect(R.Left * kFactor - 1, R.Top * kFactor - 1, R.Width() * kFactor, R.Height() * kFactor) &
                FLayer.rect();
}

void TOverlay::Band(const TRect& R) {
    if (R.IsEmpty()) return;
    QPainter& p = FCanvas->Painter();
    p.save();
    p.setClipping(false);
    p.setTransform(QTransform());   // layer pixels
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect r(R.Left * kFactor - 1, R.Top * kFactor - 1, R.Width() * kFactor, R.Height() * kFactor);
    QColor fill = SelectionColor();
    fill.setAlpha(48);
    p.fillRect(r, fill);
    // The border: one control pixel wide along the band's outer edge.
    p.setPen(Qt::NoPen);
    p.setBrush(SelectionColor());
    const int w = kFactor;
    p.drawRect(QRect(r.left(), r.top(), r.width(), w));
    p.drawRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w));
    p.drawRect(QRect(r.left(), r.top(), w, r.height()));
    p.drawRect(QRect(r.right() - w + 1, r.top(), w, r.height()));
    p.restore();
}

TRect TOverlay::Present(TBitmap& Surface) {
    QImage& surface = Surface.Image();   // ends the surface canvas's painter
    if (FFrame.size() != surface.size() || FFrame.format() != surface.format()) FFrame = surface.copy();

    // What the shapes drew, in control pixels.
    TRect extent{};
    if (FCanvas) {
        FCanvas->Painter();   // settles the layer's pixels
        const QRect drawn = DrawnBounds(FLayer, FSearched);
        if (!drawn.isEmpty()) {
            FLayerUsed = drawn;
            extent = {ControlPixelOf(drawn.left()), ControlPixelOf(drawn.top()), ControlPixelOf(drawn.right()) + 1,
                      ControlPixelOf(drawn.bottom()) + 1};
            if (!IntersectRect(extent, extent, {0, 0, surface.width(), surface.height()})) extent = {};
        }
    }

    QImage preview;
    if (!extent.IsEmpty()) {
        // One colour over all that was drawn, kept as translucent as it was drawn.
        QPainter& lp = FCanvas->Painter();
        const QRect source(extent.Left * kFactor - 1, extent.Top * kFactor - 1, extent.Width() * kFactor,
                           extent.Height() * kFactor);
        lp.save();
        lp.setClipping(false);
        lp.setTransform(QTransform());   // layer pixels
        lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        lp.fillRect(source, SelectionColor());
        lp.restore();
        preview = FLayer.copy(source).scaled(extent.Width(), extent.Height(), Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
    }

    QPainter p(&surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (!FExtent.IsEmpty()) p.drawImage(QtRect(FExtent), FFrame, QtRect(FExtent));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!preview.isNull()) p.drawImage(QPoint(extent.Left, extent.Top), preview);
    p.end();

    const TRect changed = UnionRect(FExtent, extent);
    FExtent = extent;
    return changed;
}

}  // namespace dduv
