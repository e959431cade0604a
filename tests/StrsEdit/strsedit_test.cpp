// The string list editor: its layout, the line counter, Clear, and a modal run
// closed with OK or Cancel, answered by a timer instead of a user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "StrsEdit/StrsEdit.h"
#include "toolkit/Strings.h"

using namespace dduv;

namespace {

TEST(StringListEditorTest, HasItsControlsInTheirPlaces) {
    TfrmStrings form;
    EXPECT_EQ(form.windowTitle(), "String List Editor");
    EXPECT_EQ(form.size(), QSize(413, 261));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());   // a dialog border: not resizable
    EXPECT_EQ(form.lblCount->pos(), QPoint(8, 4));
    EXPECT_EQ(form.lblCount->text(), "0 lines");
    EXPECT_EQ(form.redStrings->geometry(), QRect(8, 20, 397, 197));
    EXPECT_EQ(form.redStrings->lineWrapMode(), QPlainTextEdit::NoWrap);
    struct Case {
        QPushButton* button;
        QRect place;
        const char* caption;
    };
    // The three buttons stand 7 pixels apart (160 + 77 = 237, next at 244), and Cancel ends at 328
    // + 77 = 405, level with the right edge of the edit at 8 + 397.
    const Case cases[] = {{form.btnClear, {160, 228, 77, 25}, "&Clear"},
                          {form.btnOK, {244, 228, 77, 25}, "OK"},
                          {form.btnCancel, {328, 228, 77, 25}, "Cancel"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.button->geometry(), c.place) << c.caption;
        EXPECT_EQ(c.button->text(), c.caption);
        EXPECT_EQ(c.button->isDefault(), c.button == form.btnOK) << c.caption;
    }
}

TEST(StringListEditorTest, CounterTellsTheLinesAndClearEmptiesTheEdit) {
    TfrmStrings form;
    struct Case {
        const char* text;
        const char* counter;
        int lines;
    };
    // A line break ends a line and does not start another: "one\n" counts 1 and "\n\n" counts 2.
    // The empty text comes after a two-line one, so the counter has to fall back to 0 as well as
    // rise.
    const Case cases[] = {{"one", "1 line", 1},       {"one\ntwo", "2 lines", 2}, {"", "0 lines", 0},
                          {"one\n", "1 line", 1},      {"\n\n", "2 lines", 2},     {"a\nb\nc", "3 lines", 3}};
    for (const Case& c : cases) {
        // Nothing here asks for a recount, so the label has to follow the text by itself.
        form.redStrings->setPlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(form.lblCount->text(), c.counter) << c.text;
        TStringList lines;
        form.GetStrings(lines);
        EXPECT_EQ(lines.Count(), c.lines) << c.text;
    }
    form.redStrings->setPlainText("left\nover");
    form.btnClear->click();
    EXPECT_TRUE(form.redStrings->toPlainText().isEmpty());
    EXPECT_EQ(form.lblCount->text(), "0 lines");
}

// Runs Execute while a timer types into the dialog and presses one of its buttons.
bool ExecuteAnswering(TStrings& Lines, const QString& Typed, const std::function<QPushButton*(TfrmStrings&)>& Button) {
    // Queued before Execute blocks; the modal loop then fires it while the captured references are
    // still alive.
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TfrmStrings*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->redStrings->toPlainText().isEmpty());   // a new editor starts empty
        form->redStrings->setPlainText(Typed);
        // The click ends the modal run, so it has to come last, after the text is in place.
        Button(*form)->click();
    });
    return TfrmStrings::Execute(Lines);
}

TEST(StringListEditorTest, OKHandsOverTheLinesAndCancelLeavesThemAlone) {
    TStringList lines;
    // This earlier line shows both outcomes: Cancel must keep it, and OK must replace it, not
    // append to it.
    lines.Add("before");
    EXPECT_FALSE(ExecuteAnswering(lines, "dropped", [](TfrmStrings& f) { return f.btnCancel; }));
    EXPECT_EQ(lines.Text(), "before\r\n");
    EXPECT_TRUE(ExecuteAnswering(lines, "first\nsecond", [](TfrmStrings& f) { return f.btnOK; }));
    // Each line, the last included, comes back ended by CR LF, though the typed text had a single
    // LF between its two lines.
    EXPECT_EQ(lines.Text(), "first\r\nsecond\r\n");
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0);   // each editor is gone afterwards
}

}  // namespace
