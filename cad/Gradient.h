// Two-colour gradient fills: a 256-entry colour ramp and one painter per style
// that sizes a 24-bit bitmap and fills every pixel with a ramp entry chosen by
// a fixed integer formula. Shapes render their gradient once into a small
// bitmap and stretch it onto their outline when drawn.
#pragma once

#include <array>
#include <cstdint>

#include "toolkit/Types.h"

namespace dduv {

class TBitmap;

// Ordinals are stored in shape streams.
enum TGradientStyle {
    gsRadialC, gsRadialT, gsRadialB, gsRadialL, gsRadialR, gsRadialTL, gsRadialTR, gsRadialBL,
    gsRadialBR, gsLinearH, gsLinearV, gsReflectedH, gsReflectedV, gsDiagonalLF, gsDiagonalLB,
    gsDiagonalRF, gsDiagonalRB, gsArrowL, gsArrowR, gsArrowU, gsArrowD, gsDiamond, gsButterfly, gsNone
};

// Entry i holds blue, green, red bytes (a 24-bit pixel, copied byte for byte).
using TGradientRamp = std::array<std::array<std::uint8_t, 3>, 256>;

// Entry 0 is ColorBegin, 255 ColorEnd; channel = C1 + ((C2 - C1) * i) div 255, truncating.
void BuildGradientRamp(TColor ColorBegin, TColor ColorEnd, TGradientRamp& Ramp);

using TGradientPainter = void (*)(const TGradientRamp& Ramp, TBitmap& ABitmap);
// The painter of each style, indexed by TGradientStyle; gsNone's does nothing.
extern const TGradientPainter GradientPainters[24];

// Builds the ramp and runs the style's painter on ABitmap (24-bit).
void PaintGradient(TGradientStyle Style, TColor ColorBegin, TColor ColorEnd, TBitmap& ABitmap);

}  // namespace dduv
