// The drawing tools driven by synthetic mouse sequences on a headless control:
// building shapes press by press, the Shift constraint on lines and boxes, the
// completion sequence, staying in a tool, dropping a shape when the tool changes,
// and the two point-editing tools.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/Geometry.h"
#include "cad/TestShape.h"
#include "cad/shapes/MyLine.h"
#include "toolkit/Canvas.h"

using namespace dduv;
using dduv::testing::TTestShape;

namespace {

class ToolsTest : public ::testing::Test {
protected:
    TDeDUV cad;
    std::vector<std::string> log;

    // Snapping stays off so that the literal pixel coordinates of the events can be compared
    // exactly with the stored points.
    void SetUp() override { cad.SetSnap(false); }

    void Press(int x, int y, TShiftState shift = 0) { cad.DoMouseDown(mbLeft, shift | ssLeft, x, y); }
    // Left is reported as held only while the control itself believes the button is down, so the
    // same helper serves a drag and the hovering between two clicks.
    void Move(int x, int y, TShiftState shift = 0) { cad.DoMouseMove(shift | (cad.MouseIsDown() ? ssLeft : 0), x, y); }
    // The state carries no ssLeft here, because the button is already up when a release is
    // reported.
    void Release(int x, int y, TShiftState shift = 0) { cad.DoMouseUp(mbLeft, shift, x, y); }
    void Click(int x, int y, TShiftState shift = 0) {
        Press(x, y, shift);
        Release(x, y, shift);
    }
    // With no shapes the index is -1, so use this only where at least one shape is expected.
    TMyShape* Last() const { return cad.ShapeAt(cad.ShapeCount() - 1); }
    // AddShapeByCode returns a shape number, not a list index, hence the lookup. Callers check the
    // result for null before using it.
    TMyShape* AddByCode(TDrawTool tool, const std::vector<TMyPoint>& pts, const std::string& name = "") {
        return cad.FindShapeByNo(cad.AddShapeByCode(&cad, tool, name, pts, 0, ""));
    }
};

TEST_F(ToolsTest, ShiftKeepsALineOnTheAxisOfTheLargerExtentInPreviewAndResult) {
    struct Case {
        int dx, dy;
        TMyPoint end;
    };
    // Offsets are from the start (100, 100). In the second row the mouse goes to (110, 130): the
    // width 10 is less than the height 30, so x falls back to 100 and the line ends at (100, 130).
    const Case cases[] = {
        {30, 10, {130, 100}},   // horizontal
        {10, 30, {100, 130}},   // vertical
        {20, 20, {120, 100}},   // a tie stays horizontal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        // Chosen again in each round, because finishing a line puts the control back to selecting.
        cad.SetShapeTool(SpLine);
        Click(100, 100);
        Move(100 + c.dx, 100 + c.dy, ssShift);
        EXPECT_EQ(TTestAccess::CurPoint(cad), MyPointToPoint(c.end));   // where the preview was drawn
        // The second click is given the raw mouse position, not the corrected one, so the
        // constraint has to be applied to the press as well as to the preview.
        Click(100 + c.dx, 100 + c.dy, ssShift);
        ASSERT_NE(Last(), nullptr);
        EXPECT_EQ(Last()->Points(), (TArrMyPoint{{100, 100}, c.end}));
    }
    EXPECT_EQ(cad.ShapeCount(), 3);
}

// A kind of the rectangle family for the constraint alone.
class TSquareKind : public TTestShape {
public:
    using TTestShape::TTestShape;
    bool IsRectangleFamily() const override { return true; }
};

TEST_F(ToolsTest, ShiftMakesABoxASquareOfTheSmallerExtentAndLeavesOtherKindsAlone) {
    TSquareKind box(&cad);
    TMyPolyLine poly(&cad);
    const TPoint start{100, 100};
    struct Case {
        TPoint p, expected;
    };
    // The shorter side wins and the direction from the start is kept. For (140, 75) the extents
    // are 40 and 25, so x becomes 100 + 25 = 125 and y stays 75. For (90, 130) they are 10 and 30,
    // so y becomes 100 + 10 = 110.
    const Case cases[] = {
        {{140, 75}, {125, 75}},     // 25 x 25 towards the upper right
        {{90, 130}, {90, 110}},     // 10 x 10 towards the lower left
        {{100, 130}, {101, 101}},   // no width: one pixel, then square on it
        {{100, 100}, {101, 101}},
    };
    for (const Case& c : cases) {
        // ConstrainCreate changes the point in place, so p is set afresh before the call without
        // Shift. The polyline call can reuse p, since the call before it must have left it alone.
        TPoint p = c.p;
        cad.ConstrainCreate(ssShift, &box, p, start);
        EXPECT_EQ(p, c.expected) << c.p.X << "," << c.p.Y;
        p = c.p;
        cad.ConstrainCreate(0, &box, p, start);
        EXPECT_EQ(p, c.p);
        cad.ConstrainCreate(ssShift, &poly, p, start);
        EXPECT_EQ(p, c.p);
    }
}

TEST_F(ToolsTest, ShiftRectangleIsASquareTowardsTheUpperRightAndSoIsItsPreview) {
    if (!cad.CreateShapeForTool(SpRectangle)) GTEST_SKIP() << "rectangles are not built in this tree";
    cad.SetShapeTool(SpRectangle);
    Click(100, 100);
    ASSERT_EQ(cad.ShapeCount(), 0);
    // Drawing may still be pending on the canvas, so it is flushed before the pixels are read. The
    // deep copy keeps the later preview out of the reference picture.
    cad.Canvas().Flush();
    const QImage before = cad.Surface().Image().copy();

    Move(140, 75, ssShift);
    EXPECT_EQ(TTestAccess::CurPoint(cad), (TPoint{125, 75}));
    cad.Canvas().Flush();
    const QImage after = cad.Surface().Image();
    // The preview touches the square's outline only, never the unconstrained box beyond it.
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            // Only pixels that differ from the reference count as preview. The unconstrained box
            // would have reached x 140, so a preview drawn from the raw mouse position fails here.
            if (after.pixel(x, y) == before.pixel(x, y)) continue;
            ++changed;
            EXPECT_TRUE(x >= 100 && x <= 125 && y >= 75 && y <= 100) << x << "," << y;
        }
    // Without this, a preview that was never drawn would pass the loop above.
    EXPECT_GT(changed, 0);

    Click(140, 75, ssShift);
    ASSERT_EQ(cad.ShapeCount(), 1);
    TMyPoint tl, br;
    Last()->GetTopLeft(tl);
    Last()->GetBottomRight(br);
    // Y grows downwards, so a square drawn towards the upper right has its top left corner at
    // (100, 75), not at the start point.
    EXPECT_EQ(tl, (TMyPoint{100, 75}));
    EXPECT_EQ(br, (TMyPoint{125, 100}));
}

TEST_F(ToolsTest, CompletionNamesAppendsJournalsSelectsAndReturnsToSelecting) {
    // This shape takes number 0 and index 0, so the drawn line must get number 1, index 1 and the
    // name Shape1, although it is the first one drawn by mouse.
    TMyShape* byCode = AddByCode(SpLine, {{0, 0}, {10, 0}}, "ByCode");
    ASSERT_NE(byCode, nullptr);
    cad.SetShapeTool(SpLine);
    // The handler runs in the middle of the completion, so its checks pin down the order: the
    // shape is already listed, selected and journaled, while the tool has not changed yet.
    cad.OnShapeAdded = [this](TMyShape*& s, int count) {
        log.push_back("added(" + s->Name() + "," + std::to_string(count) + ")");
        EXPECT_EQ(cad.ShapeAt(1), s);
        EXPECT_EQ(cad.Selection(), TArrMyShape{s});
        // A failing ASSERT leaves only the lambda, which is enough to keep back() away from an
        // empty journal.
        ASSERT_FALSE(cad.Journal().empty());
        EXPECT_EQ(cad.Journal().back().Action, "ACT_ADD");
        EXPECT_EQ(cad.Journal().back().Name, "Shape1");
        EXPECT_EQ(s->InfoPos(), (TMyPoint{150, 110}));   // placed by AfterCreate
        EXPECT_EQ(cad.ShapeTool(), SpLine);              // not yet back to selecting
    };
    cad.OnActionToolToSelecting = [this] {
        log.push_back("toSelecting");
        EXPECT_EQ(cad.CurrentShape(), nullptr);
    };

    Click(100, 100);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(cad.SelectedCount(), 0);   // a press in the creating state clears the selection
    Click(200, 100);

    // Comparing the whole log proves the order of the two callbacks and that each ran exactly
    // once.
    EXPECT_EQ(log, (std::vector<std::string>{"added(Shape1,2)", "toSelecting"}));
    TMyShape* drawn = cad.ShapeAt(1);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->Name(), "Shape1");
    EXPECT_EQ(drawn->Caption(), "Shape1");
    EXPECT_EQ(drawn->ShapeNo(), 1);
    EXPECT_EQ(drawn->Index(), 1);
    EXPECT_EQ(drawn->LayerId(), cad.CurrentLayer());
    EXPECT_EQ(cad.NextShapeNo(), 2);
    EXPECT_EQ(cad.ShapeTool(), SpSelecting);
    EXPECT_EQ(cad.MouseAction(), maSelecting);
    EXPECT_EQ(cad.CurrentShape(), nullptr);
}

TEST_F(ToolsTest, WithoutReturnToSelectingTheToolStaysAndTheNextPressStartsAFreshShape) {
    cad.SetReturnToSelecting(false);
    int toSelecting = 0;
    cad.OnActionToolToSelecting = [&toSelecting] { ++toSelecting; };
    cad.SetShapeTool(SpLine);
    Click(100, 100);
    Click(200, 100);
    // Pressed without a release, so the new shape can be inspected half built. One point means the
    // press did not extend the finished line.
    Press(100, 200);
    ASSERT_NE(cad.CurrentShape(), nullptr);
    EXPECT_EQ(cad.CurrentShape()->PointCount(), 1);
    Release(100, 200);
    Click(200, 200);

    ASSERT_EQ(cad.ShapeCount(), 2);
    EXPECT_EQ(cad.ShapeAt(0)->Points(), (TArrMyPoint{{100, 100}, {200, 100}}));
    EXPECT_EQ(cad.ShapeAt(1)->Points(), (TArrMyPoint{{100, 200}, {200, 200}}));
    EXPECT_EQ(cad.ShapeAt(1)->Name(), "Shape1");
    EXPECT_EQ(toSelecting, 0);
    EXPECT_EQ(cad.ShapeTool(), SpLine);
    EXPECT_EQ(cad.MouseAction(), maCreating);
}

TEST_F(ToolsTest, PolylineEndsOnADoubleClickWithoutADuplicatePoint) {
    cad.SetShapeTool(SpPolyLine);
    Click(100, 100);
    Click(200, 100);
    Click(200, 200);
    EXPECT_EQ(cad.ShapeCount(), 0);
    // The double press repeats the position of the last click. It ends the shape and adds no
    // point, so three clicks leave three points.
    Press(200, 200, ssDouble);
    Release(200, 200);
    ASSERT_EQ(cad.ShapeCount(), 1);
    EXPECT_EQ(Last()->Points(), (TArrMyPoint{{100, 100}, {200, 100}, {200, 200}}));
}

TEST_F(ToolsTest, PolygonClosesNearItsStartOnlyFromTheThirdPointOn) {
    cad.SetShapeTool(SpPolygon);
    Click(100, 100);
    Click(102, 101);   // within HotSize of the start, but only the second point
    EXPECT_EQ(cad.ShapeCount(), 0);
    ASSERT_NE(cad.CurrentShape(), nullptr);
    EXPECT_EQ(cad.CurrentShape()->PointCount(), 2);
    Click(200, 100);
    Click(200, 200);
    // Three pixels from the start on both axes, which closes the polygon. The stored closing point
    // is an exact copy of the first, (100, 100), not the clicked (103, 97).
    Click(103, 97);
    ASSERT_EQ(cad.ShapeCount(), 1);
    EXPECT_EQ(Last()->Points(),
              (TArrMyPoint{{100, 100}, {102, 101}, {200, 100}, {200, 200}, {100, 100}}));
}

TEST_F(ToolsTest, AShapeUnderConstructionIsDroppedWhenTheToolChangesOrItsReferenceIsTaken) {
    cad.SetShapeTool(SpPolyLine);
    Click(100, 100);
    Click(200, 100);
    cad.SetShapeTool(SpLine);
    EXPECT_EQ(cad.CurrentShape(), nullptr);
    Press(300, 300);
    ASSERT_NE(cad.CurrentShape(), nullptr);
    EXPECT_EQ(cad.CurrentShape()->ClassName(), "TMyLine");
    EXPECT_EQ(cad.CurrentShape()->PointCount(), 1);
    Release(300, 300);

    // A shape added by code in the middle becomes the current shape: the next press must start a new
    // shape instead of adding a point to the listed one.
    TMyShape* byCode = AddByCode(SpPolyLine, {{0, 0}, {10, 0}}, "ByCode");
    ASSERT_NE(byCode, nullptr);
    Click(400, 400);
    EXPECT_EQ(byCode->PointCount(), 2);
    Click(500, 400);
    // Two shapes are the one added by code and the new line. The line begun at (300, 300) never
    // reaches the list.
    EXPECT_EQ(cad.ShapeCount(), 2);
    EXPECT_EQ(Last()->Points(), (TArrMyPoint{{400, 400}, {500, 400}}));

    // Leaving the drawing tools mid-shape frees it as well.
    cad.SetShapeTool(SpPolyLine);
    Click(100, 100);
    cad.SetShapeTool(SpSelecting);
    EXPECT_EQ(cad.CurrentShape(), nullptr);
    EXPECT_EQ(cad.ShapeCount(), 2);
}

TEST_F(ToolsTest, RemovingVerticesKeepsAtLeastATriangleOrTwoPolylinePoints) {
    // Four corners are given, but a polygon is stored closed, with its first point repeated at the
    // end.
    const std::vector<TMyPoint> square{{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    struct Case {
        TPoint at;
        TArrMyPoint left;
    };
    // Removing the first vertex has to touch both ends of the list: (200, 100) becomes the new
    // first point and is repeated as the last, so the outline stays closed.
    const Case cases[] = {
        {{200, 200}, {{100, 100}, {200, 100}, {100, 200}, {100, 100}}},
        {{100, 100}, {{200, 100}, {200, 200}, {100, 200}, {200, 100}}},   // the shared first vertex
    };
    for (const Case& c : cases) {
        TMyShape* polygon = AddByCode(SpPolygon, square);   // selected
        ASSERT_NE(polygon, nullptr);
        cad.SetShapeTool(SpPolylinePolygonPointRemoving);
        Click(c.at.X, c.at.Y);
        EXPECT_EQ(polygon->Points(), c.left);
        // Index 1 is an ordinary corner, not the shared one. Removing it would leave two distinct
        // corners, so the click must be refused.
        const TPoint other = MyPointToPoint(c.left[1]);
        Click(other.X, other.Y);   // a triangle gives up nothing more
        EXPECT_EQ(polygon->Points(), c.left);
    }

    TMyShape* polyline = AddByCode(SpPolyLine, {{100, 300}, {200, 300}, {300, 300}});
    ASSERT_NE(polyline, nullptr);
    // Taken after the shape was added, so that only the clicks are measured. The removing tool is
    // still chosen from the loop above.
    const size_t journal = cad.Journal().size();
    Click(150, 300);   // between vertices: nothing
    Click(200, 300);
    EXPECT_EQ(polyline->Points(), (TArrMyPoint{{100, 300}, {300, 300}}));
    Click(300, 300);
    EXPECT_EQ(polyline->PointCount(), 2);
    EXPECT_EQ(cad.Journal().size(), journal);
}

TEST_F(ToolsTest, AddedVertexSplitsTheSegmentUnderTheReleaseAndIsStoredUnzoomed) {
    cad.SetZoom(2);
    TMyShape* polyline = AddByCode(SpPolyLine, {{0, 100}, {400, 100}, {400, 300}});
    ASSERT_NE(polyline, nullptr);
    // Points passed in by code are divided by the zoom as well: (400, 100) on screen is stored as
    // (200, 50).
    ASSERT_EQ(polyline->Points(), (TArrMyPoint{{0, 50}, {200, 50}, {200, 150}}));
    cad.SetShapeTool(SpPolylinePolygonPointAdding);
    Click(300, 300);   // on no segment
    EXPECT_EQ(polyline->PointCount(), 3);
    // On screen the first segment runs from (0, 100) to (400, 100), so this click hits its middle.
    // It is stored as (100, 50), between the two old ends.
    Click(200, 100);
    EXPECT_EQ(polyline->Points(), (TArrMyPoint{{0, 50}, {100, 50}, {200, 50}, {200, 150}}));
    // The hit segment is now the third one, because the previous insertion moved it along. The new
    // point must go in before the last.
    Click(400, 200);
    EXPECT_EQ(polyline->Points(), (TArrMyPoint{{0, 50}, {100, 50}, {200, 50}, {200, 100}, {200, 150}}));
}

}  // namespace
