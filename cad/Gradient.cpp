// Gradient painters. Every painter sizes the bitmap for its style and writes each
// pixel as one ramp entry, picked by integer arithmetic on the row and column, so
// the result is the same on every platform and at every zoom (the bitmap is
// stretched onto the shape afterwards).
#include "cad/Gradient.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Rounding.h"

namespace dduv {

void BuildGradientRamp(TColor ColorBegin, TColor ColorEnd, TGradientRamp& Ramp) {
    const TColor C1 = ColorToRGB(ColorBegin);
    const TColor C2 = ColorToRGB(ColorEnd);
    const int R1 = GetRValue(C1), G1 = GetGValue(C1), B1 = GetBValue(C1);
    const int R2 = GetRValue(C2), G2 = GetGValue(C2), B2 = GetBValue(C2);
    for (int i = 0; i < 256; ++i) {
        // C++ division truncates toward zero, which the falling channels rely on.
        Ramp[i][0] = static_cast<std::uint8_t>(B1 + ((B2 - B1) * i) / 255);
        Ramp[i][1] = static_cast<std::uint8_t>(G1 + ((G2 - G1) * i) / 255);
        Ramp[i][2] = static_cast<std::uint8_t>(R1 + ((R2 - R1) * i) / 255);
    }
}

namespace {

void SizeBitmap(TBitmap& ABitmap, int Width, int Height) {
    ABitmap.SetPixelFormat(pf24bit);
    ABitmap.SetSize(Width, Height);
}

void PutEntry(std::uint8_t* Row, int Column, const TGradientRamp& Ramp, int K) {
    // at(): an index outside the ramp raises, and the painter's caller swallows it.
    std::memcpy(Row + 3 * Column, Ramp.at(static_cast<std::size_t>(K)).data(), 3);
}

// Sizes the bitmap and writes every pixel with entry K(r, c).
template <typename TEntryOf>
void FillByEntry(TBitmap& ABitmap, int Width, int Height, const TGradientRamp& Ramp, TEntryOf K) {
    SizeBitmap(ABitmap, Width, Height);
    for (int r = 0; r < Height; ++r) {
        std::uint8_t* Row = ABitmap.ScanLine(r);
        for (int c = 0; c < Width; ++c)
            PutEntry(Row, c, Ramp, K(r, c));
    }
}

// Radial styles: the entry is the rounded distance from the centre. The squared
// column distances are the same on every row, so they are computed once.
template <typename TColDist, typename TRowDist>
void FillRadial(TBitmap& ABitmap, int Width, int Height, const TGradientRamp& Ramp, TColDist Dx,
                TRowDist Dy) {
    SizeBitmap(ABitmap, Width, Height);
    std::vector<int> DxSquared(static_cast<std::size_t>(Width));
    for (int c = 0; c < Width; ++c)
        DxSquared[static_cast<std::size_t>(c)] = Dx(c) * Dx(c);
    for (int r = 0; r < Height; ++r) {
        const int DySquared = Dy(r) * Dy(r);
        std::uint8_t* Row = ABitmap.ScanLine(r);
        for (int c = 0; c < Width; ++c)
            PutEntry(Row, c, Ramp, RoundToInt(std::sqrt(static_cast<long double>(
                                       DxSquared[static_cast<std::size_t>(c)] + DySquared))));
    }
}

// Distance from a centre that falls between pixels 180 and 181: both are at 0.
int SplitDist(int i) { return i <= 180 ? 180 - i : i - 181; }
int FromStart(int i) { return i; }
int FromEnd180(int i) { return 180 - i; }

// A painter must never let an error escape into drawing: what was written stays.
template <typename TBody>
void Guarded(TBody Body) {
    try {
        Body();
    } catch (...) {
    }
}

void PaintRadialC(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillRadial(B, 362, 362, Ramp, SplitDist, FromEnd180); });
}
void PaintRadialT(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillRadial(B, 362, 181, Ramp, SplitDist, FromStart); });
}
void PaintRadialB(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillRadial(B, 362, 181, Ramp, SplitDist, FromEnd180); });
}
void PaintRadialL(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillRadial(B, 181, 362, Ramp, FromStart, SplitDist); });
}
void PaintRadialR(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillRadial(B, 181, 362, Ramp, FromEnd180, SplitDist); });
}
void PaintRadialTL(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillRadial(B, 181, 181, Ramp, FromStart, FromStart); });
}
void PaintRadialTR(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillRadial(B, 181, 181, Ramp, FromEnd180, FromStart); });
}
void PaintRadialBL(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillRadial(B, 181, 181, Ramp, FromStart, FromEnd180); });
}
void PaintRadialBR(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillRadial(B, 181, 181, Ramp, FromEnd180, FromEnd180); });
}

void PaintLinearH(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillByEntry(B, 1, 256, Ramp, [](int r, int) { return r; }); });
}
void PaintLinearV(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillByEntry(B, 256, 1, Ramp, [](int, int c) { return c; }); });
}

// ColorEnd at both ends, ColorBegin in the two middle positions.
int Reflected(int i) { return i <= 255 ? 255 - i : i - 256; }

void PaintReflectedH(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillByEntry(B, 1, 512, Ramp, [](int r, int) { return Reflected(r); }); });
}
void PaintReflectedV(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillByEntry(B, 512, 1, Ramp, [](int, int c) { return Reflected(c); }); });
}

void PaintDiagonalLF(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillByEntry(B, 128, 129, Ramp, [](int r, int c) { return r - c + 127; }); });
}
void PaintDiagonalLB(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillByEntry(B, 128, 129, Ramp, [](int r, int c) { return r + c; }); });
}
void PaintDiagonalRF(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillByEntry(B, 256, 256, Ramp, [](int r, int c) { return std::abs(c - r); }); });
}
void PaintDiagonalRB(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillByEntry(B, 256, 256, Ramp, [](int r, int c) { return std::abs(r + c - 255); }); });
}

void PaintArrowL(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] {
        FillByEntry(B, 129, 256, Ramp, [](int r, int c) { return r <= 127 ? 255 - r - c : r - c; });
    });
}
void PaintArrowR(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] {
        FillByEntry(B, 129, 256, Ramp,
                    [](int r, int c) { return r <= 127 ? c - r + 127 : r + c - 128; });
    });
}
void PaintArrowU(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] {
        FillByEntry(B, 256, 129, Ramp, [](int r, int c) { return c <= 127 ? 255 - r - c : c - r; });
    });
}
void PaintArrowD(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] {
        FillByEntry(B, 256, 129, Ramp,
                    [](int r, int c) { return c <= 127 ? r - c + 127 : r + c - 128; });
    });
}

int DiamondEntry(int r, int c) {
    if (r <= 127)
        return c <= 127 ? 255 - r - c : c - r;
    return c <= 127 ? r - c : r + c - 255;
}

// The lower-left quadrant uses r + c - 128, one entry off the mirror image of the
// upper-left (r + c - 127): drawings made so far depend on that exact look.
int ButterflyEntry(int r, int c) {
    if (r <= 127)
        return c <= 127 ? c - r + 128 : 383 - r - c;
    return c <= 127 ? r + c - 128 : r - c + 128;
}

void PaintDiamond(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillByEntry(B, 256, 256, Ramp, DiamondEntry); });
}
void PaintButterfly(const TGradientRamp& Ramp, TBitmap& B) {
    Guarded([&] { FillByEntry(B, 256, 256, Ramp, ButterflyEntry); });
}

// No gradient: the bitmap keeps whatever it holds.
void PaintNone(const TGradientRamp&, TBitmap&) {}

}  // namespace

const TGradientPainter GradientPainters[24] = {
    PaintRadialC,    PaintRadialT,    PaintRadialB,    PaintRadialL,    PaintRadialR,
    PaintRadialTL,   PaintRadialTR,   PaintRadialBL,   PaintRadialBR,   PaintLinearH,
    PaintLinearV,    PaintReflectedH, PaintReflectedV, PaintDiagonalLF, PaintDiagonalLB,
    PaintDiagonalRF, PaintDiagonalRB, PaintArrowL,     PaintArrowR,     PaintArrowU,
    PaintArrowD,     PaintDiamond,    PaintButterfly,  PaintNone,
};

void PaintGradient(TGradientStyle Style, TColor ColorBegin, TColor ColorEnd, TBitmap& ABitmap) {
    // A style read from damaged data may be out of range: treat it as no gradient.
    if (static_cast<int>(Style) < gsRadialC || static_cast<int>(Style) > gsNone)
        return;
    if (Style == gsNone) return;   // paints nothing: no ramp to build (every shape read from a stream asks)
    TGradientRamp Ramp;
    BuildGradientRamp(ColorBegin, ColorEnd, Ramp);
    GradientPainters[Style](Ramp, ABitmap);
}

}  // namespace dduv
