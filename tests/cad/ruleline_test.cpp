// The rule line: its own construction values and copy, the direction and the
// measured label in every direction (never upside down), user text, ticks at
// every zoom, and the angle and trimmed label a handle drag leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyRuleLine.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "TestAccess.h"

using namespace dduv;

namespace {

class RuleLineTest : public ::testing::Test {
protected:
    TDeDUV cad;

    void SetUp() override { Screen().SetPixelsPerInch(96); }

    std::unique_ptr<TMyRuleLine> Make(TMyPoint a, TMyPoint b) {
        auto s = std::make_unique<TMyRuleLine>(&cad);
        *s->EditPoints() = {a, b};
        TTestAccess::CentreRotation(*s);
        s->Pen().SetColor(clBlack);
        s->Font().SetColor(clBlack);
        return s;
    }
};

// A white picture with a rule line drawn on it, and the ink inside a box.
struct Picture {
    TBitmap bmp;
    explicit Picture(int Width = 200) : bmp(Width, 140) {
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().FillRect({0, 0, Width, 140});
    }
    bool Inked(int x, int y) {
        bmp.Canvas().Flush();
        return (bmp.Canvas().Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    }
    // Bounds of the ink within [l, r) x [t, b); Left > Right when there is none.
    TRect InkBounds(int l, int t, int r, int b) {
        TRect ink{r, b, l - 1, t - 1};
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                if (Inked(x, y)) ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x), std::max(ink.Bottom, y)};
        return ink;
    }
};

TEST_F(RuleLineTest, StartsWithItsOwnArrowsAndFontAndCopiesItsFields) {
    cad.SetArrowStyle(ALeft);
    cad.SetArrowAngle(30);
    cad.SetArrowLength(50);
    cad.SetArrowOffset(4);
    auto made = cad.CreateShapeForTool(SpRuleLine);
    auto* rule = dynamic_cast<TMyRuleLine*>(made.get());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->ClassName(), "TMyRuleLine");
    EXPECT_EQ(rule->ArrowStyle(), ADouble);
    EXPECT_EQ(rule->ArrowAngle(), 10);
    EXPECT_EQ(rule->ArrowLength(), 20);
    EXPECT_EQ(rule->ArrowOffset(), 4);   // the control's
    EXPECT_EQ(rule->Font().Size(), 8);
    EXPECT_FALSE(rule->ShowUserInfo());
    EXPECT_EQ(rule->TickStyle(), tsLine);
    EXPECT_EQ(rule->UserInfo(), "");

    rule->SetShowUserInfo(true);
    rule->SetTickStyle(tsNone);
    rule->SetUserInfo("span");
    rule->SetArrowOffset(9);
    auto copy = cad.CreateShapeByClassName("TMyRuleLine");
    ASSERT_NE(copy, nullptr);
    copy->AssignShape(*rule);
    auto* c = dynamic_cast<TMyRuleLine*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->ShowUserInfo());
    EXPECT_EQ(c->TickStyle(), tsNone);
    EXPECT_EQ(c->UserInfo(), "span");
    EXPECT_EQ(c->ArrowOffset(), 9);

    EXPECT_EQ(cad.AddShapeByCode(&cad, SpRuleLine, "", {{0, 0}}, 0, ""), -1);
    EXPECT_EQ(cad.AddShapeByCode(&cad, SpRuleLine, "", {{0, 0}, {5, 5}, {9, 9}}, 0, ""), -1);
    const int no = cad.AddShapeByCode(&cad, SpRuleLine, "", {{0, 0}, {50, 0}}, 0, "");
    ASSERT_GE(no, 0);
    EXPECT_EQ(cad.FindShapeByNo(no)->ClassName(), "TMyRuleLine");
}

// The label sits centred above the line in its own frame; a line drawn leftwards shows
// the very same label as one drawn rightwards, and a vertical one reads upwards on its left.
TEST_F(RuleLineTest, LabelAndAngleInEveryDirection) {
    Picture right, left, up;
    auto r = Make({50, 80}, {150, 80});
    r->Draw(right.bmp.Canvas());
    EXPECT_FLOAT_EQ(r->Angle(), static_cast<float>(kTwoPi));
    EXPECT_EQ(r->Info(), "    26.46 mm");   // 100 pixels at 96 per inch, untrimmed

    auto l = Make({150, 80}, {50, 80});
    l->Draw(left.bmp.Canvas());
    EXPECT_FLOAT_EQ(l->Angle(), static_cast<float>(kPi));
    EXPECT_EQ(l->Info(), "    26.46 mm");

    // The label area, clear of the arrowheads and ticks: the same pixels both ways.
    const TRect label = right.InkBounds(53, 40, 147, 77);
    ASSERT_LE(label.Left, label.Right) << "no label drawn";
    EXPECT_LE(label.Bottom, 80 - 3);
    for (int y = 40; y < 77; ++y)
        for (int x = 53; x < 147; ++x) ASSERT_EQ(right.Inked(x, y), left.Inked(x, y)) << x << "," << y;
    // Nothing below the line but the arrowheads and ticks.
    EXPECT_GT(right.InkBounds(72, 84, 128, 120).Left, right.InkBounds(72, 84, 128, 120).Right);

    auto v = Make({100, 20}, {100, 120});
    v->Draw(up.bmp.Canvas());
    EXPECT_FLOAT_EQ(v->Angle(), static_cast<float>(3 * kHalfPi));
    const TRect side = up.InkBounds(60, 40, 97, 100);
    ASSERT_LE(side.Left, side.Right) << "no label left of the line";
    EXPECT_GT(side.Bottom - side.Top, side.Right - side.Left);   // runs along the line
    EXPECT_GT(up.InkBounds(104, 40, 140, 100).Left, up.InkBounds(104, 40, 140, 100).Right);
}

TEST_F(RuleLineTest, UserTextReplacesTheLengthAndInfoKeepsItsValue) {
    auto r = Make({50, 80}, {150, 80});
    r->SetInfo("before");
    r->SetShowUserInfo(true);
    Picture empty, text;
    r->Draw(empty.bmp.Canvas());
    EXPECT_EQ(r->Info(), "before");
    EXPECT_GT(empty.InkBounds(72, 40, 128, 76).Left, empty.InkBounds(72, 40, 128, 76).Right);

    r->SetUserInfo("WWWWWWWW");
    r->Draw(text.bmp.Canvas());
    EXPECT_EQ(r->Info(), "before");
    // Centred along the line, its bottom 3 pixels above it.
    const TRect ink = text.InkBounds(53, 40, 147, 77);
    ASSERT_LE(ink.Left, ink.Right);
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 100, 2);
    EXPECT_GE(ink.Bottom, 80 - 3 - 4);
    EXPECT_LE(ink.Bottom, 80 - 3);
}

// Ticks are 20 screen pixels long at every zoom while the arrowheads and text grow.
TEST_F(RuleLineTest, TicksKeepTheirLengthWhenZoomedAndGoWithTsNone) {
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        cad.SetZoom(zoom);
        Picture ticked(300), plain(300);
        auto r = Make({static_cast<float>(30 / zoom), static_cast<float>(80 / zoom)},
                      {static_cast<float>(270 / zoom), static_cast<float>(80 / zoom)});
        r->Draw(ticked.bmp.Canvas());
        r->SetTickStyle(tsNone);
        r->Draw(plain.bmp.Canvas());
        for (const int x : {30, 270}) {
            EXPECT_TRUE(ticked.Inked(x, 71)) << x;
            EXPECT_TRUE(ticked.Inked(x, 89)) << x;
            EXPECT_FALSE(ticked.Inked(x, 68)) << x;
            EXPECT_FALSE(ticked.Inked(x, 92)) << x;
            EXPECT_FALSE(plain.Inked(x, 71)) << x;
        }
        // Everything but the ticks is the same.
        for (int y = 0; y < 140; ++y) {
            for (int x = 0; x < 300; ++x) {
                if (std::abs(x - 30) <= 1 || std::abs(x - 270) <= 1) continue;
                ASSERT_EQ(ticked.Inked(x, y), plain.Inked(x, y)) << x << "," << y;
            }
        }
        // Barbs of 20 pixels at zoom 1 and 40 at zoom 2 (half-angle 10 degrees).
        EXPECT_EQ(ticked.Inked(65, 83), zoom == 2.0);
        EXPECT_TRUE(ticked.Inked(80, 80));
    }
}

TEST_F(RuleLineTest, LabelTextGrowsWithZoom) {
    Picture one, two;
    auto r = Make({50, 100}, {150, 100});
    r->Draw(one.bmp.Canvas());
    const TRect small = one.InkBounds(55, 40, 145, 96);
    cad.SetZoom(2);
    *r->EditPoints() = {{10, 50}, {90, 50}};
    TTestAccess::CentreRotation(*r);
    r->Draw(two.bmp.Canvas());
    const TRect large = two.InkBounds(65, 0, 135, 92);
    ASSERT_LE(small.Top, small.Bottom);
    ASSERT_LE(large.Top, large.Bottom);
    EXPECT_NEAR(static_cast<double>(large.Bottom - large.Top) / (small.Bottom - small.Top), 2.0, 0.5);
}

// Dragging an end takes the angle from the arctangent of the unzoomed ends and a trimmed
// length text; the label anchor stays.
TEST_F(RuleLineTest, DraggingAnEndSetsAngleAndTrimmedLength) {
    const int no = cad.AddShapeByCode(&cad, SpRuleLine, "", {{0, 0}, {100, 0}}, 0, "");
    auto* r = dynamic_cast<TMyRuleLine*>(cad.FindShapeByNo(no));
    ASSERT_NE(r, nullptr);
    r->SetInfoPos({50, 10});
    ASSERT_EQ(r->HotPointAt({100, 0}), 1);
    r->MoveHotPoint({100, 0}, {100, 100});
    EXPECT_FLOAT_EQ(r->Angle(), static_cast<float>(kPi / 4));
    EXPECT_EQ(r->Info(), "37.31 mm");   // 141 pixels
    EXPECT_EQ(r->InfoPos(), (TMyPoint{50, 10}));
    EXPECT_EQ(r->RotateCentre(), (TMyPoint{50, 50}));

    r->MoveHotPoint({100, 100}, {0, 100});
    EXPECT_EQ(r->Angle(), 1.5707964f);
    EXPECT_EQ(r->Info(), "26.46 mm");

    std::string s;
    r->UpdateMeasureInfo(s);
    EXPECT_EQ(s, "    26.46 mm");
}

}  // namespace
