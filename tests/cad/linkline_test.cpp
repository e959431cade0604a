// Link lines and their router: routes with and without stubs and detours, the
// close-anchor rule, tidying, hops, handles and segment drags, style switching,
// attachment through the mouse and by code, re-routing after every kind of change,
// stacking, deletion and degenerate input.
#include <gtest/gtest.h>

#include <random>

#include <cmath>
#include <string>
#include <vector>

#include "cad/Geometry.h"
#include "cad/TestShape.h"
#include "cad/shapes/MyGroup.h"
#include "cad/shapes/MyLinkLine.h"
#include "cad/shapes/MyLinkPoint.h"
#include "toolkit/Canvas.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::MakeGroup;

namespace {

using Points = std::vector<TMyPoint>;

// Returns a copy, so a route saved before a change can still be compared with the line afterwards.
Points PointsOf(const TMyShape* s) { return Points(s->Points().begin(), s->Points().end()); }

// Fixture with one control per test. Its helpers either put shapes straight into the list, for
// exact control over route and indexes, or go through mouse events as a user would. Tests that
// write link indexes by hand must fill in both sides: the line's end and the shape's list of
// lines.
class LinkLineTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so the list starts empty and the
    // first shape appended gets index 0. Several tests rely on such fixed positions.
    TDeDUV cad;

    void SetUp() override {
        // Snapping is off so that coordinates in the tests arrive unrounded, and the grid is
        // hidden below so that pixel checks see only the background and the shapes.
        cad.SetSnap(false);
        cad.SetBoundsKeepingPage(0, 0, 640, 480);
        cad.GridOperation().SetGridShow(false);
    }

    // A link line with the given (unzoomed) route, appended to the list.
    TMyLinkLine* Line(const Points& pts, TLinkLineDrawStyle style = lldsHV) {
        // An empty route is allowed: Append then skips AfterCreate, which is how Route gets a
        // blank line for the router to fill.
        auto* l = new TMyLinkLine(&cad);
        // The style is written directly because SetLinkLineDrawStyle also rewrites the route,
        // which would spoil the points given by the test.
        TTestAccess::LinkLineDrawStyle(*l) = style;
        for (const TMyPoint& p : pts) l->EditPoints()->push_back(p);
        Append(l);
        return l;
    }
    template <typename Kind>
    Kind* Box(float l, float t, float r, float b) {
        // Corners run top left, top right, bottom right, bottom left, the same order Rect uses, so
        // point 2 is the bottom right corner.
        auto* s = new Kind(&cad);
        *s->EditPoints() = {{l, t}, {r, t}, {r, b}, {l, b}};
        Append(s);
        return s;
    }
    void Append(TMyShape* s) {
        // Number and index have to be set before the shape joins the list. The index is the
        // current count, which is exactly the position the shape is about to take.
        TTestAccess::ShapeNo(*s) = cad.NextShapeNo();
        TTestAccess::Index(*s) = cad.ShapeCount();
        s->SetName("S" + std::to_string(s->ShapeNo()));
        if (!s->Points().empty()) s->AfterCreate({}, {});
        // A fatal assertion only returns from this helper, which therefore must be void. The
        // calling test runs on with the failure recorded.
        ASSERT_TRUE(cad.AppendShape(s, false, false));
    }
    TMyShape* Rect(float x, float y, float w, float h) {
        // Unlike Box, this goes through the control's own creation call, which hands back a shape
        // number rather than a pointer, so the shape is looked up by that number.
        const int no = cad.AddShapeByCode(&cad, SpRectangle, "", {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, 0, "");
        TMyShape* s = cad.FindShapeByNo(no);
        s->AfterCreate({}, {});
        return s;
    }
    // A free route between two screen points on a fresh line.
    Points Route(TMyPoint a, TMyPoint b, TMyShape* start = nullptr, TMyShape* end = nullptr) {
        // Every call leaves another line in the list. The router's result is not checked here: a
        // refused route shows up as an empty vector, because a refusal leaves the line's points as
        // they were.
        TMyLinkLine* l = Line({});
        cad.RouteLinkLine(cad.Canvas(), l, start, a, end, b);
        return PointsOf(l);
    }
    void Press(int x, int y) { cad.DoMouseDown(mbLeft, ssLeft, x, y); }
    // The button state passed on follows the control's own record of the mouse, so the same helper
    // serves for dragging and for hovering.
    void Move(int x, int y) { cad.DoMouseMove(cad.MouseIsDown() ? ssLeft : 0, x, y); }
    void Release(int x, int y) { cad.DoMouseUp(mbLeft, 0, x, y); }
    // Moves in two steps, through the midpoint and then to the target, so that a drag has an
    // intermediate state. From (100, 100) to (300, 200) it passes (200, 150).
    void Drag(TPoint from, TPoint to) {
        Press(from.X, from.Y);
        Move((from.X + to.X) / 2, (from.Y + to.Y) / 2);
        Move(to.X, to.Y);
        Release(to.X, to.Y);
    }
    // Draws a link line with the mouse from a to b; the new line, or nil.
    TMyLinkLine* DrawLine(TPoint a, TPoint b) {
        // The link line tool stays selected afterwards, so a test that goes on to drag shapes must
        // switch back to SpSelecting.
        cad.SetShapeTool(SpLinkLine);
        const int before = cad.ShapeCount();
        Drag(a, b);
        // Starts at the old count because one drag can append several shapes. When the new line
        // joins another, the drawn line comes first, then the split-off half and the junction, so
        // the first link line found is the drawn one.
        for (int i = before; i < cad.ShapeCount(); ++i)
            if (auto* l = dynamic_cast<TMyLinkLine*>(cad.ShapeAt(i))) return l;
        return nullptr;
    }
    // Both ends of every link line attached to S lie exactly on their link points.
    void ExpectEndsOnLinkPoints(const TMyLinkLine* l) {
        // Free ends are passed over without complaint, so a test that needs an attachment has to
        // check that separately.
        ASSERT_GE(l->PointCount(), 2);
        TMyPoint first, last;
        l->GetZoomedPoint(0, first);
        l->GetZoomedPoint(l->PointCount() - 1, last);
        if (l->StartAttached()) {
            EXPECT_EQ(first, l->GetStartPoint());
        }
        if (l->EndAttached()) {
            EXPECT_EQ(last, l->GetEndPoint());
        }
    }
    TColor Px(int x, int y) { return cad.Canvas().Pixel(x, y); }
};

// ---------------------------------------------------------------- the router

TEST_F(LinkLineTest, FreeAnchorsRouteHorizontallyThenVerticallyEndingWithARepeat) {
    // The corner takes x from the end and y from the start, giving (300, 100), and the end point
    // is stored twice.
    EXPECT_EQ(Route({100, 100}, {300, 250}), (Points{{100, 100}, {300, 100}, {300, 250}, {300, 250}}));
    // Only 10 pixels apart in x but 200 in y: one distant axis is enough to be routed, and the
    // horizontal part still comes first.
    EXPECT_EQ(Route({100, 100}, {110, 300}), (Points{{100, 100}, {110, 100}, {110, 300}, {110, 300}}));
}

TEST_F(LinkLineTest, AnchorsCloserThanTwentyPixelsOnBothAxesAreNotRouted) {
    // The anchors are 15 pixels apart on each axis, so the router returns false and must leave the
    // old points untouched.
    TMyLinkLine* l = Line({{1, 2}, {3, 4}});
    EXPECT_FALSE(cad.RouteLinkLine(cad.Canvas(), l, nullptr, {100, 100}, nullptr, {115, 115}));
    EXPECT_EQ(PointsOf(l), (Points{{1, 2}, {3, 4}}));
}

TEST_F(LinkLineTest, StubsLeaveThroughTheNearestSideWithTiesToBottomTopRightLeft) {
    TMyShape* box = Box<TMyRectangle>(0, 50, 200, 150);
    // The point lies on the top side, y = 50, so the stub goes up by 25 to y = 25 and keeps its x.
    EXPECT_EQ(cad.SnapOutsideBounds(box, {100, 50}), (TMyPoint{100, 25}));
    EXPECT_EQ(cad.SnapOutsideBounds(box, {0, 100}), (TMyPoint{-25, 100}));
    EXPECT_EQ(cad.SnapOutsideBounds(box, {0, 50}), (TMyPoint{0, 25}));      // top beats left
    EXPECT_EQ(cad.SnapOutsideBounds(box, {200, 150}), (TMyPoint{200, 175})); // bottom beats right
    const Points r = Route({100, 50}, {400, 300}, box, nullptr);
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r[0], (TMyPoint{100, 50}));
    EXPECT_EQ(r[1], (TMyPoint{100, 25}));
    cad.SetZoom(2);   // the stub stands 25 pixels off the box times the zoom
    // With zoom 2 the top side is at y = 100 on the screen and the stub is 25 * 2 = 50 long, which
    // gives y = 50.
    EXPECT_EQ(cad.SnapOutsideBounds(box, {200, 100}), (TMyPoint{200, 50}));
}

TEST_F(LinkLineTest, RoutesGoAroundCombinesButNotAroundPlainGroups) {
    TMyShape* combine = Box<TMyCombine>(200, 80, 260, 140);
    // The detour turns 25 pixels before the left side, 200 - 25 = 175, and passes 20 pixels above
    // the top, 80 - 20 = 60, before it comes down on the end anchor.
    EXPECT_EQ(Route({100, 100}, {400, 100}),
              (Points{{100, 100}, {175, 100}, {175, 60}, {400, 60}, {400, 100}, {400, 100}}));
    // The combine has to go first, as the group is placed on the same spot and only its kind may
    // make the difference.
    ASSERT_TRUE(cad.DeleteShape(combine->ShapeNo(), false));
    Box<TMyGroup>(200, 80, 260, 140);
    EXPECT_EQ(Route({100, 100}, {400, 100}), (Points{{100, 100}, {400, 100}, {400, 100}}));
}

TEST_F(LinkLineTest, AnObstacleBeyondTheProbeRangeIsNotAvoided) {
    Box<TMyCombine>(300, 80, 360, 140);   // the tenth probe reaches x = 250
    // Ten probes from x = 100 cover 150 pixels, and the combine starts 50 pixels further on, so
    // the route runs straight through it.
    EXPECT_EQ(Route({100, 100}, {500, 100}), (Points{{100, 100}, {500, 100}, {500, 100}}));
}

TEST_F(LinkLineTest, DegenerateCombinesAndCrowdedDetoursStayBounded) {
    Box<TMyCombine>(200, 100, 200, 100);   // no extent at all
    // Thirty boxes 10 wide at intervals of 20 fill x = 120 to 710, so the way to x = 700 is
    // crowded throughout. The exact route is left open; only its length and finite coordinates are
    // checked.
    for (int i = 0; i < 30; ++i) Box<TMyCombine>(120.f + 20 * i, 60, 130.f + 20 * i, 140);
    const Points r = Route({100, 100}, {700, 400});
    EXPECT_GE(r.size(), 2u);
    EXPECT_LE(r.size(), 40u);
    for (const TMyPoint& p : r) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// The obstacle finder answers from a grid of cells; a scan of the combines in list order
// is the reference, over overlapping, empty, huge and far boxes, other shapes in between,
// margins from none to wide, and a zoom.
TEST_F(LinkLineTest, ObstaclesFoundThroughTheGridAreThoseOfAScan) {
    // The fixed seed makes each run use the same boxes and queries, so a failure can be repeated.
    std::mt19937 rng(515);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 300; ++i) {
        const float l = static_cast<float>(uni(-100, 1900)), t = static_cast<float>(uni(-100, 1100));
        // About one box in five has no width, and a height of 0 can occur too, so empty extents
        // are part of the comparison.
        const float w = static_cast<float>(uni(0, 4) == 0 ? 0 : uni(1, 150)), h = static_cast<float>(uni(0, 120));
        // About a quarter are plain rectangles, which must not be reported as obstacles. Their
        // extra pixel keeps them from being empty.
        if (uni(0, 3) == 0) Rect(l, t, w + 1, h + 1);
        else Box<TMyCombine>(l, t, l + w, t + h);
    }
    Box<TMyCombine>(-50000, 500, 60000, 520);   // far wider than the page
    // The first combine in list order wins where several overlap. Left and top edges count as
    // inside, right and bottom edges do not: a box from 200 to 260 with margin 10 is hit for x
    // from 190 to 269.
    auto scan = [this](const TPoint& P, int Margin) -> TMyShape* {
        for (int i = 0; i < cad.ShapeCount(); ++i) {
            TMyShape* s = cad.ShapeAt(i);
            if (!IsCombine(s)) continue;
            TRect b;
            // Bounds are rounded to whole pixels before the margin is added. At zoom 0.75 the
            // finder has to round the same way, or points on an edge give different answers.
            RoundMyRect(cad.ShapesZoomedBounds({s}, 0), b);
            if (b.Left - Margin <= P.X && P.X < b.Right + Margin && b.Top - Margin <= P.Y && P.Y < b.Bottom + Margin)
                return s;
        }
        return nullptr;
    };
    // Changing the zoom on a filled list also checks that the grid does not go on answering with
    // the cells of the previous zoom.
    for (double zoom : {1.0, 0.75}) {
        cad.SetZoom(zoom);
        for (int k = 0; k < 4000; ++k) {
            const TPoint p{uni(-300, 2100), uni(-300, 1300)};
            const int margin = uni(0, 3) == 0 ? 0 : uni(1, 40);
            ASSERT_EQ(cad.ObstacleAt(p, margin), scan(p, margin)) << p.X << "," << p.Y << " margin " << margin;
        }
    }
}

// ---------------------------------------------------------------- the line itself

TEST_F(LinkLineTest, TidyRouteDropsRepeatsAndStraightensNearlyCollinearCorners) {
    TMyLinkLine* a = Line({{0, 0}, {100, 0}, {100, 0}, {100, 50}});
    a->TidyRoute();
    // Only the second (100, 0) goes; the true corner stays.
    EXPECT_EQ(PointsOf(a), (Points{{0, 0}, {100, 0}, {100, 50}}));
    TMyLinkLine* b = Line({{0, 0}, {100, 5}, {200, 8}});
    b->TidyRoute();
    // The middle point is dropped and the end is levelled from y = 8 to y = 0, so tidying can move
    // the last point of a route.
    EXPECT_EQ(PointsOf(b), (Points{{0, 0}, {200, 0}}));
}

TEST_F(LinkLineTest, HorizontalSegmentsHopOverCrossingVerticalOnesUnlessTheHopDoesNotFit) {
    // A known background colour lets a white pixel stand for "no line drawn here".
    cad.SetColorOfBackGround(clWhite);
    // The horizontal segment under test. The vertical lines below are placed at crossings that do
    // and do not leave room for a hop.
    Line({{0, 100}, {200, 100}});
    Line({{50, 0}, {50, 300}});
    Line({{5, 20}, {5, 300}});         // too close to the start: no hop
    Line({{150, 20}, {150, 300}});
    Line({{160, 20}, {160, 300}});     // 10 pixels after the previous hop: no hop
    Line({{100, 100}, {100, 300}});    // ends exactly on the segment's y: not a crossing
    cad.Invalidate();
    cad.Update();
    EXPECT_NE(Px(30, 100), clWhite);
    EXPECT_EQ(Px(45, 100), clWhite);   // the gap under the hop
    EXPECT_NE(Px(50, 92), clWhite);    // the top of the hop
    EXPECT_NE(Px(60, 100), clWhite);
    EXPECT_EQ(Px(145, 100), clWhite);  // the hop over x = 150
    EXPECT_NE(Px(165, 100), clWhite);  // no second hop over x = 160
    EXPECT_NE(Px(96, 100), clWhite);   // no hop at x = 100
    // With hops switched off the pixel that was in the gap at x = 45 must be part of the line
    // again.
    cad.SetCrossLine(false);
    cad.Invalidate();
    cad.Update();
    EXPECT_NE(Px(45, 100), clWhite);
}

TEST_F(LinkLineTest, SegmentHandlesAreNumberedFromPointCountAndWinOverPoints) {
    TMyLinkLine* l = Line({{0, 0}, {100, 0}, {100, 100}, {200, 100}});
    // With four points, handles 0 to 3 are the corners and 4 + k is the middle of segment k. (150,
    // 100) is the middle of segment 2, hence 6.
    EXPECT_EQ(l->HotPointAt({150, 100}), 6);
    EXPECT_EQ(l->HotPointAt({100, 50}), 5);
    // A vertical segment can only be shifted sideways, so its cursor is the west-east one; a
    // corner moves both ways.
    EXPECT_EQ(l->CursorAt(100, 50), crSizeWE);
    EXPECT_EQ(l->CursorAt(150, 100), crSizeNS);
    EXPECT_EQ(l->CursorAt(100, 100), crSizeAll);
    TTestAccess::HotIndex(*l) = 2;
    l->CursorAt(150, 100);
    EXPECT_EQ(l->HotIndex(), 2);   // asking for the cursor leaves the dragged handle alone
    // The rotating tool offers no handles on a link line, even at a spot that has just been one.
    cad.SetShapeTool(SpRotateSelecting);
    EXPECT_EQ(l->HotPointAt({150, 100}), -1);
}

TEST_F(LinkLineTest, DraggingTheFirstSegmentOfAnAttachedLineKeepsItsFirstQuarter) {
    TMyShape* box = Rect(0, 80, 40, 40);
    box->AddLinkPoint({40, 100});
    TMyLinkLine* l = Line({{40, 100}, {200, 100}, {200, 300}});
    // Attachment is recorded on both sides: the line holds the shape's index and link point
    // number, the shape holds the line's index.
    TTestAccess::StartShape(*l) = box->Index();
    TTestAccess::StartLink(*l) = 0;
    TTestAccess::AddLinkLine(*box, l->Index());
    TTestAccess::HotIndex(*l) = 3;   // the middle of segment 0
    l->MoveHotPoint({120, 100}, {120, 130});
    // The segment is 160 long, so its first 40 pixels stay at y = 100 up to x = 80. A new step
    // there leads down by the 30 dragged, which keeps the attached end on its link point.
    EXPECT_EQ(PointsOf(l), (Points{{40, 100}, {80, 100}, {80, 130}, {200, 130}, {200, 300}}));
    EXPECT_FALSE(l->AutoRoute());
}

TEST_F(LinkLineTest, DraggingAnInteriorCornerEitherWayClearsAutoRoute) {
    for (TMyPoint d : {TMyPoint{5, 5}, TMyPoint{-5, -5}}) {
        TMyLinkLine* l = Line({{0, 0}, {100, 0}, {100, 100}, {200, 100}});
        TTestAccess::HotIndex(*l) = 1;
        // Moving the corner by (5, 5) gives (105, 5). The point before takes y = 5 and the point
        // after takes x = 105. Both ends are free, so point 0 may move.
        l->MoveHotPoint({100, 0}, {100 + d.x, d.y});
        EXPECT_FALSE(l->AutoRoute());
        // The neighbours follow on their segments' axes: the route stays orthogonal.
        EXPECT_EQ(PointsOf(l), (Points{{0, d.y}, {100 + d.x, d.y}, {100 + d.x, 100}, {200, 100}}));
    }
}

TEST_F(LinkLineTest, SwitchingStylesKeepsTheEndsOrRoutesAgain) {
    TMyLinkLine* l = Line({{0, 0}, {50, 0}, {50, 50}, {100, 50}, {100, 100}});
    l->SetLinkLineDrawStyle(lldsFree);
    EXPECT_EQ(PointsOf(l), (Points{{0, 0}, {100, 100}}));
    // Switched off first so that the check below proves that changing to the orthogonal style
    // turns it on again.
    l->SetAutoRoute(false);
    l->SetLinkLineDrawStyle(lldsHV);
    EXPECT_TRUE(l->AutoRoute());
    // The old corners are gone for good: the route is made afresh from the two ends, with the
    // router's repeated last point.
    EXPECT_EQ(PointsOf(l), (Points{{0, 0}, {100, 0}, {100, 100}, {100, 100}}));
    // A free line's segment handle moves nothing.
    l->SetLinkLineDrawStyle(lldsFree);
    // Two points make handle 2 the middle of the only segment.
    TTestAccess::HotIndex(*l) = 2;
    l->MoveHotPoint({50, 50}, {60, 70});
    EXPECT_EQ(PointsOf(l), (Points{{0, 0}, {100, 100}}));
}

// ---------------------------------------------------------------- drawing with the mouse

TEST_F(LinkLineTest, AShortDragDoesNotCompleteALine) {
    cad.SetShapeTool(SpLinkLine);
    // 15 and 10 pixels are both under the 20 pixel limit, so nothing enters the list. The
    // unfinished line stays the current shape with only its first point.
    Drag({100, 100}, {115, 110});
    EXPECT_EQ(cad.ShapeCount(), 0);
    ASSERT_NE(cad.CurrentShape(), nullptr);
    EXPECT_EQ(cad.CurrentShape()->PointCount(), 1);
}

// After a drag: something is to be repainted, not the whole control and not the far box at
// (30, 430), and the repaint shows exactly what a full repaint shows.
void ExpectOnlyTheChangeRepaintedExactly(TDeDUV& cad) {
    // The pending area must be read before Update paints it. Callers must also have painted
    // everything older, or that would count as part of the change.
    const TRect dirty = cad.DirtyRect();
    EXPECT_FALSE(dirty.IsEmpty());
    EXPECT_NE(dirty, cad.ClientRect());
    EXPECT_FALSE(PtInRect(dirty, {30, 430})) << "the far box is not repainted";
    cad.Update();
    // A deep copy, because the full repaint that follows draws over the same surface.
    const QImage partial = cad.Surface().Image().copy();
    cad.Invalidate();
    cad.Update();
    EXPECT_TRUE(partial == cad.Surface().Image());
}
// A drag repaints what the dragged shape and its re-routed lines covered before and cover
// after, not the whole control, and the screen is then exactly a full repaint, with bridges
// over crossing lines or without.
TEST_F(LinkLineTest, ADragRepaintsWhatTheShapeCoveredAndGivesAFullRepaint) {
    for (const bool bridges : {false, true}) {
        SCOPED_TRACE(bridges ? "bridges" : "no bridges");
        while (cad.ShapeCount() > 0) cad.DeleteShape(cad.ShapeAt(0)->ShapeNo(), false);
        cad.SetCrossLine(bridges);
        cad.SetAutoLinkPoints(true);
        TMyShape* hub = Rect(280, 200, 60, 40);
        const std::vector<TMyShape*> around = {Rect(60, 40, 40, 30), Rect(520, 60, 40, 30), Rect(300, 400, 40, 30)};
        Rect(20, 420, 30, 30);   // far from the drags
        Rect(480, 300, 40, 30);  // no line attached
        // Link point k of the hub is joined to the point two further on at the other shape: 0 to
        // 2, 1 to 3, 2 to 0.
        for (size_t k = 0; k < around.size(); ++k)
            ASSERT_NE(DrawLine(MyPointToPoint(hub->LinkPoints()[k]), MyPointToPoint(around[k]->LinkPoints()[(k + 2) % 4])), nullptr);
        cad.SetShapeTool(SpSelecting);
        // The first point is the middle of the rectangle without lines, the second lies inside the
        // hub, whose three lines are re-routed along with it.
        for (const TPoint at : {TPoint{500, 315}, TPoint{300, 220}}) {
            cad.ClearSelection();
            cad.Invalidate();
            cad.Update();
            Press(at.X, at.Y);
            // Painting after the press and after each move means the final picture is built from
            // several partial repaints, so anything left behind by an earlier step still shows in
            // the comparison.
            cad.Update();
            Move(at.X + 6, at.Y + 4);
            cad.Update();
            Move(at.X + 12, at.Y + 8);
            cad.Update();
            Release(at.X + 12, at.Y + 8);
            ExpectOnlyTheChangeRepaintedExactly(cad);
        }
    }
}

// Drag steps of a shape whose lines cross other lines (bridges drawn over them and by them,
// a label, an arrow, a wide pen): after each step, what the step repainted is exactly what
// a full repaint shows, in both render modes.
TEST_F(LinkLineTest, EachDragStepOfAShapeWithCrossingLinesRepaintsOnlyWhatChangedExactly) {
    for (const TRenderMode mode : {TRenderMode::Classic, TRenderMode::Smooth}) {
        SCOPED_TRACE(mode == TRenderMode::Smooth ? "smooth" : "classic");
        while (cad.ShapeCount() > 0) cad.DeleteShape(cad.ShapeAt(0)->ShapeNo(), false);
        cad.SetRenderMode(mode);
        cad.SetCrossLine(true);
        cad.SetAutoLinkPoints(true);
        TMyShape* hub = Rect(280, 200, 60, 40);
        const std::vector<TMyShape*> around = {Rect(60, 40, 40, 30), Rect(520, 60, 40, 30), Rect(300, 400, 40, 30),
                                               Rect(500, 330, 40, 30)};
        Rect(20, 420, 30, 30);   // far from every step
        std::vector<TMyLinkLine*> lines;
        for (size_t k = 0; k < around.size(); ++k) {
            lines.push_back(DrawLine(MyPointToPoint(hub->LinkPoints()[k]), MyPointToPoint(around[k]->LinkPoints()[(k + 2) % 4])));
            ASSERT_NE(lines.back(), nullptr);
        }
        // A label, arrowheads and a wide pen paint beyond the bare route, so an area taken from
        // the route points alone would be too small.
        lines[0]->SetInfo("to the corner");
        lines[1]->SetArrowStyle(ADouble);
        lines[2]->Pen().SetWidth(5);
        Line({{150, 150}, {500, 150}});   // bridges the lines' vertical segments
        Line({{420, 100}, {420, 380}});   // bridged by their horizontal segments
        cad.SetShapeTool(SpSelecting);
        cad.ClearSelection();
        cad.Invalidate();
        cad.Update();
        // The steps build on each other: nothing is put back in between, and the hub's offsets add
        // up to (51, 34).
        const std::vector<std::pair<TMyShape*, TPoint>> steps = {
            {hub, {7, 5}}, {hub, {-3, 9}}, {hub, {60, -70}}, {around[3], {-90, 6}}, {hub, {-15, -10}}, {hub, {2, 100}}};
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            TMyPoint c;
            // The centre is asked for anew because earlier steps have moved the shape, and the
            // press must land inside it.
            steps[i].first->GetRotateCentreZoomed(c);
            const TPoint at = MyPointToPoint(c), by = steps[i].second;
            Press(at.X, at.Y);
            // This paints the change of selection, so that only the drag is pending afterwards.
            // The two moves and the release are not painted separately, so one repaint has to
            // cover them together.
            cad.Update();
            Move(at.X + by.X / 2, at.Y + by.Y / 2);
            Move(at.X + by.X, at.Y + by.Y);
            Release(at.X + by.X, at.Y + by.Y);
            ExpectOnlyTheChangeRepaintedExactly(cad);
        }
    }
}

TEST_F(LinkLineTest, ALineDrawnBetweenTwoRectanglesAttachesBothEndsAndFollowsEveryChange) {
    cad.SetAutoLinkPoints(true);
    TMyShape* a = Rect(100, 100, 80, 60);   // link points at the side middles
    TMyShape* b = Rect(400, 300, 80, 60);
    ASSERT_EQ(a->LinkPointCount(), 4);
    EXPECT_EQ(a->LinkPoints()[1], (TMyPoint{180, 130}));
    cad.ClearSelection();
    // Starts on the right middle of a and ends on the left middle of b, both of them link points.
    TMyLinkLine* l = DrawLine({180, 130}, {400, 330});
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetStartShape(), a);
    EXPECT_EQ(l->GetEndShape(), b);
    EXPECT_EQ(a->LinkLines(), TMyShapeNo{l->Index()});
    EXPECT_EQ(b->LinkLines(), TMyShapeNo{l->Index()});
    ExpectEndsOnLinkPoints(l);
    EXPECT_EQ(l->Points()[1], (TMyPoint{205, 130}));   // the stub off the right side

    cad.SetShapeTool(SpSelecting);
    cad.ClearSelection();
    Drag({420, 320}, {380, 420});   // move b
    ExpectEndsOnLinkPoints(l);
    // The drag shifts b by (-40, 100), taking its left link point from (400, 330) to (360, 430).
    EXPECT_EQ(l->GetEndPoint(), (TMyPoint{360, 430}));

    cad.ClearSelection();
    cad.AddToSelection(a);
    TMyPoint corner;
    // Point 2 is the bottom right corner, a resize handle once the shape is selected.
    a->GetZoomedPoint(2, corner);
    Drag(MyPointToPoint(corner), {240, 200});   // resize a
    ExpectEndsOnLinkPoints(l);

    cad.ClearSelection();
    cad.AddToSelection(b);
    cad.SetShapeTool(SpRotateSelecting);
    b->GetZoomedPoint(0, corner);
    Drag(MyPointToPoint(corner), {MyPointToPoint(corner).X + 30, MyPointToPoint(corner).Y - 40});   // rotate b
    EXPECT_NE(b->Angle(), 0);
    ExpectEndsOnLinkPoints(l);

    cad.SetShapeTool(SpSelecting);
    // Flips are made by code without any mouse event, so the lines have to follow from the setter
    // itself.
    a->SetIsFlipHorz(true);
    ExpectEndsOnLinkPoints(l);
    b->SetIsFlipVert(true);
    ExpectEndsOnLinkPoints(l);
}

TEST_F(LinkLineTest, AMemberOfAGroupCarriesItsLinesAlongWhenTheGroupMoves) {
    TMyShape* m = Rect(100, 100, 40, 40);
    m->AddLinkPoint({140, 120});
    TMyShape* other = Rect(400, 300, 40, 40);
    other->AddLinkPoint({400, 320});
    TMyGroup* g = Box<TMyGroup>(90, 90, 150, 150);
    MakeGroup(*g, {m});
    TMyLinkLine* l = Line({{140, 120}, {400, 320}});
    cad.ClearSelection();
    // The second argument selects the end, 0 for the start and 1 for the end. The position given
    // is that of the link point to attach to.
    cad.AttachLinkLineEnd(l, 0, {140, 120});
    cad.AttachLinkLineEnd(l, 1, {400, 320});
    // The attachment must name the member and not the group around it, or the move below would
    // test something else.
    ASSERT_EQ(l->GetStartShape(), m);
    cad.ClearSelection();
    cad.AddToSelection(g);
    Drag({120, 120}, {150, 180});
    // The group moves by (30, 60), which takes the member's link point from (140, 120) to (170,
    // 180).
    EXPECT_EQ(m->LinkPoints()[0], (TMyPoint{170, 180}));
    ExpectEndsOnLinkPoints(l);
}

// A hand-edited route keeps its corners from point 2 on when its start shape moves.
TEST_F(LinkLineTest, AHandEditedRouteIsReroutedOnlyNextToTheMovedEnd) {
    TMyShape* a = Rect(0, 80, 40, 40);
    a->AddLinkPoint({40, 100});
    TMyLinkLine* l = Line({{40, 100}, {65, 100}, {300, 100}, {300, 200}, {500, 200}, {500, 300}, {600, 300}});
    TTestAccess::StartShape(*l) = a->Index();
    TTestAccess::StartLink(*l) = 0;
    TTestAccess::AddLinkLine(*a, l->Index());
    l->SetAutoRoute(false);
    // The move and the re-routing are separate calls here, so the effect on the line comes from
    // RerouteLinkLines.
    cad.MoveTree(a, 0, 60);
    cad.RerouteLinkLines(a);
    const Points p = PointsOf(l);
    ASSERT_GE(p.size(), 6u);
    EXPECT_EQ(p.front(), (TMyPoint{40, 160}));
    // These five are the old points 2 to 6. Only the part between the anchor, now at (40, 160),
    // and (300, 100) is new.
    EXPECT_EQ(Points(p.end() - 5, p.end()), (Points{{300, 100}, {300, 200}, {500, 200}, {500, 300}, {600, 300}}));

    // The anchor moved within 20 pixels of the corner it routes to: the route is not doubled,
    // its end moves onto the anchor.
    TMyLinkLine* k = Line({{40, 160}, {100, 160}, {100, 300}, {300, 300}});
    TTestAccess::StartShape(*k) = a->Index();
    TTestAccess::StartLink(*k) = 0;
    TTestAccess::AddLinkLine(*a, k->Index());
    k->SetAutoRoute(false);
    cad.MoveTree(a, 50, 130);   // the link point goes to (90, 290)
    cad.RerouteLinkLines(a);
    // The anchor is 10 pixels from (100, 300) on each axis, too close to route. So the first point
    // goes to (90, 290) and the next takes y = 290 with x unchanged, which keeps the first segment
    // horizontal.
    EXPECT_EQ(PointsOf(k), (Points{{90, 290}, {100, 290}, {100, 300}, {300, 300}}));
}

// ---------------------------------------------------------------- stacking, deletion, bad input

TEST_F(LinkLineTest, BringToFrontKeepsEveryEndOnTheSameShape) {
    TMyShape* a = Rect(0, 0, 40, 40);
    a->AddLinkPoint({40, 20});
    TMyShape* b = Rect(300, 300, 40, 40);
    b->AddLinkPoint({300, 320});
    TMyLinkLine* l = Line({{40, 20}, {300, 320}});
    cad.ClearSelection();
    cad.AttachLinkLineEnd(l, 0, {40, 20});
    cad.AttachLinkLineEnd(l, 1, {300, 320});
    Rect(500, 0, 10, 10);
    // Links are stored as list indexes, and restacking shifts those, so the line's ends must be
    // renumbered to keep naming the same shapes.
    cad.BringToFront(a, true);
    EXPECT_EQ(l->GetStartShape(), a);
    EXPECT_EQ(l->GetEndShape(), b);
    EXPECT_EQ(a->LinkLines(), TMyShapeNo{l->Index()});
    // Now the line's own index changes, so the lists held by both shapes must be updated.
    cad.BringToFront(l, false);
    EXPECT_EQ(a->LinkLines(), TMyShapeNo{l->Index()});
    EXPECT_EQ(b->LinkLines(), TMyShapeNo{l->Index()});
}

TEST_F(LinkLineTest, DeletingAnAttachedShapeDetachesTheEndAndKeepsThePoints) {
    TMyShape* a = Rect(0, 0, 40, 40);
    a->AddLinkPoint({40, 20});
    TMyShape* b = Rect(300, 300, 40, 40);
    b->AddLinkPoint({300, 320});
    TMyLinkLine* l = Line({{40, 20}, {300, 20}, {300, 320}});
    cad.ClearSelection();
    cad.AttachLinkLineEnd(l, 0, {40, 20});
    cad.AttachLinkLineEnd(l, 1, {300, 320});
    const Points before = PointsOf(l);
    // Taking out index 0 moves b from 1 to 0 and the line from 2 to 1, so the remaining link has
    // to be renumbered on both sides.
    ASSERT_TRUE(cad.DeleteShape(a->ShapeNo(), true));
    EXPECT_EQ(l->StartShape(), -1);
    EXPECT_EQ(l->StartLink(), -1);
    EXPECT_EQ(l->GetEndShape(), b);   // renumbered down with the list
    EXPECT_EQ(b->LinkLines(), TMyShapeNo{l->Index()});
    EXPECT_EQ(PointsOf(l), before);
    // Deleting in the other direction: the line's index must vanish from the shape it was attached
    // to.
    ASSERT_TRUE(cad.DeleteShape(l->ShapeNo(), true));
    EXPECT_TRUE(b->LinkLines().empty());
}

TEST_F(LinkLineTest, RemovingALinkPointDetachesItsLinesAndRenumbersTheOthers) {
    TMyShape* a = Rect(0, 0, 40, 40);
    a->AddLinkPoint({40, 10});
    a->AddLinkPoint({40, 30});
    TMyLinkLine* l0 = Line({{40, 10}, {300, 10}});
    TMyLinkLine* l1 = Line({{40, 30}, {300, 30}});
    cad.ClearSelection();
    cad.AttachLinkLineEnd(l0, 0, {40, 10});
    cad.AttachLinkLineEnd(l1, 0, {40, 30});
    // The line on point 0 loses its attachment, and the one on point 1 must now name point 0, as
    // the later link points move down.
    ASSERT_TRUE(a->RemoveLinkPoint(0));
    EXPECT_EQ(l0->StartShape(), -1);
    EXPECT_EQ(l1->StartLink(), 0);
    EXPECT_EQ(a->LinkLines(), TMyShapeNo{l1->Index()});
    // An index past the end is refused with false.
    EXPECT_FALSE(a->RemoveLinkPoint(5));
}

TEST_F(LinkLineTest, EndsNamingShapesOutsideTheListAreTreatedAsFree) {
    TMyLinkLine* l = Line({{40, 20}, {300, 20}, {300, 320}});
    TTestAccess::StartShape(*l) = 999;
    TTestAccess::StartLink(*l) = 3;
    TTestAccess::EndShape(*l) = 0;   // itself: no link points
    TTestAccess::EndLink(*l) = 7;
    EXPECT_EQ(l->GetStartShape(), nullptr);
    // Without a usable link point, an end falls back on the line's own first or last point.
    EXPECT_EQ(l->GetStartPoint(), (TMyPoint{40, 20}));
    EXPECT_EQ(l->GetEndPoint(), (TMyPoint{300, 320}));
    // Painting, re-routing and deletion all read the stored indexes, so each is run once with the
    // bad values in place.
    cad.Invalidate();
    cad.Update();
    cad.RerouteLinkLines(l);
    TMyShape* r = Rect(0, 0, 10, 10);
    // One real line index and one that names nothing, so the re-routing has to skip the second.
    TTestAccess::LinkLines(*r) = {l->Index(), 42};
    cad.RerouteLinkLines(r);
    ASSERT_TRUE(cad.DeleteShape(r->ShapeNo(), false));
    ASSERT_TRUE(cad.DeleteShape(l->ShapeNo(), false));
    EXPECT_EQ(cad.ShapeCount(), 0);
}

TEST_F(LinkLineTest, ClassNamesMakeTheConnectorKinds) {
    for (const char* name : {"TMyLinkLine", "TMyLinkPoint", "TMyLineLinkLine", "TMyGroup", "TMyCombine"}) {
        auto s = cad.CreateShapeByClassName(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->ClassName(), name);
    }
    // A line made for the tool takes the style currently set on the control, not a fixed default.
    cad.SetLinkLineDrawStyle(lldsFree);
    auto l = cad.CreateShapeForTool(SpLinkLine);
    EXPECT_EQ(static_cast<TMyLinkLine*>(l.get())->LinkLineDrawStyle(), lldsFree);
}

// ---------------------------------------------------------------- link points and junctions

std::vector<std::string> Actions(const TDeDUV& cad, size_t from) {
    // Sums up the journal from a given position, one text per action. Neighbouring entries with
    // the same action number count as one and the first gives the text, so numbers 5, 5, 6 yield
    // two texts.
    std::vector<std::string> a;
    int last = -1;
    for (size_t i = from; i < cad.Journal().size(); ++i) {
        const TSavedShape& e = cad.Journal()[i];
        if (e.ActionNo != last) a.push_back(e.Action + " " + e.Shape->ClassName());
        last = e.ActionNo;
    }
    return a;
}

TEST_F(LinkLineTest, ALinkPointIsASquareOfItsSizeAroundTheClickWithoutHandles) {
    cad.SetZoom(2);
    cad.SetShapeTool(SpLinkPoint);
    Press(100, 100);
    Release(100, 100);
    ASSERT_EQ(cad.ShapeCount(), 1);
    TMyShape* p = cad.ShapeAt(0);
    EXPECT_EQ(p->ClassName(), "TMyLinkPoint");
    // At zoom 2 the click at (100, 100) is (50, 50) in the drawing, and the square reaches 4 to
    // each side in unzoomed units.
    EXPECT_EQ(PointsOf(p), (Points{{46, 46}, {54, 46}, {54, 54}, {46, 54}}));
    EXPECT_EQ(p->LinkPointCount(), 0);
    // The corner 46 is at 92 on the screen. Neither it nor the centre may act as a handle.
    EXPECT_EQ(p->HotPointAt({92, 92}), -1);
    EXPECT_EQ(p->HotPointAt({100, 100}), -1);
}

TEST_F(LinkLineTest, AJunctionDroppedAwayFromLinesStaysWithItsCentreLinkPoint) {
    cad.SetShapeTool(SpLineLinkLine);
    Press(300, 300);
    Release(300, 300);
    ASSERT_EQ(cad.ShapeCount(), 1);
    TMyShape* j = cad.ShapeAt(0);
    EXPECT_EQ(PointsOf(j), (Points{{296, 296}, {304, 296}, {304, 304}, {296, 304}}));
    // Unlike the plain link point above, a junction carries one link point, at its centre.
    EXPECT_EQ(j->LinkPoints(), (TArrMyPoint{{300, 300}}));
}

TEST_F(LinkLineTest, AJunctionDroppedOnASegmentSplitsTheLineThere) {
    TMyLinkLine* line = Line({{0, 0}, {0, 100}, {200, 100}, {200, 200}});
    // Remembered so that only entries written by the drop are compared.
    const size_t journal = cad.Journal().size();
    cad.SetShapeTool(SpLineLinkLine);
    // Three pixels below the segment at y = 100: close enough to hit it, but off it, so the move
    // onto the line can be seen.
    Press(100, 103);
    Release(100, 103);
    ASSERT_EQ(cad.ShapeCount(), 3);
    auto* j = dynamic_cast<TMyLineLinkLine*>(cad.ShapeAt(1));
    auto* l2 = dynamic_cast<TMyLinkLine*>(cad.ShapeAt(2));
    ASSERT_TRUE(j && l2);
    // The old line keeps the part before the junction and the new line gets the rest. Both contain
    // (100, 100), so the split leaves no gap.
    EXPECT_EQ(PointsOf(line), (Points{{0, 0}, {0, 100}, {100, 100}}));
    EXPECT_EQ(PointsOf(l2), (Points{{100, 100}, {200, 100}, {200, 200}}));
    EXPECT_EQ(j->LinkPoints(), (TArrMyPoint{{100, 100}}));   // moved onto the segment
    EXPECT_EQ(line->GetEndShape(), j);
    EXPECT_EQ(l2->GetStartShape(), j);
    EXPECT_EQ(j->LinkLines(), (TMyShapeNo{l2->Index(), line->Index()}));
    // The journal order is junction, shortened line, new half.
    EXPECT_EQ(Actions(cad, journal), (std::vector<std::string>{"ACT_ADD TMyLineLinkLine", "ACT_CHANGE TMyLinkLine",
                                                                "ACT_ADD TMyLinkLine"}));
    // Moving the junction carries both halves along.
    cad.SetShapeTool(SpSelecting);
    cad.ClearSelection();
    Drag({100, 100}, {100, 150});
    ExpectEndsOnLinkPoints(line);
    ExpectEndsOnLinkPoints(l2);
    EXPECT_EQ(line->GetEndPoint(), (TMyPoint{100, 150}));
}

TEST_F(LinkLineTest, ANewLineEndingOnAnotherJoinsItAtANewJunction) {
    TMyLinkLine* other = Line({{300, 0}, {300, 400}});
    const size_t journal = cad.Journal().size();
    TMyLinkLine* fresh = DrawLine({100, 150}, {300, 200});
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(cad.ShapeCount(), 4);
    // The list order is the existing line, the drawn one, the split-off half and last the
    // junction.
    auto* l3 = dynamic_cast<TMyLinkLine*>(cad.ShapeAt(2));
    auto* j = dynamic_cast<TMyLineLinkLine*>(cad.ShapeAt(3));
    ASSERT_TRUE(l3 && j);
    EXPECT_EQ(PointsOf(other), (Points{{300, 0}, {300, 200}}));
    EXPECT_EQ(PointsOf(l3), (Points{{300, 200}, {300, 400}}));
    EXPECT_EQ(j->LinkPoints(), (TArrMyPoint{{300, 200}}));
    EXPECT_EQ(fresh->GetEndShape(), j);
    EXPECT_EQ(other->GetEndShape(), j);
    EXPECT_EQ(l3->GetStartShape(), j);
    // Three ends meet at the junction: the start of the split-off half, the end of the shortened
    // line and the end of the drawn one.
    EXPECT_EQ(j->LinkLines(), (TMyShapeNo{l3->Index(), other->Index(), fresh->Index()}));
    // Here the junction is journalled after the split, whereas dropping one by hand records it
    // first.
    EXPECT_EQ(Actions(cad, journal),
              (std::vector<std::string>{"ACT_ADD TMyLinkLine", "ACT_CHANGE TMyLinkLine", "ACT_ADD TMyLinkLine",
                                        "ACT_ADD TMyLineLinkLine", "ACT_ADD TMyLinkLine"}));
}

}  // namespace
