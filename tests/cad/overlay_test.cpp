// Previews in the smooth rendering mode: each mouse step puts the painted frame back where
// the last preview was and lays the new one over it. A step changes no pixel outside the
// two previews' extents, never repaints the drawing, and ending the step (a release, or
// Escape) leaves exactly what a full repaint gives. All of it on a plain surface and on one
// with two pixels to each control pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/Geometry.h"
#include "toolkit/Canvas.h"

using namespace dduv;

namespace {

// Whether surface pixel (X, Y) shows part of control area R at Ratio surface pixels per
// control pixel.
bool Inside(const TRect& R, int X, int Y, int Ratio) {
    return X / Ratio >= R.Left && X / Ratio < R.Right && Y / Ratio >= R.Top && Y / Ratio < R.Bottom;
}

// Where two pictures of the same size differ, for failure messages ("" when nowhere).
std::string Differences(const QImage& A, const QImage& B) {
    TRect d{};
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            if (A.pixel(x, y) != B.pixel(x, y)) d = UnionRect(d, {x, y, x + 1, y + 1});
    if (d.IsEmpty()) return "";
    return "differ in " + std::to_string(d.Left) + "," + std::to_string(d.Top) + " - " + std::to_string(d.Right) +
           "," + std::to_string(d.Bottom);
}

class OverlayTest : public ::testing::TestWithParam<int> {
public:
    TDeDUV cad;
    int paints = 0;
    const int ratio = GetParam();

    void SetUp() override {
        cad.SetDevicePixelRatio(ratio);
        cad.SetBounds(0, 0, 400, 300);
        cad.GridOperation().SetGridShow(false);
        cad.SetSnap(false);
        cad.OnPaint = [this](TObject*) { ++paints; };
        // Two boxes with a link point on the middle of their facing sides.
        Draw(SpRectangle, {{60, 60}, {140, 120}});
        Draw(SpRectangle, {{240, 160}, {320, 230}});
        cad.ShapeAt(0)->AddLinkPoint({140, 90});
        cad.ShapeAt(1)->AddLinkPoint({240, 195});
        cad.SetRenderMode(TRenderMode::Smooth);
        cad.Update();
    }

    void Press(TPoint p) { cad.DoMouseDown(mbLeft, ssLeft, p.X, p.Y); }
    void Move(TPoint p) { cad.DoMouseMove(cad.MouseIsDown() ? ssLeft : 0, p.X, p.Y); }
    void Release(TPoint p) {
        cad.DoMouseUp(mbLeft, 0, p.X, p.Y);
        cad.Update();
    }
    void Draw(TDrawTool Tool, const std::vector<TPoint>& Clicks) {
        cad.SetShapeTool(Tool);
        for (const TPoint& p : Clicks) {
            Press(p);
            Release(p);
        }
    }
    QImage Surface() {
        cad.Canvas().Flush();
        return cad.Surface().Image().copy();
    }
    QImage FullRepaint() {
        cad.Invalidate();
        cad.Update();
        return Surface();
    }

    // One preview step from a shown preview to the next: nothing outside the old and new
    // extents changes, the new preview shows, and nothing is painted.
    void ExpectStepStaysInItsExtents(TPoint To) {
        const QImage before = Surface();
        const TRect was = TTestAccess::OverlayExtent(cad);
        const int paintsBefore = paints;
        Move(To);
        const QImage after = Surface();
        const TRect now = TTestAccess::OverlayExtent(cad);
        EXPECT_EQ(paints, paintsBefore) << "a preview step repainted the drawing";
        ASSERT_FALSE(now.IsEmpty()) << "no preview shown";
        int outside = 0, changedInNew = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y)) continue;
                if (!Inside(was, x, y, ratio) && !Inside(now, x, y, ratio)) ++outside;
                if (Inside(now, x, y, ratio)) ++changedInNew;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(changedInNew, 0);
    }
};

// A preview kind: how the step starts, two moves, and how it ends.
struct TStep {
    const char* name;
    std::function<void(OverlayTest&, TDeDUV&)> start;
    TPoint first, second;
    bool release;   // else Escape
};

TEST_P(OverlayTest, EveryPreviewStepChangesOnlyItsExtentsAndItsEndLeavesAFullRepaint) {
    cad.ClearSelection();
    const QImage clean = FullRepaint();
    auto selectFirst = [](OverlayTest& t, TDeDUV&) {
        t.Press({100, 90});
        t.Release({100, 90});
    };
    auto tool = [](TDrawTool Tool, std::vector<TPoint> Clicks) {
        return [Tool, Clicks](OverlayTest& t, TDeDUV& cad) {
            cad.SetShapeTool(Tool);
            for (const TPoint& p : Clicks) {
                t.Press(p);
                t.Release(p);
            }
        };
    };
    const TStep steps[] = {
        {"rubber band", [](OverlayTest& t, TDeDUV&) { t.Press({20, 250}); }, {150, 140}, {190, 200}, true},
        {"move", [&](OverlayTest& t, TDeDUV& cad) { selectFirst(t, cad); t.Press({100, 90}); }, {130, 120},
         {180, 150}, true},
        {"resize", [&](OverlayTest& t, TDeDUV& cad) { selectFirst(t, cad); t.Press({140, 120}); }, {170, 140},
         {200, 170}, true},
        {"rotate",
         [](OverlayTest& t, TDeDUV& cad) {
             cad.SetShapeTool(SpRotateSelecting);
             t.Press({100, 90});
             t.Release({100, 90});
             t.Press({140, 120});
         },
         {150, 150}, {120, 170}, true},
        {"rectangle", tool(SpRectangle, {{30, 200}}), {80, 240}, {120, 280}, false},
        {"ellipse", tool(SpEllipse, {{30, 200}}), {80, 240}, {120, 280}, false},
        {"line", tool(SpLine, {{30, 200}}), {80, 240}, {120, 280}, false},
        {"rule line", tool(SpRuleLine, {{30, 200}}), {80, 240}, {120, 280}, false},
        {"text", tool(SpText, {{30, 200}}), {80, 240}, {120, 280}, false},
        {"polyline", tool(SpPolyLine, {{30, 200}}), {80, 240}, {120, 280}, false},
        {"polygon", tool(SpPolygon, {{30, 200}}), {80, 240}, {120, 280}, false},
        {"curve", tool(SpPolyBezier, {{30, 200}, {60, 180}, {90, 230}}), {80, 240}, {120, 280}, false},
        {"arc", tool(SpElliArc, {{30, 200}, {90, 210}}), {80, 240}, {120, 280}, false},
        {"link line routed to a link point", tool(SpLinkLine, {{140, 90}}), {200, 150}, {240, 195}, false},
        {"link-point hover", [](OverlayTest&, TDeDUV& cad) { cad.SetShapeTool(SpLinkLine); }, {240, 195},
         {140, 90}, false},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.name);
        const size_t done = TTestAccess::UndoDone(cad);
        step.start(*this, cad);
        Move(step.first);
        ExpectStepStaysInItsExtents(step.second);
        ExpectStepStaysInItsExtents(step.first);
        if (step.release) {
            Release(step.first);
        } else {
            cad.CancelToolStep();
            cad.SetShapeTool(SpSelecting);
            cad.Update();
        }
        // Whatever the step did to the drawing, the surface is what a repaint of it gives.
        const QImage ended = Surface();
        EXPECT_EQ(Differences(ended, FullRepaint()), "");
        while (TTestAccess::UndoDone(cad) > done) cad.Undo();
        cad.ClearSelection();
        EXPECT_EQ(Differences(FullRepaint(), clean), "");
    }
}

TEST_P(OverlayTest, APolylinesPlacedSegmentsStayInThePreviewAfterEachPress) {
    cad.SetShapeTool(SpPolyLine);
    for (TPoint p : {TPoint{30, 200}, TPoint{100, 260}}) {
        Press(p);
        Release(p);
    }
    Move({180, 200});
    const QImage shown = Surface();
    // Midway along the first, placed segment (30,200)-(100,260) the preview colour shows.
    const QColor mid = shown.pixelColor(65 * ratio, 230 * ratio);
    EXPECT_LT(mid.red(), 128) << "placed segment missing";
    EXPECT_GT(mid.blue(), 128) << "placed segment missing";
}

// The arc styles its own preview for XOR; on the overlay it still comes out as a solid line.
TEST_P(OverlayTest, AnArcsCreationPreviewIsASolidLine) {
    cad.SetShapeTool(SpElliArc);
    for (TPoint p : {TPoint{30, 200}, TPoint{90, 200}}) {
        Press(p);
        Release(p);
    }
    Move({60, 170});   // the circle through the three points: centre (60, 200), radius 30
    const QImage shown = Surface();
    // The arc runs from the first point up to the mouse; near the top it is almost level, and
    // no column there is left out (a dotted pen leaves every other one empty).
    for (int x = 52 * ratio; x <= 59 * ratio; ++x) {
        int darkest = 255;
        for (int y = 168 * ratio; y < 174 * ratio; ++y) darkest = std::min(darkest, shown.pixelColor(x, y).red());
        EXPECT_LT(darkest, 200) << "gap in the arc at surface column " << x;
    }
    cad.CancelToolStep();
}

TEST_P(OverlayTest, ClassicModeKeepsTheXorPreviewsAndTouchesNoOverlay) {
    cad.SetRenderMode(TRenderMode::Classic);
    cad.Update();
    Press({100, 90});
    Release({100, 90});
    Press({100, 90});
    Move({130, 120});
    EXPECT_TRUE(TTestAccess::OverlayExtent(cad).IsEmpty());
    Release({130, 120});
}

TEST_P(OverlayTest, APaintDuringAPreviewKeepsTheFrameCleanUnderIt) {
    Press({20, 250});
    Move({150, 140});
    // The host repaints part of the control while the band is shown (an exposed window).
    cad.InvalidateRect({0, 0, 100, 100});
    cad.Update();
    Move({30, 260});
    Release({30, 260});
    const QImage ended = Surface();
    EXPECT_EQ(Differences(ended, FullRepaint()), "");
}

INSTANTIATE_TEST_SUITE_P(Ratios, OverlayTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

}  // namespace
