// The mouse machine of the selecting tools, driven by synthetic mouse sequences on
// a headless control: picking and selecting, group members, Shift, rubber band,
// moving with snap and drag constraint, handle drags, rotation, Info labels,
// hover events and hints, and the XOR previews that must leave no trace.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "cad/Geometry.h"
#include "cad/TestShape.h"
#include "cad/shapes/MyLine.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "TestAccess.h"

using namespace dduv;
using dduv::testing::AppendTestShape;
using dduv::testing::MakeGroup;
using dduv::testing::TTestShape;

namespace {

// A box-like test kind: hit anywhere within the bounds of its points (unless switched off),
// with a rectangle-family answer of the test's choosing, and a handle drag
// that keeps an axis-parallel box of four corners (top-left, top-right, bottom-right,
// bottom-left) a box.
class TBox : public TTestShape {
public:
    using TTestShape::TTestShape;
    // Switched off for a group box that must be hit through its members: ContainsPoint then
    // answers no even inside the bounds.
    bool FHittable = true;
    bool FRectangle = false;

    bool IsRectangleFamily() const override { return FRectangle; }
    // Pt is in control pixels while the points are unzoomed, so the bounds are multiplied by the
    // zoom: at zoom 2 a box from 100 to 140 is hit from 200 to 280, edges included. A shape
    // without points is never hit.
    bool ContainsPoint(TCanvas&, const TPoint& Pt) override {
        if (!FHittable || FPoints.empty()) return false;
        TMyPoint tl, br;
        GetTopLeft(tl);
        GetBottomRight(br);
        const double z = Zoom();
        return tl.x * z <= Pt.X && Pt.X <= br.x * z && tl.y * z <= Pt.Y && Pt.Y <= br.y * z;
    }
    // Both positions are in control pixels, so their difference is divided by the zoom. The
    // dragged corner moves by both parts; one neighbour takes the x part and the other the y part.
    // For corner 2 (bottom-right), corner 1 follows in x, corner 3 in y, and corner 0 stays fixed.
    // This depends on the corner order that AppendBox uses.
    void MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) override {
        static constexpr int kSameX[4] = {3, 2, 1, 0}, kSameY[4] = {1, 0, 3, 2};
        const int h = FHotIndex;
        // The tables have four entries, so a hot index outside 0 to 3 must stop here before it is
        // used as a subscript.
        if (h < 0 || h > 3) return;
        const float dx = static_cast<float>((ToPt.x - FromPt.x) / Zoom());
        const float dy = static_cast<float>((ToPt.y - FromPt.y) / Zoom());
        FPoints[h].x += dx;
        FPoints[h].y += dy;
        FPoints[kSameX[h]].x += dx;
        FPoints[kSameY[h]].y += dy;
    }
};

// Builds the box by hand instead of through AddShapeByCode, so the number, index and rotation
// centre are filled in here before the shape is appended. The index is the current shape count,
// which is the place at the end of the list. If the control refuses the shape, it is still ours:
// it is deleted and the caller gets null.
TBox* AppendBox(TDeDUV& cad, float l, float t, float r, float b, const std::string& name) {
    auto* s = new TBox(&cad);
    *s->EditPoints() = {{l, t}, {r, t}, {r, b}, {l, b}};
    TTestAccess::ShapeNo(*s) = cad.NextShapeNo();
    TTestAccess::Index(*s) = cad.ShapeCount();
    TTestAccess::CentreRotation(*s);
    s->SetName(name);
    if (cad.AppendShape(s, false, false)) return s;
    delete s;
    return nullptr;
}

// A null shape is written as "-", so a log entry such as "selected(-,G)" says that nothing was
// selected before.
std::string NameOf(const TMyShape* s) { return s ? s->Name() : "-"; }

// Records what the control asks of its window.
class TRecordingHost : public TControlHost {
public:
    // Counts the times the surface was put on the window; PreviewTest uses it to see that preview
    // changes reach the screen.
    int Copies = 0;
    // The rectangle last passed to ConfineCursor, or nullopt once the cursor has been released
    // with a null pointer.
    std::optional<TRect> Confined;
    int ConfineCalls = 0;
    std::vector<std::pair<TPoint, std::string>> Hints;
    // A position that no test moves the mouse to, so a hint shown here must have asked the host
    // for the cursor.
    TPoint Mouse{7, 9};
    void InvalidateRect(const TRect&) override {}
    void ShowSurface(const TRect&) override { ++Copies; }
    void SetCursor(TCursor) override {}
    void ConfineCursor(const TRect* R) override {
        ++ConfineCalls;
        Confined = R ? std::optional<TRect>(*R) : std::nullopt;
    }
    TPoint CursorPos() override { return Mouse; }
    void ShowHint(const TPoint& At, const std::string& Text) override { Hints.emplace_back(At, Text); }
    bool EditStrings(TStrings&, const std::string&) override { return false; }
    void SizeChanged() override {}
};

// The handlers write into one log in the order they are called, so a test can compare the exact
// sequence of events as well as the resulting state. No window is attached unless a test calls
// SetHost, and such a test detaches it again before it ends.
class MouseTest : public ::testing::Test {
protected:
    TRecordingHost host;   // outlives the control
    TDeDUV cad;
    std::vector<std::string> log;

    void SetUp() override {
        // With snap off, shapes follow the mouse by exact pixel distances, which the expected
        // coordinates rely on. The snap test turns it on again.
        cad.SetSnap(false);
        // The first argument is the shape selected before the press, the second the one selected
        // by it; both are the same when a selected shape is pressed again.
        cad.OnShapeSelected = [this](TMyShape* l, TMyShape* s) { Log("selected(" + NameOf(l) + "," + NameOf(s) + ")"); };
        cad.OnChildShapeSelected = [this](TMyShape* s) { Log("child(" + NameOf(s) + ")"); };
        cad.OnMouseEnterShape = [this](TMyShape* s) { Log("enter(" + NameOf(s) + ")"); };
        cad.OnMouseLeaveShape = [this](TMyShape* s) { Log("leave(" + NameOf(s) + ")"); };
        cad.OnShapeMouseDragged = [this](TMyShape* s, const TPoint&, const TPoint&) { Log("dragged(" + NameOf(s) + ")"); };
        cad.OnShapeMouseResized = [this](TMyShape* s, const TPoint&, const TPoint&) { Log("resized(" + NameOf(s) + ")"); };
        cad.OnShapeMouseRotated = [this](TMyShape* s, const TPoint&, const TPoint&) { Log("rotated(" + NameOf(s) + ")"); };
        cad.OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { Log("hostup"); };
    }
    void Log(const std::string& s) { log.push_back(s); }

    // The shape is created by code and then looked up by the number returned; null comes back if
    // no shape has that number. Adding also selects the shape, which is why many tests clear the
    // selection before their first press.
    TMyShape* Add(TDrawTool tool, const std::string& name, const std::vector<TMyPoint>& pts) {
        const int no = cad.AddShapeByCode(&cad, tool, name, pts, 0, "");
        TMyShape* s = cad.FindShapeByNo(no);
        if (s) s->AfterCreate({}, {});   // rotation centre and label anchor, as a drawn shape has
        return s;
    }
    // The corners run from top-left through top-right and bottom-right to bottom-left, so
    // Points()[0] is the top-left corner and Points()[2] the bottom-right.
    TMyShape* Square(float x, float y, float side, const std::string& name) {
        return Add(SpPolygon, name, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
    }
    TMyShape* Line(TMyPoint a, TMyPoint b, const std::string& name) { return Add(SpLine, name, {a, b}); }

    void Press(int x, int y, TShiftState shift = 0) { cad.DoMouseDown(mbLeft, shift | ssLeft, x, y); }
    // The left button is reported as held just while the control itself considers the mouse down,
    // so the same helper serves for hovering and for dragging.
    void Move(int x, int y, TShiftState shift = 0) { cad.DoMouseMove(shift | (cad.MouseIsDown() ? ssLeft : 0), x, y); }
    // The left button is not in the shift state here, because it is already up when the release is
    // reported.
    void Release(int x, int y, TShiftState shift = 0) { cad.DoMouseUp(mbLeft, shift, x, y); }
    void Click(int x, int y, TShiftState shift = 0) { Press(x, y, shift); Release(x, y, shift); }
    // The last move and the release are at the same point. Tests that need the two to differ call
    // Press, Move and Release themselves.
    void Drag(TPoint from, TPoint to, TShiftState shift = 0) {
        Press(from.X, from.Y, shift);
        Move(to.X, to.Y, shift);
        Release(to.X, to.Y, shift);
    }
    void Select(std::initializer_list<TMyShape*> shapes) {
        cad.ClearSelection();
        for (TMyShape* s : shapes) cad.AddToSelection(s);
    }
    // Returns a copy, so a result kept by a test does not change with later clicks.
    TArrMyShape Sel() const { return cad.Selection(); }
};

TEST_F(MouseTest, PressOnMemberSelectsTheGroupAndASecondClickReportsTheMember) {
    TMyShape* m1 = Square(100, 100, 40, "M1");
    TMyShape* m2 = Square(200, 100, 40, "M2");
    TBox* g = AppendBox(cad, 90, 90, 250, 150, "G");
    g->FHittable = false;   // hit through its members only
    MakeGroup(*g, {m1, m2});
    // Without this the shapes just added could still be selected, and the first press would not be
    // logged with "-" as the previous selection.
    cad.ClearSelection();
    const size_t journal = cad.Journal().size();

    Press(120, 120);
    EXPECT_EQ(Sel(), TArrMyShape{g});
    EXPECT_EQ(cad.MouseAction(), maDragging);
    Release(120, 120);
    // The press starts a drag, and its release reports "dragged" even though the mouse never
    // moved.
    EXPECT_EQ(log, (std::vector<std::string>{"selected(-,G)", "dragged(G)", "hostup"}));

    log.clear();
    // The same press now finds the group already selected, so it picks the member under the mouse.
    // The release then reports the child in place of the drag.
    Press(120, 120);
    EXPECT_EQ(cad.SelectedChild(), m1);
    Release(120, 120);
    EXPECT_EQ(log, (std::vector<std::string>{"selected(G,G)", "child(M1)"}));   // no host OnMouseUp
    EXPECT_EQ(Sel(), TArrMyShape{g});
    EXPECT_EQ(cad.SelectedChild(), m1);
    EXPECT_EQ(cad.CurrentShape(), m1);
    EXPECT_EQ(cad.MouseAction(), maSelecting);
    EXPECT_FALSE(cad.MouseIsDown());
    EXPECT_EQ(cad.Journal().size(), journal);

    // Pressing a member and moving drags the whole group instead.
    log.clear();
    const TMyPoint m2Before = m2->Points()[0];
    // The mouse goes by (10, 5) from a point inside M1, yet M2 and the group's own box move by the
    // same amount: the box corner goes from (90, 90) to (100, 95).
    Drag({120, 120}, {130, 125});
    EXPECT_EQ(cad.SelectedChild(), nullptr);
    EXPECT_EQ(m2->Points()[0], (TMyPoint{m2Before.x + 10, m2Before.y + 5}));
    EXPECT_EQ(g->Points()[0], (TMyPoint{100, 95}));
    EXPECT_EQ(log.back(), "hostup");
}

TEST_F(MouseTest, ShiftPressTogglesMembershipWithoutMovingOrEvents) {
    TMyShape* a = Square(100, 100, 40, "A");
    TMyShape* b = Square(200, 100, 40, "B");
    TMyShape* c = Square(300, 100, 40, "C");
    Select({a, b});
    const auto aBefore = a->Points();

    // Shift takes the already selected A out of the selection, and the 50 pixel move that follows
    // must leave its points alone.
    Drag({120, 120}, {170, 170}, ssShift);
    EXPECT_EQ(Sel(), TArrMyShape{b});
    EXPECT_EQ(a->Points(), aBefore);

    Click(320, 120, ssShift);
    EXPECT_EQ(Sel(), (TArrMyShape{b, c}));
    // Searching backwards from position 0 can match only at the start of the entry, so this is a
    // prefix test; other entries such as "hostup" are allowed.
    for (const std::string& e : log) EXPECT_EQ(e.rfind("selected", 0), std::string::npos) << e;
}

TEST_F(MouseTest, EmptyClickClearsAndTheRubberBandTakesWholeVisibleShapesStrictlyInside) {
    TMyShape* inside = Square(100, 100, 40, "Inside");
    TMyShape* partly = Square(180, 100, 40, "Partly");
    TMyShape* hidden = Square(100, 200, 40, "Hidden");
    hidden->SetVisible(false);
    Square(50, 250, 20, "Touching");   // its left edge lies on the band's edge
    TMyShape* m1 = Square(100, 300, 30, "M1");
    TMyShape* m2 = Square(150, 300, 30, "M2");
    TBox* g = AppendBox(cad, 95, 295, 190, 340, "G");
    MakeGroup(*g, {m1, m2});
    // Something must be selected beforehand, or the press on empty space would have nothing to
    // clear.
    Select({partly});

    Press(50, 50);
    EXPECT_TRUE(Sel().empty());
    Move(120, 200);
    // The band now spans (50, 50) to (200, 400). Partly reaches from 180 to 220 and sticks out on
    // the right; Hidden fits but is invisible. M1 and M2 fit too, but they are represented by
    // their group and do not appear themselves.
    Move(200, 400);
    Release(200, 400);
    EXPECT_EQ(Sel(), (TArrMyShape{inside, g}));
    for (const std::string& e : log) EXPECT_EQ(e.rfind("selected", 0), std::string::npos) << e;
}

TEST_F(MouseTest, HorizontalDragModeWithSnapMovesOnlyAlongXOntoTheGrid) {
    cad.SetSnap(true);
    cad.SetDragMode(dgHorz);
    TMyShape* s = Square(100, 100, 40, "S");
    cad.ClearSelection();
    const size_t journal = cad.Journal().size();

    // The mouse goes 37 right and 43 down. The horizontal mode drops the 43, and snapping turns
    // the left edge's 137 into 140.
    Drag({120, 120}, {157, 163});
    TMyPoint tl;
    s->GetTopLeft(tl);
    EXPECT_EQ(tl, (TMyPoint{140, 100}));   // the nearest corner snapped to x = 140, y kept
    ASSERT_EQ(cad.Journal().size(), journal + 1);
    EXPECT_EQ(cad.Journal().back().Action, "ACT_CHANGE");
    // The journal entry holds the shape as it was before the drag, and the whole gesture adds a
    // single entry.
    EXPECT_EQ(cad.Journal().back().Shape->Points()[0], (TMyPoint{100, 100}));
    EXPECT_EQ(cad.MouseAction(), maSelecting);
}

TEST_F(MouseTest, ClickOnSelectedShapeRecordsNothingButFiresSelectionClickAndDragged) {
    TMyShape* s = Square(100, 100, 40, "S");   // selected by being added
    TObject* sender = nullptr;
    // The handler receives the control as its sender, not the clicked shape, as the check on
    // sender shows.
    s->OnClick = [&](TObject* o) { sender = o; Log("click"); };
    const size_t journal = cad.Journal().size();
    const auto before = s->Points();

    Click(120, 120);
    EXPECT_EQ(log, (std::vector<std::string>{"selected(S,S)", "click", "dragged(S)", "hostup"}));
    EXPECT_EQ(sender, &cad);
    EXPECT_EQ(cad.Journal().size(), journal);
    EXPECT_EQ(s->Points(), before);
}

TEST_F(MouseTest, JunctionPointBeatsTheLargerShapeAboveIt) {
    auto made = cad.CreateShapeForTool(SpLineLinkLine);
    // The plain pointer is taken before release() empties the owning one; the test still needs it
    // to compare the selection after the control has taken the shape.
    TMyShape* junction = made.get();
    *junction->EditPoints() = {{115, 115}, {125, 115}, {125, 125}, {115, 125}};
    TTestAccess::CentreRotation(*junction);
    ASSERT_TRUE(cad.AppendShape(made.release(), false, false));
    TMyShape* big = Square(50, 50, 200, "Big");   // above the junction in the z-order
    cad.ClearSelection();

    // Both shapes contain (120, 120), and Big is the upper one, so plain stacking order would
    // choose Big. At (200, 200) there is only Big to hit.
    Click(120, 120);
    EXPECT_EQ(Sel(), TArrMyShape{junction});
    Click(200, 200);
    EXPECT_EQ(Sel(), TArrMyShape{big});
}

TEST_F(MouseTest, HoverEntersTheNewShapeBeforeLeavingTheOld) {
    Square(100, 100, 40, "A");
    Square(160, 100, 40, "B");
    log.clear();

    Move(120, 120);
    // Still inside A, so this move must add nothing to the log.
    Move(125, 121);
    Move(170, 120);
    Move(400, 400);
    EXPECT_EQ(log, (std::vector<std::string>{"enter(A)", "enter(B)", "leave(A)", "leave(B)"}));
}

TEST_F(MouseTest, HintFollowsTheCaptionAndIsShownOncePerChange) {
    TMyShape* a = Square(100, 100, 40, "A");
    TMyShape* b = Square(160, 100, 40, "B");
    a->SetCaption("first");
    b->SetCaption("second");
    cad.SetShowHint(true);
    std::vector<std::string> shown;
    // The application object is shared beyond this test and the handler refers to a local vector,
    // so it has to be removed before the test returns.
    Application().OnHint = [&](const TPoint&, const std::string& t) { shown.push_back(t); };

    // The second point stays on the same shape, so nothing new is shown. Empty space shows nothing
    // either and keeps the last hint, so coming back to B with the text "second" does not show it
    // again.
    for (TPoint p : {TPoint{120, 120}, TPoint{125, 125}, TPoint{170, 120}, TPoint{400, 400}, TPoint{170, 120}})
        Move(p.X, p.Y);
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(cad.Hint(), "second");

    // With a window, the hint goes to it, at the cursor position it reports.
    cad.SetHost(&host);
    Move(120, 120);
    cad.SetHost(nullptr);
    Application().OnHint = nullptr;
    ASSERT_EQ(host.Hints.size(), 1u);
    EXPECT_EQ(host.Hints[0].first, host.Mouse);
    EXPECT_EQ(host.Hints[0].second, "first");
    // Still two entries: with a host attached, the hint went to the host instead of the
    // application handler.
    EXPECT_EQ(shown.size(), 2u);
}

// The hover pre-test must give exactly what asking every shape would, at any zoom.
TEST_F(MouseTest, HoverFindsTheTopmostShapeContainingTheMouse) {
    cad.SetZoom(1.5);
    // A fixed seed makes the run repeatable, so a failing position can be found again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0, 500), size(2, 60);
    // Twenty-five shapes of each of six kinds. Triangles, slanted lines, ellipses and turned
    // rectangles do not fill their bounding boxes, so finding a box under the mouse is not enough
    // to decide a hit.
    for (int i = 0; i < 150; ++i) {
        const float x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
        const std::string name = "S" + std::to_string(i);
        const std::vector<TMyPoint> box{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        switch (i % 6) {
            case 0: Add(SpPolygon, name, {{x, y}, {x + w, y + h / 3}, {x + w / 2, y + h}}); break;
            case 1: Line({x, y}, {x + w, y + h}, name); break;
            case 2: Line({x, y}, {x + w, y}, name); break;     // horizontal: the band reaches past the ends
            case 3: Line({x, y}, {x, y + h}, name); break;     // vertical
            case 4: Add(SpRectangle, name, box)->SetAngle(0.3f); break;
            default: Add(SpEllipse, name, box); break;
        }
    }
    // Unzoomed coordinates go up to 560, which is 840 at zoom 1.5, so the probes cover nearly the
    // whole field and a margin outside its left and top.
    std::uniform_int_distribution<int> px(-20, 800);
    for (int k = 0; k < 3000; ++k) {
        const TPoint p{px(rng), px(rng)};
        TMyShape* expected = nullptr;
        // The last shape in the list is the topmost, so the search runs from the end and stops at
        // the first hit; expected stays null over empty space.
        for (int i = cad.ShapeCount() - 1; i >= 0 && !expected; --i)
            if (cad.ShapeAt(i)->ContainsPoint(cad.Canvas(), p)) expected = cad.ShapeAt(i);
        Move(p.X, p.Y);
        ASSERT_EQ(cad.ShapeUnderMouse(), expected) << p.X << "," << p.Y;
    }
}

// Each preview is drawn in XOR: once the mouse is back where the press put the operation's
// start, every preview pixel is erased and the surface is as it was before the press.
struct PreviewCase {
    const char* Name;
    TDrawTool Tool;
    // The mouse action the press must start. It also decides which shape the test selects and
    // where it presses.
    unsigned char During;
};

// GoogleTest finds this by argument lookup and prints the case name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.Name; }

class PreviewTest : public MouseTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewTest, LeavesNoTraceOnceErased) {
    const PreviewCase& c = GetParam();
    TMyShape* poly = Square(300, 300, 80, "P");
    poly->SetInfo("label");
    poly->SetInfoPos({340, 420});
    TMyShape* line = Line({100, 100}, {200, 150}, "L");
    cad.SetShapeTool(c.Tool);
    // The later lines replace this start for the other actions: the middle of the polygon for a
    // drag, its label for moving the info, and the line's second end for resizing or rotating.
    TPoint start{600, 600};   // empty space: a rubber band
    if (c.During == maDragging) { Select({poly}); start = {340, 340}; }
    if (c.During == maMovingInfo) { Select({poly}); start = {340, 420}; }
    if (c.During == maResizing || c.During == maRotating) { Select({line}); start = {200, 150}; }

    TCanvas& canvas = cad.Canvas();
    canvas.Pen().SetMode(pmCopy);
    for (int i = 0; i < 12; ++i) {   // something other than plain white under the previews
        canvas.Brush().SetStyle(bsSolid);
        // Red and green stay within a byte by themselves (at i = 11 they are 220 and 90), while
        // blue would reach 990 and is wrapped to 222.
        canvas.Brush().SetColor(RGB(20 * i, 255 - 15 * i, (90 * i) % 256));
        canvas.FillRect({40 * i, 60 + 30 * i, 40 * i + 200, 60 + 30 * i + 120});
    }
    // Flush completes pending painting before the image is read. The deep copy keeps the snapshot
    // from changing along with the surface.
    auto snapshot = [this] { cad.Canvas().Flush(); return cad.Surface().Image().copy(); };
    const QImage before = snapshot();

    cad.SetHost(&host);
    Press(start.X, start.Y);
    ASSERT_EQ(cad.MouseAction(), c.During);
    Move(start.X + 40, start.Y + 30);
    EXPECT_NE(snapshot(), before) << "the preview shows";
    Move(start.X - 25, start.Y + 55);
    EXPECT_NE(snapshot(), before);
    Move(start.X, start.Y);
    EXPECT_EQ(snapshot(), before);
    // At least one copy to the window for each of the three moves.
    EXPECT_GE(host.Copies, 3);
    // The cursor is held within the control while the button is down and set free by the release.
    EXPECT_EQ(host.Confined, (std::optional<TRect>{cad.ClientRect()}));
    Release(start.X, start.Y);
    EXPECT_EQ(host.Confined, std::nullopt);
    cad.SetHost(nullptr);
}

// Resize and Rotate press the same end of the same line; the tool alone decides which of the two
// actions begins.
INSTANTIATE_TEST_SUITE_P(AllPreviews, PreviewTest,
                         ::testing::Values(PreviewCase{"RubberBand", SpSelecting, maSelecting},
                                           PreviewCase{"DragOutline", SpSelecting, maDragging},
                                           PreviewCase{"Resize", SpSelecting, maResizing},
                                           PreviewCase{"Rotate", SpRotateSelecting, maRotating},
                                           PreviewCase{"InfoMove", SpSelecting, maMovingInfo}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct ResizeCase {
    const char* Name;
    bool Enabled;
    bool Locked;
    TShiftState Shift;
    // In control pixels, which equal shape coordinates here because these cases run without zoom.
    TPoint ReleaseAt;
    TMyPoint EndAfter;   // point 1 of the line after the release
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.Name; }

class ResizeTest : public MouseTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, HandleDragMovesThePointAndJournalsTheOldShape) {
    const ResizeCase& c = GetParam();
    TMyShape* line = Line({100, 100}, {200, 150}, "L");
    cad.SetResizeEnable(c.Enabled);
    if (c.Locked) line->SetLocked(true);
    const size_t journal = cad.Journal().size();
    const auto before = line->Points();

    // The press is one pixel off the point at (200, 150). In the Free case the point still ends
    // exactly at the release position (250, 170), so this offset is not carried along.
    Press(201, 149);   // within the handle square of point 1
    EXPECT_EQ(cad.MouseAction(), c.Enabled ? maResizing : maSelecting);
    // The move stops 3 pixels left of and 2 below the release point, so a result taken from the
    // last move instead of the release would fail.
    Move(c.ReleaseAt.X - 3, c.ReleaseAt.Y + 2, c.Shift);
    Release(c.ReleaseAt.X, c.ReleaseAt.Y, c.Shift);
    EXPECT_EQ(cad.MouseAction(), maSelecting);
    EXPECT_EQ(line->Points()[0], before[0]);
    EXPECT_EQ(line->Points()[1], c.EndAfter);
    // With resizing disabled the press starts no operation and nothing is journaled. The Locked
    // case goes on below: its line keeps its points, but the operation still runs, is journaled
    // and reports "resized".
    if (!c.Enabled) {
        EXPECT_EQ(cad.Journal().size(), journal);
        return;
    }
    ASSERT_GT(cad.Journal().size(), journal);
    EXPECT_EQ(cad.Journal()[journal].Action, "ACT_CHANGE");
    EXPECT_EQ(cad.Journal()[journal].Shape->Points(), before);
    // The last entry is "hostup", so the event of interest is the one before it.
    EXPECT_EQ(log.end()[-2], "resized(L)");
}

// With Shift the line is drawn level or upright from its fixed end (100, 100), along the larger
// distance: (260, 112) is 160 across and 12 down, so y becomes 100; (110, 190) is 10 across and 90
// down, so x becomes 100.
INSTANTIATE_TEST_SUITE_P(
    Handles, ResizeTest,
    ::testing::Values(ResizeCase{"Free", true, false, 0, {250, 170}, {250, 170}},
                      ResizeCase{"ShiftHorizontal", true, false, ssShift, {260, 112}, {260, 100}},
                      ResizeCase{"ShiftVertical", true, false, ssShift, {110, 190}, {100, 190}},
                      ResizeCase{"Disabled", false, false, 0, {250, 170}, {200, 150}},
                      ResizeCase{"Locked", true, true, 0, {250, 170}, {200, 150}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MouseTest, ResizeKeepsTheLabelInItsPlaceWithinTheShape) {
    TMyShape* s = Square(100, 100, 100, "S");
    s->SetInfo("label");
    s->SetInfoPos({150, 210});   // centred, 10 below
    // The label keeps its relative place, not its distance in pixels. It was 50 of 100 across and
    // 110 of 100 down; with the sides doubled to 200 that is 100 across and 220 down from (100,
    // 100), giving (200, 320).
    Drag({200, 200}, {300, 300});   // the bottom-right corner; left and top stay
    EXPECT_EQ(s->Points()[2], (TMyPoint{300, 300}));
    EXPECT_EQ(s->InfoPos(), (TMyPoint{200, 320}));
}

TEST_F(MouseTest, RotatingToolTurnsTheShapeByTheSweptAngle) {
    cad.SetShapeTool(SpRotateSelecting);
    TMyShape* line = Line({100, 100}, {200, 100}, "L");   // centre (150, 100)
    const size_t journal = cad.Journal().size();

    Press(200, 100);
    EXPECT_EQ(cad.MouseAction(), maRotating);
    Move(180, 130);
    Release(170, 160);
    // The angle is swept from the press to the release about the centre; the move to (180, 130) in
    // between leaves no mark on it. Seen from (150, 100) the release lies at (20, 60), an angle of
    // about 1.25 radians.
    const float expected = static_cast<float>(RotationAngle(line, {200, 100}, {170, 160}, {150, 100}));
    EXPECT_NEAR(line->Angle(), expected, 1e-6);
    for (int i = 0; i < 2; ++i) {
        TMyPoint p;
        RotateMyPoint(i == 0 ? TMyPoint{100, 100} : TMyPoint{200, 100}, {150, 100}, p, expected);
        EXPECT_NEAR(line->Points()[i].x, p.x, 1e-3);
        EXPECT_NEAR(line->Points()[i].y, p.y, 1e-3);
    }
    // The end dragged from (200, 100) now points at the release point, seen from the centre.
    EXPECT_NEAR(std::atan2(line->Points()[1].y - 100, line->Points()[1].x - 150), std::atan2(60.0, 20.0), 1e-4);
    // The rotating tool stays active, so the machine returns to its own idle state and not to
    // maSelecting.
    EXPECT_EQ(cad.MouseAction(), maRotateSelecting);
    ASSERT_EQ(cad.Journal().size(), journal + 1);
    EXPECT_EQ(cad.Journal().back().Shape->Points()[1], (TMyPoint{200, 100}));
    EXPECT_EQ(log.end()[-2], "rotated(L)");

    cad.SetRotateEnable(false);
    // The handle has turned with the line, so its present position is read back; otherwise the
    // press could miss it and prove nothing about the disabled rotation.
    const TPoint handle = MyPointToPoint(line->Points()[1]);
    Press(handle.X, handle.Y);
    EXPECT_EQ(cad.MouseAction(), maRotateSelecting);
    Release(handle.X, handle.Y);
}

TEST_F(MouseTest, InfoLabelFollowsTheMouseWithoutJournal) {
    cad.SetZoom(2);
    TMyShape* s = Square(100, 100, 40, "S");
    s->SetInfo("label");
    s->SetInfoPos({120, 160});   // handle at (240, 320) on the control
    const size_t journal = cad.Journal().size();

    Press(241, 319);
    EXPECT_EQ(cad.MouseAction(), maMovingInfo);
    Move(260, 330);
    // At zoom 2 the release at (300, 350) is (150, 175) in shape coordinates. The label goes there
    // exactly, without the one pixel by which the press missed its handle.
    Release(300, 350);
    EXPECT_EQ(s->InfoPos(), (TMyPoint{150, 175}));
    EXPECT_EQ(cad.Journal().size(), journal);
    EXPECT_EQ(cad.MouseAction(), maSelecting);
}

TEST_F(MouseTest, HostEventsBracketTheMachineAndTheCloseToolTakesNoPress) {
    Square(100, 100, 40, "S");
    cad.ClearSelection();
    cad.OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        // The selection is still empty if the handler runs before the machine has dealt with the
        // press.
        Log(std::string("hostdown ") + (cad.Selection().empty() ? "before" : "after"));
    };
    cad.OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
        // The button state tells the order at the release: once the machine has finished, the
        // mouse no longer counts as down.
        Log(std::string("hostup ") + (cad.MouseIsDown() ? "before" : "after"));
    };
    Click(120, 120);
    EXPECT_EQ(log, (std::vector<std::string>{"hostdown before", "selected(-,S)", "dragged(S)", "hostup after"}));

    log.clear();
    // Selection S is left over from the first click, so "after" in the next log says nothing about
    // order. What counts is that the two host events arrive with no selection or drag between
    // them.
    cad.SetShapeTool(SpClose);
    Press(120, 120);
    EXPECT_FALSE(cad.MouseIsDown());
    Move(300, 300);
    Release(300, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"hostdown after", "hostup after"}));
}

// Shift squares a rectangle in its own frame, whatever its angle: the dragged corner ends on
// the diagonal through the fixed corner.
TEST_F(MouseTest, ShiftSquaresARectangleInItsOwnFrame) {
    struct Case { float Angle; int Hot; TPoint P; };
    for (const Case& c : {Case{0, 2, {180, 150}}, Case{0, 1, {180, 120}}, Case{0.5f, 2, {190, 200}},
                          Case{-1.1f, 0, {40, 90}}}) {
        TBox* r = AppendBox(cad, 100, 100, 200, 160, "R" + std::to_string(cad.ShapeCount()));
        r->FRectangle = true;
        r->SetAngle(c.Angle);
        // No press takes place in this test, so the dragged corner is set directly before the
        // constraint is asked for.
        TTestAccess::HotIndex(*r) = c.Hot;
        TPoint p = c.P;
        cad.ConstrainResize(0, r, p, {});
        EXPECT_EQ(p, c.P) << "no Shift, no constraint";
        cad.ConstrainResize(ssShift, r, p, {});
        TMyPoint centre, fixedCorner, q;
        r->GetRotateCentreZoomed(centre);
        // Adding 2 modulo 4 gives the opposite corner, the one that stays fixed. Turning it and
        // the constrained point by the negative angle puts both in the rectangle's own frame,
        // where a square has equal x and y distances.
        RotateMyPoint(r->Points()[(c.Hot + 2) % 4], centre, fixedCorner, -c.Angle);
        RotateMyPoint(PointToMyPoint(p), centre, q, -c.Angle);
        // The constrained point is in whole pixels, so the two distances may differ slightly after
        // turning back.
        EXPECT_NEAR(std::fabs(q.x - fixedCorner.x), std::fabs(q.y - fixedCorner.y), 1.5) << c.Angle << " " << c.Hot;
    }
    TBox* r = AppendBox(cad, 100, 100, 200, 160, "Plain");
    r->FRectangle = true;
    // Corner 1 is top-right and the fixed corner is (100, 160). The mouse at (180, 120) is 80
    // across and 40 up; the shorter distance counts, which gives (140, 120).
    TTestAccess::HotIndex(*r) = 1;
    TPoint p{180, 120};
    cad.ConstrainResize(ssShift, r, p, {});
    EXPECT_EQ(p, (TPoint{140, 120}));   // a 40 x 40 square towards the upper right
}

}  // namespace

namespace {

// A real rotated rectangle dragged by a corner with Shift ends square in its own frame.
TEST_F(MouseTest, ShiftDragOfARotatedRectangleCornerKeepsItSquareInItsFrame) {
    TMyShape* r = Add(SpRectangle, "Rect", {{100, 100}, {200, 100}, {200, 160}, {100, 160}});
    ASSERT_NE(r, nullptr);
    r->SetAngle(0.4f);
    Select({r});
    TMyPoint corner;
    // The corner is read from the shape after it was turned, so that the press lands on its
    // handle.
    r->GetZoomedPoint(2, corner);
    const TPoint from = MyPointToPoint(corner);
    Drag(from, {from.X + 30, from.Y + 5}, ssShift);
    // Back in the unrotated frame the box's sides are equal (within rounding).
    EXPECT_NEAR(r->GetUnrotatedWidth(), r->GetUnrotatedHeight(), 2);
    EXPECT_NEAR(r->Angle(), 0.4f, 1e-5);
}

}  // namespace

namespace {

// The shape index keeps shape boxes between moves; every way of changing what lies under the
// mouse must show at the next move.
TEST_F(MouseTest, HoverFollowsEveryChangeOfGeometryOrStacking) {
    TMyShape* a = Square(100, 100, 40, "A");
    TMyShape* b = Square(300, 100, 40, "B");
    Move(120, 120);
    EXPECT_EQ(cad.ShapeUnderMouse(), a);

    // The points are changed directly with no call to tell the control, so the next hover has to
    // notice the edit by itself. B goes from x = 300 to 100, exactly onto A.
    for (TMyPoint& p : b->EditPoints()) p.x -= 200;   // an edit of the points: B moves over A...
    Move(121, 121);
    EXPECT_EQ(cad.ShapeUnderMouse(), b);   // ...and it is on top

    cad.BringToFront(a, false);
    Move(120, 121);
    EXPECT_EQ(cad.ShapeUnderMouse(), a);

    // A leaves for x = 300, and B is uncovered at the old place.
    a->MoveBy(200, 0);
    Move(121, 120);
    EXPECT_EQ(cad.ShapeUnderMouse(), b);

    cad.SetZoom(2);   // the boxes are zoomed: (121, 120) is now unzoomed (60.5, 60)
    Move(121, 120);
    EXPECT_EQ(cad.ShapeUnderMouse(), nullptr);
    // At zoom 2 this is (120, 120) unzoomed, inside B.
    Move(240, 240);
    EXPECT_EQ(cad.ShapeUnderMouse(), b);

    // After this b must no longer be used. A now lies at 600 to 680 in zoomed x, far from the
    // mouse, so nothing is left to be found there.
    ASSERT_TRUE(cad.DeleteShape(b->ShapeNo(), false));
    Move(241, 240);
    EXPECT_EQ(cad.ShapeUnderMouse(), nullptr);
}

}  // namespace
