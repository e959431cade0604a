// Coordinates, units and snapping: grid and shape-edge snap, SnapPixels
// acceptance, displayed coordinates, the measured-length text, drag constraint,
// status labels and shape bounds.
#include <cmath>

#include <gtest/gtest.h>

#include "cad/TestShape.h"
#include "toolkit/Environment.h"

using namespace dduv;
using dduv::testing::AppendTestShape;
using dduv::testing::MakeGroup;

namespace {

TEST(GridSnap, SnapsWithinSnapPixelsOfAGridLine) {
    TDeDUV cad;   // grid 20 x 20, SnapPixels 4, Snap on
    // The distance must be strictly less than 4: 43 is 3 away from 40 and snaps, while 44 and 56
    // are exactly 4 away and do not. A point already on a line, such as 40, reports false because
    // nothing moves, and the negative -3 is left alone.
    const struct { int x; int expected; bool snapped; } cases[] = {
        {43, 40, true}, {57, 60, true}, {50, 50, false}, {40, 40, false}, {-3, -3, false}, {44, 44, false},
        {56, 56, false}, {41, 40, true},
    };
    for (const auto& c : cases) {
        // A y of 10 lies midway between the lines at 0 and 20, so only x can snap. SnapPoint
        // changes both in place, hence fresh values for each row.
        int x = c.x, y = 10;
        EXPECT_EQ(cad.SnapPoint(x, y), c.snapped) << c.x;
        EXPECT_EQ(x, c.expected) << c.x;
        EXPECT_EQ(y, 10);
    }
    cad.SetSnap(false);
    int x = 43, y = 43;
    EXPECT_FALSE(cad.SnapPoint(x, y));
    EXPECT_EQ(x, 43);
}

TEST(GridSnap, SnapPixelsMustStayBelowBothSpacings) {
    TDeDUV cad;
    // 20 equals the spacing and is refused, while 19 is accepted.
    cad.SetSnapPixels(20);
    EXPECT_EQ(cad.SnapPixels(), 4);
    cad.SetSnapPixels(19);
    EXPECT_EQ(cad.SnapPixels(), 19);
    cad.GridOperation().SetGridHeight(10);
    // 12 is below the width of 20 but not below the new height of 10, so it is refused. The
    // earlier 19 stays: shrinking the grid does not adjust a value already set.
    cad.SetSnapPixels(12);
    EXPECT_EQ(cad.SnapPixels(), 19);
}

TEST(ShapeEdgeSnap, PointNearALeftEdgeMovesOntoItAndTheLaterShapeWins) {
    TDeDUV cad;
    cad.SetSnap(false);   // only the shape-edge stage
    cad.SetSnapShape(true);
    AppendTestShape(cad, {{100, 100}, {200, 200}});
    // The left edge at 100 is 3 pixels away, within the snap distance, and y lies within the
    // shape's height. Only x is corrected.
    int x = 103, y = 150;
    EXPECT_TRUE(cad.SnapPoint(x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 150);

    // A later shape whose left edge is 2 pixels away on the other side overwrites the candidate.
    AppendTestShape(cad, {{105, 110}, {180, 190}});
    x = 103;
    y = 150;
    EXPECT_TRUE(cad.SnapPoint(x, y));
    EXPECT_EQ(x, 105);

    // Members of groups and the shape being edited take no part.
    TDeDUV other;
    other.SetSnap(false);
    other.SetSnapShape(true);
    auto* group = AppendTestShape(other, {{300, 300}, {400, 400}});
    auto* member = AppendTestShape(other, {{100, 100}, {200, 200}});
    MakeGroup(*group, {member});
    // The member's left edge is again 3 pixels away, but being in a group rules it out, and the
    // group's own edges start at 300.
    x = 103;
    y = 150;
    EXPECT_FALSE(other.SnapPoint(x, y));
    EXPECT_EQ(x, 103);
}

TEST(ShapeEdgeSnap, RunsOnlyWhenTheGridStageDidNotSnap) {
    TDeDUV cad;
    cad.SetSnapShape(true);
    AppendTestShape(cad, {{102, 100}, {200, 200}});
    // The point is one pixel from both the grid line at 100 and the shape edge at 102. The grid
    // comes first, and its success ends the search.
    int x = 101, y = 150;   // the grid pulls 101 to 100 first
    EXPECT_TRUE(cad.SnapPoint(x, y));
    EXPECT_EQ(x, 100);
}

TEST(SnapRect, MovesTheMouseByTheBestCornerCorrection) {
    TDeDUV cad;
    int x = 500, y = 500;
    // The rectangle only supplies the corrections; the mouse position is what moves: 500 - 2 = 498
    // and 500 + 2 = 502. The right side, 90, and the bottom, 95, are 10 and 5 pixels from a line
    // and so out of reach.
    cad.SnapRect({42, 58, 90, 95}, x, y);   // left 42 -> 40 (dx 2); top 58 -> 60 (dy -2)
    EXPECT_EQ(x, 498);
    EXPECT_EQ(y, 502);
}

TEST(DisplayedCoordinates, FollowXYMode) {
    TDeDUV cad;
    const int w = cad.Width(), h = cad.Height();
    const struct { TXYMode mode; TPoint expected; } cases[] = {
        {Mode0, {10, 390}}, {Mode1, {10, h - 390}}, {Mode2, {w - 10, h - 390}}, {Mode3, {w - 10, 390}}};
    for (const auto& c : cases) {
        cad.SetXYMode(c.mode);
        EXPECT_EQ(cad.XYModePoint({10, 390}), c.expected) << c.mode;
    }
}

TEST(DisplayedCoordinates, LabelShowsTheFlippedYOnAControl400High) {
    TDeDUV cad;
    cad.SetPageStyle(CustomerPage);
    // SetBounds would go through whole millimetres and turn 400 pixels into 401, and the label
    // would then read (10,11).
    cad.SetBoundsKeepingPage(0, 0, 600, 400);   // keep exactly 400 pixels: no page recomputation
    TLabel label;
    cad.SetLabelXY(&label);
    cad.SetXYMode(Mode1);
    cad.ShowXY(10, 390);
    EXPECT_EQ(label.Caption(), "(10,10)");
}

TEST(MeasuredLength, FormatsInEveryUnitAndCancelsZoom) {
    TDeDUV cad;
    cad.SetZoom(2);
    // 192 pixels at zoom 2 are 96 unzoomed, exactly one inch. The number is padded to nine
    // characters with two decimals, so 0.0254 m shows as 0.03.
    const struct { TUnits unit; const char* text; } cases[] = {
        {mm, "    25.40 mm"}, {cm, "     2.54 cm"}, {dm, "     0.25 dm"}, {m, "     0.03 m"},
        {inch, "     1.00 in"}, {pixel, "    96.00 pixel(s)"}};
    for (const auto& c : cases) {
        cad.SetTheUNIT(c.unit);
        EXPECT_EQ(cad.LengthText(192), c.text) << c.unit;
    }
    cad.SetTheUNIT(mm);
    cad.SetRatio(100);
    EXPECT_EQ(cad.LengthText(192), "  2540.00 mm");

    // 144 pixels at zoom 2 are 0.75 in: 19.05 mm, then divided by 10 -- 1.905 cm, which
    // lies just below the half hundredth when reached through millimetres.
    cad.SetRatio(1);
    cad.SetTheUNIT(cm);
    EXPECT_EQ(cad.LengthText(144), "     1.90 cm");
}

TEST(DragConstraint, KeepsTheFixedAxis) {
    TDeDUV cad;
    TPoint p{50, 80};
    cad.SetDragMode(dgVert);
    // A vertical drag keeps the x of the start point, 10, and lets y run free. The point is
    // changed in place, so it is reset before the next mode.
    cad.ConstrainDrag({10, 20}, p);
    EXPECT_EQ(p, (TPoint{10, 80}));
    p = {50, 80};
    cad.SetDragMode(dgHorz);
    cad.ConstrainDrag({10, 20}, p);
    EXPECT_EQ(p, (TPoint{50, 20}));
    p = {50, 80};
    cad.SetDragMode(dgBoth);
    cad.ConstrainDrag({10, 20}, p);
    EXPECT_EQ(p, (TPoint{50, 80}));
}

TEST(StatusLabels, ValueLabelKeepsTheLastText) {
    TDeDUV cad;
    cad.ShowValue("nothing to show");   // no label: nothing happens
    TLabel label;
    cad.SetLabelValue(&label);
    cad.ShowValue("    25.40 mm");
    EXPECT_EQ(label.Caption(), "    25.40 mm");
}

TEST(ShapeBounds, CoverEveryPointAndScaleWithZoom) {
    TDeDUV cad;
    auto* a = AppendTestShape(cad, {{10, 20}, {30, 5}});
    auto* b = AppendTestShape(cad, {{-4, 40}});
    const TMyRect r = cad.ShapesBounds({a, b}, 1);
    EXPECT_EQ(r, (TMyRect{-4, 5, 30, 40}));
    // The second argument acts as the index of the last shape to include: 1 covers both shapes,
    // and -1 covers none and gives a zero rectangle.
    EXPECT_EQ(cad.ShapesBounds({a, b}, -1), (TMyRect{0, 0, 0, 0}));
    cad.SetZoom(2);
    // The bounds of a run from (10, 5) to (30, 20), and zoom 2 doubles each coordinate.
    EXPECT_EQ(cad.ShapesZoomedBounds({a}, 0), (TMyRect{20, 10, 60, 40}));
}

TEST(GridObject, GridOperationCopiesEverySetting) {
    TDeDUV cad;
    TGridObject g;
    g.SetGridColor(clRed);
    g.SetGridHeight(10);
    g.SetGridWidth(15);
    g.SetGridPenSize(2);
    g.SetGridShow(false);
    g.SetGridType(gPixel);
    cad.SetGridOperation(g);
    const TGridObject& own = cad.GridOperation();
    // The control copies the settings into a grid object of its own and does not hold on to the
    // one passed in. Height and width differ, so a swap would show.
    EXPECT_NE(&own, &g);
    EXPECT_EQ(own.GridColor(), clRed);
    EXPECT_EQ(own.GridHeight(), 10);
    EXPECT_EQ(own.GridWidth(), 15);
    EXPECT_EQ(own.GridPenSize(), 2);
    EXPECT_FALSE(own.GridShow());
    EXPECT_EQ(own.GridType(), gPixel);
    TGridObject fresh;
    EXPECT_EQ(fresh.GridColor(), 0xC0C0C0);
    EXPECT_EQ(fresh.GridType(), gLine);
}

}  // namespace

namespace {

TEST(Zoom, NonPositiveOrNonFiniteZoomIsIgnored) {
    TDeDUV cad;
    cad.SetZoom(2);
    // NaN compares false with everything, so a test for zoom <= 0 would not catch it; infinity
    // also needs a check of its own. The control must keep its size as well as its zoom.
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        cad.SetZoom(bad);
        EXPECT_EQ(cad.Zoom(), 2) << bad;
    }
    EXPECT_EQ(cad.Width(), 1587);
}

}  // namespace
