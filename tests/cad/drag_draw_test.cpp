// Drawing a two-point shape in one stroke: a press dragged away and released must
// give what a click at the press point and a click at the release point give, and
// a stroke too short to be meant as a drag stays a click.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/Geometry.h"
#include "toolkit/Canvas.h"
#include "toolkit/Stream.h"

using namespace dduv;

namespace {

// A control with a drawing tool and a log of the host events it fires.
struct TDrawing {
    TDeDUV cad;
    std::vector<std::string> events;

    TDrawing(TDrawTool Tool, bool Snap) {
        cad.SetSnap(Snap);
        cad.OnShapeAdded = [this](TMyShape*& s, int count) {
            events.push_back("added " + s->Name() + " " + std::to_string(count));
        };
        cad.OnShapeSelected = [this](TMyShape*, TMyShape* s) {
            events.push_back("selected " + (s ? s->Name() : std::string("-")));
        };
        cad.OnActionToolToSelecting = [this] { events.push_back("toSelecting"); };
        cad.OnMouseEnterShape = [this](TMyShape* s) { events.push_back("enter " + s->Name()); };
        cad.OnMouseLeaveShape = [this](TMyShape* s) { events.push_back("leave " + s->Name()); };
        cad.SetShapeTool(Tool);
    }

    void Press(TPoint p, TShiftState shift) { cad.DoMouseDown(mbLeft, shift | ssLeft, p.X, p.Y); }
    void Move(TPoint p, TShiftState shift) { cad.DoMouseMove(shift | (cad.MouseIsDown() ? ssLeft : 0), p.X, p.Y); }
    void Release(TPoint p, TShiftState shift) { cad.DoMouseUp(mbLeft, shift, p.X, p.Y); }
    void Click(TPoint p, TShiftState shift) {
        Press(p, shift);
        Release(p, shift);
    }

    QImage Surface() {
        cad.Canvas().Flush();
        return cad.Surface().Image().copy();
    }
    std::vector<std::uint8_t> Saved() {
        TMemoryStream stream;
        cad.SaveToStream(stream);
        return {stream.Memory(), stream.Memory() + stream.Size()};
    }
    std::vector<std::string> Actions() const {
        std::vector<std::string> actions;
        for (const TSavedShape& s : cad.Journal()) actions.push_back(s.Action + " " + s.Name);
        return actions;
    }
};

struct TKind {
    TDrawTool tool;
    const char* name;
};

const TKind kTwoPointKinds[] = {
    {SpRectangle, "rectangle"}, {SpEllipse, "ellipse"},    {SpText, "text"},         {SpImage, "image"},
    {SpLine, "line"},           {SpRuleLine, "rule line"}, {SpLinkLine, "link line"},
};

TEST(DragDrawTest, ADragMakesTheShapeTwoClicksAtItsEndsMakeWithTheSamePreviewAndEvents) {
    // Off the grid, so that snapping moves both ends, and taller than wide, so that Shift
    // changes the release point of every kind.
    const TPoint from{103, 98}, via{180, 140}, to{251, 317};
    for (const TKind& kind : kTwoPointKinds)
        for (bool snap : {false, true})
            for (TShiftState shift : {TShiftState{0}, TShiftState{ssShift}}) {
                SCOPED_TRACE(std::string(kind.name) + (snap ? " snapped" : "") + (shift ? " shift" : ""));
                TDrawing clicks(kind.tool, snap), drag(kind.tool, snap);
                const QImage blank = clicks.Surface();

                clicks.Click(from, shift);
                clicks.Move(via, shift);
                clicks.Move(to, shift);
                const QImage clickPreview = clicks.Surface();
                clicks.Click(to, shift);

                drag.Press(from, shift);
                drag.Move(via, shift);
                drag.Move(to, shift);
                const QImage dragPreview = drag.Surface();
                drag.Release(to, shift);

                EXPECT_NE(dragPreview, blank) << "the preview shows during the drag";
                EXPECT_EQ(dragPreview, clickPreview);
                ASSERT_EQ(drag.cad.ShapeCount(), 1);
                ASSERT_EQ(clicks.cad.ShapeCount(), 1);
                EXPECT_EQ(drag.cad.ShapeAt(0)->Points(), clicks.cad.ShapeAt(0)->Points());
                EXPECT_EQ(drag.Saved(), clicks.Saved());
                EXPECT_EQ(drag.Actions(), (std::vector<std::string>{"ACT_ADD Shape0"}));
                EXPECT_EQ(drag.Actions(), clicks.Actions());
                EXPECT_EQ(drag.events, clicks.events);
                EXPECT_EQ(drag.cad.ShapeTool(), SpSelecting);
                EXPECT_EQ(drag.cad.CurrentShape(), nullptr);

                // Once painted, no trace of the preview is left: the surface is what a full
                // repaint of the drawing gives.
                drag.cad.Update();
                const QImage afterRelease = drag.Surface();
                drag.cad.Invalidate();
                drag.cad.Update();
                EXPECT_EQ(afterRelease, drag.Surface());
            }
}

TEST(DragDrawTest, AStrokeWithinFourPixelsIsAClickAndManyPointKindsIgnoreTheDrag) {
    // A link line keeps its longer reach of twenty pixels, from where its preview is routed.
    const TPoint from{100, 100}, to{200, 160};
    struct Case {
        TDrawTool tool;
        TPoint release;
        bool completes;
    };
    const Case cases[] = {
        {SpLine, {104, 96}, false},       // four pixels on each axis: still a click
        {SpLine, {100, 100}, false},
        {SpLine, {105, 100}, true},       // five on one axis: a drag
        {SpRectangle, {100, 95}, true},
        {SpRectangle, {97, 103}, false},
        {SpLinkLine, {115, 110}, false},  // a link line is dragged from the routing distance on
        {SpLinkLine, {100, 120}, true},
        {SpPolyLine, {200, 160}, false},  // finished by a double click, not by a second point
        {SpElliArc, {200, 160}, false},   // three points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tool) + " to " + std::to_string(c.release.X) + "," +
                     std::to_string(c.release.Y));
        TDrawing drawing(c.tool, false);
        drawing.Press(from, 0);
        drawing.Move(c.release, 0);
        drawing.Release(c.release, 0);
        EXPECT_EQ(drawing.cad.ShapeCount(), c.completes ? 1 : 0);
        if (c.completes) continue;
        ASSERT_NE(drawing.cad.CurrentShape(), nullptr);
        EXPECT_EQ(drawing.cad.CurrentShape()->PointCount(), 1);
        if (c.tool != SpLine && c.tool != SpRectangle && c.tool != SpLinkLine) continue;

        // The short stroke was the first click: a click elsewhere completes the shape that two
        // clicks there make.
        drawing.Move(to, 0);
        drawing.Click(to, 0);
        TDrawing clicks(c.tool, false);
        clicks.Click(from, 0);
        clicks.Move(to, 0);
        clicks.Click(to, 0);
        ASSERT_EQ(drawing.cad.ShapeCount(), 1);
        EXPECT_EQ(drawing.Saved(), clicks.Saved());
        EXPECT_EQ(drawing.events, clicks.events);
    }
}

TEST(DragDrawTest, ADragFromTheSecondPressDoesNotMoveTheSecondPoint) {
    // Click-click drawing as before: the second point is where its press was, wherever the
    // button is released.
    TDrawing drawing(SpLine, false);
    drawing.Click({100, 100}, 0);
    drawing.Press({200, 100}, 0);
    drawing.Move({260, 180}, 0);
    drawing.Release({260, 180}, 0);
    ASSERT_EQ(drawing.cad.ShapeCount(), 1);
    EXPECT_EQ(drawing.cad.ShapeAt(0)->Points(), (TArrMyPoint{{100, 100}, {200, 100}}));
}

TEST(DragDrawTest, AKindPlacedByOnePressStaysAtThePressWhenDragged) {
    TDrawing drag(SpLinkPoint, false), click(SpLinkPoint, false);
    drag.Press({100, 100}, 0);
    drag.Move({160, 130}, 0);
    drag.Release({160, 130}, 0);
    click.Click({100, 100}, 0);
    click.Move({160, 130}, 0);
    ASSERT_EQ(drag.cad.ShapeCount(), 1);
    EXPECT_EQ(drag.Saved(), click.Saved());
    EXPECT_EQ(drag.events, click.events);
}

}  // namespace
