// The text box: wrapping (whole lines kept, words broken between characters, an
// over-wide character alone, a long line without quadratic work), placement by
// both alignments, the Info text centred in a turned empty box, hollow text,
// flips that keep the text readable, copies that keep the lines, and the SpText
// tool asking the host for the lines.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyText.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Strings.h"
#include "TestAccess.h"

using namespace dduv;

namespace {

// ---- wrapping against a measure of 10 pixels a character

int TenPerCharacter(const std::string& S) {
    int n = 0;
    for (unsigned char c : S) n += (c & 0xC0) != 0x80;
    return 10 * n;
}

std::vector<std::string> Wrapped(const std::string& Text, int Limit) {
    std::vector<std::string> lines;
    WrapTextTo(Text, Limit, TenPerCharacter, lines);
    return lines;
}

TEST(TextWrapTest, KeepsFittingTextAndBreaksTheRestBetweenCharacters) {
    struct Case {
        const char* text;
        int limit;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"abc", 30, {"abc"}},                          // exactly the width: never broken
        {"ab cd", 100, {"ab cd"}},
        {"abcdef", 25, {"ab", "cd", "ef"}},
        {"abcdefg", 30, {"abc", "def", "g"}},
        {"ab", 5, {"a", "b"}},                         // each character wider than the box stands alone
        {"ab", 0, {"a", "b"}},
        {"\xC3\xA4\xC3\xB6\xC3\xBC", 25, {"\xC3\xA4\xC3\xB6", "\xC3\xBC"}},   // never inside a UTF-8 character
        {"", 0, {""}},                                 // an empty line stays a line
    };
    for (const Case& c : cases) EXPECT_EQ(Wrapped(c.text, c.limit), c.lines) << c.text << " in " << c.limit;
}

TEST(TextWrapTest, ALongLineIsBrokenWithoutMeasuringEveryPrefix) {
    const std::string text(200000, 'x');
    long long measured = 0;
    std::vector<std::string> lines;
    WrapTextTo(text, 500, [&](const std::string& S) {
        measured += static_cast<long long>(S.size());
        return TenPerCharacter(S);
    }, lines);
    ASSERT_EQ(lines.size(), 4000u);
    EXPECT_EQ(lines.front(), std::string(50, 'x'));
    // Character by character would measure about 50 x 50 / 2 characters for each line.
    EXPECT_LT(measured, 20LL * static_cast<long long>(text.size()));
}

// The rasterizer measures in fixed point: a width past its range comes back negative,
// which must not pass for a line that fits.
TEST(TextWrapTest, AWidthThatOverflowsToANegativeNumberDoesNotFit) {
    std::vector<std::string> lines;
    WrapTextTo(std::string(1000, 'x'), 30, [](const std::string& S) {
        const int w = TenPerCharacter(S);
        return w > 5000 ? -w : w;
    }, lines);
    ASSERT_EQ(lines.size(), 334u);
    EXPECT_EQ(lines.front(), "xxx");
    EXPECT_EQ(lines.back(), "x");
}

// ---- drawing

class TextTest : public ::testing::Test {
protected:
    TDeDUV cad;
    TBitmap bitmap{400, 300, pf24bit};

    void SetUp() override { Clear(); }

    void Clear() {
        TCanvas& c = bitmap.Canvas();
        c.Brush().SetColor(clWhite);
        c.Brush().SetStyle(bsSolid);
        c.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    }

    // A text box (50, 50)-(250, 150) in a 20-point font, outside the control's list.
    std::unique_ptr<TMyText> MakeText(std::initializer_list<const char*> lines) {
        auto t = std::make_unique<TMyText>(&cad);
        *t->EditPoints() = {{50, 50}, {250, 50}, {250, 150}, {50, 150}};
        TTestAccess::CentreRotation(*t);
        t->Font().SetSize(20);
        for (const char* l : lines) t->Lines().Add(l);
        return t;
    }

    int LineHeight(TMyText& t) {
        TSize e;
        MeasureRotatedText(bitmap.Canvas(), "Hg", t.Font(), 0, 1, e);
        return e.cy;
    }

    QImage Render(TMyShape& s) {
        Clear();
        s.Draw(bitmap.Canvas());
        bitmap.Canvas().Flush();
        return bitmap.Image().copy();
    }

    struct Ink {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
        double cx() const { return (left + right) / 2.0; }
        double cy() const { return (top + bottom) / 2.0; }
    };
    static bool Inked(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
    static Ink InkOf(const QImage& img) {
        Ink ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (Inked(img, x, y)) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                    ++ink.count;
                }
        return ink;
    }
};

// A long wrapped text draws only the rows that can meet the clip: within any clip it
// must still give the pixels of the drawing clipped to nothing, at any angle and
// vertical alignment.
TEST_F(TextTest, ALongTextClippedShowsTheSamePixelsAsDrawnWhole) {
    std::string line;
    while (line.size() < 3000) line += "wrap me again and again ";
    const TRect clips[] = {{0, 0, 40, 30}, {120, 90, 170, 130}, {260, 200, 400, 300}, {0, 140, 400, 160}};
    for (const float angle : {0.0f, 0.5f, 2.0f, -1.3f})
        for (const TVAlignment v : {vaTop, vaMiddle, vaBottom}) {
            SCOPED_TRACE(::testing::Message() << "angle " << angle << " alignment " << v);
            auto t = MakeText({});
            t->Font().SetSize(9);
            t->Lines().Add(line);
            t->SetVAlignment(v);
            if (angle != 0) t->Rotate(t->Centre(), angle);
            const QImage whole = Render(*t);
            for (const TRect& R : clips) {
                Clear();
                bitmap.Canvas().SetClipRect(R);
                t->Draw(bitmap.Canvas());
                bitmap.Canvas().ResetClipRect();
                const QImage& part = bitmap.Image();
                for (int y = R.Top; y < R.Bottom; ++y)
                    for (int x = R.Left; x < R.Right; ++x)
                        ASSERT_EQ(part.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
            }
        }
}

TEST_F(TextTest, LayoutBreaksOnlyWhatIsWiderThanTheBoxUnlessWrappingIsOff) {
    auto t = MakeText({"Hi", "Supercalifragilistic"});
    *t->EditPoints() = {{50, 50}, {110, 50}, {110, 150}, {50, 150}};   // 60 pixels wide
    const std::vector<std::string> lines = t->LayoutLines(bitmap.Canvas());
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Hi");
    std::string joined;
    for (size_t i = 1; i < lines.size(); ++i) {
        TSize e;
        MeasureRotatedText(bitmap.Canvas(), lines[i], t->Font(), 0, 1, e);
        EXPECT_LE(e.cx, 60) << lines[i];
        joined += lines[i];
    }
    EXPECT_EQ(joined, "Supercalifragilistic");   // broken between characters, nothing lost

    t->SetWordWrap(false);
    EXPECT_EQ(t->LayoutLines(bitmap.Canvas()), (std::vector<std::string>{"Hi", "Supercalifragilistic"}));
    EXPECT_GT(InkOf(Render(*t)).right, 110);   // runs past the box edge
}

TEST_F(TextTest, AlignmentsPlaceTheBlockOfLinesInTheBox) {
    struct Case {
        TAlignment h;
        TVAlignment v;
        int lines;
    };
    const Case cases[] = {{taLeftJustify, vaTop, 1},  {taRightJustify, vaBottom, 1}, {taCenter, vaMiddle, 2},
                          {taCenter, vaBottom, 2},     {taLeftJustify, vaMiddle, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + "/" + std::to_string(c.v) + "/" + std::to_string(c.lines));
        auto t = c.lines == 1 ? MakeText({"Hg"}) : MakeText({"Hg", "Hg"});
        t->SetHAlignment(c.h);
        t->SetVAlignment(c.v);
        const int h = LineHeight(*t), block = c.lines * h;
        const int top = c.v == vaTop ? 50 : c.v == vaBottom ? 150 - block : 50 + (100 - block) / 2;
        const Ink ink = InkOf(Render(*t));
        ASSERT_GT(ink.count, 0);
        EXPECT_GE(ink.top, top - 1);
        EXPECT_LE(ink.bottom, top + block);
        if (c.lines == 2) {
            EXPECT_GT(ink.bottom - ink.top, h);   // the block is centred, not each line
        }
        if (c.v == vaBottom) {
            EXPECT_GT(ink.bottom, 150 - h / 2);   // its last line sits on the bottom edge
        }
        if (c.h == taLeftJustify) {
            EXPECT_LE(ink.left, 55);
        } else if (c.h == taRightJustify) {
            EXPECT_GE(ink.right, 244);
        } else {
            EXPECT_NEAR(ink.cx(), 150, 2);
        }
        EXPECT_GE(ink.left, 50);
        EXPECT_LE(ink.right, 250);
    }
}

TEST_F(TextTest, AnEmptyBoxShowsItsInfoCentredAlsoWhenTurned) {
    for (float angle : {0.0f, 0.5f, -1.2f}) {
        auto t = MakeText({});
        t->SetInfo("Note");
        t->Rotate(t->Centre(), angle);
        const Ink ink = InkOf(Render(*t));
        ASSERT_GT(ink.count, 0) << angle;
        EXPECT_NEAR(ink.cx(), 150, 3) << angle;
        EXPECT_NEAR(ink.cy(), 100, 3) << angle;
    }
}

TEST_F(TextTest, ZoomScalesTheText) {
    auto t = MakeText({"Hello"});
    const Ink at1 = InkOf(Render(*t));
    cad.SetZoom(2);
    *t->EditPoints() = {{25, 25}, {125, 25}, {125, 75}, {25, 75}};   // the same place on screen
    const Ink at2 = InkOf(Render(*t));
    EXPECT_NEAR(at2.right - at2.left, 2.0 * (at1.right - at1.left), 4);
    EXPECT_NEAR(at2.cx(), 150, 2);
}

// Hollow text strokes the glyph outlines: the inside of a thick stem stays white.
TEST_F(TextTest, HollowTextDrawsOnlyTheGlyphOutlines) {
    auto t = MakeText({"I"});
    t->Font().SetSize(90);
    t->Font().SetStyle(fsBold);
    const QImage solid = Render(*t);
    t->SetIsSolid(false);
    const QImage hollow = Render(*t);
    int interior = 0, filledInHollow = 0;
    for (int y = 1; y < solid.height() - 1; ++y)
        for (int x = 1; x < solid.width() - 1; ++x) {
            bool deep = true;
            for (int dy = -2; dy <= 2 && deep; ++dy)
                for (int dx = -2; dx <= 2 && deep; ++dx)
                    deep = y + dy >= 0 && y + dy < solid.height() && x + dx >= 0 && x + dx < solid.width() &&
                           Inked(solid, x + dx, y + dy);
            if (!deep) continue;
            ++interior;
            filledInHollow += Inked(hollow, x, y);
        }
    ASSERT_GT(interior, 100);
    EXPECT_GT(InkOf(hollow).count, 50);
    EXPECT_LT(filledInHollow, interior / 10);
}

TEST_F(TextTest, BorderDrawsTheBoxBehindTheText) {
    auto t = MakeText({"x"});
    t->Pen().SetColor(clRed);
    EXPECT_NE(Render(*t).pixel(150, 50) & 0xFFFFFF, 0xFF0000u);
    t->SetIsBorder(true);
    EXPECT_EQ(Render(*t).pixel(150, 50) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(TextTest, HorizontalFlipKeepsTheTextReadableAndTurnsAnAngleByPi) {
    auto t = MakeText({"Readable"});
    t->SetHAlignment(taLeftJustify);
    const QImage before = Render(*t);
    t->FlipHorz();
    EXPECT_EQ(Render(*t), before);   // the same words, not their mirror image
    EXPECT_EQ(t->Points()[0], (TMyPoint{50, 50}));
    EXPECT_FLOAT_EQ(t->Angle(), 0);

    auto turned = MakeText({"Readable"});
    turned->Rotate(turned->Centre(), 0.3);
    turned->FlipHorz();
    EXPECT_NEAR(turned->Angle(), 2 * kPi - 0.3, 1e-5);   // pi - 0.3 from the mirror, then + pi
    // Point 0 is again the top-left corner of the box's own frame.
    const TMyRect box = turned->UnrotatedBox();
    TMyPoint p0;
    RotateMyPoint(turned->Points()[0], turned->Centre(), p0, -turned->Angle());
    EXPECT_NEAR(p0.x, box.Left, 1e-3);
    EXPECT_NEAR(p0.y, box.Top, 1e-3);

    turned->FlipVert();
    EXPECT_NEAR(turned->Angle(), 0.3, 1e-5);   // -(2 pi - 0.3) from the mirror, then + 2 pi
}

TEST_F(TextTest, CopiesKeepTheTextAndItsSettingsAndMeasurementIsTheInfo) {
    auto t = MakeText({"one", "two"});
    t->SetHAlignment(taRightJustify);
    t->SetVAlignment(vaTop);
    t->SetIsBorder(true);
    t->SetIsSolid(false);
    t->SetWordWrap(false);
    t->SetInfo("info");
    TMyText copy(&cad);
    copy.AssignShape(*t);
    EXPECT_EQ(copy.Lines().Text(), "one\r\ntwo\r\n");
    EXPECT_EQ(copy.HAlignment(), taRightJustify);
    EXPECT_EQ(copy.VAlignment(), vaTop);
    EXPECT_TRUE(copy.IsBorder());
    EXPECT_FALSE(copy.IsSolid());
    EXPECT_FALSE(copy.WordWrap());
    std::string s = "old";
    copy.UpdateMeasureInfo(s);
    EXPECT_EQ(s, "info");

    const TMyText fresh(&cad);
    EXPECT_EQ(fresh.HAlignment(), taCenter);
    EXPECT_EQ(fresh.VAlignment(), vaMiddle);
    EXPECT_FALSE(fresh.IsBorder());
    EXPECT_TRUE(fresh.IsSolid());
    EXPECT_TRUE(fresh.WordWrap());
    EXPECT_EQ(fresh.Lines().Count(), 0);
}

// ---- the SpText tool and the host's editor

class EditorHost : public TControlHost {
public:
    std::function<bool(TStrings&)> Answer;
    int Asked = 0;
    void InvalidateRect(const TRect&) override {}
    void ShowSurface(const TRect&) override {}
    void SetCursor(TCursor) override {}
    void ConfineCursor(const TRect*) override {}
    TPoint CursorPos() override { return {}; }
    void ShowHint(const TPoint&, const std::string&) override {}
    bool EditStrings(TStrings& Lines, const std::string&) override {
        ++Asked;
        EXPECT_EQ(Lines.Count(), 0);   // a new editor starts empty
        return Answer ? Answer(Lines) : false;
    }
    void SizeChanged() override {}
};

class TextToolTest : public ::testing::Test {
protected:
    TDeDUV cad;
    EditorHost host;
    void SetUp() override {
        cad.SetSnap(false);
        cad.SetHost(&host);
    }
    void TearDown() override { cad.SetHost(nullptr); }
    void Click(int x, int y) {
        cad.DoMouseDown(mbLeft, ssLeft, x, y);
        cad.DoMouseUp(mbLeft, 0, x, y);
    }
    TMyText* DrawText(int x1, int y1, int x2, int y2) {
        cad.SetShapeTool(SpText);
        Click(x1, y1);
        Click(x2, y2);
        return dynamic_cast<TMyText*>(cad.ShapeAt(cad.ShapeCount() - 1));
    }
};

TEST_F(TextToolTest, AcceptedLinesGoIntoTheNewBoxWhoseCornersAreInBoxOrder) {
    host.Answer = [](TStrings& Lines) {
        Lines.Add("Hello");
        Lines.Add("World");
        return true;
    };
    TMyText* t = DrawText(200, 150, 100, 50);   // drawn from the lower right
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(host.Asked, 1);
    EXPECT_EQ(t->Lines().Text(), "Hello\r\nWorld\r\n");
    EXPECT_EQ(t->Points(), (TArrMyPoint{{100, 50}, {200, 50}, {200, 150}, {100, 150}}));
    EXPECT_EQ(t->Name(), "Shape0");
    EXPECT_EQ(cad.Selection(), TArrMyShape{t});
    ASSERT_FALSE(cad.Journal().empty());
    EXPECT_EQ(dynamic_cast<TMyText*>(cad.Journal().back().Shape.get())->Lines().Count(), 2);   // the copy keeps them
}

// Cancelled, the box is dropped (tests/cad/host_reentry_test.cpp); without a host to show the
// editor it is added without lines, for the host to fill by code.
TEST_F(TextToolTest, WithoutAHostTheBoxIsAddedWithoutLines) {
    cad.SetHost(nullptr);
    TMyText* t = DrawText(100, 10, 160, 40);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Lines().Count(), 0);
    EXPECT_EQ(cad.ShapeCount(), 1);
}

// The editor runs the host's event loop: the host may change the tool or add shapes meanwhile.
TEST_F(TextToolTest, AHostThatChangesTheDrawingWhileTheEditorIsOpenGetsAWholeTextBox) {
    host.Answer = [this](TStrings& Lines) {
        cad.SetShapeTool(SpRectangle);   // would drop a shape still under construction
        cad.AddShapeByCode(&cad, SpRectangle, "ByHost", {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, 0, "");
        Lines.Add("kept");
        return true;
    };
    TMyText* t = DrawText(100, 100, 150, 130);
    ASSERT_EQ(cad.ShapeCount(), 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Lines().Get(0), "kept");
    EXPECT_NE(t->ShapeNo(), cad.ShapeAt(0)->ShapeNo());   // numbers are never shared
    EXPECT_EQ(t->Index(), 1);
}

}  // namespace
