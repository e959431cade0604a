// Components, settings objects, string lists and the application's message routing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Component.h"
#include "toolkit/Environment.h"
#include "toolkit/GraphicsObjects.h"
#include "toolkit/Label.h"
#include "toolkit/Strings.h"
#include "toolkit/SysUtils.h"

namespace dduv {
namespace {

// Records the name-change hook and every removal notification it receives.
class Watcher : public TComponent {
public:
    using TComponent::TComponent;
    std::vector<std::string> Renames;
    // Addresses for comparison only: the component may already be gone when a test reads them.
    std::vector<TComponent*> Removed;

protected:
    void ChangeName(const std::string& NewName) override {
        // Recorded before the base call, so an entry shows that the hook was reached, whatever the
        // base then does with the name.
        Renames.push_back(NewName);
        TComponent::ChangeName(NewName);
    }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) Removed.push_back(AComponent);
    }
};

TEST(ComponentName, InvalidNameRaisesAndKeepsTheOldOne) {
    Watcher w;
    w.SetName("Shape1");
    for (const char* bad : {"1abc", "a b", "a-b", "é"}) {
        EXPECT_THROW(w.SetName(bad), EComponentError) << bad;
        EXPECT_EQ(w.Name(), "Shape1");
    }
    // The loop has already shown that this name raises; it is caught here to check that the
    // message quotes the refused name.
    try {
        w.SetName("1abc");
    } catch (const EComponentError& e) {
        EXPECT_NE(std::string(e.what()).find("\"1abc\""), std::string::npos);
    }
    // Only the first name is listed, so a bad name must be refused before the hook is called.
    EXPECT_EQ(w.Renames, std::vector<std::string>{"Shape1"});
}

TEST(ComponentName, EmptyAndUnderscoreNamesGoThroughTheHook) {
    Watcher w;
    w.SetName("_a1");
    EXPECT_EQ(w.Name(), "_a1");
    w.SetName("_a1");   // same name: nothing to change
    // The empty name is accepted although IsValidIdent refuses an empty string, so SetName has to
    // let it through separately.
    w.SetName("");
    EXPECT_EQ(w.Name(), "");
    EXPECT_EQ(w.Renames, (std::vector<std::string>{"_a1", ""}));
}

TEST(FreeNotification, DestroyedLabelNotifiesTheListener) {
    Watcher w;
    auto label = std::make_unique<TLabel>();
    // Kept because the smart pointer is null after the reset, and the notification has to be
    // matched against the old address.
    TLabel* raw = label.get();
    w.FreeNotification(raw);
    w.FreeNotification(raw);   // asking twice still gives one notification
    label.reset();
    ASSERT_EQ(w.Removed.size(), 1u);
    EXPECT_EQ(w.Removed[0], raw);
}

TEST(FreeNotification, ListenerDestroyedFirstLeavesNoDanglingLink) {
    auto label = std::make_unique<TLabel>();
    {
        // The listener dies at the end of this block while the label lives on, so its destruction
        // must also take it off the label's side of the link.
        Watcher w;
        w.FreeNotification(label.get());
    }
    // Under the sanitizer a stale link would be a use after free here.
    label.reset();

    Watcher w;
    auto other = std::make_unique<TLabel>();
    w.FreeNotification(other.get());
    // Here both objects are alive and the link is withdrawn by hand; the label's end must then
    // pass unnoticed.
    w.RemoveFreeNotification(other.get());
    other.reset();
    EXPECT_TRUE(w.Removed.empty());
}

TEST(Persistent, BaseAssignRefusesUnknownSources) {
    TPen pen;
    TFont font;
    // A pen cannot copy from a font, so the call ends in the base Assign, which raises.
    // TBitmap::Assign passes on sources of another type in the same way.
    EXPECT_THROW(pen.Assign(font), EInvalidOperation);
}

// Counts OnChange calls of one settings object.
struct ChangeCounter {
    int Count = 0;
    // The handler keeps this counter's address, so the counter must stay where it is while the
    // object can still fire.
    void Attach(TGraphicsObject& G) { G.OnChange = [this](TObject*) { ++Count; }; }
};

TEST(GraphicsObjects, PenFiresOncePerRealChange) {
    TPen pen;
    ChangeCounter c;
    c.Attach(pen);
    // These four values are the pen's defaults, so setting them is no change and must not fire.
    pen.SetColor(clBlack);
    pen.SetStyle(psSolid);
    pen.SetWidth(1);
    pen.SetMode(pmCopy);
    EXPECT_EQ(c.Count, 0);
    pen.SetColor(clRed);
    pen.SetStyle(psDot);
    pen.SetWidth(3);
    pen.SetMode(pmXor);
    pen.SetMode(pmXor);
    EXPECT_EQ(c.Count, 4);

    TPen copy;
    ChangeCounter cc;
    cc.Attach(copy);
    copy.Assign(pen);
    // All four properties differ from the defaults, yet Assign reports them as a single change.
    EXPECT_EQ(cc.Count, 1);
    EXPECT_EQ(copy.Color(), clRed);
    EXPECT_EQ(copy.Style(), psDot);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.Mode(), pmXor);
}

TEST(GraphicsObjects, BrushColourMakesAClearBrushSolid) {
    TBrush brush;
    ChangeCounter c;
    c.Attach(brush);
    brush.SetColor(clWhite);
    EXPECT_EQ(c.Count, 0);
    // The count runs 1 for clear, 2 for the colour that turns it solid, 3 for the hatch and 4 for
    // blue.
    brush.SetStyle(bsClear);
    brush.SetColor(clWhite);   // same colour, but the style changes
    EXPECT_EQ(brush.Style(), bsSolid);
    EXPECT_EQ(c.Count, 2);
    brush.SetStyle(bsCross);
    brush.SetColor(clBlue);    // a hatched brush keeps its hatch
    EXPECT_EQ(brush.Style(), bsCross);
    EXPECT_EQ(c.Count, 4);
}

TEST(GraphicsObjects, BrushAssignCopiesTheBitmap) {
    TBitmap pattern(8, 8, pf24bit);
    pattern.Canvas().SetPixel(2, 3, clRed);
    // TBitmap::Assign copies the source's image as it stands, without ending its painting, so the
    // pixel is flushed before the brush makes its copy.
    pattern.Canvas().Flush();

    TBrush source;
    source.SetColor(clLime);
    source.SetStyle(bsDiagCross);
    source.SetBitmap(&pattern);
    ASSERT_NE(source.Bitmap(), nullptr);
    // The brush holds its own copy, so its pattern does not depend on the caller's bitmap.
    EXPECT_NE(source.Bitmap(), &pattern);

    TBrush copy;
    ChangeCounter c;
    c.Attach(copy);
    copy.Assign(source);
    EXPECT_EQ(c.Count, 1);
    EXPECT_EQ(copy.Color(), clLime);
    EXPECT_EQ(copy.Style(), bsDiagCross);
    ASSERT_NE(copy.Bitmap(), nullptr);
    EXPECT_NE(copy.Bitmap(), source.Bitmap());
    EXPECT_EQ(copy.Bitmap()->Width(), 8);
    EXPECT_EQ(copy.Bitmap()->Canvas().Pixel(2, 3), clRed);

    source.SetBitmap(nullptr);
    EXPECT_EQ(source.Bitmap(), nullptr);
    // Assigning from a brush without a bitmap must also drop the one the target already had.
    copy.Assign(source);
    EXPECT_EQ(copy.Bitmap(), nullptr);
}

TEST(GraphicsObjects, FontDefaultsAndChanges) {
    TFont font;
    EXPECT_EQ(font.Name(), "MS Sans Serif");
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.Color(), clWindowText);
    EXPECT_EQ(font.PixelsPerInch(), Screen().PixelsPerInch());

    ChangeCounter c;
    c.Attach(font);
    // Size 8 converts to the height the font already has, so even this converted value counts as
    // no change.
    font.SetSize(8);
    font.SetName("MS Sans Serif");
    font.SetStyle(0);
    EXPECT_EQ(c.Count, 0);
    font.SetStyle(fsBold | fsItalic);
    font.SetEscapement(900);
    font.SetName("Arial");
    EXPECT_EQ(c.Count, 3);

    TFont copy;
    ChangeCounter cc;
    cc.Attach(copy);
    copy.Assign(font);
    EXPECT_EQ(cc.Count, 1);
    EXPECT_EQ(copy.Name(), "Arial");
    EXPECT_EQ(copy.Style(), fsBold | fsItalic);
    EXPECT_EQ(copy.Escapement(), 900);
    EXPECT_EQ(copy.Height(), font.Height());
}

TEST(GraphicsObjects, FontSizeAndHeightConvertAtTheResolution) {
    struct Case {
        int Ppi, Size, Height;
    };
    // Height is minus size * ppi / 72, rounded: size 8 at 96 ppi gives 10.67 and so -11, and back,
    // 11 * 72 / 96 = 8.25 gives 8. Both directions are checked because each one rounds.
    for (const Case& k : {Case{96, 8, -11}, Case{96, 10, -13}, Case{96, 12, -16}, Case{96, 9, -12},
                          Case{120, 8, -13}, Case{72, 8, -8}}) {
        TFont font;
        font.SetPixelsPerInch(k.Ppi);
        font.SetSize(k.Size);
        EXPECT_EQ(font.Height(), k.Height) << k.Ppi << " ppi, size " << k.Size;
        font.SetHeight(k.Height);
        EXPECT_EQ(font.Size(), k.Size) << k.Ppi << " ppi, height " << k.Height;
    }
    TFont font;
    font.SetPixelsPerInch(96);
    font.SetHeight(-13);
    EXPECT_EQ(font.Size(), 10);
    // 6 * 72 / 96 = 4.5 must give 5; the ties-to-even rule of RoundToInt would give 4.
    font.SetHeight(-6);   // 4.5 points: halves round away from zero, as in integer MulDiv
    EXPECT_EQ(font.Size(), 5);
    font.SetHeight(16);   // a cell height gives a negative size
    EXPECT_EQ(font.Size(), -12);
}

TEST(Strings, TextRoundTrip) {
    TStringList list;
    // CR LF, a lone LF and a lone CR each end one line, and the doubled CR LF leaves an empty one.
    // The last line counts without a break, which makes six.
    list.SetText("one\r\ntwo\nthree\rfour\r\n\r\nlast");
    ASSERT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Get(1), "two");
    EXPECT_EQ(list.Get(2), "three");
    EXPECT_EQ(list.Get(4), "");
    // Text ends every line with CR LF, the last included; reading that back must not add a seventh
    // line.
    EXPECT_EQ(list.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n\r\nlast\r\n");

    TStringList copy;
    copy.SetText(list.Text());
    EXPECT_EQ(copy.Count(), 6);
    EXPECT_EQ(copy.Text(), list.Text());
    EXPECT_EQ(copy.IndexOf("four"), 3);

    // Empty text means no lines, not one empty line.
    copy.SetText("");
    EXPECT_EQ(copy.Count(), 0);
    copy.Assign(list);
    EXPECT_EQ(copy.Text(), list.Text());
}

TEST(SysUtils, FormatAndIdentifiers) {
    EXPECT_EQ(Format("%9.2f|%d|%s", 3.14159, -7, "x"), "     3.14|-7|x");
    // The result must grow with its arguments and not be cut at some buffer length.
    EXPECT_EQ(Format("%s", std::string(300, 'a').c_str()).size(), 300u);
    EXPECT_TRUE(IsValidIdent("_"));
    EXPECT_TRUE(IsValidIdent("Line12"));
    EXPECT_FALSE(IsValidIdent(""));
    EXPECT_FALSE(IsValidIdent("12"));
}

TEST(Colours, SystemColoursResolve) {
    // The expected values are fixed, so resolving a system colour must not depend on the desktop's
    // theme.
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clHighlight), RGB(0, 120, 215));
    EXPECT_EQ(ColorToRGB(clRed), clRed);
}

TEST(Rects, UnionIgnoresEmptyAndIntersectReportsDisjoint) {
    // If the empty rectangle counted, its corner at the origin would stretch the result to (0, 0,
    // 10, 10), as the real one does in the next check.
    EXPECT_EQ(UnionRect(Rect(0, 0, 0, 0), Rect(5, 5, 10, 10)), Rect(5, 5, 10, 10));
    EXPECT_EQ(UnionRect(Rect(0, 0, 2, 2), Rect(5, 5, 10, 10)), Rect(0, 0, 10, 10));
    // Starts non-empty, so that finding it empty below proves the failed call cleared it.
    TRect r = Rect(1, 1, 2, 2);
    EXPECT_FALSE(IntersectRect(r, Rect(0, 0, 5, 5), Rect(5, 0, 9, 5)));   // touching edges only
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_TRUE(IntersectRect(r, Rect(0, 0, 5, 5), Rect(3, -2, 9, 4)));
    // Larger left and top, smaller right and bottom: max(0, 3), max(0, -2), min(5, 9), min(5, 4).
    EXPECT_EQ(r, Rect(3, 0, 5, 4));
}

TEST(Application, MessageCaptureCollectsAndRestores) {
    {
        TMessageCapture outer;
        {
            // Captures nest: the innermost one receives the messages and answers message boxes
            // with its given result. When it ends, the outer one takes over again, so that one
            // sees only "after".
            TMessageCapture capture(IDNO);
            ShowMessage("Saved");
            EXPECT_EQ(Application().MessageBox("Delete?", "Confirm", MB_YESNO | MB_ICONQUESTION), IDNO);
            ASSERT_EQ(capture.Messages.size(), 2u);
            EXPECT_EQ(capture.Messages[0].Text, "Saved");
            EXPECT_EQ(capture.Messages[0].Caption, Application().Title);
            EXPECT_EQ(capture.Messages[1].Flags, MB_YESNO | MB_ICONQUESTION);
        }
        ShowMessage("after");
        ASSERT_EQ(outer.Messages.size(), 1u);
        EXPECT_EQ(outer.Messages[0].Text, "after");
    }
    std::vector<std::string> hints;
    Application().OnHint = [&](const TPoint&, const std::string& t) { hints.push_back(t); };
    Application().ActivateHint(Point(3, 4), "tip");
    // The application object outlives this test and the handler refers to the local list, so it is
    // removed before the list goes.
    Application().OnHint = nullptr;
    EXPECT_EQ(hints, std::vector<std::string>{"tip"});
}

TEST(Printer, PageCanvasIsRecognised) {
    EXPECT_EQ(Printer().PageWidth(), 794);
    EXPECT_EQ(Printer().PageHeight(), 1123);
    EXPECT_TRUE(IsPrinterCanvas(Printer().Canvas()));
    // An ordinary bitmap's canvas is the counter-case: recognition must not accept just any
    // canvas.
    TBitmap other(10, 10);
    EXPECT_FALSE(IsPrinterCanvas(other.Canvas()));
}

}  // namespace
}  // namespace dduv
