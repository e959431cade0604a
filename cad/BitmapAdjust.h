// Pixel-by-pixel bitmap changes on 24-bit scan lines (blue, green, red): mirroring,
// grey scale, brightness, contrast, and stretching to a box turned by an angle.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/Types.h"

namespace dduv {

class TBitmap;

void MirrorBitmap(TBitmap& B, bool Horz, bool Vert);
void GrayScaleBitmap(TBitmap& B, bool On);
void BrightenBitmap(TBitmap& B, int Amount);
void ContrastBitmap(TBitmap& B, int Amount);
std::uint8_t ClampByte(int V);
// A new 24-bit bitmap: Src stretched to W x H on white, then turned by Angle radians
// (positive: counter-clockwise as seen, since y points down).
std::unique_ptr<TBitmap> RotateStretchBitmap(const TBitmap& Src, int W, int H, double Angle);
// The size RotateStretchBitmap gives, and the part Part of its result alone (Part in the
// result's pixels, within that size): what a picture far larger than the view needs.
TSize RotatedStretchSize(int W, int H, double Angle);
std::unique_ptr<TBitmap> RotateStretchBitmapPart(const TBitmap& Src, int W, int H, double Angle, const TRect& Part);
// The part of a picture of Size, drawn with its top-left pixel at (X, Y), that lies over
// Shown, in the picture's own pixels: what RotateStretchBitmapPart needs to make (empty
// when the picture misses Shown).
TRect PicturePartOver(const TRect& Shown, long long X, long long Y, const TSize& Size);

}  // namespace dduv
