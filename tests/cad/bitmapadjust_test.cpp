// Bitmap adjustments: per-byte rules, mirroring and the turned stretch.
#include "cad/BitmapAdjust.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <utility>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

#include "toolkit/Bitmap.h"

namespace dduv {
namespace {

using TBgr = std::array<int, 3>;
const TBgr White = {255, 255, 255};

// Pixels are three bytes each, blue first, so column X starts 3 * X bytes into the row. Neither
// the format nor the range is checked here: the bitmap must be pf24bit and X and Y must lie inside
// it.
TBgr PixelAt(const TBitmap& B, int X, int Y) {
    const std::uint8_t* P = B.ScanLine(Y) + 3 * X;
    return {P[0], P[1], P[2]};
}

// Values are cut to a byte by the cast, not clamped, so callers pass 0..255; 256 would be stored
// as 0.
void SetPixelAt(TBitmap& B, int X, int Y, const TBgr& V) {
    std::uint8_t* P = B.ScanLine(Y) + 3 * X;
    for (int i = 0; i < 3; ++i)
        P[i] = static_cast<std::uint8_t>(V[i]);
}

// Every pixel different: blue = x, green = y, red mixes both.
std::unique_ptr<TBitmap> Patterned(int W, int H) {
    // Blue and green hold the column and row as bytes, so pixels stay distinct only up to 256 by
    // 256. The largest pattern used below is 100 by 50.
    auto B = std::make_unique<TBitmap>(W, H, pf24bit);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            SetPixelAt(*B, x, y, {x, y, (x * 7 + y * 13) & 0xFF});
    return B;
}

// With one colour throughout, blending neighbouring pixels gives that colour again, so expected
// values hold however a stretch resamples.
std::unique_ptr<TBitmap> Solid(int W, int H, const TBgr& V) {
    auto B = std::make_unique<TBitmap>(W, H, pf24bit);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            SetPixelAt(*B, x, y, V);
    return B;
}

TEST(ClampByte, LimitsToTheByteRange) {
    const std::array<std::array<int, 2>, 6> Cases = {
        {{-1, 0}, {-1000, 0}, {0, 0}, {17, 17}, {255, 255}, {256, 255}}};
    for (const auto& [In, Out] : Cases)
        EXPECT_EQ(ClampByte(In), Out) << In;
}

// In fills all three channels of the test bitmap before Adjust runs, and Out is what each channel
// must hold afterwards.
struct ByteCase {
    const char* Name;
    std::function<void(TBitmap&)> Adjust;
    int In, Out;
};

// Each byte of the pixel is changed on its own by the same rule.
TEST(BitmapAdjust, ContrastAndBrightnessChangeEveryByte) {
    // The inner lambda captures A by value because it is stored in the table and runs after the
    // outer call has returned.
    const auto Contrast = [](int A) { return [A](TBitmap& B) { ContrastBitmap(B, A); }; };
    const auto Brighten = [](int A) { return [A](TBitmap& B) { BrightenBitmap(B, A); }; };
    // Contrast scales a byte's distance from 127 by A / 255 and adds it to the byte. At 255, 100
    // is 27 below and drops to 73, while 200 is 73 above and reaches 273, clamped to 255. At -255
    // the distance cancels out, so every byte lands on 127.
    const ByteCase Cases[] = {
        {"contrast 255", Contrast(255), 200, 255},
        {"contrast 255", Contrast(255), 100, 73},
        {"contrast 255", Contrast(255), 127, 127},
        {"contrast 255", Contrast(255), 128, 129},
        {"contrast 255", Contrast(255), 0, 0},
        {"contrast -255", Contrast(-255), 200, 127},
        {"contrast -255", Contrast(-255), 0, 127},
        {"contrast -255", Contrast(-255), 255, 127},
        {"contrast -100", Contrast(-100), 20, 61},   // 107 * -100 / 255 = -41.96, truncated to -41
        {"contrast 0", Contrast(0), 200, 200},
        {"brighten -30", Brighten(-30), 20, 0},
        {"brighten -30", Brighten(-30), 255, 225},
        {"brighten 40", Brighten(40), 250, 255},
        {"brighten 40", Brighten(40), 10, 50},
        // Amounts far beyond a byte saturate instead of overflowing.
        {"brighten INT_MAX", Brighten(INT_MAX), 0, 255},
        {"brighten INT_MIN", Brighten(INT_MIN), 255, 0},
        {"contrast INT_MAX", Contrast(INT_MAX), 0, 0},
        {"contrast INT_MAX", Contrast(INT_MAX), 128, 255},
        {"contrast INT_MAX", Contrast(INT_MAX), 127, 127},
        {"contrast INT_MIN", Contrast(INT_MIN), 255, 0},   // as exact arithmetic has it: far past the grey
    };
    for (const ByteCase& C : Cases) {
        // Adjusting works in place, so each case starts from a fresh bitmap.
        auto B = Solid(3, 2, {C.In, C.In, C.In});
        C.Adjust(*B);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(PixelAt(*B, x, y), (TBgr{C.Out, C.Out, C.Out})) << C.Name << " of " << C.In;
    }
}

TEST(BitmapAdjust, ABitmapWithoutWidthOrHeightIsLeftAsItIs) {
    // Either side alone may be zero, so code that looks at only one of them before touching a row
    // is caught as well.
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        TBitmap B(w, h, pf24bit);
        EXPECT_NO_THROW(BrightenBitmap(B, 10));
        EXPECT_NO_THROW(ContrastBitmap(B, 10));
        EXPECT_NO_THROW(GrayScaleBitmap(B, true));
        EXPECT_NO_THROW(MirrorBitmap(B, true, true));
        EXPECT_EQ(B.Width(), w);
        EXPECT_EQ(B.Height(), h);
    }
}

TEST(BitmapAdjust, GrayScaleAveragesThePixel) {
    auto B = Solid(2, 2, {10, 20, 40});
    SetPixelAt(*B, 1, 1, {255, 255, 254});
    // With false the call must change nothing, which is checked before the same bitmap is
    // averaged.
    GrayScaleBitmap(*B, false);
    EXPECT_EQ(PixelAt(*B, 0, 0), (TBgr{10, 20, 40}));
    GrayScaleBitmap(*B, true);
    // (10 + 20 + 40) / 3 is 23.33, cut to 23.
    EXPECT_EQ(PixelAt(*B, 0, 0), (TBgr{23, 23, 23}));
    // 255 + 255 + 254 is 764, and a third of it is 254.67, cut to 254. A sum kept in one byte
    // would be 252 and give 84.
    EXPECT_EQ(PixelAt(*B, 1, 1), (TBgr{254, 254, 254}));   // the sum does not wrap at 255
}

TEST(BitmapAdjust, MirrorFlipsRowsAndColumns) {
    // An even width and an odd height cover both a flip without a middle line and one whose middle
    // row stays where it is.
    const int W = 4, H = 3;
    struct Case { bool Horz, Vert; };
    for (const Case C : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        auto Original = Patterned(W, H);
        auto B = Patterned(W, H);
        // Set before mirroring, so the check below shows that the flag survives even if the pixels
        // are rebuilt.
        B->SetTransparent(true);
        MirrorBitmap(*B, C.Horz, C.Vert);
        ASSERT_EQ(B->Width(), W);
        ASSERT_EQ(B->Height(), H);
        EXPECT_EQ(B->PixelFormat(), pf24bit);
        EXPECT_TRUE(B->Transparent());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(PixelAt(*B, x, y),
                          PixelAt(*Original, C.Horz ? W - 1 - x : x, C.Vert ? H - 1 - y : y))
                    << "horz " << C.Horz << " vert " << C.Vert << " at " << x << ", " << y;
    }
}

TEST(RotateStretchBitmap, AngleZeroIsTheStretchedPicture) {
    auto Src = Solid(10, 5, {30, 60, 90});
    auto R = RotateStretchBitmap(*Src, 100, 50, 0);
    ASSERT_EQ(R->Width(), 100);
    ASSERT_EQ(R->Height(), 50);
    EXPECT_EQ(R->PixelFormat(), pf24bit);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(PixelAt(*R, x, y), (TBgr{30, 60, 90})) << x << ", " << y;
}

// The turned result is compared with the unturned one of the same call, so the
// test does not depend on how the stretch resamples.
TEST(RotateStretchBitmap, QuarterAndHalfTurnsMoveWholePixels) {
    struct Case {
        double Angle;
        int Width, Height;
        std::function<std::array<int, 2>(int, int)> SourceOf;   // R(x, y) comes from T(sx, sy)
    };
    const double Pi = std::numbers::pi;
    // Traced for the first row: R(0, 0) comes from T(99, 0), so the picture's top right corner
    // becomes the top left one. Width and height swap for quarter turns but not for the half turn.
    const Case Cases[] = {
        // Counter-clockwise as seen: what was below the centre ends up to its right.
        {Pi / 2, 50, 100, [](int x, int y) { return std::array<int, 2>{99 - y, x}; }},
        {-Pi / 2, 50, 100, [](int x, int y) { return std::array<int, 2>{y, 49 - x}; }},
        {Pi, 100, 50, [](int x, int y) { return std::array<int, 2>{99 - x, 49 - y}; }},
    };
    auto Src = Patterned(40, 20);
    auto T = RotateStretchBitmap(*Src, 100, 50, 0);
    for (const Case& C : Cases) {
        auto R = RotateStretchBitmap(*Src, 100, 50, C.Angle);
        ASSERT_EQ(R->Width(), C.Width) << C.Angle;
        ASSERT_EQ(R->Height(), C.Height) << C.Angle;
        // Mismatches are counted and checked once per angle, so a wrong turn reports one number
        // instead of thousands of failures.
        int Wrong = 0;
        for (int y = 0; y < C.Height; ++y)
            for (int x = 0; x < C.Width; ++x) {
                const auto [sx, sy] = C.SourceOf(x, y);
                Wrong += PixelAt(*R, x, y) != PixelAt(*T, sx, sy);
            }
        EXPECT_EQ(Wrong, 0) << C.Angle;
    }
}

TEST(RotateStretchBitmap, UncoveredCornersAreWhite) {
    const TBgr Red = {0, 0, 255};
    auto Src = Solid(8, 4, Red);
    auto R = RotateStretchBitmap(*Src, 100, 50, std::numbers::pi / 4);
    // |cos| * 100 + |sin| * 50 = 106.07 both ways.
    ASSERT_EQ(R->Width(), 106);
    ASSERT_EQ(R->Height(), 106);
    // All four corners lie about 75 from the centre. Two are on the long axis but past its half
    // length of 50; the other two are straight across it, past the half height of 25.
    EXPECT_EQ(PixelAt(*R, 0, 0), White);
    EXPECT_EQ(PixelAt(*R, 105, 0), White);
    EXPECT_EQ(PixelAt(*R, 0, 105), White);
    EXPECT_EQ(PixelAt(*R, 105, 105), White);
    EXPECT_EQ(PixelAt(*R, 53, 53), Red);
    // The turned box's long axis runs from bottom-left to top-right.
    EXPECT_EQ(PixelAt(*R, 20, 85), Red);
    // Like (20, 85), this is about 46 from the centre along the long axis, within the half length
    // of 50. The two points after it are as far out but across the axis, where the box ends at 25.
    EXPECT_EQ(PixelAt(*R, 85, 20), Red);
    EXPECT_EQ(PixelAt(*R, 20, 20), White);
    EXPECT_EQ(PixelAt(*R, 85, 85), White);
}

// Halving the doubled coordinates truncates toward zero, so the pixels around the
// turned bitmap's centre come from the centre column of the picture, not the one left of it.
TEST(RotateStretchBitmap, CentreOfTheTurnComesFromTheCentreOfThePicture) {
    auto Src = Patterned(100, 50);
    auto T = RotateStretchBitmap(*Src, 100, 50, 0);
    auto R = RotateStretchBitmap(*Src, 100, 50, std::numbers::pi / 4);
    ASSERT_EQ(R->Width(), 106);
    ASSERT_EQ(R->Height(), 106);
    // A diagonal step down and right crosses the turned box at right angles to its long axis, so
    // these two neighbours share column 50 and differ only in the row, 25 against 24.
    EXPECT_EQ(PixelAt(*R, 53, 53), PixelAt(*T, 50, 25));
    EXPECT_EQ(PixelAt(*R, 52, 52), PixelAt(*T, 50, 24));
}

TEST(RotateStretchBitmap, CarriesTheSourceTransparency) {
    // Zero and a real turn are both tried, so the transparency must carry over whether or not the
    // picture is turned.
    for (const double Angle : {0.0, 1.0}) {
        auto Src = Solid(4, 4, {1, 2, 3});
        Src->SetTransparent(true);
        Src->SetTransparentMode(tmFixed);
        auto R = RotateStretchBitmap(*Src, 10, 10, Angle);
        EXPECT_TRUE(R->Transparent()) << Angle;
        EXPECT_EQ(R->TransparentMode(), tmFixed) << Angle;

        // The opposite settings follow, so a result that merely kept a new bitmap's defaults would
        // fail one of the two rounds.
        Src->SetTransparent(false);
        Src->SetTransparentMode(tmAuto);
        R = RotateStretchBitmap(*Src, 10, 10, Angle);
        EXPECT_FALSE(R->Transparent()) << Angle;
        EXPECT_EQ(R->TransparentMode(), tmAuto) << Angle;
    }
}

}  // namespace
}  // namespace dduv
