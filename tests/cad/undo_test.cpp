// Undo and redo: every operation is one step that puts the drawing back exactly (as the
// drawing file's bytes show) and forward again; a randomized session of every kind of edit
// is undone to its start and redone to its end, with hover and picking checked against a
// scan of every shape throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyGroup.h"
#include "cad/shapes/MyLinkLine.h"
#include "toolkit/Strings.h"
#include "toolkit/Stream.h"

using namespace dduv;

namespace {

// Drives a live drawing control with edits and mouse events and compares the drawing as saved
// before and after them. The fixture supplies the control, the helpers that act on it and the
// snapshot. One set of cases runs a single operation between two snapshots, the direct tests look
// at the history's bound, selection and events, and the session test stores a snapshot per
// recorded step and walks that list back and forward. Snapshots go through Bytes(), which brings
// link-line routes to one form first. A shape pointer holds while its shape stays in the drawing;
// after a deletion is undone the shape has to be found again by number.
class UndoTest : public ::testing::Test {
public:
    void SetUp() override {
        cad.SetSnap(false);
        cad.SetBoundsKeepingPage(0, 0, 800, 600);
        cad.GridOperation().SetGridShow(false);
        cad.SetAutoLinkPoints(true);
        // The session test makes at most 250 steps, so a bound of 255 keeps them all and its undo
        // can reach the empty start. A longer session needs a larger bound here.
        cad.SetUndoRedoSize(255);
    }

    // Painted first, as a drawing on screen is, and every link-line route tidied: painting
    // tidies a route (repeated and nearly collinear corners go) only when it draws the line,
    // which depends on what is on screen, not on the edits.
    std::vector<std::uint8_t> Bytes() {
        cad.Invalidate();
        cad.Update();
        // This writes to the live shapes, so taking a snapshot is not a pure read: the next edit
        // starts from tidied routes. Snapshots that are compared have both gone through the same
        // tidying.
        for (TMyShape* s : cad.Shapes())
            if (s->IsLinkLine()) static_cast<TMyLinkLine*>(s)->TidyRoute();
        TMemoryStream m;
        cad.SaveToStream(m);
        return m.Bytes();
    }

    // Adds through the control, so each call is itself a step in the history. AddShapeByCode
    // answers with a shape number, which is looked up to get the pointer. The corners run from the
    // top left by way of the top right: Rect(50, 50, 100, 60) gives (50,50), (150,50), (150,110),
    // (50,110), so corner 2 is the bottom right.
    TMyShape* Rect(float x, float y, float w, float h) {
        return cad.FindShapeByNo(cad.AddShapeByCode(&cad, SpRectangle, "", {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, 0, ""));
    }
    void Press(int x, int y) { cad.DoMouseDown(mbLeft, ssLeft, x, y); }
    // The shift state follows what the control believes about the button, so the same helper
    // serves for dragging after Press and for plain hovering.
    void Move(int x, int y) { cad.DoMouseMove(cad.MouseIsDown() ? ssLeft : 0, x, y); }
    void Release(int x, int y) { cad.DoMouseUp(mbLeft, 0, x, y); }
    // Sends a complete gesture: press, a move to the halfway point, a move to the end, release.
    // From (100,80) to (140,200) the first move goes to (120,140). The tool must be chosen before
    // the call, since the press is what it acts on.
    void Drag(TPoint from, TPoint to) {
        Press(from.X, from.Y);
        Move((from.X + to.X) / 2, (from.Y + to.Y) / 2);
        Move(to.X, to.Y);
        Release(to.X, to.Y);
    }
    // Replaces the selection and does not add to it. The list may name one shape more than once,
    // as the session's random picks do, so fewer shapes than entries can end up selected.
    void Select(std::initializer_list<TMyShape*> Shapes) {
        cad.ClearSelection();
        for (TMyShape* s : Shapes) cad.AddToSelection(s);
    }
    // Mouse events take whole pixels, so the coordinates are cut toward zero: a link point at 12.7
    // is pressed at 12. The index k is not checked and must be below the number of the shape's
    // link points.
    TPoint LinkPointOf(const TMyShape* s, int k) {
        const TMyPoint& p = s->LinkPoints()[static_cast<size_t>(k)];
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }

    TDeDUV cad;
};

// ---------------------------------------------------------------- one step of each kind

// Each case makes a small drawing, then one operation; undo must give the bytes of the
// drawing before it and redo those after it, with one step made and the name shown.
struct TStepCase {
    // Becomes the last part of the test's name, so it has to be unique in the suite and made of
    // letters, digits and underscores.
    const char* Name;
    // Compared as the text after "Undo " and "Redo ". It names the kind of operation, not the
    // case: dragging a box and nudging a selection both expect "Move".
    const char* Label;
    // Gets the fixture and the prepared shapes: s[0] to s[2] are the boxes, s[3] the group. The
    // cases are lambdas outside the class, which is why the fixture's members are public. An
    // ASSERT that fails in here leaves the lambda alone; the test body still runs on to its own
    // checks.
    std::function<void(UndoTest&, std::vector<TMyShape*>&)> Act;
};

// UndoTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class UndoStepTest : public UndoTest, public ::testing::WithParamInterface<TStepCase> {};

TEST_P(UndoStepTest, UndoGivesTheDrawingBeforeAndRedoTheDrawingAfter) {
    // Three boxes, two of them connected, and a group of two more.
    std::vector<TMyShape*> s;
    s.push_back(Rect(50, 50, 100, 60));
    s.push_back(Rect(300, 60, 100, 60));
    s.push_back(Rect(120, 300, 80, 80));
    cad.SetShapeTool(SpLinkLine);
    // The connector is added fourth, after the three boxes, so it has index 3. The split case
    // finds it by that index, so shapes put in ahead of it would break that case.
    Drag(LinkPointOf(s[0], 2), LinkPointOf(s[1], 0));
    cad.SetShapeTool(SpSelecting);
    TMyShape* a = Rect(500, 300, 40, 40);
    TMyShape* b = Rect(560, 330, 40, 40);
    Select({a, b});
    ASSERT_TRUE(cad.GroupSelection(false));
    s.push_back(cad.Selection().front());
    cad.ClearSelection();
    // The count has to be zero before the operation, so that the same check at the end speaks for
    // the operation, its undo and its redo and not for the preparation.
    ASSERT_EQ(TTestAccess::UndoMisses(cad), 0);

    const auto before = Bytes();
    // The preparation has made steps of its own, so the test counts from here and not from zero.
    const size_t done = TTestAccess::UndoDone(cad);
    GetParam().Act(*this, s);
    const auto after = Bytes();
    // Without a visible change the comparisons after undo and redo would hold for an operation
    // that does nothing.
    ASSERT_NE(before, after);
    // Counted after the second snapshot, so a step recorded by painting or by tidying the routes
    // would show up here as well.
    ASSERT_EQ(TTestAccess::UndoDone(cad), done + 1);
    EXPECT_EQ(cad.UndoActionName(), std::string("Undo ") + GetParam().Label);

    ASSERT_TRUE(cad.Undo());
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(cad.RedoActionName(), std::string("Redo ") + GetParam().Label);
    ASSERT_TRUE(cad.Redo());
    EXPECT_EQ(Bytes(), after);
    // The second undo works on what redo produced, which may be shapes made anew, so it checks
    // that a redone step can be taken back like the first one.
    ASSERT_TRUE(cad.Undo());
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(TTestAccess::UndoMisses(cad), 0);
}

// The generator at the end names each test after its case, so one can be run by itself with a
// filter on, for example, EachKind and Rotate.
INSTANTIATE_TEST_SUITE_P(
    EachKind, UndoStepTest,
    ::testing::Values(
        TStepCase{"AddByCode", "Add", [](UndoTest& t, auto&) { t.Rect(600, 50, 30, 30); }},
        TStepCase{"DrawByDrag", "Draw",
                  [](UndoTest& t, auto&) {
                      t.cad.SetShapeTool(SpEllipse);
                      t.Drag({600, 50}, {700, 120});
                  }},
        TStepCase{"MoveConnectedBox", "Move",
                  [](UndoTest& t, auto& s) {
                      t.cad.SetShapeTool(SpSelecting);
                      // (100,80) is the middle of the first box, which spans 50..150 by 50..110,
                      // and the drag takes it by (40,120). The connector is attached to that box,
                      // so the bytes also cover whatever the move does to the line, and all of it
                      // has to fit in one step.
                      t.Drag({100, 80}, {140, 200});
                      (void)s;
                  }},
        TStepCase{"ResizeByHandle", "Resize",
                  [](UndoTest& t, auto& s) {
                      t.Select({s[1]});
                      // The second box starts at (300,60) and measures 100 by 60, so the press at
                      // (400,120) is on its bottom right corner. The selection comes first so that
                      // the press meets a handle of a selected shape.
                      t.Drag({400, 120}, {450, 170});
                  }},
        TStepCase{"Rotate", "Rotate",
                  [](UndoTest& t, auto& s) {
                      t.cad.SetShapeTool(SpRotateSelecting);
                      t.Select({s[2]});
                      // The third box is 80 by 80 from (120,300), which makes (200,380) its bottom
                      // right corner.
                      t.Drag({200, 380}, {220, 420});
                  }},
        TStepCase{"DuplicateConnectedBoxes", "Duplicate",
                  [](UndoTest& t, auto& s) {
                      t.Select({s[0], s[1]});
                      ASSERT_TRUE(t.cad.DuplicateSelection());
                  }},
        TStepCase{"FlipGroup", "Flip", [](UndoTest&, auto& s) { s[3]->SetIsFlipHorz(true); }},
        TStepCase{"Nudge", "Move",
                  [](UndoTest& t, auto& s) {
                      t.Select({s[0], s[3]});
                      ASSERT_TRUE(t.cad.NudgeSelection(5, -3));
                  }},
        TStepCase{"SendToBack", "Send to Back", [](UndoTest& t, auto& s) { t.cad.SendToBack(s[3], true); }},
        TStepCase{"BringToFront", "Bring to Front", [](UndoTest& t, auto& s) { t.cad.BringToFront(s[0], true); }},
        TStepCase{"StepBackward", "Send Backward",
                  [](UndoTest& t, auto& s) {
                      t.Select({s[3]});
                      ASSERT_TRUE(t.cad.SendBackwardOneStep());
                  }},
        TStepCase{"Align", "Align",
                  [](UndoTest& t, auto& s) {
                      // The bottoms lie at 110, 120 and 380, all different, so wherever the common
                      // edge goes at least two boxes have to move.
                      t.Select({s[0], s[1], s[2]});
                      ASSERT_TRUE(t.cad.AlignSelection(TAlign::Bottom));
                  }},
        TStepCase{"Distribute", "Distribute",
                  [](UndoTest& t, auto& s) {
                      t.Select({s[0], s[1], s[2], s[3]});
                      ASSERT_TRUE(t.cad.DistributeSelection(true));
                  }},
        TStepCase{"DeleteConnectedBox", "Delete",
                  [](UndoTest& t, auto& s) {
                      t.Select({s[1]});
                      ASSERT_TRUE(t.cad.DeleteSelection());
                  }},
        TStepCase{"DeleteGroupWithAttachedLine", "Delete",
                  [](UndoTest& t, auto& s) {
                      // A line from the first box to the group's first member, then the group goes.
                      TMyShape* member = t.cad.ShapeAt(s[3]->Children().front());
                      t.cad.SetShapeTool(SpLinkLine);
                      t.Drag(t.LinkPointOf(s[0], 3), t.LinkPointOf(member, 0));
                      t.cad.SetShapeTool(SpSelecting);
                      const int steps = static_cast<int>(TTestAccess::UndoDone(t.cad));
                      // Taken while the group still exists: the deletion removes the shape s[3]
                      // points to, and the number is what finds its successor after the undo.
                      const int groupNo = s[3]->ShapeNo();
                      t.Select({s[3]});
                      ASSERT_TRUE(t.cad.DeleteSelection());
                      // Both the line and the deletion are steps: take the line back out of the count.
                      ASSERT_EQ(static_cast<int>(TTestAccess::UndoDone(t.cad)), steps + 1);
                      // With n steps on entry, the line makes n + 1 and the deletion n + 2. Two
                      // undos return to n, two redos go to n + 2 and two more undos back to n. The
                      // deletion that follows drops the redo side and leaves n + 1, the count the
                      // test body expects.
                      ASSERT_TRUE(t.cad.Undo());
                      ASSERT_TRUE(t.cad.Undo());
                      ASSERT_TRUE(t.cad.Redo());
                      ASSERT_TRUE(t.cad.Redo());
                      ASSERT_TRUE(t.cad.Undo());
                      ASSERT_TRUE(t.cad.Undo());
                      // Back at the start: do it again as the step under test, in one go. The
                      // group was made again when its deletion was undone: found by number.
                      s[3] = t.cad.FindShapeByNo(groupNo);
                      ASSERT_NE(s[3], nullptr);
                      t.Select({s[3]});
                      ASSERT_TRUE(t.cad.DeleteSelection());
                  }},
        TStepCase{"Group", "Combine",
                  [](UndoTest& t, auto& s) {
                      t.Select({s[0], s[2]});
                      ASSERT_TRUE(t.cad.GroupSelection(true));
                  }},
        TStepCase{"Ungroup", "Ungroup",
                  [](UndoTest& t, auto& s) {
                      t.Select({s[3]});
                      ASSERT_TRUE(t.cad.UngroupSelection());
                  }},
        TStepCase{"SplitLinkLineAtJunction", "Draw",
                  [](UndoTest& t, auto& s) {
                      // From the third box's top to the middle of the connector's first segment.
                      const auto* line = static_cast<const TMyLinkLine*>(t.cad.ShapeAt(3));
                      // The two points are copied, not referenced, because the drag below splits
                      // this very line and may change its points. The drag ends halfway along the
                      // segment, away from the boxes' link points.
                      const TMyPoint p0 = line->Points()[0], p1 = line->Points()[1];
                      t.cad.SetShapeTool(SpLinkLine);
                      t.Drag(t.LinkPointOf(s[2], 1), {static_cast<int>((p0.x + p1.x) / 2), static_cast<int>((p0.y + p1.y) / 2)});
                  }}),
    [](const ::testing::TestParamInfo<TStepCase>& info) { return std::string(info.param.Name); });

// A host whose string list editor writes new lines, as a user pressing OK would.
class TEditingHost : public TControlHost {
public:
    void InvalidateRect(const TRect&) override {}
    void ShowSurface(const TRect&) override {}
    void SetCursor(TCursor) override {}
    void ConfineCursor(const TRect*) override {}
    TPoint CursorPos() override { return {}; }
    void ShowHint(const TPoint&, const std::string&) override {}
    bool EditStrings(TStrings& Lines, const std::string&) override {
        Lines.Clear();
        Lines.Add("edited");
        Lines.Add("twice");
        return true;
    }
    void SizeChanged() override {}
};

TEST_F(UndoTest, EditingATextsLinesIsOneStep) {
    TEditingHost host;
    cad.SetHost(&host);
    const int no = cad.AddShapeByCode(&cad, SpText, "", {{50, 50}, {200, 50}, {200, 120}, {50, 120}}, 0, "before");
    const auto before = Bytes();
    // EditTextLines goes through the host's EditStrings, so the host must be set before this call;
    // the new text comes from there.
    ASSERT_TRUE(cad.EditTextLines(no));
    const auto after = Bytes();
    ASSERT_NE(before, after);
    EXPECT_EQ(cad.UndoActionName(), "Undo Edit Text");
    ASSERT_TRUE(cad.Undo());
    EXPECT_EQ(Bytes(), before);
    ASSERT_TRUE(cad.Redo());
    EXPECT_EQ(Bytes(), after);
    // The host is a local of this test, while the control belongs to the fixture and outlives it.
    // Detaching keeps the control from holding a pointer to a destroyed host when it is torn down.
    cad.SetHost(nullptr);
}

TEST_F(UndoTest, GroupingKeepsTheRelationsAndTheLookAndUngroupingGivesTheMembersBack) {
    TMyShape* a = Rect(50, 50, 40, 40);
    TMyShape* other = Rect(300, 300, 40, 40);   // stays above a, below b
    TMyShape* b = Rect(150, 50, 40, 40);
    TMyShape* c = Rect(250, 50, 40, 40);
    Select({a, c});
    ASSERT_TRUE(cad.GroupSelection(false));
    // Grouping leaves the new group as the selection, which is how the test gets hold of it, here
    // and for the outer group.
    TMyShape* inner = cad.Selection().front();
    EXPECT_EQ(inner->ClassName(), "TMyGroup");
    // The boxes have indexes 0 to 3 in the order they were added and c is 3, so the group comes in
    // at 4. The indexes of a and c, 0 and 3, are its children; nothing below it has to shift.
    EXPECT_EQ(inner->Index(), c->Index() + 1) << "just above its topmost member";
    EXPECT_EQ(inner->Children(), (TMyShapeNo{a->Index(), c->Index()}));
    EXPECT_EQ(a->Parent(), inner->Index());
    EXPECT_EQ(c->Parent(), inner->Index());
    EXPECT_EQ(cad.Journal().back().Action, "ACT_GROUP");
    EXPECT_LT(other->Index(), inner->Index());
    // Boxes: the group spans its members.
    TMyPoint tl, br;
    inner->GetTopLeft(tl);
    inner->GetBottomRight(br);
    EXPECT_EQ(tl, (TMyPoint{50, 50}));
    // a covers 50..90 across and c 250..290, both 50..90 down, so the group's far corner is
    // (290,90).
    EXPECT_EQ(br, (TMyPoint{290, 90}));

    // A combine of the group and b: groups nest.
    Select({inner, b});
    ASSERT_TRUE(cad.GroupSelection(true));
    TMyShape* outer = cad.Selection().front();
    EXPECT_EQ(outer->ClassName(), "TMyCombine");
    EXPECT_EQ(inner->Parent(), outer->Index());
    EXPECT_EQ(cad.TopGroupOf(a), outer);

    Select({outer});
    ASSERT_TRUE(cad.UngroupSelection());
    // Four boxes and two groups made six shapes; removing the outer group leaves five. A parent of
    // -1 means that a shape is in no group.
    EXPECT_EQ(cad.ShapeCount(), 5);
    EXPECT_EQ(inner->Parent(), -1);
    EXPECT_EQ(b->Parent(), -1);
    EXPECT_EQ(a->Parent(), inner->Index()) << "one level only";
    EXPECT_EQ(cad.SelectedCount(), 2);
    EXPECT_EQ(cad.Journal().back().Action, "ACT_UNGROUP");
    Select({a});
    // a still belongs to the inner group, so selecting it counts as selecting that group, and one
    // shape is too few to group.
    EXPECT_FALSE(cad.GroupSelection(false)) << "one shape (its group) is no group";
}

// ---------------------------------------------------------------- the history itself

TEST_F(UndoTest, ANewStepDropsTheRedoSideAndTheBoundHoldsBothSides) {
    cad.SetUndoRedoSize(3);
    int changes = 0;
    cad.OnUndoRedoChange = [&](TObject*) { ++changes; };
    for (int i = 0; i < 5; ++i) Rect(10.f + 40 * i, 10, 30, 30);
    // Five adds against a bound of three: the two oldest steps drop out of the history, but their
    // boxes stay in the drawing.
    EXPECT_EQ(TTestAccess::UndoSteps(cad), 3u);
    EXPECT_GE(changes, 5);
    ASSERT_TRUE(cad.Undo());
    ASSERT_TRUE(cad.Undo());
    EXPECT_TRUE(cad.CanRedo());
    Rect(300, 300, 20, 20);
    EXPECT_FALSE(cad.CanRedo());
    EXPECT_EQ(cad.RedoActionName(), "");
    // Two undos took five boxes to three, and the new one makes four. Its step discards the two
    // that could be redone, leaving two to undo: the third box and the new one. Undoing both gives
    // two boxes, which no remaining step can remove.
    EXPECT_EQ(cad.ShapeCount(), 4);
    ASSERT_TRUE(cad.Undo());
    ASSERT_TRUE(cad.Undo());
    EXPECT_FALSE(cad.Undo());   // the third was the oldest kept
    EXPECT_EQ(cad.ShapeCount(), 2);

    // A bound of zero switches the history off: it empties both sides at once, and the box added
    // afterwards leaves no step.
    cad.SetUndoRedoSize(0);
    EXPECT_FALSE(cad.CanUndo());
    EXPECT_FALSE(cad.CanRedo());
    Rect(400, 400, 20, 20);
    EXPECT_FALSE(cad.CanUndo());
}

TEST_F(UndoTest, UndoSelectsTheShapesTheStepConcernedAndKeepsPointersToShapesThatStay) {
    TMyShape* a = Rect(50, 50, 40, 40);
    TMyShape* b = Rect(150, 50, 40, 40);
    Select({a, b});
    ASSERT_TRUE(cad.NudgeSelection(10, 0));
    // Emptied on purpose, so that the two selected shapes counted after the undo can have been
    // selected by the undo alone.
    cad.ClearSelection();
    ASSERT_TRUE(cad.Undo());
    EXPECT_EQ(a->Points()[0], (TMyPoint{50, 50}));   // the same objects, written over in place
    EXPECT_EQ(b->Points()[0], (TMyPoint{150, 50}));
    EXPECT_EQ(cad.SelectedCount(), 2);
}

TEST_F(UndoTest, HostEventsFireAndAHostThatChangesTheDrawingInThemBreaksNothing) {
    TMyShape* a = Rect(50, 50, 40, 40);
    const int no = a->ShapeNo();
    std::vector<std::string> log;
    // The handlers are set after the box was added, so the log starts with the undo. It holds
    // numbers, not pointers, because redo makes the shape again under its old number.
    cad.OnShapeDeleted = [&](TMyShape* s) { log.push_back("deleted " + std::to_string(s->ShapeNo())); };
    cad.OnShapeAdded = [&](TMyShape*& s, int) { log.push_back("added " + std::to_string(s->ShapeNo())); };
    ASSERT_TRUE(cad.Undo());   // the add goes
    ASSERT_TRUE(cad.Redo());   // and comes back
    EXPECT_EQ(log, (std::vector<std::string>{"deleted " + std::to_string(no), "added " + std::to_string(no)}));

    // A host that deletes another shape while hearing of the undo: the step no longer fits
    // the drawing, so nothing is put back and the history goes.
    Rect(200, 200, 40, 40);
    TMyShape* c = Rect(300, 300, 40, 40);
    const int cNo = c->ShapeNo();
    cad.OnShapeDeleted = [&](TMyShape*) {
        cad.OnShapeDeleted = nullptr;
        cad.DeleteShape(0 == cNo ? 1 : (cad.ShapeAt(0)->ShapeNo()), true);
    };
    // Undoing the last add means deleting c, and that fires the handler, which deletes the shape
    // at index 0. Undo then answers false and c is still found. Of the three boxes two are left,
    // and undoing the host's own deletion brings back the third.
    EXPECT_FALSE(cad.Undo());
    EXPECT_NE(cad.FindShapeByNo(cNo), nullptr);
    EXPECT_EQ(cad.ShapeCount(), 2);
    // The host's own deletion is a step of its own that can be undone.
    EXPECT_TRUE(cad.Undo());
    EXPECT_EQ(cad.ShapeCount(), 3);
}

TEST_F(UndoTest, ADrawingLoadedOrChangedAroundTheControlStartsAFreshHistory) {
    Rect(50, 50, 40, 40);
    const auto bytes = Bytes();
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // Writing leaves the position at the end of the data; loading has to start from the beginning.
    m.SetPosition(0);
    cad.LoadFromStream(m);
    EXPECT_FALSE(cad.CanUndo());

    // A host's own handle move records a change outside any operation: it is a step too.
    TMyShape* s = cad.ShapeAt(0);
    // Stands in for the press that would normally choose the handle. Corner 2 of the box is
    // (90,90), the point the move starts from.
    TTestAccess::HotIndex(*s) = 2;
    s->MoveHotPoint({90, 90}, {120, 130});
    const auto moved = Bytes();
    ASSERT_TRUE(cad.CanUndo());
    ASSERT_TRUE(cad.Undo());
    EXPECT_EQ(Bytes(), bytes);
    ASSERT_TRUE(cad.Redo());
    EXPECT_EQ(Bytes(), moved);
}

// ---------------------------------------------------------------- randomized session

// The drawing in the bytes, shape by shape, as text: what a failure shows.
std::string Describe(const std::vector<std::uint8_t>& Bytes) {
    // Loads the bytes into a control of its own, so describing a snapshot does not touch the
    // drawing or the history under test. Equal descriptions do not prove equal bytes, since
    // coordinates are printed to six decimals and not every property is listed; the callers
    // therefore compare the bytes as well.
    TDeDUV c;
    TMemoryStream m;
    m.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    m.SetPosition(0);
    c.LoadFromStream(m);
    std::string out = "next " + std::to_string(c.NextShapeNo()) + " layers " + std::to_string(c.LayerCount()) + "\n";
    for (TMyShape* s : c.Shapes()) {
        out += std::to_string(s->Index()) + " " + s->ClassName() + " no " + std::to_string(s->ShapeNo()) + " '" + s->Name() +
               "' parent " + std::to_string(s->Parent()) + " children";
        for (int k : s->Children()) out += " " + std::to_string(k);
        out += " lines";
        for (int k : s->LinkLines()) out += " " + std::to_string(k);
        if (s->IsLinkLine()) {
            const auto* l = static_cast<const TMyLinkLine*>(s);
            out += " ends " + std::to_string(l->StartShape()) + ":" + std::to_string(l->StartLink()) + " " +
                   std::to_string(l->EndShape()) + ":" + std::to_string(l->EndLink());
        }
        out += " pts";
        for (const TMyPoint& p : s->Points()) out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        out += " links " + std::to_string(s->LinkPoints().size()) + " angle " + std::to_string(s->Angle()) + "\n";
    }
    return out;
}

// What the hover scan answers when it asks every shape, top down.
TMyShape* ScanTopmost(TDeDUV& cad, const TPoint& P) {
    for (int i = cad.ShapeCount() - 1; i >= 0; --i) {
        TMyShape* s = cad.ShapeAt(i);
        // Going down from the highest index makes the first match the topmost. Shapes inside a
        // group are passed over, so a group is found as a whole, and shapes on hidden layers do
        // not count.
        if (!s->InGroup() && cad.IsLayerVisible(s->LayerId()) && s->ContainsPoint(cad.Canvas(), P)) return s;
    }
    return nullptr;
}

// Each parameter is a seed for one session. The helpers pick shapes at random, RandomStep() makes
// one edit, and CheckHover() compares the control's quick answers with a full scan.
class UndoSessionTest : public UndoTest, public ::testing::WithParamInterface<unsigned> {
protected:
    std::mt19937 rng;
    // Every random choice goes through here, so a seed replays its session. The standard leaves
    // the distribution's algorithm open, so another standard library may give a different session
    // for the same seed.
    int Uni(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // Picks among shapes outside any group, or gives null in an empty drawing. RandomStep() asks
    // for one when there are at least four shapes, and then there is a top one, so its callers do
    // not test for null.
    TMyShape* AnyTop() {
        std::vector<TMyShape*> tops;
        for (TMyShape* s : cad.Shapes())
            if (s->Parent() == -1) tops.push_back(s);
        return tops.empty() ? nullptr : tops[static_cast<size_t>(Uni(0, static_cast<int>(tops.size()) - 1))];
    }
    // Members of groups are included, so a session also connects lines to shapes inside groups.
    // Link lines are left out, and the answer is null when nothing else has link points.
    TMyShape* AnyWithLinkPoints() {
        std::vector<TMyShape*> v;
        for (TMyShape* s : cad.Shapes())
            if (!s->LinkPoints().empty() && !s->IsLinkLine()) v.push_back(s);
        return v.empty() ? nullptr : v[static_cast<size_t>(Uni(0, static_cast<int>(v.size()) - 1))];
    }
    TPoint CentreOf(TMyShape* s) {
        TMyPoint tl, br;
        s->GetTopLeft(tl);
        s->GetBottomRight(br);
        return {static_cast<int>((tl.x + br.x) / 2), static_cast<int>((tl.y + br.y) / 2)};
    }
    // Draws its probe points from the same generator as the edits, so changing the number of
    // probes changes every later step of a seed. It also leaves the selecting tool chosen.
    void CheckHover() {
        cad.SetShapeTool(SpSelecting);
        for (int k = 0; k < 6; ++k) {
            const TPoint p{Uni(0, 799), Uni(0, 599)};
            cad.DoMouseMove(0, p.X, p.Y);
            ASSERT_EQ(cad.ShapeUnderMouse(), ScanTopmost(cad, p)) << "hover at " << p.X << "," << p.Y;
            // Picking: every shape a press there would hit is among the index's candidates.
            TMyShapeNo candidates;
            // The index may name shapes that the press does not hit, but it must not leave out one
            // that it does. The search below needs the candidates in ascending order.
            cad.ShapeIndex().ShapesAt(p, candidates);
            for (int i = 0; i < cad.ShapeCount(); ++i) {
                TMyShape* t = cad.ShapeAt(i);
                if (t->InGroup() || !cad.HitTestShape(cad.Canvas(), t, p)) continue;
                ASSERT_TRUE(std::binary_search(candidates.begin(), candidates.end(), i)) << "a press at " << p.X << ","
                                                                                         << p.Y << " hits shape " << i;
            }
        }
    }
    // One random edit; its name.
    std::string RandomStep() {
        // The previous step may have left a drawing or rotating tool chosen, so each edit starts
        // from the selecting tool and changes it where needed.
        cad.SetShapeTool(SpSelecting);
        // With fewer than four shapes the choice is limited to the two kinds that add one, so the
        // other cases find shapes to work on. Otherwise all sixteen values are equally likely; 11
        // and 12 both connect, which doubles that edit's share, and 15 falls to the default.
        const int kind = cad.ShapeCount() < 4 ? Uni(0, 1) : Uni(0, 15);
        const int x = Uni(20, 700), y = Uni(20, 500);
        switch (kind) {
            case 0: {
                static const TDrawTool tools[] = {SpRectangle, SpEllipse, SpText};
                const TDrawTool tool = tools[Uni(0, 2)];
                const float w = static_cast<float>(Uni(20, 90)), h = static_cast<float>(Uni(20, 90));
                cad.AddShapeByCode(&cad, tool, "", {{float(x), float(y)}, {x + w, float(y)}, {x + w, y + h}, {float(x), y + h}},
                                   Uni(0, 3) == 0 ? 0.5 : 0, "info");
                return "add by code";
            }
            case 1: {
                static const TDrawTool tools[] = {SpRectangle, SpEllipse, SpLine, SpRuleLine};
                cad.SetShapeTool(tools[Uni(0, 3)]);
                Drag({x, y}, {x + Uni(10, 90), y + Uni(10, 90)});
                return "add by tool";
            }
            case 2: {
                TMyShape* s = AnyTop();
                const TPoint c = CentreOf(s);
                // The press goes by position, not by shape: another shape lying above this centre
                // may be the one that moves. That is fine here, as the session judges the drawing
                // and not which shape was meant.
                Drag(c, {c.X + Uni(-40, 40), c.Y + Uni(-40, 40)});
                return "move";
            }
            case 3: {
                TMyShape* s = AnyTop();
                Select({s});
                TMyPoint br;
                s->GetBottomRight(br);
                Drag({static_cast<int>(br.x), static_cast<int>(br.y)}, {static_cast<int>(br.x) + Uni(-20, 30), static_cast<int>(br.y) + Uni(-20, 30)});
                return "resize";
            }
            case 4: {
                TMyShape* s = AnyTop();
                cad.SetShapeTool(SpRotateSelecting);
                Select({s});
                TMyPoint tl;
                s->GetTopLeft(tl);
                Drag({static_cast<int>(tl.x), static_cast<int>(tl.y)}, {static_cast<int>(tl.x) + Uni(-30, 30), static_cast<int>(tl.y) + Uni(5, 30)});
                return "rotate";
            }
            case 5: {
                TMyShape* s = AnyTop();
                if (Uni(0, 1)) s->SetIsFlipHorz(true);
                else s->SetIsFlipVert(true);
                return "flip";
            }
            case 6: {
                TMyShape* s = AnyTop();
                switch (Uni(0, 3)) {
                    case 0: cad.BringToFront(s, true); break;
                    case 1: cad.SendToBack(s, true); break;
                    case 2: Select({s}); cad.BringForwardOneStep(); break;
                    default: Select({s}); cad.SendBackwardOneStep(); break;
                }
                return "restack";
            }
            case 7: {
                // The three picks may coincide, so the selection can be as small as one shape. The
                // results of these calls are ignored because a refusal is a valid outcome: the
                // test body then expects an unchanged drawing.
                Select({AnyTop(), AnyTop(), AnyTop()});
                if (Uni(0, 1)) cad.AlignSelection(static_cast<TAlign>(Uni(0, 5)));
                else cad.DistributeSelection(Uni(0, 1) == 1);
                return "arrange";
            }
            case 8: {
                Select({AnyTop()});
                if (Uni(0, 2) == 0) cad.AddToSelection(AnyTop());
                cad.DeleteSelection();
                return "delete";
            }
            case 9: {
                Select({AnyTop(), AnyTop(), AnyTop()});
                cad.GroupSelection(Uni(0, 1) == 1);
                return "group";
            }
            case 10: {
                std::vector<TMyShape*> groups;
                for (TMyShape* s : cad.Shapes())
                    if (s->Parent() == -1 && IsGroupKind(s)) groups.push_back(s);
                if (groups.empty()) return "no group";
                Select({groups[static_cast<size_t>(Uni(0, static_cast<int>(groups.size()) - 1))]});
                cad.UngroupSelection();
                return "ungroup";
            }
            case 11:
            case 12: {
                TMyShape* a = AnyWithLinkPoints();
                TMyShape* b = AnyWithLinkPoints();
                if (!a || !b || a == b) return "no connection";
                cad.SetShapeTool(SpLinkLine);
                Drag(LinkPointOf(a, Uni(0, static_cast<int>(a->LinkPoints().size()) - 1)),
                     LinkPointOf(b, Uni(0, static_cast<int>(b->LinkPoints().size()) - 1)));
                return "connect";
            }
            case 13: {
                // To the middle of some link line's segment: a junction splits it.
                std::vector<TMyShape*> lines;
                // The exact class name keeps out other kinds of link line, and two points are
                // needed because the first segment is read below.
                for (TMyShape* s : cad.Shapes())
                    if (s->IsLinkLine() && s->PointCount() >= 2 && s->ClassName() == "TMyLinkLine") lines.push_back(s);
                TMyShape* a = AnyWithLinkPoints();
                if (lines.empty() || !a) return "no split";
                TMyShape* l = lines[static_cast<size_t>(Uni(0, static_cast<int>(lines.size()) - 1))];
                const TMyPoint p0 = l->Points()[0], p1 = l->Points()[1];
                cad.SetShapeTool(SpLinkLine);
                Drag(LinkPointOf(a, 0), {static_cast<int>((p0.x + p1.x) / 2), static_cast<int>((p0.y + p1.y) / 2)});
                return "split";
            }
            case 14: {
                Select({AnyTop(), AnyTop()});
                cad.NudgeSelection(Uni(-3, 3), Uni(-3, 3));
                return "nudge";
            }
            default: {
                Select({AnyTop(), AnyTop()});
                // Both ways add copies of the selection; the second takes it through its byte form
                // and back.
                if (Uni(0, 1)) cad.DuplicateSelection();
                else cad.PasteBytes(cad.SelectionBytes());
                return "paste";
            }
        }
    }
};

TEST_P(UndoSessionTest, UndoingEverythingGivesTheStartAndRedoingEverythingTheEnd) {
    rng.seed(GetParam());
    // The two lists run in parallel: names[k] is the edit that led from states[k - 1] to
    // states[k], and entry 0 is the drawing before any edit.
    std::vector<std::vector<std::uint8_t>> states{Bytes()};
    std::vector<std::string> names{"start"};
    for (int step = 0; step < 250; ++step) {
        const size_t done = TTestAccess::UndoDone(cad);
        const std::string what = RandomStep();
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        ASSERT_EQ(TTestAccess::UndoMisses(cad), 0);
        auto now = Bytes();
        // A growing count shows that the edit was recorded, and then it must be exactly one step.
        // This works while the history is not full, for at the bound the count would stop rising.
        // An edit that recorded nothing must have left the drawing as it was.
        if (TTestAccess::UndoDone(cad) > done) {
            ASSERT_EQ(TTestAccess::UndoDone(cad), done + 1);
            states.push_back(std::move(now));
            names.push_back(what);
        } else {
            // The description is compared first so that a failure shows which shape differs; the
            // bytes then catch what the text does not show.
            ASSERT_EQ(Describe(now), Describe(states.back())) << "the drawing changed without an undo step";
            ASSERT_EQ(now, states.back()) << "the drawing changed without an undo step";
        }
        // A fatal failure inside a helper ends just the helper, so this wrapper is what stops the
        // session.
        ASSERT_NO_FATAL_FAILURE(CheckHover());
    }
    // Stops at 1 because undoing step k gives states[k - 1]. The hover checks on every tenth step
    // run between undos, so they also show that mouse moves neither record a step nor lose the
    // redo side.
    for (size_t k = states.size() - 1; k > 0; --k) {
        SCOPED_TRACE("undoing " + std::to_string(k) + ": " + names[k]);
        ASSERT_TRUE(cad.Undo());
        ASSERT_EQ(Describe(Bytes()), Describe(states[k - 1]));
        ASSERT_EQ(Bytes(), states[k - 1]);
        if (k % 10 == 0) {
            ASSERT_NO_FATAL_FAILURE(CheckHover());
        }
    }
    // There is one state per recorded step besides the start, so after the loop the history must
    // be exhausted; a step left over would be one the session had not counted.
    EXPECT_FALSE(cad.CanUndo());
    for (size_t k = 1; k < states.size(); ++k) {
        SCOPED_TRACE("redoing " + std::to_string(k) + ": " + names[k]);
        ASSERT_TRUE(cad.Redo());
        ASSERT_EQ(Describe(Bytes()), Describe(states[k]));
        ASSERT_EQ(Bytes(), states[k]);
        if (k % 10 == 0) {
            ASSERT_NO_FATAL_FAILURE(CheckHover());
        }
    }
    EXPECT_FALSE(cad.CanRedo());
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoSessionTest, ::testing::Values(1u, 2u, 3u, 4u, 5u));

}  // namespace
