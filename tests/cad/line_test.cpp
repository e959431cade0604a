// The line family: the band hit test, segment lookup, mouse creation of
// polylines and polygons, handle dragging, arrowhead geometry and pixels,
// measurement labels, and lines added by code through the control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyLine.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "TestAccess.h"

using namespace dduv;

namespace {

class LineTest : public ::testing::Test {
protected:
    TDeDUV cad;

    // A shape of kind T, outside the control's list, with the given unzoomed points.
    template <class T>
    std::unique_ptr<T> Make(std::initializer_list<TMyPoint> pts) {
        // The points go directly into the list, without the checks, the closing copy or the zoom
        // conversion that AddShapeByCode applies. A polygon made here therefore needs its first
        // point repeated by the caller.
        auto s = std::make_unique<T>(&cad);
        for (const TMyPoint& p : pts) s->EditPoints()->push_back(p);
        return s;
    }

    // Goes through the control, which keeps the shape: the pointer returned is not the caller's to
    // delete. A refused call gives a negative number and becomes null here.
    TMyShape* AddByCode(TDrawTool tool, const std::vector<TMyPoint>& pts, const std::string& name = "") {
        const int no = cad.AddShapeByCode(&cad, tool, name, pts, 0, "");
        return no < 0 ? nullptr : cad.FindShapeByNo(no);
    }
};

// ---- band hit test

struct BandCase {
    // Pt is a screen position. A and B are stored as unzoomed points, which is the same thing at
    // the zoom of 1 these cases use.
    TPoint A, B, Pt;
    bool Hit;
};

// The sloped cases follow from the line's position at the probe. (0, 0)-(100, 50) is at y = 25
// when x = 50, so 8 pixels either way gives 17 to 33, both ends included. The steep line is at x =
// 25 when y = 50, which gives the same limits measured across.
TEST_F(LineTest, BandAroundSegments) {
    const BandCase cases[] = {
        // vertical: 8 pixels either side, right edge and bottom end exclusive
        {{100, 10}, {100, 200}, {92, 100}, true},
        {{100, 10}, {100, 200}, {107, 100}, true},
        {{100, 10}, {100, 200}, {91, 100}, false},
        {{100, 10}, {100, 200}, {108, 100}, false},
        {{100, 10}, {100, 200}, {100, 10}, true},
        {{100, 10}, {100, 200}, {100, 200}, false},
        // horizontal: the right end is exclusive, the band is 8 above and 7 below
        {{10, 50}, {200, 50}, {10, 42}, true},
        {{10, 50}, {200, 50}, {199, 57}, true},
        {{10, 50}, {200, 50}, {100, 58}, false},
        {{10, 50}, {200, 50}, {200, 50}, false},
        // flatter than 45 degrees: band measured vertically, only inside the bounding box
        {{0, 0}, {100, 50}, {50, 33}, true},
        {{0, 0}, {100, 50}, {50, 34}, false},
        {{0, 0}, {100, 50}, {50, 17}, true},
        {{0, 0}, {100, 50}, {50, 16}, false},
        {{0, 0}, {100, 50}, {-1, 0}, false},
        {{0, 0}, {100, 50}, {100, 49}, false},   // right edge of the box is outside
        // steeper: band measured horizontally
        {{0, 0}, {50, 100}, {33, 50}, true},
        {{0, 0}, {50, 100}, {34, 50}, false},
        {{50, 0}, {0, 100}, {17, 50}, true},
    };
    // Merely supplies the canvas the call asks for. Points such as (92, 100) lie outside its 4 x 4
    // pixels, so the answer comes from the geometry and not from anything drawn.
    TBitmap bmp(4, 4);
    for (const BandCase& c : cases) {
        auto line = Make<TMyLine>({PointToMyPoint(c.A), PointToMyPoint(c.B)});
        EXPECT_EQ(line->ContainsPoint(bmp.Canvas(), c.Pt), c.Hit)
            << "(" << c.A.X << "," << c.A.Y << ")-(" << c.B.X << "," << c.B.Y << ") at (" << c.Pt.X << ","
            << c.Pt.Y << ")";
    }
}

TEST_F(LineTest, BandFollowsTheZoomedPoints) {
    cad.SetZoom(2);
    auto line = Make<TMyLine>({{50, 5}, {50, 100}});   // on screen (100, 10)-(100, 200)
    int index = 0;
    // The band stays 8 screen pixels wide at zoom 2: 107 is 7 from the zoomed line at x = 100. The
    // second probe is close to the unzoomed x = 50 and must miss.
    EXPECT_TRUE(line->SegmentAt(index, {107, 150}));
    EXPECT_FALSE(line->SegmentAt(index, {54, 50}));
}

TEST_F(LineTest, SegmentAtNamesTheSecondPointOfTheSegmentHit) {
    auto poly = Make<TMyPolyLine>({{0, 0}, {100, 0}, {100, 100}, {200, 100}});
    int index = 0;
    // (103, 50) is 3 pixels from the side that runs from point 1 to point 2, so the index is 2; a
    // new point would go in at that place in the list.
    EXPECT_TRUE(poly->SegmentAt(index, {103, 50}));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(poly->SegmentAt(index, {150, 104}));
    EXPECT_EQ(index, 3);

    auto single = Make<TMyPolyLine>({{0, 0}});
    // The preset 7 shows that a miss writes -1 and does not leave the caller's value alone. A
    // single point makes no segment, so even a click right on it misses.
    index = 7;
    EXPECT_FALSE(single->SegmentAt(index, {0, 0}));
    EXPECT_EQ(index, -1);

    // The closing copy makes the polygon's last side a segment of its own.
    auto polygon = Make<TMyPolygon>({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    // The left side runs from point 3 at (0, 100) to the closing copy, point 4.
    EXPECT_TRUE(polygon->SegmentAt(index, {2, 50}));
    EXPECT_EQ(index, 4);
}

TEST_F(LineTest, PolygonHitsItsInsideByTheAlternateRule) {
    // A pentagram: the centre is covered twice, so even-odd leaves it out.
    auto star = Make<TMyPolygon>({{100, 10}, {160, 190}, {10, 75}, {190, 75}, {40, 190}, {100, 10}});
    TBitmap bmp(4, 4);
    EXPECT_FALSE(star->ContainsPoint(bmp.Canvas(), {100, 110}));
    // (100, 40) is in the star's top spike, which the outline covers once, so the even-odd rule
    // counts it as inside.
    EXPECT_TRUE(star->ContainsPoint(bmp.Canvas(), {100, 40}));
    EXPECT_FALSE(star->ContainsPoint(bmp.Canvas(), {5, 5}));
}

// ---- creation with the mouse

TEST_F(LineTest, PolylineEndsOnARepeatedPointAndDropsIt) {
    auto poly = Make<TMyPolyLine>({});
    poly->AddPoint({10, 10});
    poly->AddPoint({50, 10});
    // The last two points still differ, so the polyline goes on. Clicking the same place again
    // ends it, and the repeated point is removed, leaving the two that were meant.
    EXPECT_FALSE(poly->CreationComplete(mbLeft, {50, 10}));
    poly->AddPoint({50, 10});
    EXPECT_TRUE(poly->CreationComplete(mbLeft, {50, 10}));
    EXPECT_EQ(poly->Points(), (TArrMyPoint{{10, 10}, {50, 10}}));

    auto line = Make<TMyLine>({{0, 0}});
    // A plain line needs no repeated click: it is complete as soon as it has its second point.
    EXPECT_FALSE(line->CreationComplete(mbLeft, {0, 0}));
    line->AddPoint({5, 5});
    EXPECT_TRUE(line->CreationComplete(mbLeft, {5, 5}));
}

TEST_F(LineTest, PolygonClosesOnlyStrictlyWithinHotSizeOfItsFirstPoint) {
    struct Click {
        TPoint Pt;
        bool Closes;
    };
    // An offset of 3 on both axes closes the polygon although the straight distance is about 4.2,
    // while 4 on one axis does not. So each axis is measured on its own, with 4 excluded.
    for (const Click& c : {Click{{103, 97}, true}, Click{{97, 103}, true}, Click{{104, 100}, false},
                           Click{{100, 96}, false}}) {
        auto polygon = Make<TMyPolygon>({{100, 100}, {150, 100}, {150, 150}});
        polygon->AddPoint(c.Pt);
        EXPECT_EQ(polygon->CreationComplete(mbLeft, c.Pt), c.Closes) << c.Pt.X << "," << c.Pt.Y;
        // The count is 4 either way. Closing does not add a point but replaces the clicked one
        // with an exact copy of the first, so that the outline meets itself without a gap of a few
        // pixels.
        EXPECT_EQ(polygon->PointCount(), 4);
        EXPECT_EQ(polygon->Points().back(), (c.Closes ? TMyPoint{100, 100} : PointToMyPoint(c.Pt)));
    }
}

// ---- handles

TEST_F(LineTest, DraggingEitherCopyOfThePolygonsFirstPointMovesBoth) {
    TMyShape* polygon = AddByCode(SpPolygon, {{10, 10}, {110, 10}, {110, 110}, {10, 110}});
    ASSERT_NE(polygon, nullptr);
    // The closing copy wins the handle test at point 0.
    EXPECT_EQ(polygon->HotPointAt({10, 10}), 4);
    const size_t journal = cad.Journal().size();
    const TMyPoint centre = polygon->RotateCentre();

    // The index is set by hand because the lookup at this corner answers 4, which would leave the
    // drag of point 0 untested.
    TTestAccess::HotIndex(*polygon) = 0;
    polygon->MoveHotPoint({10, 10}, {20, 15});
    // Both ends must move together, or the outline would come apart at the corner. The second drag
    // does the same from the other end and brings the polygon back to where it began.
    EXPECT_EQ(polygon->Points().front(), (TMyPoint{20, 15}));
    EXPECT_EQ(polygon->Points().back(), (TMyPoint{20, 15}));
    TTestAccess::HotIndex(*polygon) = 4;
    polygon->MoveHotPoint({20, 15}, {10, 10});
    EXPECT_EQ(polygon->Points().front(), (TMyPoint{10, 10}));
    EXPECT_EQ(polygon->Points().back(), (TMyPoint{10, 10}));
    // Neither drag leaves an entry in the journal, unlike the dragged line point in the next test.
    EXPECT_EQ(cad.Journal().size(), journal);
    EXPECT_EQ(polygon->RotateCentre(), centre);
}

TEST_F(LineTest, DraggingALinePointJournalsAndRecentres) {
    cad.SetZoom(2);
    // Points added by code are screen positions, so at zoom 2 the second one is stored as (100,
    // 0). The handle is still looked up at its screen position, (200, 0).
    TMyShape* line = AddByCode(SpLine, {{0, 0}, {200, 0}});
    ASSERT_NE(line, nullptr);
    const size_t journal = cad.Journal().size();
    ASSERT_EQ(line->HotPointAt({200, 0}), 1);
    line->MoveHotPoint({200, 0}, {200, 100});   // screen delta, halved at zoom 2
    EXPECT_EQ(line->Points()[1], (TMyPoint{100, 50}));
    // The centre follows the moved point: halfway between (0, 0) and (100, 50).
    EXPECT_EQ(line->RotateCentre(), (TMyPoint{50, 25}));
    // One drag step gives one entry, holding the line as it was before the move, so that undo has
    // the old point to return to.
    ASSERT_EQ(cad.Journal().size(), journal + 1);
    EXPECT_EQ(cad.Journal().back().Action, "ACT_CHANGE");
    EXPECT_EQ(cad.Journal().back().Shape->Points()[1], (TMyPoint{100, 0}));   // taken before the move
}

// ---- arrowheads

TEST_F(LineTest, HorizontalArrowHeadBarbs) {
    auto line = Make<TMyLine>({{100, 50}, {10, 50}});
    line->SetArrowStyle(ALeft);
    TMyPoint tip, barbs[2];
    // The arguments are the end that carries the head and then the other end. With a length of 30
    // and an angle of 10 degrees, the barbs lie 30 * cos 10 = 29.54 back from the tip and 30 * sin
    // 10 = 5.21 to either side of it.
    line->ArrowHeadPoints({10, 50}, {100, 50}, tip, barbs);
    EXPECT_EQ(tip, (TMyPoint{10, 50}));
    for (const TMyPoint& b : barbs) EXPECT_NEAR(b.x, 39.54, 0.01);
    // The smaller and larger y are compared, so the test does not depend on which barb comes
    // first.
    EXPECT_NEAR(std::min(barbs[0].y, barbs[1].y), 44.79, 0.01);
    EXPECT_NEAR(std::max(barbs[0].y, barbs[1].y), 55.21, 0.01);
}

TEST_F(LineTest, BarbsLieBackTowardsTheLineAtTheArrowAngleInEveryDirection) {
    // The line has no points: the head is worked out from the two positions passed in and the
    // line's arrow settings.
    auto line = Make<TMyLine>({});
    line->SetArrowAngle(20);
    line->SetArrowLength(40);
    const TMyPoint tip{100, 100};
    // The other end is placed in each of the four quadrants and straight above and below the tip,
    // where a slope worked out as dy / dx would divide by zero.
    for (const TMyPoint from : {TMyPoint{10, 40}, TMyPoint{190, 40}, TMyPoint{10, 170}, TMyPoint{190, 170},
                                TMyPoint{100, 10}, TMyPoint{100, 190}}) {
        TMyPoint t, barbs[2];
        line->ArrowHeadPoints(tip, from, t, barbs);
        const double back = std::atan2(from.y - tip.y, from.x - tip.x);
        for (const TMyPoint& b : barbs) {
            EXPECT_NEAR(std::hypot(b.x - tip.x, b.y - tip.y), 40, 1e-3);
            double off = std::atan2(b.y - tip.y, b.x - tip.x) - back;
            // Brings the difference into -pi to pi. Barb and line may lie on either side of the
            // jump from pi to -pi: 175 degrees against -175 would otherwise give 350 where the
            // real gap is 10.
            off = std::remainder(off, 2 * kPi);
            EXPECT_NEAR(std::fabs(off), 20 * kPi / 180, 1e-4) << from.x << "," << from.y;
        }
    }
}

TEST_F(LineTest, ArrowOffsetIsInScreenPixelsWhileBarbsGrowWithZoom) {
    for (const double zoom : {1.0, 2.0}) {
        cad.SetZoom(zoom);
        auto line = Make<TMyLine>({{100, 50}, {10, 50}});
        line->SetArrowOffset(5);
        TMyPoint end, from, tip, barbs[2];
        // The head is computed from zoomed points, as the offset counts in screen pixels. The end
        // at x = 10 gives a tip at 15 for zoom 1 and at 25 for zoom 2, moved towards the rest of
        // the line both times.
        line->GetZoomedPoint(1, end);
        line->GetZoomedPoint(0, from);
        line->ArrowHeadPoints(end, from, tip, barbs);
        EXPECT_NEAR(tip.x, end.x + 5, 1e-4) << "zoom " << zoom;
        EXPECT_FLOAT_EQ(tip.y, end.y);
        // The barbs reach 29.54 pixels back at zoom 1 and 59.09 at zoom 2.
        EXPECT_NEAR(barbs[0].x - tip.x, zoom * 30 * std::cos(10 * kPi / 180), 0.01) << "zoom " << zoom;
    }
}

// White outside, black where something was drawn.
class LinePixels : public LineTest {
protected:
    TBitmap bmp{200, 100};
    bool Inked(int x, int y) {
        // Pending drawing has to reach the bitmap before a pixel is read. The mask then drops the
        // top byte, leaving the colour alone to decide.
        bmp.Canvas().Flush();
        return (bmp.Canvas().Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    }
    template <class T>
    void Style(T& s) {
        // A black pen one pixel wide keeps the line off the probes two pixels beside it, and the
        // white fill counts as not inked.
        s.Pen().SetColor(clBlack);
        s.Pen().SetWidth(1);
        s.Pen().SetStyle(psSolid);
        s.Brush().SetColor(clWhite);
        s.Brush().SetStyle(bsSolid);
    }
};

TEST_F(LinePixels, ArrowHeadsAtTheEndsTheStyleNames) {
    struct Case {
        TArrowStyle Style;
        bool AtFirst, AtLast;
    };
    for (const Case& c : {Case{ANone, false, false}, Case{ALeft, false, true}, Case{ARight, true, false},
                          Case{ADouble, true, true}}) {
        // The bitmap is shared by all four styles, so it is wiped each time; the heads of an
        // earlier style would otherwise still be there.
        bmp.Canvas().Brush().SetColor(clWhite);
        bmp.Canvas().FillRect({0, 0, 200, 100});
        // The left end is the first point here, so ALeft puts its head at the last point, on the
        // right, and ARight at the first. The names do not follow the sides of the screen.
        auto line = Make<TMyLine>({{10, 50}, {190, 50}});
        Style(*line);
        line->SetArrowStyle(c.Style);
        line->Draw(bmp.Canvas());
        EXPECT_TRUE(Inked(100, 50));
        // Two pixels below the middle there is no ink, so ink at the same height near an end must
        // come from a head: 15 pixels back from the tip, the head reaches 15 * tan 10 = 2.6 pixels
        // to each side.
        EXPECT_FALSE(Inked(100, 52));
        EXPECT_EQ(Inked(25, 52), c.AtFirst) << "style " << c.Style;
        EXPECT_EQ(Inked(175, 52), c.AtLast) << "style " << c.Style;
    }
}

TEST_F(LinePixels, PolygonDrawsNoArrowHeads) {
    auto polygon = Make<TMyPolygon>({{20, 20}, {180, 20}, {180, 80}, {20, 80}, {20, 20}});
    Style(*polygon);
    polygon->SetArrowStyle(ADouble);
    polygon->Draw(bmp.Canvas());
    EXPECT_TRUE(Inked(100, 20));
    EXPECT_TRUE(Inked(20, 50));
    // Where a head at either end of the point list would fall, inside the white fill.
    EXPECT_FALSE(Inked(35, 22));
    EXPECT_FALSE(Inked(22, 35));
    EXPECT_FALSE(Inked(100, 50));
}

// ---- measurement label

TEST_F(LineTest, OnlyAPlainLineTakesItsLengthAsLabel) {
    TMyShape* line = AddByCode(SpLine, {{0, 0}, {96, 0}});   // one inch at 96 pixels per inch
    TMyShape* poly = AddByCode(SpPolyLine, {{0, 0}, {96, 0}});
    ASSERT_TRUE(line && poly);
    std::string s;
    // 96 pixels make 25.4 mm, padded with spaces to nine characters before the unit. The text goes
    // to the caller's string and is kept in the shape's Info as well.
    line->UpdateMeasureInfo(s);
    EXPECT_EQ(s, "    25.40 mm");
    EXPECT_EQ(line->Info(), "    25.40 mm");

    poly->SetInfo("keep");
    // Both texts are set beforehand, so the checks show that a polyline writes to neither, rather
    // than clearing them.
    s = "untouched";
    poly->UpdateMeasureInfo(s);
    EXPECT_EQ(s, "untouched");
    EXPECT_EQ(poly->Info(), "keep");
}

// ---- adding by code

TEST_F(LineTest, AddByCodeChecksPointsNumbersShapesAndClosesPolygons) {
    // A line takes exactly two points and a polyline at least two. A refused call adds no shape
    // and uses up no number, so the first line accepted below still gets number 0.
    EXPECT_EQ(cad.AddShapeByCode(&cad, SpLine, "", {{0, 0}, {1, 1}, {2, 2}}, 0, ""), -1);
    EXPECT_EQ(cad.ShapeCount(), 0);
    EXPECT_EQ(cad.NextShapeNo(), 0);
    EXPECT_EQ(cad.AddShapeByCode(&cad, SpPolyLine, "", {{0, 0}}, 0, ""), -1);

    EXPECT_EQ(cad.AddShapeByCode(&cad, SpLine, "", {{0, 0}, {10, 10}}, 0, ""), 0);
    EXPECT_EQ(cad.AddShapeByCode(&cad, SpPolygon, "", {{0, 0}, {40, 0}, {40, 40}, {0, 40}}, 0, ""), 1);
    TMyShape* polygon = cad.FindShapeByNo(1);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->ClassName(), "TMyPolygon");
    // Four points go in and five are stored: the control appends the closing copy of the first.
    EXPECT_EQ(polygon->PointCount(), 5);
    EXPECT_EQ(polygon->Points().back(), polygon->Points().front());

    // Number 1 is free again after this, yet the next shape gets 2. Numbers are not handed out
    // twice, so an old number cannot come to mean another shape.
    EXPECT_TRUE(cad.DeleteShape(1, false));
    EXPECT_EQ(cad.AddShapeByCode(&cad, SpPolyLine, "", {{0, 0}, {10, 10}}, 0, ""), 2);
    EXPECT_EQ(cad.FindShapeByNo(2)->ClassName(), "TMyPolyLine");

    cad.SetZoom(2);
    TMyShape* zoomed = AddByCode(SpLine, {{100, 50}, {0, 0}});
    ASSERT_NE(zoomed, nullptr);
    // Points are passed as screen positions and stored unzoomed: (100, 50) at zoom 2 becomes (50,
    // 25).
    EXPECT_EQ(zoomed->Points()[0], (TMyPoint{50, 25}));
}

TEST_F(LineTest, NewShapeCopiesTheControlsArrowsExceptPolylines) {
    cad.SetArrowStyle(ADouble);
    cad.SetArrowAngle(25);
    cad.SetArrowLength(40);
    cad.SetArrowOffset(3);
    auto line = cad.CreateShapeForTool(SpLine);
    auto* l = dynamic_cast<TMyLine*>(line.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->ArrowStyle(), ADouble);
    EXPECT_EQ(l->ArrowAngle(), 25);
    EXPECT_EQ(l->ArrowLength(), 40);
    EXPECT_EQ(l->ArrowOffset(), 3);
    for (TDrawTool tool : {SpPolyLine, SpPolygon}) {
        auto s = cad.CreateShapeForTool(tool);
        auto* p = dynamic_cast<TMyLine*>(s.get());
        ASSERT_NE(p, nullptr);
        // Just the style is left out for these two kinds; the length, 40, is still taken over, so
        // a style set later draws with the control's measures.
        EXPECT_EQ(p->ArrowStyle(), ANone);
        EXPECT_EQ(p->ArrowLength(), 40);
    }

    // A copy carries the source's arrow settings, not the control's.
    l->SetArrowStyle(ARight);
    l->SetArrowOffset(7);
    cad.SetArrowStyle(ANone);
    auto copy = cad.CreateShapeByClassName("TMyLine");
    ASSERT_NE(copy, nullptr);
    copy->AssignShape(*l);
    auto* c = dynamic_cast<TMyLine*>(copy.get());
    EXPECT_EQ(c->ArrowStyle(), ARight);
    EXPECT_EQ(c->ArrowOffset(), 7);
    EXPECT_EQ(c->ArrowAngle(), 25);
}

TEST_F(LineTest, ShapeAddedHandlerGetsTheCountAndMayReplaceTheShape) {
    TMyShape* first = AddByCode(SpLine, {{0, 0}, {10, 0}}, "LineShape");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cad.Journal().back().Action, "ACT_ADD");
    EXPECT_EQ(cad.Journal().back().Name, "LineShape");
    EXPECT_EQ(cad.Journal().back().Shape->ClassName(), "TMyLine");
    ASSERT_NE(AddByCode(SpLine, {{0, 0}, {20, 0}}), nullptr);   // now the selected one

    int count = -1;
    // The handler gets the pointer by reference, and what it leaves there is used for the rest of
    // the call: the returned number, the journal entry and the selection all belong to first.
    cad.OnShapeAdded = [&](TMyShape*& shape, int n) {
        count = n;
        shape = first;
    };
    EXPECT_EQ(cad.AddShapeByCode(&cad, SpPolyLine, "Other", {{0, 0}, {5, 5}, {9, 0}}, 0, ""), first->ShapeNo());
    // The new shape is already in the list when the handler runs, so it is counted. It also stays
    // there after being replaced, which is why the total is still 3 after the call.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(cad.ShapeCount(), 3);
    EXPECT_EQ(cad.Journal().back().Name, "LineShape");
    EXPECT_EQ(cad.Journal().back().Shape->ClassName(), "TMyLine");
    ASSERT_EQ(cad.SelectedCount(), 1);
    EXPECT_EQ(cad.Selection()[0], first);
}

TEST_F(LineTest, JournalCopyKeepsTheListPositionItWasTakenAt) {
    AddByCode(SpLine, {{0, 0}, {10, 0}});
    TMyShape* second = AddByCode(SpLine, {{0, 0}, {20, 0}}, "LineShape");
    ASSERT_NE(second, nullptr);
    // Points to the copy that the journal entry holds, not to the shape in the list, so it may be
    // used only while that entry is kept.
    const TMyShape* saved = cad.Journal().back().Shape.get();
    EXPECT_EQ(cad.Journal().back().Name, "LineShape");
    EXPECT_EQ(saved->Index(), 1);
    EXPECT_TRUE(cad.DeleteShape(0, false));
    // Deleting the shape in front moves the live one up to position 0. The copy must keep 1, the
    // place the shape had when the entry was made.
    EXPECT_EQ(second->Index(), 0);
    EXPECT_EQ(saved->Index(), 1);
}

}  // namespace
