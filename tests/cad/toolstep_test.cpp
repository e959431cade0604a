// Abandoning the mouse step in progress (what Escape does), and the editors a double
// click opens on a text box (its lines) and on an image (a picture file).
#include <gtest/gtest.h>

#include <QImage>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include "TestAccess.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyText.h"
#include "toolkit/Canvas.h"
#include "toolkit/Strings.h"

using namespace dduv;

namespace {

// A host whose string list editor and picture chooser answer as the test says.
class FakeHost : public TControlHost {
public:
    // Both answers follow one convention: the argument is edited in place, true means OK and false
    // means cancelled. An unset function counts as cancelled.
    std::function<bool(TStrings&)> Editor;
    std::function<bool(std::string&)> Chooser;
    std::vector<std::string> EditorSaw;   // the lines the editor opened with
    int EditorCalls = 0, ChooserCalls = 0;
    void InvalidateRect(const TRect&) override {}
    void ShowSurface(const TRect&) override {}
    void SetCursor(TCursor) override {}
    void ConfineCursor(const TRect*) override {}
    TPoint CursorPos() override { return {}; }
    void ShowHint(const TPoint&, const std::string&) override {}
    bool EditStrings(TStrings& Lines, const std::string&) override {
        ++EditorCalls;
        // Cleared on each call, so it holds the latest opening only. The lines are copied before
        // Editor runs, because Editor may change them.
        EditorSaw.clear();
        for (int i = 0; i < Lines.Count(); ++i) EditorSaw.push_back(Lines.Get(i));
        return Editor ? Editor(Lines) : false;
    }
    bool ChoosePictureFile(std::string& FileName) override {
        ++ChooserCalls;
        return Chooser ? Chooser(FileName) : false;
    }
    void SizeChanged() override {}
};

class ToolStepTest : public ::testing::Test {
protected:
    TDeDUV cad;
    FakeHost host;

    void SetUp() override {
        cad.SetSnap(false);
        cad.SetHost(&host);
    }
    // Members are destroyed in reverse order, so host goes before cad. Detaching it here keeps cad
    // from holding a pointer to a destroyed host.
    void TearDown() override { cad.SetHost(nullptr); }

    void Press(int x, int y, TShiftState shift = 0) { cad.DoMouseDown(mbLeft, shift | ssLeft, x, y); }
    void Move(int x, int y) { cad.DoMouseMove(cad.MouseIsDown() ? ssLeft : 0, x, y); }
    void Release(int x, int y) { cad.DoMouseUp(mbLeft, 0, x, y); }
    // The first press of the pair is an ordinary one and can select or start a drag. Only the
    // second carries ssDouble.
    void DoubleClick(int x, int y) {
        Press(x, y);
        Release(x, y);
        Press(x, y, ssDouble);
        Release(x, y);
    }
    QImage Surface() {
        cad.Canvas().Flush();
        return cad.Surface().Image().copy();
    }
    // Forces a full redraw, which gives a reference for surfaces that were restored piece by
    // piece.
    QImage Repainted() {
        cad.Invalidate();
        cad.Update();
        return Surface();
    }
    TMyShape* Add(TDrawTool tool, const std::vector<TMyPoint>& pts, const std::string& name) {
        return cad.FindShapeByNo(cad.AddShapeByCode(&cad, tool, name, pts, 0, ""));
    }
    // The box spans 100 to 260 by 100 to 160, so the double clicks at (180, 130) land in its
    // middle. The lines are put straight on the shape, and tests take their journal size after
    // this call.
    TMyText* Text() {
        auto* t = dynamic_cast<TMyText*>(Add(SpText, {{100, 100}, {260, 100}, {260, 160}, {100, 160}}, "T"));
        t->Lines().Add("one");
        t->Lines().Add("two");
        return t;
    }
    static std::vector<std::string> LinesOf(const TMyText& t) {
        std::vector<std::string> out;
        for (int i = 0; i < t.Lines().Count(); ++i) out.push_back(t.Lines().Get(i));
        return out;
    }
};

TEST_F(ToolStepTest, NothingInProgressIsNothingToAbandon) {
    // The result tells whether there was a step to abandon, so choosing a tool alone does not
    // count as one.
    EXPECT_FALSE(cad.CancelToolStep());
    cad.SetShapeTool(SpLine);   // a tool chosen but no press yet
    EXPECT_FALSE(cad.CancelToolStep());
}

// Moves, resizes, rotations and rubber bands change nothing before their release: abandoned
// half way, the drawing, the journal and the surface are as before the press, and the
// release that follows does nothing.
TEST_F(ToolStepTest, AbandonedSelectingStepsLeaveTheDrawingAsItWas) {
    struct Case {
        const char* Name;
        TDrawTool Tool;
        TPoint Start;
        unsigned char During;
    };
    // The box covers 100 to 200 by 100 to 150: (150, 130) is inside it, (200, 150) is its lower
    // right corner, and (500, 500) is empty space. The same corner resizes or rotates depending on
    // the tool.
    const Case cases[] = {
        {"move", SpSelecting, {150, 130}, maDragging},
        {"resize", SpSelecting, {200, 150}, maResizing},
        {"rotate", SpRotateSelecting, {200, 150}, maRotating},
        {"rubber band", SpSelecting, {500, 500}, maSelecting},
    };
    TMyShape* box = Add(SpRectangle, {{100, 100}, {200, 100}, {200, 150}, {100, 150}}, "Box");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        cad.SetShapeTool(c.Tool);
        cad.SelectShapeByNo(box->ShapeNo(), true);
        const TArrMyPoint points = box->Points();
        const size_t journal = cad.Journal().size();
        // Taken with the box selected, so the comparison after the cancel covers the selection
        // marks too.
        const QImage before = Repainted();

        Press(c.Start.X, c.Start.Y);
        ASSERT_EQ(cad.MouseAction(), c.During);
        Move(c.Start.X + 60, c.Start.Y + 45);
        // Without a visible preview, the later check that the surface is restored would prove
        // nothing.
        ASSERT_NE(Surface(), before) << "a preview is drawn";
        EXPECT_TRUE(cad.CancelToolStep());
        EXPECT_FALSE(cad.MouseIsDown());
        // Cancelling returns to the idle state of the chosen tool, which for the rotating tool is
        // not maSelecting.
        EXPECT_EQ(cad.MouseAction(), c.Tool == SpRotateSelecting ? maRotateSelecting : maSelecting);
        EXPECT_EQ(box->Points(), points);
        EXPECT_EQ(cad.Journal().size(), journal);
        // A rubber band's press dropped the selection already; anything else keeps it.
        if (c.During != maSelecting) {
            EXPECT_EQ(Surface(), before);
        } else {
            EXPECT_EQ(cad.SelectedCount(), 0);
            // The old picture still shows the box selected, so it no longer fits. A fresh full
            // repaint serves as the reference instead.
            EXPECT_EQ(Surface(), Repainted());
        }

        // The button still comes up after Escape, away from where it went down. For the move that
        // is (210, 175), and a release that was still honoured would shift the box by (60, 45).
        Release(c.Start.X + 60, c.Start.Y + 45);
        EXPECT_EQ(box->Points(), points);
        EXPECT_EQ(cad.Journal().size(), journal);
        EXPECT_EQ(cad.SelectedCount(), c.During == maSelecting ? 0 : 1) << "the release selects nothing";
        EXPECT_FALSE(cad.CancelToolStep());
    }
}

TEST_F(ToolStepTest, AbandonedShapeLeavesNothingAndTheToolDrawsAfresh) {
    cad.SetShapeTool(SpPolyLine);
    cad.SetReturnToSelecting(false);
    const QImage before = Repainted();
    for (const TPoint p : {TPoint{100, 100}, TPoint{200, 120}}) {
        Press(p.X, p.Y);
        Release(p.X, p.Y);
    }
    // Hovering draws a segment to a possible third point, so the cancel has to erase that as well
    // as the segment already placed.
    Move(260, 220);
    ASSERT_TRUE(cad.IsCreatingShape());
    EXPECT_TRUE(cad.CancelToolStep());
    EXPECT_FALSE(cad.IsCreatingShape());
    EXPECT_EQ(cad.CurrentShape(), nullptr);
    EXPECT_EQ(cad.ShapeCount(), 0);
    EXPECT_TRUE(cad.Journal().empty());
    EXPECT_EQ(Surface(), before);

    // The next clicks start a new polyline, not the old one's third point.
    for (const TPoint p : {TPoint{300, 300}, TPoint{400, 300}}) {
        Press(p.X, p.Y);
        Release(p.X, p.Y);
    }
    // Ends the polyline at its last click without adding a point. A leftover from the abandoned
    // shape would show up as extra points in the list below.
    Press(400, 300, ssDouble);
    Release(400, 300);
    ASSERT_EQ(cad.ShapeCount(), 1);
    EXPECT_EQ(cad.ShapeAt(0)->Points(), (TArrMyPoint{{300, 300}, {400, 300}}));
}

// ---- double click on a text box

TEST_F(ToolStepTest, DoubleClickOnATextEditsItsLinesAsOneJournaledChange) {
    TMyText* text = Text();
    const TArrMyPoint points = text->Points();
    // The baseline comes after the text was added, so the single extra entry checked below can
    // only stem from the edit.
    const size_t journal = cad.Journal().size();
    host.Editor = [](TStrings& lines) {
        lines.Clear();
        lines.Add("three");
        return true;
    };
    DoubleClick(180, 130);
    EXPECT_EQ(host.EditorCalls, 1);
    EXPECT_EQ(host.EditorSaw, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(LinesOf(*text), (std::vector<std::string>{"three"}));
    EXPECT_EQ(text->Points(), points) << "the double click moves nothing";
    EXPECT_EQ(cad.MouseAction(), maSelecting);
    // The second press must not leave a drag behind once the editor has closed, or the next mouse
    // move would carry the text along.
    EXPECT_FALSE(cad.MouseIsDown());
    ASSERT_EQ(cad.Journal().size(), journal + 1);
    const TSavedShape& entry = cad.Journal().back();
    EXPECT_EQ(entry.Action, "ACT_CHANGE");
    // The entry holds the text as it was before the change, not the new lines. The cast to a
    // reference throws if the entry is not a text, which fails the test.
    EXPECT_EQ(LinesOf(dynamic_cast<const TMyText&>(*entry.Shape)), (std::vector<std::string>{"one", "two"}))
        << "the journal keeps the lines as they were";
}

TEST_F(ToolStepTest, CancelledOrUnchangedEditorChangesNothing) {
    TMyText* text = Text();
    const size_t journal = cad.Journal().size();
    // The first answer changes the lines it was given and then cancels, so whatever is typed must
    // not reach the shape before the editor returns true. The second accepts without a difference,
    // which must not produce a journal entry.
    const std::function<bool(TStrings&)> answers[] = {
        [](TStrings& lines) { lines.Add("typed, then cancelled"); return false; },
        [](TStrings&) { return true; },   // OK on the same lines
    };
    for (const auto& answer : answers) {
        host.Editor = answer;
        DoubleClick(180, 130);
        EXPECT_EQ(LinesOf(*text), (std::vector<std::string>{"one", "two"}));
        EXPECT_EQ(cad.Journal().size(), journal);
    }
    // Shows that the editor did open in both rounds, so the unchanged text is not the result of a
    // missed double click.
    EXPECT_EQ(host.EditorCalls, 2);
}

TEST_F(ToolStepTest, DoubleClickOnOtherShapesOpensNoEditor) {
    TMyShape* box = Add(SpRectangle, {{300, 300}, {400, 300}, {400, 360}, {300, 360}}, "Box");
    Text();
    DoubleClick(350, 330);
    EXPECT_EQ(host.EditorCalls + host.ChooserCalls, 0);
    EXPECT_EQ(cad.SelectedCount(), 1);
    // The text box was added later, so finding the rectangle selected shows that the double click
    // still selects what lies under it.
    EXPECT_EQ(cad.Selection()[0], box);
    // A double click in empty space opens nothing either.
    DoubleClick(600, 600);
    EXPECT_EQ(host.EditorCalls + host.ChooserCalls, 0);
}

TEST_F(ToolStepTest, TextDeletedWhileTheEditorIsOpenIsLeftAlone) {
    // The number is kept instead of the pointer, because the shape is deleted while the editor is
    // open.
    const int no = Text()->ShapeNo();
    host.Editor = [this, no](TStrings& lines) {
        cad.DeleteShape(no, false);
        lines.Add("late");
        return true;
    };
    const size_t journal = cad.Journal().size();
    // The editor accepts a changed list, yet the result is false since the text is gone. A shape
    // pointer obtained before the editor opened must not be used after it returns.
    EXPECT_FALSE(cad.EditTextLines(no));
    EXPECT_EQ(cad.FindShapeByNo(no), nullptr);
    EXPECT_EQ(cad.Journal().size(), journal);
}

// ---- double click on an image

TEST_F(ToolStepTest, DoubleClickOnAnImageLoadsTheChosenPictureAsOneChange) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string good = dir.filePath("pic.png").toStdString();
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(good)));
    // The name ends in .png but the content is plain text, so loading has to fail on the content.
    std::string bad = dir.filePath("not-a-picture.png").toStdString();
    {
        // The inner scope closes the file, so its text is written out before the control tries to
        // read it.
        QFile f(QString::fromStdString(bad));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture here");
    }

    cad.SetShapeTool(SpImage);   // images are drawn with the tool only
    for (const TPoint p : {TPoint{100, 100}, TPoint{200, 180}}) {
        Press(p.X, p.Y);
        Release(p.X, p.Y);
    }
    ASSERT_EQ(cad.ShapeCount(), 1);
    auto* image = dynamic_cast<TMyImage*>(cad.ShapeAt(0));
    ASSERT_NE(image, nullptr);
    const size_t journal = cad.Journal().size();

    // A file that does not load, a missing file and a chooser that was cancelled change nothing.
    for (const std::string& chosen : {bad, dir.filePath("missing.png").toStdString(), std::string()}) {
        // The empty name in the list stands for the cancelled dialog. The lambda refers to the
        // loop variable, so it is valid only within its round and is replaced before the next
        // double click.
        host.Chooser = [&chosen](std::string& name) {
            name = chosen;
            return !chosen.empty();
        };
        DoubleClick(150, 140);
        EXPECT_TRUE(image->Bitmap().Empty()) << chosen;
        EXPECT_EQ(cad.Journal().size(), journal) << chosen;
    }

    host.Chooser = [&good](std::string& name) {
        name = good;
        return true;
    };
    DoubleClick(150, 140);
    // Three fruitless choices and one good one: the chooser opened on every double click.
    EXPECT_EQ(host.ChooserCalls, 4);
    EXPECT_EQ(image->Bitmap().Width(), 30);
    EXPECT_EQ(image->Bitmap().Height(), 20);
    ASSERT_EQ(cad.Journal().size(), journal + 1);
    EXPECT_EQ(cad.Journal().back().Action, "ACT_CHANGE");
    // The journaled copy still has no picture, as the image had none before the change.
    EXPECT_TRUE(dynamic_cast<const TMyImage&>(*cad.Journal().back().Shape).Bitmap().Empty());

    // The host may delete the image while its file dialog is open.
    const int no = image->ShapeNo();
    host.Chooser = [this, no, &good](std::string& name) {
        cad.DeleteShape(no, false);
        name = good;
        return true;
    };
    // The chosen file is a good picture, so false can only come from the image having disappeared
    // in the meantime.
    EXPECT_FALSE(cad.ChangePicture(no));
    EXPECT_EQ(cad.FindShapeByNo(no), nullptr);
}

}  // namespace
