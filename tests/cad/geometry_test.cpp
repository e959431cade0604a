// Geometry helpers: rounding, distances, rotation, angle folding, line
// intersection, directions, arrow heads, point arrays and scaled text.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "cad/Geometry.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "toolkit/GraphicsObjects.h"

namespace dduv {
namespace {

// Runs the geometry helpers on small tables of inputs and compares the results with values worked
// out by hand. The number-only tests stand alone. The text tests share a bitmap and a 10-point
// font, and read back the font that drawing or measuring leaves on the canvas. Where a helper may
// show a message, a capture object is created first and its list is checked afterwards. kTol
// leaves room for float rounding; whole-number results are compared exactly.
constexpr double kTol = 1e-4;

struct PointCase {
    TMyPoint In;
    TPoint Expected;
};

TEST(GeometryRounding, MyPointToPointRoundsHalvesToEven) {
    const PointCase cases[] = {
        {{2.5f, 3.5f}, {2, 4}},
        {{-2.5f, -0.5f}, {-2, 0}},
        {{1.5f, -1.5f}, {2, -2}},
        {{0.49f, 0.51f}, {0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyPointToPoint(c.In), c.Expected) << c.In.x << "," << c.In.y;
}

TEST(GeometryRounding, RoundMyRectRoundsEachSide) {
    TRect r;
    // The ties become 0, 2, 2 and 0. The fourth side ends up below the second, so the sides must
    // keep their places and not be sorted into a proper rectangle.
    RoundMyRect({0.5f, 1.5f, 2.5f, -0.5f}, r);
    EXPECT_EQ(r, Rect(0, 2, 2, 0));
}

// The distance uses the same tie rule: 0.5 gives 0 while 1.5 gives 2.
TEST(GeometryDistance, RoundsTheEuclideanDistance) {
    struct Case { TMyPoint A, B; int Expected; };
    const Case cases[] = {
        {{0, 0}, {3, 4}, 5},
        {{0, 0}, {0.5f, 0}, 0},
        {{0, 0}, {1.5f, 0}, 2},
        {{-3, 10}, {0, 6}, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyPointDistance(c.A, c.B), c.Expected);
}

TEST(GeometryRotation, PositiveAngleTurnsClockwiseOnScreen) {
    TMyPoint r;
    // Since y grows downwards, going from (10, 0) to (0, 10) is a clockwise quarter turn.
    RotateMyPoint({10, 0}, {0, 0}, r, static_cast<float>(kHalfPi));
    EXPECT_NEAR(r.x, 0, kTol);
    EXPECT_NEAR(r.y, 10, kTol);

    // About an off-origin centre, written into the input point itself.
    TMyPoint p{12, 5};
    // The point lies 2 to the right of the centre, so half a turn puts it 2 to the left, at x = 8,
    // with y unchanged.
    RotateMyPoint(p, {10, 5}, p, static_cast<float>(kPi));
    EXPECT_NEAR(p.x, 8, kTol);
    EXPECT_NEAR(p.y, 5, kTol);
}

struct FoldCase {
    float In;
    double Expected;
};

// Folding keeps the sign, so the result lies between minus and plus one turn, not between 0 and
// one turn: 7 becomes about 0.717, -7 becomes about -0.717, and -1 stays. The input 20 needs three
// turns taken off.
TEST(GeometryAngles, NormalizeAngleFoldsIntoTwoTurns) {
    const FoldCase cases[] = {
        {7, static_cast<double>(7 - kTwoPi)},
        {-7, static_cast<double>(-7 + kTwoPi)},
        {1, 1},
        {-1, -1},
        {20, static_cast<double>(20 - 3 * kTwoPi)},
    };
    for (const auto& c : cases) {
        float a = c.In;
        NormalizeAngle(a);
        EXPECT_NEAR(a, c.Expected, kTol) << c.In;
    }
}

// The sign is kept here too, with a quarter turn as the step: 2 becomes about 0.429, and 4 loses
// two steps to become about 0.858.
TEST(GeometryAngles, ReduceQuarterTurnFoldsIntoQuarterTurn) {
    const FoldCase cases[] = {
        {2, static_cast<double>(2 - kHalfPi)},
        {-2, static_cast<double>(-2 + kHalfPi)},
        {4, static_cast<double>(4 - kPi)},
        {0.5f, 0.5},
    };
    for (const auto& c : cases) {
        float a = c.In;
        ReduceQuarterTurn(a);
        EXPECT_NEAR(a, c.Expected, kTol) << c.In;
    }
}

TEST(GeometryAngles, FoldingTerminatesOnExtremeInput) {
    // NaN fails every ordered comparison, and infinity minus a step is still infinity, so a plain
    // subtract-until-in-range loop would never end on infinity. Both values are expected back
    // unchanged.
    float nan = std::numeric_limits<float>::quiet_NaN();
    NormalizeAngle(nan);
    EXPECT_TRUE(std::isnan(nan));

    float inf = std::numeric_limits<float>::infinity();
    ReduceQuarterTurn(inf);
    EXPECT_EQ(inf, std::numeric_limits<float>::infinity());

    // So large that one step no longer changes the float.
    float huge = 1e30f;
    NormalizeAngle(huge);
    // Only the range is checked. Neighbouring floats near 1e30 lie about 7.6e22 apart, so no
    // particular remainder would mean anything.
    EXPECT_LT(huge, kTwoPi);
    EXPECT_GT(huge, -kTwoPi);
    float negHuge = -1e30f;
    ReduceQuarterTurn(negHuge);
    EXPECT_LT(negHuge, kHalfPi);
    EXPECT_GT(negHuge, -kHalfPi);
}

TEST(GeometryIntersection, EachKindOfLinePair) {
    // The lines run from A to C and from B to D, not from A to B. They count as endless: in "first
    // vertical", B to D covers only x from 5 to 10, yet the lines meet at x = 0.
    struct Case { const char* Name; TMyPoint A, B, C, D, Expected; };
    const Case cases[] = {
        {"diagonals", {0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}},
        {"first vertical", {0, 0}, {5, 5}, {0, 10}, {10, 5}, {0, 5}},
        {"second vertical", {5, 5}, {0, 0}, {10, 5}, {0, 10}, {0, 5}},
        {"both vertical", {0, 0}, {5, 0}, {0, 10}, {5, 10}, {0, 5}},
        {"both horizontal", {0, 0}, {0, 5}, {10, 0}, {10, 5}, {5, 0}},
        {"vertical and horizontal", {3, 0}, {0, 7}, {3, 10}, {10, 7}, {3, 7}},
        {"general", {0, 0}, {0, 4}, {4, 4}, {4, 0}, {2, 2}},
    };
    TMessageCapture messages;
    for (const auto& c : cases) {
        TMyPoint r;
        LineIntersection(c.A, c.B, c.C, c.D, r);
        EXPECT_NEAR(r.x, c.Expected.x, kTol) << c.Name;
        EXPECT_NEAR(r.y, c.Expected.y, kTol) << c.Name;
    }
    // The "both vertical" and "both horizontal" pairs are parallel too, but must give the midpoint
    // of A and C, (0, 5) and (5, 0), without a message.
    EXPECT_TRUE(messages.Messages.empty());
}

TEST(GeometryIntersection, ParallelLinesShowErrorOnceAndGiveAFinitePoint) {
    TMessageCapture messages;
    TMyPoint r{-1, -1};
    // Both lines have slope 1, the second lying 5 lower on screen, so they are parallel without
    // being vertical or horizontal. This is the case that shows the message.
    LineIntersection({0, 0}, {0, 5}, {10, 10}, {10, 15}, r);
    ASSERT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(messages.Messages[0].Text, "error");
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));

    // The quiet form reports them by result: for painting, which never asks the user.
    TMyPoint q{-1, -1};
    EXPECT_FALSE(LinesMeet({0, 0}, {0, 5}, {10, 10}, {10, 15}, q));
    EXPECT_EQ(messages.Messages.size(), 1u);
    // Both forms must leave the same point for parallel lines, so a caller can switch between them
    // without the coordinates changing.
    EXPECT_EQ(q.x, r.x);
    EXPECT_EQ(q.y, r.y);
    EXPECT_TRUE(LinesMeet({0, 0}, {10, 0}, {10, 10}, {0, 10}, q));
}

// The angle is that of A seen from B, growing from the right towards positive y: (1, 1) gives an
// eighth of a turn. Two results are special: exactly right gives a full turn instead of 0, and
// straight above and straight below share three quarters of a turn. RotationAngle's expected
// values below agree with both.
TEST(GeometryDirection, PointDirectionByQuadrant) {
    struct Case { TMyPoint A, B; long double Expected; };
    const Case cases[] = {
        {{1, 1}, {0, 0}, kPi / 4},
        {{-1, 1}, {0, 0}, 3 * kPi / 4},
        {{-1, -1}, {0, 0}, 5 * kPi / 4},
        {{1, -1}, {0, 0}, 7 * kPi / 4},
        {{1, 0}, {0, 0}, kTwoPi},
        {{-1, 0}, {0, 0}, kPi},
        {{0, 1}, {0, 0}, 3 * kHalfPi},
        {{0, -1}, {0, 0}, 3 * kHalfPi},
        {{11, 21}, {10, 20}, kPi / 4},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(static_cast<double>(PointDirection(c.A, c.B)), static_cast<double>(c.Expected), 1e-9)
            << c.A.x << "," << c.A.y << " from " << c.B.x << "," << c.B.y;
}

// Each expected value is the direction of To minus the direction of From, not folded afterwards.
// In the first row From lies exactly right, which counts as a full turn, so the result is pi/4 - 2
// pi and not pi/4. In the third row both directions are three quarters of a turn, which leaves 0.
TEST(GeometryDirection, RotationAngleSweptAboutCentre) {
    struct Case { TMyPoint From, To, Centre; long double Expected; };
    const Case cases[] = {
        {{10, 0}, {10, 10}, {0, 0}, kPi / 4 - kTwoPi},
        {{10, 10}, {10, 0}, {0, 0}, kTwoPi - kPi / 4},
        {{5, 10}, {5, 0}, {5, 5}, 0},            // straight below and straight above
        {{-10, 0}, {-10, -10}, {0, 0}, kPi / 4},   // from the left towards the top-left
    };
    for (const auto& c : cases)
        EXPECT_NEAR(static_cast<double>(RotationAngle(nullptr, c.From, c.To, c.Centre)),
                    static_cast<double>(c.Expected), 1e-6);
}

TEST(GeometryDirection, RotationAngleFromTheCentreIsFinite) {
    // From equals the centre, so both of its offsets are 0 and a slope taken from them would be
    // 0/0.
    EXPECT_TRUE(std::isfinite(RotationAngle(nullptr, {3, 3}, {10, 3}, {3, 3})));
}

TEST(GeometryArrows, BarbsSpreadBackFromTheTip) {
    // Each barb is 5 long and leans 30 degrees off the shaft. It reaches back 5 * sin(60°), about
    // 4.33, and sideways 5 * sin(30°) = 2.5, so the first arrow's barbs end at x of about 5.67.
    const float half = static_cast<float>(kPi / 6);
    const float s60 = static_cast<float>(5 * std::sin(kPi / 3));
    TMyPoint r[2];

    ArrowBarbs({10, 0}, {0, 0}, 5, r, half);   // horizontal, pointing right
    EXPECT_NEAR(r[0].x, 10 - s60, kTol);
    EXPECT_NEAR(r[0].y, 2.5, kTol);
    EXPECT_NEAR(r[1].x, 10 - s60, kTol);
    EXPECT_NEAR(r[1].y, -2.5, kTol);

    ArrowBarbs({0, 0}, {10, 0}, 5, r, half);   // horizontal, pointing left
    EXPECT_NEAR(r[0].x, s60, kTol);
    EXPECT_NEAR(r[1].x, s60, kTol);

    // The order of the barbs matters: r[0] is on the right-hand side when facing the tip, which is
    // below for an arrow pointing right and left for one pointing down.
    ArrowBarbs({0, 10}, {0, 0}, 5, r, half);   // vertical, pointing down
    EXPECT_NEAR(r[0].x, -2.5, kTol);
    EXPECT_NEAR(r[1].x, 2.5, kTol);
    EXPECT_NEAR(r[0].y, 10 - s60, kTol);
    EXPECT_NEAR(r[1].y, 10 - s60, kTol);
}

TEST(GeometryArrows, MoveAlongLineStepsTowardsTheSecondPoint) {
    // In the second row the points are 10 apart, so a step of 5 goes half way, to (7, 6).
    struct Case { TMyPoint P1, P2; int D; TMyPoint Expected; };
    const Case cases[] = {
        {{0, 0}, {3, 4}, 5, {3, 4}},
        {{10, 10}, {4, 2}, 5, {7, 6}},
        {{0, 0}, {10, 0}, 3, {3, 0}},
    };
    for (const auto& c : cases) {
        TMyPoint r[2];
        MoveAlongLine(c.P1, c.P2, c.D, r);
        EXPECT_NEAR(r[0].x, c.Expected.x, kTol);
        EXPECT_NEAR(r[0].y, c.Expected.y, kTol);
        // The helper fills both elements of the array with the same point.
        EXPECT_EQ(r[0], r[1]);
    }
}

TEST(GeometryArrays, InsertRefusesIndicesOutsideTheElements) {
    TArrMyPoint empty;
    // The index must name an existing element, so an empty array refuses even 0, and the two-point
    // array below refuses 2. Adding at the end is left to AppendMyPoint.
    EXPECT_FALSE(InsertMyPoint({1, 1}, 0, empty));
    EXPECT_TRUE(empty.empty());

    TArrMyPoint a{{1, 1}, {2, 2}};
    const TArrMyPoint before = a;
    for (int index : {-1, 2, 3}) {
        EXPECT_FALSE(InsertMyPoint({9, 9}, index, a)) << index;
        EXPECT_EQ(a, before);
    }
    EXPECT_TRUE(InsertMyPoint({9, 9}, 1, a));
    EXPECT_EQ(a, (TArrMyPoint{{1, 1}, {9, 9}, {2, 2}}));
    EXPECT_TRUE(InsertMyPoint({0, 0}, 0, a));
    EXPECT_EQ(a, (TArrMyPoint{{0, 0}, {1, 1}, {9, 9}, {2, 2}}));
}

TEST(GeometryArrays, AppendAndDelete) {
    TArrMyPoint a;
    EXPECT_TRUE(AppendMyPoint({1, 1}, a));
    EXPECT_TRUE(AppendMyPoint({2, 2}, a));
    // Growing the array may move its elements, so the value of a[0] must survive the growth to
    // arrive at the end.
    EXPECT_TRUE(AppendMyPoint(a[0], a));   // an element of the array itself
    EXPECT_EQ(a, (TArrMyPoint{{1, 1}, {2, 2}, {1, 1}}));

    for (int index : {-1, 3}) {
        DeleteMyPoint(index, a);
        EXPECT_EQ(a.size(), 3u);
    }
    DeleteMyPoint(1, a);
    EXPECT_EQ(a, (TArrMyPoint{{1, 1}, {1, 1}}));
    // The higher index goes first. Deleting 0 first would put index 1 out of range, and one point
    // would remain.
    DeleteMyPoint(1, a);
    DeleteMyPoint(0, a);
    EXPECT_TRUE(a.empty());
    EXPECT_FALSE(ValidPointIndex(0, a));
}

TEST(GeometryArrays, BoundsOfPoints) {
    TMyRect r;
    // The sides come from different points: left from the second, top and right from the first,
    // bottom from the third.
    MyPointsBounds({{3, -1}, {-2, 4}, {0.5f, 7}}, r);
    EXPECT_EQ(r, (TMyRect{-2, -1, 3, 7}));
}

TEST(GeometryRects, InflateRectBy) {
    TRect r;
    InflateRectBy(Rect(10, 10, 10, 10), 4, r);
    EXPECT_EQ(r, Rect(6, 6, 14, 14));
    InflateRectBy(Rect(0, 0, 10, 10), -2, r);
    EXPECT_EQ(r, Rect(2, 2, 8, 8));
    // Growing past the integer range leaves the rectangle as it was.
    const TRect edge = Rect(0, 0, INT_MAX - 1, 10);
    // The right side would pass INT_MAX, so no side may move, not even those with room. r still
    // holds (2, 2, 8, 8) from before, so the match also shows that the result is written.
    InflateRectBy(edge, 4, r);
    EXPECT_EQ(r, edge);
}

// A 10-point font, drawn and measured on a screen bitmap and on the printer canvas.
class GeometryText : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so style, colour or name changes to the font
    // do not reach the next one.
    GeometryText() : bitmap(200, 100) { font.SetSize(10); }
    TBitmap bitmap;
    TFont font;
};

TEST_F(GeometryText, ScreenFontSizeFollowsScaleRoundedToEven) {
    struct Case { double Scale; int Size; };
    // 10 * 1.25 is 12.5, which goes to the even 12.
    for (const Case c : {Case{1.5, 15}, Case{1.25, 12}, Case{1.0, 10}, Case{0.5, 5}}) {
        DrawRotatedText(bitmap.Canvas(), 5, 5, "Label", font, 0, c.Scale);
        EXPECT_EQ(bitmap.Canvas().Font().Size(), c.Size) << c.Scale;
    }
}

TEST_F(GeometryText, PrinterFontSizeIgnoresScale) {
    TCanvas& printer = Printer().Canvas();
    ASSERT_TRUE(IsPrinterCanvas(printer));
    DrawRotatedText(printer, 5, 5, "Label", font, 0, 1.5);
    EXPECT_EQ(printer.Font().Size(), 10);
}

TEST_F(GeometryText, DrawSetsTheRotatedLogicalFont) {
    font.SetStyle(fsBold | fsItalic);
    font.SetColor(clRed);
    font.SetName("DejaVu Serif");
    DrawRotatedText(bitmap.Canvas(), 5, 5, "Label", font, kPi / 2, 1);
    const TFont& f = bitmap.Canvas().Font();
    // Escapement counts tenths of a degree counterclockwise, while the angle passed in is
    // clockwise, hence the minus sign.
    EXPECT_EQ(f.Escapement(), -900);   // clockwise quarter turn on screen
    EXPECT_EQ(f.Orientation(), -900);
    EXPECT_EQ(f.Weight(), 700);
    EXPECT_TRUE(f.Style() & fsItalic);
    EXPECT_EQ(f.Color(), clRed);
    EXPECT_EQ(f.Name(), "DejaVu Serif");
    EXPECT_EQ(f.Quality(), fqAntialiased);
    EXPECT_EQ(bitmap.Canvas().BkMode(), bkTransparent);

    // Clearing the style must bring the weight back from 700 to 400, although the canvas still
    // holds the bold font of the first draw.
    font.SetStyle(0);
    DrawRotatedText(bitmap.Canvas(), 5, 5, "Label", font, 0, 1);
    EXPECT_EQ(bitmap.Canvas().Font().Weight(), 400);
}

TEST_F(GeometryText, DrawLeavesTheBackgroundUntouched) {
    TCanvas& c = bitmap.Canvas();
    c.Brush().SetColor(clYellow);
    c.FillRect(Rect(0, 0, 200, 100));
    c.Brush().SetColor(clBlue);   // would show around the glyphs on an opaque background
    font.SetColor(clBlack);
    DrawRotatedText(c, 10, 10, "WWWW", font, 0, 2);
    c.Flush();
    int inked = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const TColor p = c.Pixel(x, y);
            // Yellow and black both have no blue, and neither do the blended edges of antialiased
            // glyphs. Any blue therefore comes from the brush behind the text.
            ASSERT_EQ(GetBValue(p), 0) << x << "," << y;
            inked += p != clYellow;
        }
    EXPECT_GT(inked, 0);
}

TEST_F(GeometryText, MeasureScalesWithTheZoom) {
    font.SetStyle(fsBold | fsUnderline);
    TSize one;
    TSize scaled;
    MeasureRotatedText(bitmap.Canvas(), "Measured label", font, 0, 1, one);
    // Measuring leaves weight 1 and no style flags on the canvas font, although the font passed in
    // is bold and underlined. Drawing code cannot rely on the font a measurement leaves behind.
    EXPECT_EQ(bitmap.Canvas().Font().Weight(), 1);
    EXPECT_EQ(bitmap.Canvas().Font().Style(), 0u);
    MeasureRotatedText(bitmap.Canvas(), "Measured label", font, 0, 1.5, scaled);
    ASSERT_GT(one.cx, 0);
    ASSERT_GT(one.cy, 0);
    // The margin is 15% of the unscaled size, because glyph widths and line heights need not grow
    // exactly with the font size.
    EXPECT_NEAR(scaled.cx, 1.5 * one.cx, 0.15 * one.cx);
    EXPECT_NEAR(scaled.cy, 1.5 * one.cy, 0.15 * one.cy);
}

TEST(GeometryDevices, MonochromePrinterHasTwoColours) {
    // The printer is shared by the whole program, so its colour count is saved here and put back
    // at the end.
    const int colours = Printer().NumColors();
    Printer().SetNumColors(2);
    EXPECT_TRUE(IsMonochromePrinter());
    Printer().SetNumColors(256);
    EXPECT_FALSE(IsMonochromePrinter());
    Printer().SetNumColors(colours);
}

TEST(GeometryDevices, XorStyleDrawnTwiceRestoresThePicture) {
    TBitmap bitmap(40, 40);
    TCanvas& c = bitmap.Canvas();
    c.Brush().SetColor(clTeal);
    c.FillRect(Rect(0, 0, 40, 40));
    c.Flush();
    SetXorStyle(c);
    EXPECT_EQ(c.Brush().Style(), bsClear);
    EXPECT_EQ(c.Pen().Style(), psDot);
    EXPECT_EQ(c.Pen().Width(), 1);
    c.Rectangle(5, 5, 30, 30);
    c.Flush();
    int changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            changed += c.Pixel(x, y) != clTeal;
    // Without this check the test would also pass if the first rectangle drew nothing.
    EXPECT_GT(changed, 0);
    // XOR cancels itself only where the same pixels are hit again, so the second rectangle needs
    // the same corners, pen and brush.
    c.Rectangle(5, 5, 30, 30);
    c.Flush();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(c.Pixel(x, y), clTeal) << x << "," << y;
}

}  // namespace
}  // namespace dduv
