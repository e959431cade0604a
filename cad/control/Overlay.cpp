#include "cad/control/Overlay.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

namespace dduv {

namespace {

// Layer pixels per control pixel, each way, over a surface of one pixel per control pixel.
constexpr int kPlainFactor = 2;

constexpr std::uint32_t kSelectionArgb = 0xFF000000u | TOverlay::kSelectionRgb;

// The same pixels as Image, seen at a device pixel ratio of 1: painters on it work in
// pixels, whatever ratio Image is shown at.
QImage PixelView(QImage& Image) {
    return QImage(Image.bits(), Image.width(), Image.height(), Image.bytesPerLine(), Image.format());
}

// The bounds of the pixels of Image that are not fully transparent, within Within.
QRect DrawnBounds(const QImage& Image, const QRect& Within) {
    if (Within.isEmpty()) return {};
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

// Every drawn pixel of Area becomes the selection colour at the pixel's own coverage.
void Recolour(QImage& Image, const QRect& Area) {
    const std::uint32_t r = (kSelectionArgb >> 16) & 0xFF, g = (kSelectionArgb >> 8) & 0xFF, b = kSelectionArgb & 0xFF;
    for (int y = Area.top(); y <= Area.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(Image.scanLine(y));
        for (int x = Area.left(); x <= Area.right(); ++x) {
            const std::uint32_t a = row[x] >> 24;
            if (a == 0) continue;
            row[x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
        }
    }
}

void ClearPixels(QImage& Image, const QRect& Area) {
    const QRect area = Area & Image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memset(Image.scanLine(y) + area.left() * 4, 0, static_cast<size_t>(area.width()) * 4);
}

void CopyPixels(const QImage& From, QImage& To, const QRect& Area) {
    const QRect area = Area & To.rect() & From.rect();
    if (area.isEmpty()) return;
    const int bytes = To.depth() / 8;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(To.scanLine(y) + area.left() * bytes, From.constScanLine(y) + area.left() * bytes,
                    static_cast<size_t>(area.width() * bytes));
}

}  // namespace

TOverlay::TOverlay() = default;
TOverlay::~TOverlay() = default;

// ---------------------------------------------------------------- control and pixel areas

// Over a plain surface the layer has two pixels to each control pixel, and a one-pixel pen
// stroked along a control pixel's row covers layer pixels 2n - 1 and 2n; over a denser
// surface the layer has the surface's own pixels and draws as the surface does.
QRect TOverlay::LayerRectOf(const TRect& R) const {
    if (!FDense)
        return QRect((R.Left - FOrigin.X) * kPlainFactor - 1, (R.Top - FOrigin.Y) * kPlainFactor - 1,
                     R.Width() * kPlainFactor, R.Height() * kPlainFactor);
    return SurfaceRectOf(R);
}

QRect TOverlay::SurfaceRectOf(const TRect& R) const {
    const int left = R.Left - FOrigin.X, top = R.Top - FOrigin.Y;
    if (FRatio == 1.0) return QRect(left, top, R.Width(), R.Height());
    const int l = static_cast<int>(std::floor(left * FRatio)), t = static_cast<int>(std::floor(top * FRatio));
    const int r = static_cast<int>(std::ceil((left + R.Width()) * FRatio));
    const int b = static_cast<int>(std::ceil((top + R.Height()) * FRatio));
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

TRect TOverlay::ControlRectOfLayer(const QRect& D) const {
    TRect r;
    if (!FDense) {
        auto control = [](int P) { return (P + 1) / kPlainFactor; };
        r = {control(D.left()), control(D.top()), control(D.right()) + 1, control(D.bottom()) + 1};
    } else {
        auto control = [this](int P) { return static_cast<int>(std::floor(P / FRatio)); };
        r = {control(D.left()), control(D.top()), control(D.right()) + 1, control(D.bottom()) + 1};
    }
    return {r.Left + FOrigin.X, r.Top + FOrigin.Y, r.Right + FOrigin.X, r.Bottom + FOrigin.Y};
}

// ---------------------------------------------------------------- frame and layer

void TOverlay::Capture(TBitmap& Surface, const TPoint& Origin, const TRect& R) {
    const QImage& image = std::as_const(Surface).Image();
    FRatio = Surface.DevicePixelRatio();
    FOrigin = Origin;
    if (FFrame.size() != image.size() || FFrame.format() != image.format()) {
        FFrame = image.copy();
        return;
    }
    CopyPixels(image, FFrame, SurfaceRectOf(R));
}

void TOverlay::EnsureLayer(const TBitmap& Surface) {
    const QSize pixels = Surface.Image().size();
    const double ratio = Surface.DevicePixelRatio();
    const int w = std::max(Surface.Width(), 1), h = std::max(Surface.Height(), 1);
    FRatio = ratio;
    if (FCanvas && w == FWidth && h == FHeight && ratio == FLayerRatio) return;
    FCanvas.reset();   // its painter is on the old layer
    FWidth = w;
    FHeight = h;
    FLayerRatio = ratio;
    FDense = ratio != 1.0;
    if (FDense) {
        FLayer = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        FLayer.setDevicePixelRatio(ratio);
    } else {
        FLayer = QImage(FWidth * kPlainFactor, FHeight * kPlainFactor, QImage::Format_ARGB32_Premultiplied);
    }
    FLayer.fill(Qt::transparent);
    FLayerUsed = {};
    FCanvas = std::make_unique<TCanvas>(FLayer, FDense ? 1.0 : static_cast<double>(kPlainFactor));
    FCanvas->SetPreviewLayer(true);
    // A dense layer is not reduced afterwards, so its edges are smoothed as they are drawn.
    FCanvas->SetSmooth(FDense);
}

TCanvas& TOverlay::Begin(const TBitmap& Surface, const TPoint& Origin) {
    EnsureLayer(Surface);
    FOrigin = Origin;
    if (!FLayerUsed.isEmpty()) {
        ClearPixels(FLayer, FLayerUsed);
        FLayerUsed = {};
    }
    TCanvas& c = *FCanvas;
    c.SetOrigin(Origin);
    c.ResetClipRect();
    c.TrackDrawnArea(true);
    FLimit = FLayer.rect();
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
    FLimit = LayerRectOf(R).adjusted(-1, -1, 1, 1) & FLayer.rect();
}

void TOverlay::Band(const TRect& R) {
    if (R.IsEmpty() || !FCanvas) return;
    const QRect r = LayerRectOf(R);
    FBandArea |= r;
    FCanvas->Painter().end();   // the band is laid in pixels, by a painter of its own
    QImage view = PixelView(FLayer);
    QPainter p(&view);
    QColor colour(QRgb{kSelectionArgb});
    QColor fill = colour;
    fill.setAlpha(48);
    p.fillRect(r, fill);
    // The border: one control pixel wide along the band's outer edge.
    const int w = FDense ? std::max(1, static_cast<int>(std::lround(FRatio))) : kPlainFactor;
    p.fillRect(QRect(r.left(), r.top(), r.width(), w), colour);
    p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), colour);
    p.fillRect(QRect(r.left(), r.top(), w, r.height()), colour);
    p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), colour);
}

// ---------------------------------------------------------------- showing a preview

TRect TOverlay::Present(TBitmap& Surface, const TPoint& Origin) {
    QImage& surface = Surface.Image();   // ends the surface canvas's painter
    FRatio = Surface.DevicePixelRatio();
    FOrigin = Origin;
    if (FFrame.size() != surface.size() || FFrame.format() != surface.format()) FFrame = surface.copy();

    // What was drawn, found only where the canvas says it drew.
    TRect extent{};
    QRect drawn;
    if (FCanvas) {
        FCanvas->Painter();   // settles the layer's pixels
        const TRect tracked = FCanvas->DrawnArea();
        QRect search = FBandArea;
        if (!tracked.IsEmpty()) search |= QRect(tracked.Left, tracked.Top, tracked.Width(), tracked.Height());
        drawn = DrawnBounds(FLayer, search & FLimit & FLayer.rect());
        FCanvas->TrackDrawnArea(false);
        FBandArea = {};
        if (!drawn.isEmpty()) {
            FLayerUsed = drawn;
            extent = ControlRectOfLayer(drawn);
            const TRect held{FOrigin.X, FOrigin.Y, FOrigin.X + FWidth, FOrigin.Y + FHeight};
            if (!IntersectRect(extent, extent, held)) extent = {};
        }
    }

    QImage preview;
    if (!extent.IsEmpty()) {
        const QRect source = LayerRectOf(extent) & FLayer.rect();
        FLayerUsed |= source;
        Recolour(FLayer, source);
        preview = FLayer.copy(source);
        preview.setDevicePixelRatio(1.0);
        const QRect target = SurfaceRectOf(extent);
        if (preview.size() != target.size())
            preview = preview.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    CopyPixels(FFrame, surface, SurfaceRectOf(FExtent));
    if (!preview.isNull()) {
        QImage view = PixelView(surface);
        QPainter p(&view);
        p.drawImage(SurfaceRectOf(extent).topLeft(), preview);
    }

    const TRect changed = UnionRect(FExtent, extent);
    FExtent = extent;
    return changed;
}

}  // namespace dduv
