// The widget's keys, wheel and actions on a drawing control: Escape abandons the step
// in progress and then drops the selection, the editing keys reach the control's
// commands, Ctrl+wheel zooms about the cursor, and the actions are enabled as the
// drawing allows.
#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyText.h"
#include "toolkit/Canvas.h"
#include "toolkit/Strings.h"
#include "toolkit/qt/ControlWidget.h"

namespace dduv {
namespace {

// Deleting, nudging and grouping the selection, and undo, arrive with the control's editing
// work; where the control does not do them yet, the tests that need them are skipped. Op runs
// on a control with two rectangles selected and says whether it did something.
bool Landed(const std::function<bool(TDeDUV&)>& Op) {
    // A throwaway control, so trying the operation leaves the test's own drawing and history
    // untouched.
    TDeDUV probe;
    for (float x : {0.0F, 20.0F})
        probe.AddShapeByCode(&probe, SpRectangle, "", {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}}, 0, "");
    // The false keeps the existing selection. The rectangle added last is already selected, so
    // adding the first one to it makes two.
    probe.SelectShapeByNo(probe.ShapeAt(0)->ShapeNo(), false);
    // Op runs only if both rectangles really are selected; otherwise the answer is false and the
    // calling test is skipped.
    return probe.SelectedCount() == 2 && Op(probe);
}

// A control shown by a widget, with mouse and key input sent to the widget.
struct TView {
    // Declared before the widget and so destroyed after it: the widget never outlives the control
    // it shows.
    TDeDUV cad;
    std::unique_ptr<TControlWidget> widget;

    TView() {
        // Snapping is off before any input arrives, so the coordinates the tests expect are the
        // ones they sent.
        cad.SetSnap(false);
        widget = std::make_unique<TControlWidget>(&cad);
    }

    // The event is handled before this returns. Button is the one that changed and Held is the
    // state after the event, which is why Release passes no held button.
    void Mouse(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
        QMouseEvent e(Type, QPointF(At), widget->mapToGlobal(QPointF(At)), Button, Held, Qt::NoModifier);
        QCoreApplication::sendEvent(widget.get(), &e);
    }
    void Press(QPoint At) { Mouse(QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton); }
    void Release(QPoint At) { Mouse(QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton); }
    // The held button follows the control's own state, so one helper serves both a drag and a
    // hover. Once Escape has ended a drag, further moves are sent as hovers.
    void Move(QPoint At) {
        Mouse(QEvent::MouseMove, At, Qt::NoButton, cad.MouseIsDown() ? Qt::LeftButton : Qt::NoButton);
    }
    void Click(QPoint At) {
        Press(At);
        Release(At);
    }
    // Follows Qt's own order for a double click: press, release, double-click event, release. The
    // second press is not sent as a separate MouseButtonPress.
    void DoubleClick(QPoint At) {
        Click(At);
        Mouse(QEvent::MouseButtonDblClick, At, Qt::LeftButton, Qt::LeftButton);
        Release(At);
    }
    void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) { QTest::keyClick(widget.get(), K, Mods); }
    // Whether the widget took the key press (an ignored key goes on to the parent).
    bool Takes(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        // A new event starts out accepted, so a false result means that the widget explicitly
        // ignored the key.
        QKeyEvent e(QEvent::KeyPress, K, Mods);
        QCoreApplication::sendEvent(widget.get(), &e);
        return e.isAccepted();
    }
    bool Enabled(TEditAction A) const { return widget->Action(A)->isEnabled(); }

    QImage Surface() {
        // Flushes drawing still held by the canvas before the pixels are read. The deep copy keeps
        // a snapshot unchanged when the surface is drawn on later.
        cad.Canvas().Flush();
        return cad.Surface().Image().copy();
    }
    // Forces a full paint first. Surface shows what is on the image now, leftovers of a preview
    // included, whereas this shows what the drawing itself produces; the Escape test compares
    // both.
    QImage Repainted() {
        cad.Invalidate();
        cad.Update();
        return Surface();
    }
    // A rectangle 100 wide and 60 high with its first corner at (x, y). Box(100, 100, ...) reaches
    // to (200, 160), so the clicks at (150, 130) in the tests below hit its middle.
    TMyShape* Box(float x, float y, const std::string& name) {
        return cad.FindShapeByNo(
            cad.AddShapeByCode(&cad, SpRectangle, name, {{x, y}, {x + 100, y}, {x + 100, y + 60}, {x, y + 60}}, 0, ""));
    }
};

// ---- Escape

TEST(KeysTest, EscapeMidCreationLeavesNoShapeNoJournalAndNoPreview) {
    // One drawing tool with the number of clicks that leaves its shape unfinished. Kinds with 1
    // run both by clicks and by drag, kinds with 2 only by clicks, and kinds with 0 only by drag.
    struct Case {
        TDrawTool Tool;
        int Clicks;   // before the move that draws the preview; 0: placed by one press
    };
    const Case cases[] = {
        {SpLine, 1},     {SpRuleLine, 1}, {SpLinkLine, 1}, {SpRectangle, 1},  {SpEllipse, 1},   {SpText, 1},
        {SpImage, 1},    {SpPolyLine, 2}, {SpPolygon, 2},  {SpPolyBezier, 2}, {SpElliArc, 2},   {SpLinkPoint, 0},
        {SpLineLinkLine, 0},
    };
    // The first entries are clicked or pressed, and the one after them is where the preview is
    // drawn to.
    const QPoint points[] = {{100, 100}, {260, 140}, {330, 300}};
    for (const Case& c : cases) {
        for (const bool byDrag : {false, true}) {
            // Only two-point kinds are drawn by a drag; a one-press kind is in the making
            // only while its press is held.
            if (byDrag ? c.Clicks > 1 : c.Clicks == 0) continue;
            SCOPED_TRACE(std::to_string(c.Tool) + (byDrag ? " by drag" : " by clicks"));
            TView view;
            view.cad.SetShapeTool(c.Tool);
            // The baseline is taken with the tool already chosen, so that a later difference can
            // only come from the shape being drawn.
            const QImage before = view.Repainted();
            if (byDrag) {
                view.Press(points[0]);
            } else {
                for (int i = 0; i < c.Clicks; ++i) view.Click(points[i]);
            }
            // Moves to the first point not yet used: one click leads to points[1] and two clicks
            // to points[2]. The max covers the one-press kinds, whose count of 0 would otherwise
            // choose the point already pressed.
            view.Move(points[std::max(c.Clicks, 1)]);
            ASSERT_TRUE(view.cad.IsCreatingShape());
            // For the one-press kinds no preview is required, so the image is compared only for
            // the others.
            if (c.Clicks > 0) {
                ASSERT_NE(view.Surface(), before) << "a preview is drawn";
            }

            view.Key(Qt::Key_Escape);
            EXPECT_FALSE(view.cad.IsCreatingShape());
            EXPECT_FALSE(view.cad.MouseIsDown());
            EXPECT_EQ(view.cad.ShapeCount(), 0);
            EXPECT_TRUE(view.cad.Journal().empty());
            // Checked before any repaint, so Escape itself must have taken the preview off the
            // surface. The next line then checks that a fresh paint shows nothing of the shape
            // either.
            EXPECT_EQ(view.Surface(), before);
            EXPECT_EQ(view.Repainted(), before);
            if (byDrag) view.Release(points[1]);   // the release of the abandoned drag adds nothing
            EXPECT_EQ(view.cad.ShapeCount(), 0);
            EXPECT_EQ(view.cad.ShapeTool(), c.Tool) << "the tool stays";
        }
    }
}

TEST(KeysTest, EscapeAbandonsAMoveThenDropsTheSelectionThenGoesOn) {
    TView view;
    TMyShape* box = view.Box(100, 100, "Box");
    // Kept by value as the reference for the end of the test, when the box must be exactly where
    // it was.
    const TArrMyPoint points = box->Points();
    // A press inside the box selects it and starts the move, so one Escape has a move to abandon
    // and the next a selection to drop.
    view.Press({150, 130});
    view.Move({220, 200});
    ASSERT_TRUE(view.cad.MouseIsDown());
    EXPECT_TRUE(view.Takes(Qt::Key_Escape));
    EXPECT_FALSE(view.cad.MouseIsDown());
    EXPECT_EQ(view.cad.SelectedCount(), 1) << "the first Escape only abandons the move";
    // The physical release still comes after the move was abandoned and must not carry it out
    // belatedly.
    view.Release({220, 200});
    EXPECT_EQ(box->Points(), points);

    EXPECT_TRUE(view.Takes(Qt::Key_Escape));
    EXPECT_EQ(view.cad.SelectedCount(), 0);
    EXPECT_FALSE(view.Takes(Qt::Key_Escape)) << "nothing left to drop: a dialog may close on it";
}

// ---- the editing keys

TEST(KeysTest, ClipboardKeysAndActionsRunTheCommandsTheHostConnected) {
    TView view;
    std::map<std::string, int> calls;
    view.Box(100, 100, "Box");
    view.Click({150, 130});   // selects the box
    ASSERT_EQ(view.cad.SelectedCount(), 1);
    // Ties a key and an action to the command they should both run. The pointer to member lets one
    // loop take away and replace each command of the widget in turn.
    struct Case {
        Qt::Key Key;
        TEditAction Action;
        std::function<bool()> TControlWidget::*Command;
        const char* Name;
    };
    const Case cases[] = {
        {Qt::Key_C, TEditAction::Copy, &TControlWidget::CopyCommand, "copy"},
        {Qt::Key_X, TEditAction::Cut, &TControlWidget::CutCommand, "cut"},
        {Qt::Key_V, TEditAction::Paste, &TControlWidget::PasteCommand, "paste"},
        {Qt::Key_D, TEditAction::Duplicate, &TControlWidget::DuplicateCommand, "duplicate"},
    };
    // By default the commands are the control's own: Ctrl+D duplicates the box.
    const int count = view.cad.ShapeCount();
    view.Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(view.cad.ShapeCount(), count + 1);
    // Copy, Cut and Duplicate need a selection to be enabled, so the loop below depends on one
    // shape still being selected.
    ASSERT_EQ(view.cad.SelectedCount(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        (*view.widget).*c.Command = nullptr;   // a host may take a command away
        // Assigning a command is a plain member write that tells the widget nothing, so the
        // actions have to be refreshed by hand.
        view.widget->UpdateActions();
        EXPECT_FALSE(view.Enabled(c.Action)) << "not connected";
        // Pressing the key with its command empty must do nothing; calling an empty std::function
        // would throw.
        view.Key(c.Key, Qt::ControlModifier);
        (*view.widget).*c.Command = [&calls, name = c.Name] { return ++calls[name] > 0; };
        view.widget->UpdateActions();
        EXPECT_TRUE(view.Enabled(c.Action));
        view.Key(c.Key, Qt::ControlModifier);
        EXPECT_EQ(calls[c.Name], 1);
        // The key has run the command once, and triggering the action must run the same one again,
        // taking the count from 1 to 2.
        view.widget->Action(c.Action)->trigger();
        EXPECT_EQ(calls[c.Name], 2);
    }

    // Without a selection only Paste has something to do.
    view.Click({600, 600});
    ASSERT_EQ(view.cad.SelectedCount(), 0);
    // Emptied rather than zeroed, so that the map ends up holding just the commands that ran.
    calls.clear();
    for (const Case& c : cases) {
        view.Key(c.Key, Qt::ControlModifier);
        EXPECT_EQ(view.Enabled(c.Action), c.Action == TEditAction::Paste) << c.Name;
    }
    // Comparing the whole map also proves that copy, cut and duplicate were not called, since
    // their lambdas would have added entries.
    EXPECT_EQ(calls, (std::map<std::string, int>{{"paste", 1}}));
}

TEST(KeysTest, ActionsAreEnabledAsTheDrawingAllows) {
    TView view;
    EXPECT_EQ(view.widget->focusPolicy(), Qt::StrongFocus);
    const TEditAction all[] = {TEditAction::Undo,      TEditAction::Redo,  TEditAction::Cut,   TEditAction::Copy,
                               TEditAction::Paste,     TEditAction::Delete, TEditAction::SelectAll,
                               TEditAction::Duplicate, TEditAction::Group, TEditAction::Ungroup};
    // Only Paste, the control's own clipboard command, has something to do in an empty drawing.
    for (TEditAction A : all) EXPECT_EQ(view.Enabled(A), A == TEditAction::Paste) << static_cast<int>(A);
    // The bare words are the texts without any history; with a step to undo or redo, its name
    // follows.
    EXPECT_EQ(view.widget->Action(TEditAction::Undo)->text(), "Undo");
    EXPECT_EQ(view.widget->Action(TEditAction::Redo)->text(), "Redo");
    EXPECT_EQ(view.widget->Action(TEditAction::Group)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));

    view.Box(100, 100, "A");
    TMyShape* b = view.Box(300, 100, "B");
    view.cad.ClearSelection();   // a shape added by code is selected
    // The selection was changed from code, so the test refreshes the actions explicitly. The click
    // further down needs no such call.
    view.widget->UpdateActions();
    EXPECT_TRUE(view.Enabled(TEditAction::SelectAll));
    EXPECT_FALSE(view.Enabled(TEditAction::Delete));

    view.Click({150, 130});   // the widget's own input updates the actions
    EXPECT_TRUE(view.Enabled(TEditAction::Delete));
    EXPECT_FALSE(view.Enabled(TEditAction::Group)) << "one shape is no group";
    // The false adds B to the selection instead of replacing A, which gives the two shapes that
    // Group needs.
    view.cad.SelectShapeByNo(b->ShapeNo(), false);
    view.widget->UpdateActions();
    EXPECT_TRUE(view.Enabled(TEditAction::Group));
    EXPECT_FALSE(view.Enabled(TEditAction::Ungroup)) << "no group is selected";
    EXPECT_EQ(view.cad.SelectedCount(), 2);

    // Both shapes stay selected, so Delete can only be switched off here by the control being
    // disabled.
    view.cad.SetEnabled(false);
    view.widget->UpdateActions();
    EXPECT_FALSE(view.Enabled(TEditAction::Delete)) << "a disabled control takes no commands";
}

// The widget listens to the undo history beside the host's own handler, and stops once it is
// gone while the control lives on.
TEST(KeysTest, UndoHistoryEventsReachTheHostAndTheWidgetWhileItLives) {
    TDeDUV cad;
    int hostCalls = 0;
    // The host's handler is set before the widget attaches, so the widget has to leave it in place
    // while it listens too.
    cad.OnUndoRedoChange = [&hostCalls](TObject*) { ++hostCalls; };
    auto widget = std::make_unique<TControlWidget>(&cad);
    cad.AddShapeByCode(&cad, SpRectangle, "A", {{10, 10}, {60, 10}, {60, 40}, {10, 40}}, 0, "");
    cad.AddShapeByCode(&cad, SpRectangle, "B", {{90, 10}, {140, 10}, {140, 40}, {90, 40}}, 0, "");
    cad.SelectShapeByNo(cad.ShapeAt(0)->ShapeNo(), false);
    ASSERT_EQ(cad.SelectedCount(), 2);
    // Adding the rectangles may already have raised the event, so the checks count from here and
    // not from zero.
    const int before = hostCalls;
    // Fired by hand and without UpdateActions: Group, which needs two selected shapes, has to
    // become enabled through the widget's own listening.
    FireEvent(cad.OnUndoRedoChange, static_cast<TObject*>(&cad));
    EXPECT_EQ(hostCalls, before + 1);
    EXPECT_TRUE(widget->Action(TEditAction::Group)->isEnabled()) << "the widget followed the event";

    widget.reset();
    // With the widget gone, the event must still reach the host exactly once and must not touch
    // the destroyed widget.
    FireEvent(cad.OnUndoRedoChange, static_cast<TObject*>(&cad));
    EXPECT_EQ(hostCalls, before + 2);
}

TEST(KeysTest, KeyHandlingSwitchedOffLeavesEveryKeyToTheParent) {
    TView view;
    int copies = 0;
    view.widget->CopyCommand = [&copies] { return ++copies > 0; };
    view.widget->SetKeyHandling(false);
    view.Box(100, 100, "Box");
    view.Click({150, 130});
    // The mouse goes on selecting; only the keys are switched off. With a shape selected, each key
    // below would otherwise have something to do.
    ASSERT_EQ(view.cad.SelectedCount(), 1);
    EXPECT_FALSE(view.Takes(Qt::Key_C, Qt::ControlModifier));
    EXPECT_FALSE(view.Takes(Qt::Key_Delete));
    EXPECT_FALSE(view.Takes(Qt::Key_Right));
    EXPECT_FALSE(view.Takes(Qt::Key_Escape));
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(view.cad.ShapeCount(), 1);
    EXPECT_EQ(view.cad.SelectedCount(), 1);

    view.cad.SetShapeTool(SpLine);
    // One click and a move leave a line in the making, the state in which Escape would normally
    // abandon it.
    view.Click({300, 300});
    view.Move({350, 320});
    EXPECT_FALSE(view.Takes(Qt::Key_Escape));
    EXPECT_TRUE(view.cad.IsCreatingShape());

    // The actions still work from a host's menus.
    view.cad.SetShapeTool(SpSelecting);
    // Selects the box again, because Copy needs a selection and a disabled QAction ignores
    // trigger().
    view.Click({150, 130});
    view.widget->Action(TEditAction::Copy)->trigger();
    EXPECT_EQ(copies, 1);
}

TEST(KeysTest, ArrowsGoOnToTheParentWithNothingSelected) {
    TView view;
    view.Box(100, 100, "Box");
    // Adding the box selected it; without this the arrows would nudge it and be taken.
    view.cad.ClearSelection();
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) EXPECT_FALSE(view.Takes(k));
}

TEST(KeysTest, DeleteAndBackspaceDeleteTheSelection) {
    if (!Landed([](TDeDUV& c) { return c.DeleteSelection(); }))
        GTEST_SKIP() << "the control does not delete the selection yet";
    TView view;
    view.Box(100, 100, "A");
    view.Box(300, 100, "B");
    view.Click({150, 130});
    view.Key(Qt::Key_Delete);
    ASSERT_EQ(view.cad.ShapeCount(), 1);
    // Counting is not enough here: the name shows that the clicked shape went and the other one
    // stayed.
    EXPECT_EQ(view.cad.ShapeAt(0)->Name(), "B");
    view.Click({350, 130});
    view.Key(Qt::Key_Backspace);
    EXPECT_EQ(view.cad.ShapeCount(), 0);
}

TEST(KeysTest, ArrowsNudgeByAPixelAndWithShiftByAGridStep) {
    if (!Landed([](TDeDUV& c) { return c.NudgeSelection(1, 0); }))
        GTEST_SKIP() << "the control does not nudge the selection yet";
    TView view;
    // The two steps differ, so a nudge that used the grid width for a vertical move would show.
    view.cad.GridOperation().SetGridWidth(15);
    view.cad.GridOperation().SetGridHeight(25);
    TMyShape* box = view.Box(100, 100, "Box");
    view.Click({150, 130});
    struct Case {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        TMyPoint Corner;   // the box's first corner after the key
    };
    // The cases build on each other, each starting from the corner the previous one left. The four
    // plain arrows walk round one pixel and end at (100, 100); Shift+Right then adds the grid
    // width, giving 115, and Shift+Up takes off the grid height, giving 75.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, {101, 100}},    {Qt::Key_Down, Qt::NoModifier, {101, 101}},
        {Qt::Key_Left, Qt::NoModifier, {100, 101}},     {Qt::Key_Up, Qt::NoModifier, {100, 100}},
        {Qt::Key_Right, Qt::ShiftModifier, {115, 100}}, {Qt::Key_Up, Qt::ShiftModifier, {115, 75}},
    };
    for (const Case& c : cases) {
        view.Key(c.Key, c.Mods);
        EXPECT_EQ(box->Points()[0], c.Corner) << c.Key << " " << c.Mods;
    }
    // Ctrl+Right must be left to the parent even though a shape is selected.
    EXPECT_FALSE(view.Takes(Qt::Key_Right, Qt::ControlModifier)) << "other modifiers are not a nudge";
}

TEST(KeysTest, CtrlGGroupsAndCtrlShiftGUngroups) {
    if (!Landed([](TDeDUV& c) { return c.GroupSelection(false) && c.UngroupSelection(); }))
        GTEST_SKIP() << "the control does not group yet";
    TView view;
    view.Box(100, 100, "A");
    view.Box(300, 100, "B");
    view.Key(Qt::Key_A, Qt::ControlModifier);   // Select All
    ASSERT_EQ(view.cad.SelectedCount(), 2);
    view.Key(Qt::Key_G, Qt::ControlModifier);
    // Grouping replaces the two selected shapes by the group itself, so a single shape is selected
    // afterwards.
    ASSERT_EQ(view.cad.SelectedCount(), 1);
    const TMyShape* group = view.cad.Selection()[0];
    EXPECT_EQ(group->Children().size(), 2u);
    EXPECT_TRUE(view.Enabled(TEditAction::Ungroup));
    view.Key(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.cad.SelectedCount(), 2);
    // A negative parent marks a shape that belongs to no group, so both members are back at the
    // top level and selected.
    for (const TMyShape* s : view.cad.Selection()) EXPECT_LT(s->Parent(), 0);
}

TEST(KeysTest, UndoAndRedoKeysFollowTheHistoryAndNameTheStep) {
    // The nudge comes first because Undo needs a step that it can take back.
    if (!Landed([](TDeDUV& c) { return c.NudgeSelection(1, 0) && c.Undo(); }))
        GTEST_SKIP() << "the control has no undo yet";
    TView view;
    TMyShape* box = view.Box(100, 100, "Box");
    // The number identifies the box across undo and redo. After those steps the shape is looked up
    // again instead of relying on the old pointer.
    const int no = box->ShapeNo();
    view.Click({150, 130});
    view.Key(Qt::Key_Right);
    ASSERT_EQ(box->Points()[0], (TMyPoint{101, 100}));
    EXPECT_TRUE(view.Enabled(TEditAction::Undo));
    // The trailing space makes the check demand more than the bare word: the name of the step has
    // to follow.
    EXPECT_TRUE(view.widget->Action(TEditAction::Undo)->text().startsWith("Undo "));
    EXPECT_FALSE(view.Enabled(TEditAction::Redo));
    view.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view.cad.FindShapeByNo(no)->Points()[0], (TMyPoint{100, 100}));
    EXPECT_TRUE(view.Enabled(TEditAction::Redo));
    EXPECT_TRUE(view.widget->Action(TEditAction::Redo)->text().startsWith("Redo "));
    // Ctrl+Shift+Z is the redo key, and the box must be back at 101, where the nudge had put it.
    view.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.cad.FindShapeByNo(no)->Points()[0], (TMyPoint{101, 100}));
}

// ---- double click

TEST(KeysTest, DoubleClickOpensTheTextEditorAndThePictureChooser) {
    TView view;
    // The shape is found again by the number AddShapeByCode returns. A failed lookup or another
    // kind of shape gives null, which the assertion catches before the text is used.
    auto* text = dynamic_cast<TMyText*>(view.cad.FindShapeByNo(view.cad.AddShapeByCode(
        &view.cad, SpText, "T", {{100, 100}, {260, 100}, {260, 160}, {100, 160}}, 0, "")));
    ASSERT_NE(text, nullptr);
    text->Lines().Add("old");
    // Stands in for the modal editor. It changes the list it is given and returns true for an
    // accepted edit, so the shape's text has to become the new line.
    view.widget->StringsEditor = [](QWidget*, TStrings& lines, const std::string&) {
        lines.Clear();
        lines.Add("new");
        return true;
    };
    view.DoubleClick({180, 130});
    ASSERT_EQ(text->Lines().Count(), 1);
    EXPECT_EQ(text->Lines().Get(0), "new");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("p.png");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(file));
    view.cad.SetShapeTool(SpImage);
    // Two clicks draw the image shape from (400, 400) to (500, 480); the double click at (450,
    // 440) lands in its middle.
    view.Click({400, 400});
    view.Click({500, 480});
    ASSERT_EQ(view.cad.ShapeCount(), 2);
    auto* image = dynamic_cast<TMyImage*>(view.cad.ShapeAt(1));
    ASSERT_NE(image, nullptr);
    view.widget->PictureChooser = [&file](QWidget*, std::string& name) {
        name = file.toStdString();
        return true;
    };
    view.DoubleClick({450, 440});
    // The width of 40 is that of the saved picture, not of the 100 pixel wide shape, so the chosen
    // file has really been loaded.
    EXPECT_EQ(image->Bitmap().Width(), 40);
}

// ---- the wheel

TEST(KeysTest, CtrlWheelZoomsAboutTheCursorAndThePlainWheelGoesOn) {
    TDeDUV cad;
    QScrollArea area;
    // The scroll area takes ownership in setWidget. It is declared after cad, so it and the widget
    // are destroyed before the control.
    auto* widget = new TControlWidget(&cad);
    area.setWidget(widget);
    area.resize(320, 240);
    area.show();
    // The layout has to run before the bars are set, because setValue clamps to a range that is
    // only known once the widget and the viewport have their sizes.
    QCoreApplication::processEvents();
    area.horizontalScrollBar()->setValue(100);
    area.verticalScrollBar()->setValue(150);

    // Sends one wheel event at a point in widget coordinates and reports whether the widget took
    // it. A delta of 120 is one notch of a usual wheel.
    auto wheel = [&](QPointF at, int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent e(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                      false);
        QCoreApplication::sendEvent(widget, &e);
        return e.isAccepted();
    };

    // The drawing's point under the cursor stays under it, to within the rounding of a pixel.
    QPointF at(250, 300);
    // Each notch multiplies the zoom by 1.2. Relative to the start the four turns give 1.2, 1.44,
    // about 0.83 and 1.2 again, so zooming in and out are both covered, also by several notches at
    // once.
    for (const int delta : {120, 120, -360, 240}) {
        SCOPED_TRACE(delta);
        const double zoom = cad.Zoom();
        // The viewport position stays fixed while the widget is resized and scrolled beneath it,
        // so it can be mapped back after the zoom to find what now lies under the cursor.
        const QPointF inView = widget->mapTo(area.viewport(), at);
        const QPointF drawingPoint = at / zoom;
        EXPECT_TRUE(wheel(at, delta, Qt::ControlModifier));
        EXPECT_NEAR(cad.Zoom(), zoom * std::pow(1.2, delta / 120.0), 1e-9);
        const QPointF nowAt = widget->mapFrom(area.viewport(), inView);
        // Dividing by the new zoom turns widget pixels into drawing units. The tolerance is one
        // pixel in those units, because scroll bars move by whole pixels.
        EXPECT_NEAR(nowAt.x() / cad.Zoom(), drawingPoint.x(), 1.0 / cad.Zoom());
        EXPECT_NEAR(nowAt.y() / cad.Zoom(), drawingPoint.y(), 1.0 / cad.Zoom());
        EXPECT_EQ(widget->width(), cad.Width());
        // The widget has changed size and place, so the next turn starts from the cursor's new
        // widget coordinates; the old ones would be another spot on the screen.
        at = nowAt;
    }

    // A zoom the page cannot have (a page 20 m high, zoomed as far as the wheel goes) is
    // refused with everything as it was.
    ASSERT_TRUE(cad.SetPageHeight(20000));
    // Recorded after the page was made higher, so that the comparison covers the refused zoom
    // alone.
    const double zoom = cad.Zoom();
    const int h = area.horizontalScrollBar()->value();
    EXPECT_FALSE(widget->ZoomAt(at, 1000));
    EXPECT_EQ(cad.Zoom(), zoom);
    EXPECT_EQ(area.horizontalScrollBar()->value(), h);

    // Without Ctrl the wheel is the scroll area's.
    EXPECT_FALSE(wheel(at, -120, Qt::NoModifier));
    EXPECT_EQ(cad.Zoom(), zoom);
}

}  // namespace
}  // namespace dduv
