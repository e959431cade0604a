// Painting what a host or a file hands over, through the control's own paint: turned
// pictures and gradients stay inside their outline, degenerate boxes paint without a
// message, long texts are laid out once until something they depend on changes, huge
// coordinates convert to pixels without overflow, and exported text stays well-formed.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyImage.h"
#include "cad/shapes/MyText.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "toolkit/Region.h"
#include "TestAccess.h"

using namespace dduv;

namespace {

class PaintInput : public ::testing::Test {
protected:
    TDeDUV cad;
    void SetUp() override {
        cad.SetBounds(0, 0, 320, 240);
        cad.SetSnap(false);
        cad.GridOperation().SetGridShow(false);
    }
    TMyShape* Add(TDrawTool Tool, const std::vector<TMyPoint>& Points) {
        return cad.FindShapeByNo(cad.AddShapeByCode(&cad, Tool, "", Points, 0, ""));
    }
    // A solid blue rectangle without outline under everything else.
    void AddBlueGround() {
        TMyShape* ground = Add(SpRectangle, {{20, 20}, {300, 20}, {300, 220}, {20, 220}});
        ASSERT_NE(ground, nullptr);
        ground->Pen().SetStyle(psClear);
        ground->Brush().SetColor(clBlue);
    }
    void Repaint() {
        cad.ClearSelection();
        cad.Invalidate();
        cad.Update();
    }
    // Pixels of the ground that lie clear of the shape's outline (by more than a pixel)
    // and are not blue.
    int NonBlueOutside(TMyShape& Shape) {
        TPoint corners[4];
        for (int i = 0; i < 4; ++i) {
            TMyPoint p;
            Shape.GetZoomedPoint(i, p);
            corners[i] = MyPointToPoint(p);
        }
        const TRegion outline(corners, 4, WINDING);
        int wrong = 0;
        for (int y = 24; y < 216; ++y)
            for (int x = 24; x < 296; ++x) {
                bool near = false;
                for (int dy = -2; dy <= 2 && !near; ++dy)
                    for (int dx = -2; dx <= 2 && !near; ++dx) near = outline.PtInRegion(x + dx, y + dy);
                if (!near && cad.Canvas().Pixel(x, y) != clBlue) ++wrong;
            }
        return wrong;
    }
};

// The control sets and resets a clip rectangle before the shapes paint; a clip region
// selected afterwards must still hold back the corners a turn uncovers.
TEST_F(PaintInput, TurnedPicturesAndGradientsLeaveWhatLiesBelowOutsideTheirOutline) {
    AddBlueGround();
    auto* image = new TMyImage(&cad);
    *image->EditPoints() = {{110, 80}, {210, 80}, {210, 150}, {110, 150}};
    TTestAccess::CentreRotation(*image);
    TTestAccess::ShapeNo(*image) = cad.NextShapeNo();
    TTestAccess::Index(*image) = cad.ShapeCount();
    ASSERT_TRUE(cad.AppendShape(image, false, false));
    TBitmap picture(100, 70, pf24bit);
    picture.Canvas().Brush().SetColor(clRed);
    picture.Canvas().FillRect({0, 0, 100, 70});
    image->SetBitmap(picture);
    image->Rotate(image->Centre(), 0.5);
    cad.ShapeChanged(image);
    Repaint();
    EXPECT_EQ(cad.Canvas().Pixel(160, 115), clRed);
    EXPECT_EQ(NonBlueOutside(*image), 0) << "turned picture";

    ASSERT_TRUE(cad.DeleteShape(image->ShapeNo(), false));
    TMyShape* fill = Add(SpRectangle, {{110, 80}, {210, 80}, {210, 150}, {110, 150}});
    ASSERT_NE(fill, nullptr);
    fill->Pen().SetStyle(psClear);
    fill->Brush().SetStyle(bsClear);
    fill->SetColorBegin(clRed);
    fill->SetColorEnd(clRed);
    fill->SetGradientStyle(gsLinearH);
    fill->SetAngle(0.5f);
    Repaint();
    EXPECT_EQ(cad.Canvas().Pixel(160, 115), clRed);
    EXPECT_EQ(NonBlueOutside(*fill), 0) << "turned gradient";
}

// A box of no width (or no height) is a line; turned, its diagonals lie on one line and
// have no crossing. Painting it, picking it and turning it further ask nothing of the user,
// and what is painted is that line.
TEST_F(PaintInput, ATurnedBoxWithoutWidthOrHeightPaintsAsItsLineWithoutAMessage) {
    struct Case { const char* Name; TDrawTool Tool; std::vector<TMyPoint> Points; };
    const Case cases[] = {
        {"rectangle without width", SpRectangle, {{160, 60}, {160, 60}, {160, 180}, {160, 180}}},
        {"rectangle without height", SpRectangle, {{100, 120}, {220, 120}, {220, 120}, {100, 120}}},
        {"ellipse without width", SpEllipse, {{160, 60}, {160, 60}, {160, 180}, {160, 180}}},
        {"text without width", SpText, {{160, 60}, {160, 60}, {160, 180}, {160, 180}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMessageCapture messages;
        TMyShape* s = Add(c.Tool, c.Points);
        ASSERT_NE(s, nullptr);
        s->Pen().SetColor(clRed);
        s->Pen().SetWidth(1);
        s->SetColorBegin(clRed);
        s->SetColorEnd(clRed);
        s->SetGradientStyle(gsLinearH);
        s->SetAngle(0.5f);
        Repaint();
        cad.DoMouseMove(0, 160, 120);   // hover over its middle, pick it, paint its handles
        cad.DoMouseDown(mbLeft, ssLeft, 160, 120);
        cad.DoMouseUp(mbLeft, 0, 160, 120);
        cad.Update();
        EXPECT_TRUE(messages.Messages.empty()) << messages.Messages.front().Text;

        TMyPoint a, b;
        s->GetZoomedPoint(0, a);
        s->GetZoomedPoint(2, b);
        EXPECT_NEAR((a.x + b.x) / 2, 160, 1);   // turned about its own middle
        EXPECT_NEAR((a.y + b.y) / 2, 120, 1);
        if (c.Tool != SpText) {
            int onLine = 0, offLine = 0;
            for (int y = 0; y < cad.Height(); ++y)
                for (int x = 0; x < cad.Width(); ++x) {
                    if (cad.Canvas().Pixel(x, y) != clRed) continue;
                    const TArrPoint line{MyPointToPoint(a), MyPointToPoint(b)};
                    (NearPolyline(line, {x, y}, 2) ? onLine : offLine) += 1;
                }
            EXPECT_GT(onLine, 100);
            EXPECT_EQ(offLine, 0);
        }
        ASSERT_TRUE(cad.DeleteShape(s->ShapeNo(), false));
        cad.Update();
    }
}

// A paragraph long enough to wrap into many lines in a 200-pixel box.
std::string Paragraph(int Words) {
    std::string text;
    const char* const words[] = {"layout", "of", "a", "long", "wrapped", "paragraph", "kept", "between", "paints"};
    for (int i = 0; i < Words; ++i) text += std::string(words[i % 9]) + (i + 1 < Words ? " " : "");
    return text;
}

// What the shape paints on a canvas of W x H: its own (possibly kept) layout.
QImage Drawn(TMyShape& Shape, int W, int H) {
    TBitmap b(W, H, pf32bit);
    b.Canvas().Brush().SetColor(clWhite);
    b.Canvas().FillRect({0, 0, W, H});
    Shape.Draw(b.Canvas());
    return b.Image().copy(0, 0, 320, 240);
}

// The layout is made once and kept across paints; each kind of change it depends on makes it
// again, and after every change the text paints as a fresh copy of the shape (laid out from
// nothing) does. Changes it does not depend on keep it.
TEST_F(PaintInput, ATextIsLaidOutOnceUntilSomethingItDependsOnChanges) {
    auto* t = dynamic_cast<TMyText*>(Add(SpText, {{40, 40}, {240, 40}, {240, 200}, {40, 200}}));
    ASSERT_NE(t, nullptr);
    t->Lines().Add(Paragraph(60));
    t->Lines().Add("second line");
    Repaint();
    const int first = t->LayoutCount();
    EXPECT_GE(first, 1);
    Repaint();
    Repaint();
    EXPECT_EQ(t->LayoutCount(), first) << "repaints without a change";

    struct Change { const char* Name; std::function<void(TMyText&)> Apply; bool LaysOut; };
    const auto shift = [&](TMyText& s, float dx, float dRight) {
        for (size_t i = 0; i < 4; ++i) s.EditPoints()[i].x += dx + (i == 1 || i == 2 ? dRight : 0);
        cad.ShapeChanged(&s);
    };
    const Change changes[] = {
        {"a line edited", [](TMyText& s) { s.Lines().Put(1, "second line, longer now"); }, true},
        {"a line added", [](TMyText& s) { s.Lines().Add(Paragraph(7)); }, true},
        {"a line removed", [](TMyText& s) { s.Lines().Delete(2); }, true},
        {"the box narrower", [&](TMyText& s) { shift(s, 0, -50); }, true},
        {"the font larger", [](TMyText& s) { s.Font().SetSize(12); }, true},
        {"another face", [](TMyText& s) { s.Font().SetName("DejaVu Sans Mono"); }, true},
        {"the zoom", [&](TMyText&) { ASSERT_TRUE(cad.SetZoom(1.5)); }, true},
        {"wrapping off", [](TMyText& s) { s.SetWordWrap(false); }, true},
        {"wrapping on", [](TMyText& s) { s.SetWordWrap(true); }, true},
        {"moved", [&](TMyText& s) { shift(s, -20, 0); }, false},
        {"another colour", [](TMyText& s) { s.Font().SetColor(clRed); }, false},
        {"aligned left", [](TMyText& s) { s.SetHAlignment(taLeftJustify); }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.Name);
        const int before = t->LayoutCount();
        c.Apply(*t);
        Repaint();
        Repaint();
        EXPECT_EQ(t->LayoutCount(), before + (c.LaysOut ? 1 : 0));
        TMyText fresh(&cad);
        fresh.AssignShape(*t);
        TBitmap scratch(8, 8);
        EXPECT_EQ(t->LayoutLines(scratch.Canvas()), fresh.LayoutLines(scratch.Canvas()));
        EXPECT_TRUE(Drawn(*t, 320, 240) == Drawn(fresh, 320, 240));
    }
}

// Lines that fall outside the canvas are not written; none that shows may be left out,
// however the box is turned.
TEST_F(PaintInput, ALongTurnedTextPaintsOnASmallCanvasAsOnALargeOne) {
    for (const float angle : {0.0f, 0.7f, -2.0f}) {
        SCOPED_TRACE(angle);
        auto* t = dynamic_cast<TMyText*>(Add(SpText, {{100, 100}, {220, 100}, {220, 140}, {100, 140}}));
        ASSERT_NE(t, nullptr);
        t->Lines().Add(Paragraph(400));
        t->SetAngle(angle);
        const QImage small = Drawn(*t, 320, 240);
        const QImage large = Drawn(*t, 1200, 1200);
        EXPECT_TRUE(small == large);
        ASSERT_TRUE(cad.DeleteShape(t->ShapeNo(), false));
    }
}

// Text reaches an SVG file as it is; the characters XML forbids in a document (controls
// other than tab and line ends, U+FFFE and U+FFFF) are left out, so that the file parses and
// keeps the rest of the text.
TEST_F(PaintInput, AnSvgOfTextWithControlCharactersParses) {
    const std::string forbidden = std::string("NUL\0", 4) + "SOH\x01" + "ESC\x1b" + "US\x1f" + "FFFF\xEF\xBF\xBF" +
                                  "FFFE\xEF\xBF\xBE" + "kept \xE2\x82\xAC";
    auto* t = dynamic_cast<TMyText*>(Add(SpText, {{20, 20}, {300, 20}, {300, 200}, {20, 200}}));
    ASSERT_NE(t, nullptr);
    t->SetWordWrap(false);
    t->Lines().Add(forbidden);
    TMyShape* line = Add(SpLine, {{20, 220}, {300, 220}});
    ASSERT_NE(line, nullptr);
    line->SetInfo("label" + forbidden);
    line->SetCaptionShow(true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("text.svg");
    const TExportResult result = cad.ExportSVG(path.toStdString(), false);
    ASSERT_TRUE(result.Ok) << result.Message;

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) text += xml.text();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    for (const char* kept : {"NULSOHESCUSFFFFFFFEkept \u20AC", "labelNUL"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(kept))) << kept;
}

// Coordinates from a file can be any finite float, and a host can send the mouse to the ends
// of int: the pixel arithmetic of the mouse machine, the hit tests and painting saturates
// (the sanitizer build checks that no int overflows on the way).
TEST_F(PaintInput, HugeCoordinatesAndAFarMouseNeitherOverflowNorCrash) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    constexpr float kFar = 3.5e22f, kHuge = 1e38f;
    struct Step { enum { Press, Move, Release, Paint } Kind; int X, Y; };
    struct Case {
        const char* Name;
        TDrawTool Tool;
        std::vector<TMyPoint> Points;
        bool Snap;
        std::vector<Step> Steps;
    };
    const std::vector<Step> dragFar = {{Step::Press, 100, 100}, {Step::Move, 110, 100}, {Step::Move, kMax, kMax},
                                       {Step::Move, kMin, kMin}, {Step::Release, kMin, kMin}, {Step::Paint, 0, 0}};
    const Case cases[] = {
        {"dragging a line out to 3.5e22", SpLine, {{50, 100}, {kFar, 100}}, true,
         {{Step::Press, 100, 100}, {Step::Move, 110, 100}, {Step::Move, 120, 104}, {Step::Release, 120, 104}}},
        {"dragging an arc through 3.5e22", SpElliArc, {{50, 100}, {150, 100}, {kFar, 50}}, true, dragFar},
        {"dragging a rectangle's corner to the ends of int", SpRectangle, {{50, 50}, {150, 50}, {150, 150}, {50, 150}}, true,
         {{Step::Press, 100, 100}, {Step::Release, 100, 100}, {Step::Press, 150, 150}, {Step::Move, kMax, kMax},
          {Step::Move, kMin, kMin}, {Step::Move, kMax, kMin}, {Step::Release, kMax, kMin}, {Step::Paint, 0, 0}}},
        {"dragging a line's end to the ends of int", SpLine, {{50, 50}, {150, 150}}, false,
         {{Step::Press, 100, 100}, {Step::Release, 100, 100}, {Step::Press, 150, 150}, {Step::Move, kMax, kMax},
          {Step::Move, kMin, kMin}, {Step::Move, kMin, kMax}, {Step::Release, kMin, kMax}, {Step::Paint, 0, 0}}},
        {"dragging shapes with the mouse at the ends of int", SpRectangle, {{50, 50}, {150, 50}, {150, 150}, {50, 150}},
         true, dragFar},
        {"hovering a vertical line beyond int", SpPolyLine, {{3e10f, -100}, {3e10f, 400}, {-3e10f, 400}}, false,
         {{Step::Move, kMax, 100}, {Step::Move, kMin, 100}, {Step::Move, kMax - 1, 400}, {Step::Paint, 0, 0}}},
        {"hovering a sloped line beyond int", SpLine, {{-kHuge, -kHuge}, {kHuge, kHuge}}, false,
         {{Step::Move, kMax, kMax}, {Step::Move, kMin, kMin}, {Step::Move, 100, 100}, {Step::Paint, 0, 0}}},
        {"a box from -1e38 to 1e38", SpEllipse, {{-kHuge, -kHuge}, {kHuge, -kHuge}, {kHuge, kHuge}, {-kHuge, kHuge}}, false,
         {{Step::Paint, 0, 0}, {Step::Press, 100, 100}, {Step::Move, kMax, kMin}, {Step::Release, kMax, kMin},
          {Step::Paint, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        cad.SetSnap(c.Snap);
        TMyShape* s = Add(c.Tool, c.Points);
        ASSERT_NE(s, nullptr);
        cad.ClearSelection();
        Repaint();
        for (const Step& step : c.Steps) {
            switch (step.Kind) {
                case Step::Press: cad.DoMouseDown(mbLeft, ssLeft, step.X, step.Y); break;
                case Step::Move: cad.DoMouseMove(cad.MouseIsDown() ? ssLeft : 0, step.X, step.Y); break;
                case Step::Release: cad.DoMouseUp(mbLeft, 0, step.X, step.Y); break;
                case Step::Paint: cad.Invalidate(); cad.Update(); break;
            }
        }
        // The hit tests themselves, wherever the mouse is.
        if (TMyShape* left = cad.FindShapeByNo(s->ShapeNo()))
            for (const TPoint& p : {TPoint{kMax, 100}, TPoint{kMin, 100}, TPoint{100, kMax}, TPoint{kMax, kMin},
                                    TPoint{kMax - 1, 400}}) {
                left->ContainsPoint(cad.Canvas(), p);
                left->HotPointAt(p);
            }
        for (int i = cad.ShapeCount() - 1; i >= 0; --i) cad.DeleteShape(cad.ShapeAt(i)->ShapeNo(), false);
        cad.Update();
    }
}

// Junctions and link points far away: their dot boxes saturate and paint without overflow.
TEST_F(PaintInput, JunctionsFarAwayPaint) {
    const std::vector<std::vector<TMyPoint>> boxes = {
        {{1e38f, 1e38f}, {1e38f, 1e38f}, {1e38f, 1e38f}, {1e38f, 1e38f}},
        {{-1e38f, -1e38f}, {1e38f, -1e38f}, {1e38f, 1e38f}, {-1e38f, 1e38f}},
        {{-1e38f, -1e38f}, {-1e38f, -1e38f}, {-1e38f, -1e38f}, {-1e38f, -1e38f}},
    };
    for (const TDrawTool tool : {SpLineLinkLine, SpLinkPoint})
        for (const auto& box : boxes) {
            std::unique_ptr<TMyShape> j = cad.CreateShapeForTool(tool);
            ASSERT_NE(j, nullptr);
            *j->EditPoints() = box;
            TTestAccess::ShapeNo(*j) = cad.NextShapeNo();
            TTestAccess::Index(*j) = cad.ShapeCount();
            ASSERT_TRUE(cad.AppendShape(j.get(), false, false));
            TMyShape* shape = j.release();
            Repaint();
            cad.AddToSelection(shape);
            cad.Invalidate();
            cad.Update();
            cad.DoMouseMove(0, 100, 100);
            ASSERT_TRUE(cad.DeleteShape(shape->ShapeNo(), false));
        }
}

}  // namespace
