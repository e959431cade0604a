// The elliptic arc: the circle through three points and its clockwise run,
// chord and sector fills, the conic arc, the hit test, flips that keep the arc
// on its side, the rotation centre, and arcs of huge circles that stay cheap.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyElliArc.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

using namespace dduv;

namespace {

class ElliArcTest : public ::testing::Test {
protected:
    TDeDUV cad;
    TBitmap bmp{240, 240};

    void SetUp() override {
        cad.SetSnap(false);
        Clear();
    }
    void Clear() {
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().Brush().SetStyle(bsSolid);
        bmp.Canvas().FillRect({0, 0, 240, 240});
    }
    TColor Px(int x, int y) {
        bmp.Canvas().Flush();
        return bmp.Canvas().Pixel(x, y) & 0xFFFFFF;
    }
    std::unique_ptr<TMyElliArc> Make(std::initializer_list<TMyPoint> pts) {
        auto s = std::make_unique<TMyElliArc>(&cad);
        *s->EditPoints() = pts;
        s->Pen().SetColor(clBlack);
        s->Brush().SetColor(clRed);
        s->Brush().SetStyle(bsSolid);
        return s;
    }
};

bool Near(const TArrPoint& pts, TPoint p, int tolerance) {
    return std::any_of(pts.begin(), pts.end(), [&](const TPoint& q) {
        return std::abs(q.X - p.X) <= tolerance && std::abs(q.Y - p.Y) <= tolerance;
    });
}

// The arc runs clockwise from the first point; the middle point only fixes the circle.
TEST_F(ElliArcTest, CircleThroughThreePointsRunsClockwiseFromTheFirst) {
    TCircleArc arc;
    ASSERT_TRUE(CircleArcThrough({0, 0}, {50, 50}, {100, 0}, arc));
    EXPECT_DOUBLE_EQ(arc.H, 50);
    EXPECT_DOUBLE_EQ(arc.K, 0);
    EXPECT_DOUBLE_EQ(arc.Radius, 50);
    EXPECT_DOUBLE_EQ(arc.Start, M_PI);
    EXPECT_DOUBLE_EQ(arc.End, static_cast<double>(6.28319L));
    EXPECT_EQ(arc.Count, 42);   // 3.81 pixels a step
    TArrPoint over = CircleArcOutline({0, 0}, {50, 50}, {100, 0}, asArc);
    EXPECT_EQ(over.front(), (TPoint{0, 0}));
    EXPECT_TRUE(Near(over, {50, -50}, 1));
    EXPECT_TRUE(Near(over, {100, 0}, 1));
    EXPECT_FALSE(Near(over, {50, 50}, 40));

    ASSERT_TRUE(CircleArcThrough({100, 0}, {50, 50}, {0, 0}, arc));
    EXPECT_DOUBLE_EQ(arc.Start, 0);
    EXPECT_DOUBLE_EQ(arc.End, M_PI);
    TArrPoint under = CircleArcOutline({100, 0}, {50, 50}, {0, 0}, asArc);
    EXPECT_TRUE(Near(under, {50, 50}, 1));
    EXPECT_FALSE(Near(under, {50, -50}, 40));

    // A point straight above the centre starts the arc exactly there.
    EXPECT_EQ(CircleArcOutline({100, 50}, {50, 100}, {150, 100}, asArc).front(), (TPoint{100, 50}));
    // Small circles take finer steps.
    ASSERT_TRUE(CircleArcThrough({0, 0}, {3, 3}, {6, 0}, arc));
    EXPECT_DOUBLE_EQ(arc.Step, 0.015 * 25.4 / 3);
}

TEST_F(ElliArcTest, PointsOnOneLineOrRepeatedDrawNothing) {
    TCircleArc arc;
    EXPECT_FALSE(CircleArcThrough({0, 0}, {50, 50}, {100, 100}, arc));
    EXPECT_FALSE(CircleArcThrough({0, 0}, {50, 50}, {50, 50}, arc));
    EXPECT_TRUE(CircleArcOutline({10, 10}, {20, 10}, {30, 10}, asSector).empty());
    auto line = Make({{20, 20}, {120, 120}, {220, 220}});
    line->SetArcStyle(asSector);
    line->Draw(bmp.Canvas());
    for (int i = 0; i < 240; i += 7) EXPECT_EQ(Px(i, i), 0xFFFFFFu) << i;
}

// A quarter circle about (100, 100) from (150, 100) clockwise to (100, 150).
TEST_F(ElliArcTest, ChordAndSectorFillTheirAreasAndAPlainArcNone) {
    struct Case {
        TArcStyle Style;
        bool NearCentre, NearArc;   // filled at (115, 115) and at (135, 130)
    };
    for (const Case& c : {Case{asArc, false, false}, Case{asChord, false, true}, Case{asSector, true, true}}) {
        Clear();
        auto arc = Make({{150, 100}, {50, 100}, {100, 150}});
        arc->SetArcStyle(c.Style);
        arc->Draw(bmp.Canvas());
        EXPECT_EQ(Px(115, 115) == clRed, c.NearCentre) << c.Style;
        EXPECT_EQ(Px(135, 130) == clRed, c.NearArc) << c.Style;
        EXPECT_NE(Px(80, 80), clRed) << c.Style;     // the rest of the circle
        EXPECT_EQ(Px(135, 135), 0u) << c.Style;      // the stroke, at 50 from the centre
    }
}

TEST_F(ElliArcTest, ConicArcLeavesTowardsTheMiddlePointAndEndsAtTheLast) {
    const TArrPoint pts = ConicArcOutline({0, 0}, {100, 0}, {100, 100});
    ASSERT_EQ(pts.size(), 143u);   // A, 141 steps, C
    EXPECT_EQ(pts.front(), (TPoint{0, 0}));
    EXPECT_EQ(pts[1], (TPoint{1, 0}));
    EXPECT_EQ(pts[141], (TPoint{100, 100}));
    EXPECT_EQ(pts.back(), (TPoint{100, 100}));
    EXPECT_TRUE(Near(pts, {80, 40}, 1));   // P(1/2)
    // No steps at all (g = 0): the piece from A straight to C.
    EXPECT_EQ(ConicArcOutline({20, 10}, {60, 40}, {50, 35}), (TArrPoint{{20, 10}, {50, 35}}));

    // The arc style does not show in this mode.
    auto arc = Make({{20, 200}, {120, 200}, {120, 100}});
    arc->SetArcMode(amEllipse);
    arc->Draw(bmp.Canvas());
    bmp.Canvas().Flush();
    const QImage plain = bmp.Image().copy();
    Clear();
    arc->SetArcStyle(asSector);
    arc->Draw(bmp.Canvas());
    bmp.Canvas().Flush();
    EXPECT_TRUE(bmp.Image() == plain);
}

TEST_F(ElliArcTest, HitsInsideTheTriangleOrWithinTwentyPixelsOfTheCurve) {
    // The arc over the top of the circle about (100, 120) of radius 50.
    auto arc = Make({{50, 120}, {100, 170}, {150, 120}});
    EXPECT_TRUE(arc->ContainsPoint(bmp.Canvas(), {100, 150}));   // in the triangle
    EXPECT_TRUE(arc->ContainsPoint(bmp.Canvas(), {100, 51}));    // 19 above the top of the arc
    EXPECT_FALSE(arc->ContainsPoint(bmp.Canvas(), {100, 49}));
    EXPECT_FALSE(arc->ContainsPoint(bmp.Canvas(), {100, 110}));   // inside the circle, far from both
    EXPECT_FALSE(arc->ContainsPoint(bmp.Canvas(), {100, 195}));   // below, where the arc does not run
    cad.SetZoom(2);
    EXPECT_TRUE(arc->ContainsPoint(bmp.Canvas(), {200, 121}));
    EXPECT_FALSE(arc->ContainsPoint(bmp.Canvas(), {100, 51}));
}

// The quarter from the top to the right of the circle about (100, 100): mirrored, it is the
// quarter from the left to the top (or from the right to the bottom), not the other three.
TEST_F(ElliArcTest, FlipsMirrorTheArcAndKeepItOnItsSide) {
    for (const bool horizontal : {true, false}) {
        auto arc = Make({{100, 50}, {50, 100}, {150, 100}});
        TMyPoint c;
        arc->GetRotateCentre(c);
        EXPECT_EQ(c, (TMyPoint{100, 100}));
        if (horizontal) arc->FlipHorz(); else arc->FlipVert();
        TPoint pts[3];
        arc->ArcPoints(pts);
        const TArrPoint outline = CircleArcOutline(pts[0], pts[1], pts[2], asArc);
        for (const TPoint& p : outline) {
            if (horizontal) EXPECT_TRUE(p.X <= 101 && p.Y <= 101) << p.X << "," << p.Y;
            else EXPECT_TRUE(p.X >= 99 && p.Y >= 99) << p.X << "," << p.Y;
        }
        EXPECT_EQ(arc->Points()[1], horizontal ? (TMyPoint{150, 100}) : (TMyPoint{50, 100}));
    }
}

TEST_F(ElliArcTest, RotationCentreIsTheCircumcentreOrTheBoundsCentreForALine) {
    auto arc = Make({{0, 0}, {50, 50}, {100, 0}});
    TMyPoint c;
    arc->GetRotateCentre(c);
    EXPECT_EQ(c, (TMyPoint{50, 0}));
    cad.SetZoom(2);
    arc->GetRotateCentreZoomed(c);
    EXPECT_EQ(c, (TMyPoint{100, 0}));
    cad.SetZoom(1);

    // Turning about it keeps the circle where it is.
    arc->SetAngle(0.7f);
    arc->GetRotateCentre(c);
    EXPECT_NEAR(c.x, 50, 1e-3);
    EXPECT_NEAR(c.y, 0, 1e-3);
    EXPECT_NEAR(std::hypot(arc->Points()[0].x - 50, arc->Points()[0].y), 50, 1e-3);

    auto line = Make({{0, 0}, {50, 20}, {100, 40}});
    line->GetRotateCentre(c);
    EXPECT_EQ(c, (TMyPoint{50, 20}));
    line->SetAngle(0.5f);   // turns about the middle instead of flying off
    line->GetRotateCentre(c);
    EXPECT_NEAR(c.x, 50, 1e-3);
    EXPECT_NEAR(c.y, 20, 1e-3);
    EXPECT_TRUE(std::isfinite(line->Points()[0].x));
}

// Three points all but on one line make a circle of a huge radius: drawing it, filling it
// and hit-testing it take a bounded number of pieces (this finishes instead of walking
// billions of pixels).
TEST_F(ElliArcTest, ArcsOfHugeCirclesStayCheap) {
    TCircleArc arc;
    ASSERT_TRUE(CircleArcThrough({0, 0}, {30000, 1}, {29999, 1}, arc));
    EXPECT_GT(arc.Radius, 1e8);
    EXPECT_EQ(arc.Count, kMaxArcSteps);
    for (const TArcStyle style : {asArc, asChord, asSector}) {
        auto huge = Make({{10, 10}, {30010, 11}, {30009, 11}});
        huge->SetArcStyle(style);
        huge->Pen().SetStyle(psDash);
        huge->Draw(bmp.Canvas());
        huge->Pen().SetStyle(psSolid);
        huge->Pen().SetWidth(3);
        huge->Draw(bmp.Canvas());
        huge->ContainsPoint(bmp.Canvas(), {100, 100});
        SetXorStyle(bmp.Canvas());
        huge->DrawDragOutline(bmp.Canvas(), {0, 0}, {5, 5});
    }
    // It still starts at its first point.
    const TArrPoint outline = CircleArcOutline({10, 10}, {30010, 11}, {30009, 11}, asArc);
    EXPECT_EQ(outline.size(), static_cast<size_t>(kMaxArcSteps) + 1);
    EXPECT_EQ(outline.front(), (TPoint{10, 10}));
}

TEST_F(ElliArcTest, BuiltWithThreePressesOrThreePointsByCode) {
    cad.SetShapeTool(SpElliArc);
    for (const TPoint p : {TPoint{50, 120}, TPoint{100, 170}, TPoint{150, 120}}) {
        cad.DoMouseDown(mbLeft, ssLeft, p.X, p.Y);
        cad.DoMouseMove(ssLeft, p.X + 3, p.Y);
        cad.DoMouseMove(ssLeft, p.X, p.Y);
        cad.DoMouseUp(mbLeft, 0, p.X, p.Y);
    }
    ASSERT_EQ(cad.ShapeCount(), 1);
    EXPECT_EQ(cad.ShapeAt(0)->ClassName(), "TMyElliArc");
    EXPECT_EQ(cad.ShapeAt(0)->Points(), (TArrMyPoint{{50, 120}, {100, 170}, {150, 120}}));

    EXPECT_EQ(cad.AddShapeByCode(&cad, SpElliArc, "", {{0, 0}, {1, 1}}, 0, ""), -1);
    EXPECT_EQ(cad.AddShapeByCode(&cad, SpElliArc, "", {{0, 0}, {1, 1}, {2, 0}, {3, 3}}, 0, ""), -1);
    const int no = cad.AddShapeByCode(&cad, SpElliArc, "", {{0, 0}, {50, 50}, {100, 0}}, 0, "");
    ASSERT_GE(no, 0);
    auto* arc = dynamic_cast<TMyElliArc*>(cad.FindShapeByNo(no));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->ArcMode(), amCircle);
    EXPECT_EQ(arc->ArcStyle(), asArc);
    arc->SetArcMode(amEllipse);
    arc->SetArcStyle(asChord);
    auto copy = cad.CreateShapeByClassName("TMyElliArc");
    copy->AssignShape(*arc);
    EXPECT_EQ(dynamic_cast<TMyElliArc*>(copy.get())->ArcMode(), amEllipse);
    EXPECT_EQ(dynamic_cast<TMyElliArc*>(copy.get())->ArcStyle(), asChord);
}

}  // namespace
