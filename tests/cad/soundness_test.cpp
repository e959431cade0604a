// The control used as a host program and a user would use it: shapes added by code turn
// and snap like drawn ones, hidden things are not picked, a failed creation leaves no
// stuck tool, and far, huge or non-finite coordinates at any zoom neither hang, crash
// nor exhaust memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/Geometry.h"
#include "cad/TestShape.h"
#include "cad/shapes/MyLine.h"
#include "toolkit/Environment.h"
#include "TestAccess.h"

using namespace dduv;

namespace {

class Soundness : public ::testing::Test {
protected:
    TDeDUV cad;
    void SetUp() override {
        cad.SetBounds(0, 0, 400, 300);
        cad.SetSnap(false);
        cad.GridOperation().SetGridShow(false);
    }
    TMyShape* Add(TDrawTool tool, const std::vector<TMyPoint>& pts, double angle = 0) {
        return cad.FindShapeByNo(cad.AddShapeByCode(&cad, tool, "", pts, angle, ""));
    }
    void TearDown() override { Screen().SetPixelsPerInch(96); }
    // A control about 400 pixels square at zoom Z: at ten pixels per inch a page of
    // 1000 / Z millimetres.
    void ZoomInWindow(double z) {
        Screen().SetPixelsPerInch(10);
        cad.SetPageStyle(CustomerPage);
        const unsigned mm = static_cast<unsigned>(std::max(1.0, 1000 / z));
        cad.SetPageWidth(mm);
        cad.SetPageHeight(mm);
        ASSERT_TRUE(cad.SetZoom(z));
        ASSERT_GT(cad.Width(), 300);
        ASSERT_LT(cad.Width(), 500);
    }
    void Press(int x, int y) { cad.DoMouseDown(mbLeft, ssLeft, x, y); }
    void Move(int x, int y) { cad.DoMouseMove(cad.MouseIsDown() ? ssLeft : 0, x, y); }
    void Release(int x, int y) { cad.DoMouseUp(mbLeft, 0, x, y); }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    void Drag(TPoint a, TPoint b) {
        Press(a.X, a.Y);
        Move((a.X + b.X) / 2, (a.Y + b.Y) / 2);
        Move(b.X, b.Y);
        Release(b.X, b.Y);
    }
};

TEST_F(Soundness, AShapeAddedByCodeTurnsAndFlipsAboutItsOwnCentre) {
    TMyShape* polygon = Add(SpPolygon, {{100, 100}, {200, 100}, {200, 150}, {100, 150}});
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->RotateCentre(), (TMyPoint{150, 125}));
    polygon->SetIsFlipHorz(true);
    TMyRect b;
    MyPointsBounds(polygon->Points(), b);
    EXPECT_EQ(b.Left, 100);
    EXPECT_EQ(b.Right, 200);

    TMyShape* line = Add(SpLine, {{100, 50}, {200, 50}}, std::acos(-1.0) / 2);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->Points()[0].x, 150, 1e-3);   // turned about (150, 50), not the origin
    EXPECT_NEAR(std::fabs(line->Points()[0].y - 50), 50, 1e-3);
}

TEST_F(Soundness, NonFiniteNumbersFromCodeAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(cad.AddShapeByCode(&cad, SpLine, "", {{0, 0}, {nan, 5}}, 0, ""), -1);
    EXPECT_EQ(cad.AddShapeByCode(&cad, SpLine, "", {{-inf, 0}, {5, 5}}, 0, ""), -1);
    EXPECT_EQ(cad.AddShapeByCode(&cad, SpLine, "", {{0, 0}, {5, 5}}, nan, ""), -1);
    EXPECT_EQ(cad.ShapeCount(), 0);
    EXPECT_NE(cad.AddShapeByCode(&cad, SpLine, "", {{-1e9f, 0}, {1e9f, 5}}, 0, ""), -1);
}

TEST_F(Soundness, HiddenShapesAreNotPicked) {
    TMyShape* hiddenLayer = Add(SpPolygon, {{20, 20}, {60, 20}, {60, 60}, {20, 60}});
    const int layer = cad.AddLayer("Hidden", false);
    TTestAccess::LayerId(*hiddenLayer) = layer;
    TMyShape* hidden = Add(SpPolygon, {{100, 20}, {140, 20}, {140, 60}, {100, 60}});
    hidden->SetVisible(false);
    cad.ClearSelection();

    Drag({5, 5}, {390, 290});   // the rubber band around both
    EXPECT_EQ(cad.SelectedCount(), 0);

    // Selected by code, the hidden shape still offers no handle to the mouse.
    cad.SelectShapeByNo(hidden->ShapeNo(), true);
    Press(140, 60);
    EXPECT_NE(cad.MouseAction(), maResizing);
    Release(140, 60);
}

TEST_F(Soundness, AShapeAddedByCodeIsASnapTarget) {
    cad.SetSnapShape(true);
    Add(SpPolygon, {{100, 100}, {200, 100}, {200, 150}, {100, 150}});
    int x = 102, y = 120;
    EXPECT_TRUE(cad.SnapPoint(x, y));
    EXPECT_EQ(x, 100);
}

TEST_F(Soundness, AShapeThatFoundNoLayerLeavesNoToolBehind) {
    ASSERT_TRUE(cad.DeleteAllLayers());
    TMessageCapture messages;
    cad.SetShapeTool(SpLine);
    Click(10, 10);
    Click(50, 10);
    EXPECT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(cad.ShapeCount(), 0);
    Application().ResetTerminated();

    cad.AddLayer("Again", true);
    Click(100, 100);
    Click(150, 120);
    ASSERT_EQ(cad.ShapeCount(), 1);
    EXPECT_EQ(cad.ShapeAt(0)->Points(), (TArrMyPoint{{100, 100}, {150, 120}}));
}

// Shapes that reach a billion pixels out, and shapes a host filled with NaN and infinity,
// painted, hovered, picked and dragged at zooms up to 1000: every step must finish at once.
TEST_F(Soundness, FarHugeAndNonFiniteCoordinatesAtAnyZoom) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Add(SpPolygon, {{-1e9f, -1e9f}, {1e9f, -1e9f}, {1e9f, 1e9f}, {-1e9f, 1e9f}});
    Add(SpPolyLine, {{10, 10}, {1e9f, 5e8f}, {-1e9f, 1e9f}});
    Add(SpLine, {{20, 20}, {-1e9f, 3e8f}});
    Add(SpRectangle, {{30, 30}, {1e9f, 30}, {1e9f, 1e9f}, {30, 1e9f}});
    Add(SpEllipse, {{-1e9f, -1e9f}, {1e9f, -1e9f}, {1e9f, 1e9f}, {-1e9f, 1e9f}});
    TMyShape* poisoned = Add(SpPolyLine, {{40, 40}, {80, 80}, {120, 40}});
    TMyShape* infinite = Add(SpPolygon, {{50, 50}, {90, 50}, {90, 90}, {50, 90}});
    ASSERT_TRUE(poisoned && infinite);
    poisoned->EditPoints()[1] = {nan, nan};   // written by a host, past AddShapeByCode's check
    infinite->EditPoints()[2] = {inf, -inf};
    for (int i = 0; i < cad.ShapeCount(); ++i)
        if (auto* line = dynamic_cast<TMyLine*>(cad.ShapeAt(i))) line->SetArrowStyle(ADouble);
    cad.ShapeAt(0)->SetGradientStyle(gsLinearH);
    cad.ShapeAt(3)->SetGradientStyle(gsRadialC);

    for (double zoom : {1.0, 10.0, 1000.0}) {
        SCOPED_TRACE(zoom);
        ZoomInWindow(zoom);
        for (int i = 0; i < cad.ShapeCount(); ++i) cad.AddToSelection(cad.ShapeAt(i));
        cad.Invalidate();
        cad.Update();
        for (const TPoint p : {TPoint{15, 15}, TPoint{60, 60}, TPoint{200, 150}, TPoint{399, 1}}) {
            Move(p.X, p.Y);
            Drag(p, {p.X + 13, p.Y + 7});
            cad.Update();
        }
        cad.SetShapeTool(SpRotateSelecting);
        Drag({30, 30}, {90, 120});
        cad.SetShapeTool(SpSelecting);
        Drag({2, 2}, {398, 298});
        cad.Update();
    }
    for (int i = 0; i < cad.ShapeCount(); ++i) cad.ShapeAt(i)->SetIsFlipVert(true);
    cad.Invalidate();
    cad.Update();
}

TEST_F(Soundness, AZoomWhosePageCannotBeMadeIsRefusedAndPaintingGoesOn) {
    cad.SetZoom(2);
    const int w = cad.Width(), h = cad.Height();
    EXPECT_FALSE(cad.SetZoom(5000));   // a page 2,000,000 pixels wide
    EXPECT_EQ(cad.Zoom(), 2);
    EXPECT_EQ(cad.Width(), w);
    EXPECT_EQ(cad.Height(), h);
    EXPECT_FALSE(TTestAccess::Busy(cad));
    cad.SetColorOfBackGround(clRed);
    cad.Invalidate();
    cad.Update();
    EXPECT_EQ(cad.Canvas().Pixel(5, 5), clRed);   // it still paints
    EXPECT_TRUE(cad.SetZoom(1));
}

TEST_F(Soundness, AGradientIsRenderedOnlyWhereItShows) {
    TMyShape* r = Add(SpRectangle, {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}});
    ASSERT_NE(r, nullptr);
    r->SetColorBegin(clBlue);
    r->SetColorEnd(clBlue);
    r->SetGradientStyle(gsLinearH);
    r->Brush().SetStyle(bsClear);
    cad.ClearSelection();
    ZoomInWindow(800);   // the picture would be 160 000 pixels square
    for (const float angle : {0.0f, 0.3f}) {
        r->SetAngle(angle);
        cad.Invalidate();
        EXPECT_NO_THROW(cad.Update());
        EXPECT_EQ(cad.Canvas().Pixel(200, 150), clBlue) << angle;
        r->SetAngle(-angle);
    }
}

}  // namespace
