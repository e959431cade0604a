// Gradient ramps and painters: exact entries, bitmap sizes and key pixels.
#include "cad/Gradient.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "toolkit/Bitmap.h"

namespace dduv {
namespace {

using TBgr = std::array<int, 3>;

// Reads three bytes straight from the scan line, so the bitmap must be pf24bit. Row and Col are
// not range-checked here, which is why the tests check a bitmap's size before they loop over its
// pixels.
TBgr PixelAt(const TBitmap& B, int Row, int Col) {
    const std::uint8_t* P = B.ScanLine(Row) + 3 * Col;
    return {P[0], P[1], P[2]};
}

// Puts the channels in the byte order of a scan line, so the result compares directly with PixelAt
// and EntryAt. The low byte of a TColor is red: 0x123456 becomes {0x12, 0x34, 0x56}.
TBgr Bgr(TColor C) { return {GetBValue(C), GetGValue(C), GetRValue(C)}; }
TBgr Grey(int K) { return {K, K, K}; }

TBgr EntryAt(const TGradientRamp& Ramp, int I) { return {Ramp[I][0], Ramp[I][1], Ramp[I][2]}; }

// Both end colours belong to the ramp, so 256 entries span 255 steps and each channel moves by
// exactly one per entry. No rounding is involved, and any deviation is an indexing or end-point
// error.
TEST(GradientRamp, BlackToWhiteIsTheGreyScaleAndReversedItsMirror) {
    TGradientRamp Up, Down;
    BuildGradientRamp(clBlack, clWhite, Up);
    BuildGradientRamp(clWhite, clBlack, Down);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(EntryAt(Up, i), Grey(i)) << i;
        EXPECT_EQ(EntryAt(Down, i), Grey(255 - i)) << i;
    }
}

// Expected is in blue, green, red order, so a pure red such as 0x000064 appears as {0, 0, 100}.
struct RampCase {
    TColor Begin, End;
    int Index;
    TBgr Expected;
};

// The change from the begin colour is truncated, not the resulting level. For red falling from 100
// to 0, entry 1 changes by -100/255 = -0.39, which truncates to 0 and leaves 100, where rounding
// down would give 99. Entry 3 changes by -1.17, so it is 99, and entry 128 by -50.2, so it is 50.
TEST(GradientRamp, FallingChannelsTruncateTowardZero) {
    const RampCase Cases[] = {
        {0x000064, clBlack, 0, {0, 0, 100}},
        {0x000064, clBlack, 1, {0, 0, 100}},
        {0x000064, clBlack, 3, {0, 0, 99}},
        {0x000064, clBlack, 128, {0, 0, 50}},
        {0x000064, clBlack, 255, {0, 0, 0}},
        {clRed, clBlue, 1, {1, 0, 254}},
        {clRed, clBlue, 255, {255, 0, 0}},
    };
    for (const RampCase& C : Cases) {
        TGradientRamp Ramp;
        BuildGradientRamp(C.Begin, C.End, Ramp);
        EXPECT_EQ(EntryAt(Ramp, C.Index), C.Expected)
            << std::hex << C.Begin << "->" << C.End << " entry " << std::dec << C.Index;
    }
}

// A system colour has to be looked up before it has channels to blend. The two ends of the ramp
// hold the resolved colours unchanged, so they can be compared without repeating the
// interpolation.
TEST(GradientRamp, SystemColoursAreResolved) {
    TGradientRamp Ramp;
    BuildGradientRamp(clWindow, clBtnFace, Ramp);
    EXPECT_EQ(EntryAt(Ramp, 0), Bgr(ColorToRGB(clWindow)));
    EXPECT_EQ(EntryAt(Ramp, 255), Bgr(ColorToRGB(clBtnFace)));
}

struct SizeCase {
    TGradientStyle Style;
    int Width, Height;
};

// The sizes follow from fitting 256 entries. A radial quarter is 181 pixels a side because its
// diagonal, sqrt(180^2 + 180^2) = 254.56, rounds to 255; halves and the full circle double one or
// both sides. Reflected styles need 512 for two ramps back to back. In the 128 by 129 diagonals
// the farthest corner is 127 + 128 = 255 steps away.
const SizeCase Sizes[] = {
    {gsRadialC, 362, 362},   {gsRadialT, 362, 181},    {gsRadialB, 362, 181},    {gsRadialL, 181, 362},
    {gsRadialR, 181, 362},   {gsRadialTL, 181, 181},   {gsRadialTR, 181, 181},   {gsRadialBL, 181, 181},
    {gsRadialBR, 181, 181},  {gsLinearH, 1, 256},      {gsLinearV, 256, 1},      {gsReflectedH, 1, 512},
    {gsReflectedV, 512, 1},  {gsDiagonalLF, 128, 129}, {gsDiagonalLB, 128, 129}, {gsDiagonalRF, 256, 256},
    {gsDiagonalRB, 256, 256}, {gsArrowL, 129, 256},    {gsArrowR, 129, 256},     {gsArrowU, 256, 129},
    {gsArrowD, 256, 129},    {gsDiamond, 256, 256},    {gsButterfly, 256, 256},
};

// Equal colours must give a one-colour bitmap of the style's size: this also shows
// that every pixel is written (a fresh bitmap's new area is white).
TEST(GradientPainters, EveryStyleSizesTheBitmapAndEqualColoursGiveOneColour) {
    // Three different channel values, so that a painter that swaps channels is noticed.
    const TColor C = 0x123456;
    for (const SizeCase& S : Sizes) {
        TBitmap B;
        PaintGradient(S.Style, C, C, B);
        // The size checks must stop the test on failure, because the loops below index by the
        // expected size and would read outside a smaller bitmap.
        ASSERT_EQ(B.Width(), S.Width) << "style " << S.Style;
        ASSERT_EQ(B.Height(), S.Height) << "style " << S.Style;
        EXPECT_EQ(B.PixelFormat(), pf24bit) << "style " << S.Style;
        // Mismatches are counted so that a bad style gives one failure instead of up to 362 * 362
        // = 131044.
        int Wrong = 0;
        for (int r = 0; r < S.Height; ++r)
            for (int c = 0; c < S.Width; ++c)
                Wrong += PixelAt(B, r, c) != Bgr(C);
        EXPECT_EQ(Wrong, 0) << "style " << S.Style;
    }
}

struct PixelCase {
    TGradientStyle Style;
    int Row, Col;
    int Entry;
};

// With a black-to-white ramp the grey level of a pixel is its ramp entry.
TEST(GradientPainters, KeyPixelsHoldTheirEntries) {
    // Radial distances are rounded to the nearest entry, as 254.56 giving 255 shows. In gsDiamond
    // the upper left quarter follows 255 - r - c, so the corner is 255 and pixel (127, 127) is 1,
    // which means entry 0 is not reached there.
    const PixelCase Cases[] = {
        // Centre between pixels: both neighbours of the split are at distance 0.
        {gsRadialC, 180, 180, 0},
        {gsRadialC, 180, 181, 0},
        {gsRadialC, 181, 180, 1},   // rows are not split: row 181 is one pixel out
        {gsRadialC, 361, 0, 255},   // sqrt(181^2 + 180^2) = 255.26
        {gsRadialC, 0, 0, 255},     // sqrt(180^2 + 180^2) = 254.56
        {gsRadialC, 180, 0, 180},
        {gsRadialT, 0, 180, 0},
        {gsRadialT, 0, 181, 0},
        {gsRadialT, 180, 181, 180},
        {gsRadialB, 180, 180, 0},
        {gsRadialB, 0, 181, 180},
        {gsRadialL, 180, 0, 0},
        {gsRadialL, 181, 0, 0},
        {gsRadialL, 181, 100, 100},
        {gsRadialR, 180, 180, 0},
        {gsRadialR, 0, 180, 180},
        {gsRadialTL, 0, 0, 0},
        {gsRadialTL, 180, 180, 255},
        {gsRadialTL, 3, 4, 5},
        {gsRadialTR, 0, 180, 0},
        {gsRadialTR, 4, 177, 5},
        {gsRadialBL, 180, 0, 0},
        {gsRadialBL, 176, 3, 5},
        {gsRadialBR, 180, 180, 0},
        {gsRadialBR, 0, 0, 255},
        {gsLinearH, 0, 0, 0},
        {gsLinearH, 200, 0, 200},
        {gsLinearV, 0, 200, 200},
        {gsReflectedH, 0, 0, 255},
        {gsReflectedH, 255, 0, 0},
        {gsReflectedH, 256, 0, 0},
        {gsReflectedH, 511, 0, 255},
        {gsReflectedV, 0, 10, 245},
        {gsReflectedV, 0, 266, 10},
        {gsDiagonalLF, 0, 127, 0},
        {gsDiagonalLF, 128, 0, 255},
        {gsDiagonalLF, 0, 0, 127},
        {gsDiagonalLB, 0, 0, 0},
        {gsDiagonalLB, 128, 127, 255},
        {gsDiagonalRF, 0, 0, 0},
        {gsDiagonalRF, 0, 255, 255},
        {gsDiagonalRF, 255, 0, 255},
        {gsDiagonalRB, 0, 255, 0},
        {gsDiagonalRB, 0, 0, 255},
        {gsDiagonalRB, 255, 255, 255},
        {gsArrowL, 0, 0, 255},
        {gsArrowL, 127, 128, 0},
        {gsArrowL, 128, 128, 0},
        {gsArrowL, 255, 0, 255},
        {gsArrowR, 0, 0, 127},
        {gsArrowR, 127, 0, 0},
        {gsArrowR, 0, 128, 255},
        {gsArrowR, 128, 0, 0},
        {gsArrowR, 255, 128, 255},
        {gsArrowU, 0, 0, 255},
        {gsArrowU, 128, 127, 0},
        {gsArrowU, 128, 128, 0},
        {gsArrowU, 0, 255, 255},
        {gsArrowD, 0, 127, 0},
        {gsArrowD, 128, 0, 255},
        {gsArrowD, 0, 128, 0},
        {gsArrowD, 128, 255, 255},
        // The four pixels around the centre, then the four corners.
        {gsDiamond, 127, 127, 1},
        {gsDiamond, 127, 128, 1},
        {gsDiamond, 128, 127, 1},
        {gsDiamond, 128, 128, 1},
        {gsDiamond, 0, 0, 255},
        {gsDiamond, 0, 255, 255},
        {gsDiamond, 255, 0, 255},
        {gsDiamond, 255, 255, 255},
        {gsButterfly, 0, 0, 128},
        {gsButterfly, 0, 127, 255},
        {gsButterfly, 0, 128, 255},
        {gsButterfly, 127, 127, 128},
        {gsButterfly, 128, 0, 0},      // r + c - 128, one below the mirror of row 127
        {gsButterfly, 255, 127, 254},
        {gsButterfly, 128, 128, 128},
        {gsButterfly, 255, 128, 255},
    };
    for (const PixelCase& C : Cases) {
        // A new bitmap for each case keeps pixels of an earlier style from satisfying a later one.
        TBitmap B;
        PaintGradient(C.Style, clBlack, clWhite, B);
        EXPECT_EQ(PixelAt(B, C.Row, C.Col), Grey(C.Entry))
            << "style " << C.Style << " at row " << C.Row << ", column " << C.Col;
    }
}

// The centre lies between columns 180 and 181 but on row 180, so column c mirrors 361 - c while
// rows have no such partner.
TEST(GradientPainters, RadialCIsSymmetricAcrossColumnsButNotRows) {
    TBitmap B;
    PaintGradient(gsRadialC, clBlack, clWhite, B);
    // The step of 19 lands on both row 0 and row 361, since 19 * 19 = 361.
    for (int r = 0; r < 362; r += 19)
        for (int c = 0; c <= 180; ++c)
            ASSERT_EQ(PixelAt(B, r, c), PixelAt(B, r, 361 - c)) << r << ", " << c;
    // Row 0 is 180 rows above the centre, row 361 is 181 below it.
    EXPECT_EQ(PixelAt(B, 0, 100), Grey(197));
    // Column 100 is 80 columns from the centre: sqrt(180^2 + 80^2) = 196.98 gives 197 in row 0,
    // and sqrt(181^2 + 80^2) = 197.89 gives 198 here.
    EXPECT_EQ(PixelAt(B, 361, 100), Grey(198));
}

TEST(GradientPainters, NoneKeepsTheBitmapAsItWas) {
    TBitmap B;
    PaintGradient(gsDiamond, clBlack, clWhite, B);
    // Red and blue would leave pixels that are not grey, so any painting by gsNone shows up in the
    // checks below.
    PaintGradient(gsNone, clRed, clBlue, B);
    ASSERT_EQ(B.Width(), 256);
    ASSERT_EQ(B.Height(), 256);
    EXPECT_EQ(PixelAt(B, 0, 0), Grey(255));
    EXPECT_EQ(PixelAt(B, 128, 128), Grey(1));
    EXPECT_EQ(PixelAt(B, 64, 32), Grey(255 - 64 - 32));
}

// A painter called through the table takes a finished ramp, whereas PaintGradient takes the two
// colours. gsArrowD has the same 256 by 129 size as gsArrowU, so the size alone would not reveal a
// wrong table slot and the pixels are compared too.
TEST(GradientPainters, TableIsIndexedByStyle) {
    TGradientRamp Ramp;
    BuildGradientRamp(clBlack, clWhite, Ramp);
    TBitmap ViaTable, ViaPaint;
    GradientPainters[gsArrowU](Ramp, ViaTable);
    PaintGradient(gsArrowU, clBlack, clWhite, ViaPaint);
    ASSERT_EQ(ViaTable.Width(), 256);
    ASSERT_EQ(ViaTable.Height(), 129);
    for (int r = 0; r < 129; ++r)
        for (int c = 0; c < 256; ++c)
            ASSERT_EQ(PixelAt(ViaTable, r, c), PixelAt(ViaPaint, r, c));
}

}  // namespace
}  // namespace dduv
