// Pixel-level helpers shared by the bitmap and the canvas: the Qt image format of a
// pixel format and colour conversion between TColor and Qt.
#pragma once

#include <QColor>
#include <QImage>

#include "Bitmap.h"
#include "Types.h"

namespace dduv {

// pf24bit is the byte-ordered blue, green, red format; everything else is kept as 32-bit pixels.
inline TPixelFormat StoredPixelFormat(TPixelFormat Format) { return Format == pf24bit ? pf24bit : pf32bit; }

inline QImage::Format QtFormatOf(TPixelFormat Format) {
    return Format == pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32;
}

inline QColor QtColorOf(TColor C) {
    const TColor rgb = ColorToRGB(C);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// The colour of pixel (X, Y), which must lie inside the image (24- or 32-bit).
inline TColor PixelOf(const QImage& Image, int X, int Y) {
    const uchar* p = Image.constScanLine(Y) + static_cast<qsizetype>(X) * (Image.depth() / 8);
    return RGB(p[2], p[1], p[0]);
}

}  // namespace dduv
