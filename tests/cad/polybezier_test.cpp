// The poly-Bezier: building by presses with smooth joints and the double-click
// end, the point counts AddShapeByCode accepts, the hit test on the flattened
// curve, handle drags that turn the partner control point, the handles with
// their tangent lines, and the fill that closes the figure.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyPolyBezier.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "TestAccess.h"

using namespace dduv;

namespace {

class PolyBezierTest : public ::testing::Test {
protected:
    TDeDUV cad;

    void SetUp() override { cad.SetSnap(false); }

    void Press(int x, int y, TShiftState shift = 0) { cad.DoMouseDown(mbLeft, shift | ssLeft, x, y); }
    void Release(int x, int y) { cad.DoMouseUp(mbLeft, 0, x, y); }
    void Click(int x, int y, TShiftState shift = 0) {
        Press(x, y, shift);
        Release(x, y);
    }

    std::unique_ptr<TMyPolyBezier> Make(std::initializer_list<TMyPoint> pts) {
        auto s = std::make_unique<TMyPolyBezier>(&cad);
        *s->EditPoints() = pts;
        return s;
    }
};

// A curve of two segments: joints at 0, 3 and 6; point 2 arrives at joint 3, point 4 leaves it.
const TArrMyPoint kTwoSegments{{0, 100}, {50, 50}, {100, 100}, {150, 100}, {200, 100}, {250, 50}, {300, 100}};

TEST_F(PolyBezierTest, PressesMakeSmoothJointsAndADoubleClickEnds) {
    cad.SetShapeTool(SpPolyBezier);
    Click(0, 0);
    Click(0, 100);
    Click(100, 100);
    Click(200, 100);
    ASSERT_NE(cad.CurrentShape(), nullptr);
    EXPECT_EQ(cad.CurrentShape()->Points(), (TArrMyPoint{{0, 0}, {0, 100}, {100, 100}, {150, 100}, {200, 100}}));
    Click(300, 0);
    Click(300, 0, ssDouble);
    ASSERT_EQ(cad.ShapeCount(), 1);
    TMyShape* curve = cad.ShapeAt(0);
    EXPECT_EQ(curve->ClassName(), "TMyPolyBezier");
    EXPECT_EQ(curve->Points(),
              (TArrMyPoint{{0, 0}, {0, 100}, {100, 100}, {150, 100}, {200, 100}, {300, 0}, {300, 0}}));
    EXPECT_EQ(cad.CurrentShape(), nullptr);

    // A double click as the fourth press leaves one segment.
    cad.SetShapeTool(SpPolyBezier);
    Click(10, 10);
    Click(50, 10);
    Click(90, 50);
    Click(90, 50, ssDouble);
    ASSERT_EQ(cad.ShapeCount(), 2);
    EXPECT_EQ(cad.ShapeAt(1)->Points(), (TArrMyPoint{{10, 10}, {50, 10}, {90, 50}, {90, 50}}));
}

TEST_F(PolyBezierTest, StoredCountsGrowByThePressPattern) {
    auto curve = Make({});
    const int expected[] = {1, 2, 3, 5, 6, 8, 9, 11, 12, 14};
    for (int i = 0; i < 10; ++i) {
        curve->AddPoint({10 * i, (i % 2) * 40});
        EXPECT_EQ(curve->PointCount(), expected[i]) << "press " << i + 1;
    }
    // Every joint made so far lies midway between the control points around it.
    for (int j = 3; j + 1 < curve->PointCount(); j += 3)
        EXPECT_EQ(curve->Points()[j], TMyPolyBezier::Midpoint(curve->Points()[j - 1], curve->Points()[j + 1])) << j;
}

TEST_F(PolyBezierTest, CompletionDropsTheRepeatAndFillsUpTheLastSegment) {
    struct Case {
        int Count;          // points before the release, the last two equal
        bool Complete;
        int CountAfter;
    };
    cad.SetZoom(2);
    for (const Case& c : {Case{3, false, 3}, Case{5, true, 4}, Case{8, true, 7}, Case{9, true, 10}, Case{12, true, 13}}) {
        auto curve = Make({});
        for (int i = 0; i + 1 < c.Count; ++i) curve->EditPoints()->push_back({static_cast<float>(10 * i), 0});
        curve->EditPoints()->push_back(curve->Points().back());
        EXPECT_EQ(curve->CreationComplete(mbLeft, {40, 60}), c.Complete) << c.Count;
        EXPECT_EQ(curve->PointCount(), c.CountAfter) << c.Count;
        if (c.Complete && c.CountAfter > c.Count - 1) {
            EXPECT_EQ(curve->Points().back(), (TMyPoint{20, 30})) << c.Count;   // unzoomed
        }
    }
    cad.SetZoom(1);
    auto open = Make({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}});
    EXPECT_FALSE(open->CreationComplete(mbLeft, {50, 0}));
    EXPECT_EQ(open->PointCount(), 6);
}

TEST_F(PolyBezierTest, AddByCodeTakesCountsOfTheFormThreeKPlusOne) {
    for (size_t n = 1; n <= 8; ++n) {
        std::vector<TMyPoint> pts;
        for (size_t i = 0; i < n; ++i) pts.push_back({static_cast<float>(10 * i), 0});
        const int no = cad.AddShapeByCode(&cad, SpPolyBezier, "", pts, 0, "");
        EXPECT_EQ(no >= 0, n % 3 == 1) << n;
    }
    EXPECT_EQ(cad.ShapeCount(), 3);
    EXPECT_EQ(cad.Journal().back().Shape->ClassName(), "TMyPolyBezier");
}

TEST_F(PolyBezierTest, HitsWithinTenPixelsOfTheCurve) {
    TBitmap bmp(8, 8);
    // The curve leaves its start up and to the right, so points to the left of the start
    // are nearest to that end.
    auto bend = Make({{100, 100}, {150, 50}, {250, 50}, {300, 100}});
    EXPECT_TRUE(bend->ContainsPoint(bmp.Canvas(), {91, 100}));
    EXPECT_FALSE(bend->ContainsPoint(bmp.Canvas(), {90, 100}));
    EXPECT_TRUE(bend->ContainsPoint(bmp.Canvas(), {200, 70}));   // on the flattest part, ~62.5
    EXPECT_FALSE(bend->ContainsPoint(bmp.Canvas(), {200, 100}));
    // A straight curve flattens into one long piece: its middle is as easy to hit as its ends.
    auto straight = Make({{0, 100}, {100, 100}, {200, 100}, {300, 100}});
    EXPECT_TRUE(straight->ContainsPoint(bmp.Canvas(), {150, 109}));
    EXPECT_FALSE(straight->ContainsPoint(bmp.Canvas(), {150, 110}));
    // The canvas has no path left behind.
    std::vector<TPoint> left;
    EXPECT_EQ(bmp.Canvas().GetPath(left), 0);

    cad.SetZoom(2);
    EXPECT_TRUE(straight->ContainsPoint(bmp.Canvas(), {300, 209}));
    EXPECT_FALSE(straight->ContainsPoint(bmp.Canvas(), {150, 109}));
}

// The partner keeps its distance from the joint and stays opposite the dragged point.
TEST_F(PolyBezierTest, DraggingAControlPointTurnsItsPartnerAboutTheJoint) {
    const int no = cad.AddShapeByCode(&cad, SpPolyBezier, "", {kTwoSegments.begin(), kTwoSegments.end()}, 0, "");
    TMyShape* curve = cad.FindShapeByNo(no);
    ASSERT_NE(curve, nullptr);
    const size_t journal = cad.Journal().size();
    ASSERT_EQ(curve->HotPointAt({100, 100}), 2);
    curve->MoveHotPoint({100, 100}, {100, 80});
    EXPECT_EQ(cad.Journal().size(), journal + 1);
    const TMyPoint joint = curve->Points()[3], dragged = curve->Points()[2], partner = curve->Points()[4];
    EXPECT_EQ(joint, (TMyPoint{150, 100}));
    EXPECT_EQ(dragged, (TMyPoint{100, 80}));
    EXPECT_NEAR(std::hypot(partner.x - joint.x, partner.y - joint.y), 50, 1e-3);
    // Collinear with the dragged point, on the far side of the joint.
    EXPECT_NEAR((dragged.x - joint.x) * (partner.y - joint.y) - (dragged.y - joint.y) * (partner.x - joint.x), 0, 0.05);
    EXPECT_NEAR(partner.x, 196.42, 0.01);
    EXPECT_NEAR(partner.y, 118.57, 0.01);

    // The control point leaving the joint turns the arriving one back, at its own distance.
    TTestAccess::HotIndex(*curve) = 4;
    curve->MoveHotPoint({196, 119}, {200, 100});
    const TMyPoint back = curve->Points()[2];
    EXPECT_NEAR(std::hypot(back.x - joint.x, back.y - joint.y), std::hypot(50, 20), 1e-3);
    EXPECT_NEAR(back.y, 100.6, 0.05);   // turned by the angle the mouse swept, about 22 degrees
}

TEST_F(PolyBezierTest, WhichPointsADragMoves) {
    struct Case {
        int Handle;
        std::set<int> Moved;
    };
    const Case cases[] = {{0, {0}}, {1, {1}}, {2, {2, 4}}, {3, {2, 3, 4}}, {4, {4, 2}}, {5, {5}}, {6, {6}}};
    cad.SetZoom(2);
    for (const Case& c : cases) {
        auto curve = Make({});
        *curve->EditPoints() = kTwoSegments;
        TMyPoint from;
        curve->GetZoomedPoint(c.Handle, from);
        TTestAccess::HotIndex(*curve) = c.Handle;
        curve->MoveHotPoint(from, {from.x + 14, from.y - 8});
        for (int i = 0; i < 7; ++i) {
            const bool moved = curve->Points()[i] != kTwoSegments[i];
            EXPECT_EQ(moved, c.Moved.count(i) == 1) << "handle " << c.Handle << " point " << i;
        }
        if (c.Moved.size() != 2) {   // moved straight by the screen delta halved
            EXPECT_EQ(curve->Points()[c.Handle], (TMyPoint{kTwoSegments[c.Handle].x + 7, kTwoSegments[c.Handle].y - 4}));
        }
    }
}

// White outside, with the hot colour and grey told apart.
class PolyBezierPixels : public PolyBezierTest {
protected:
    TBitmap bmp{320, 200};
    void SetUp() override {
        PolyBezierTest::SetUp();
        Clear();
    }
    void Clear() {
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().Brush().SetStyle(bsSolid);
        bmp.Canvas().FillRect({0, 0, 320, 200});
    }
    TColor Px(int x, int y) {
        bmp.Canvas().Flush();
        return bmp.Canvas().Pixel(x, y) & 0xFFFFFF;
    }
};

TEST_F(PolyBezierPixels, TangentLinesRunThroughInteriorJointsOnly) {
    auto curve = Make({});
    *curve->EditPoints() = kTwoSegments;
    curve->DrawHotPoints(bmp.Canvas());
    EXPECT_EQ(Px(125, 100), clGray);   // between handles 2 and 3
    EXPECT_EQ(Px(175, 100), clGray);   // between handles 3 and 4
    EXPECT_EQ(Px(25, 75), 0xFFFFFF);   // no tangent at the start joint

    Clear();
    auto single = Make({{0, 100}, {50, 50}, {100, 100}, {150, 100}});
    single->DrawHotPoints(bmp.Canvas());
    EXPECT_EQ(Px(125, 100), 0xFFFFFF);
}

TEST_F(PolyBezierPixels, ABrushFillsTheFigureClosedFromLastPointToFirst) {
    auto curve = Make({{20, 150}, {60, 20}, {260, 20}, {300, 150}});
    curve->Pen().SetColor(clBlack);
    curve->Brush().SetColor(clRed);
    curve->Brush().SetStyle(bsSolid);
    curve->Draw(bmp.Canvas());
    EXPECT_EQ(Px(160, 100), clRed);
    EXPECT_EQ(Px(160, 160), 0xFFFFFF);   // below the closing side

    Clear();
    curve->Brush().SetStyle(bsClear);
    curve->Draw(bmp.Canvas());
    EXPECT_EQ(Px(160, 100), 0xFFFFFF);
    int stroke = 0;   // the top of the curve lies at y = 52.5
    for (int y = 48; y < 58; ++y) stroke += Px(160, y) == 0;
    EXPECT_GE(stroke, 1);
    EXPECT_LE(stroke, 2);
}

}  // namespace
