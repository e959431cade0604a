// Smooth rendering: the sample drawing against its golden picture, antialiased figures
// next to the aliased ones, crisp straight edges where the aliased pens put them, raster
// operations that still undo themselves, and the mode's exports equal to the screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cad/sample_drawing.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyLine.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

using namespace dduv;
using namespace dduv::testing;

namespace {

// Golden pictures live beside the tests in the source tree. Running with
// DDUV_WRITE_GOLDEN=1 writes the pictures afresh instead of comparing.
std::filesystem::path GoldenPath(const std::string& Name) {
    return std::filesystem::path(DDUV_GOLDEN_DIR) / Name;
}

// Font rasterizers differ a little from machine to machine: a pixel counts as different
// when a channel is off by more than kChannelTolerance, and up to kDifferingPixels such
// pixels are allowed (about the glyphs of a few letters).
constexpr int kChannelTolerance = 48;
constexpr long long kDifferingPixels = 400;

long long DifferingPixels(const QImage& A, const QImage& B, int Threshold) {
    long long n = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            n += d > Threshold;
        }
    return n;
}

QImage Paint(TDeDUV& Cad) {
    Cad.Invalidate();
    Cad.Update();
    return Cad.Surface().Image().convertToFormat(QImage::Format_RGB32);
}

// Whether the picture has pixels in colours between the ones it was drawn in: black
// figures on white leave greys only where edges are antialiased.
long long GreyPixels(const QImage& I) {
    long long n = 0;
    for (int y = 0; y < I.height(); ++y)
        for (int x = 0; x < I.width(); ++x) {
            const QRgb c = I.pixel(x, y);
            n += qRed(c) > 0 && qRed(c) < 255;
        }
    return n;
}

class Smooth : public ::testing::Test {
protected:
    void SetUp() override {
        cad.SetBounds(0, 0, 200, 150);
        cad.GridOperation().SetGridShow(false);
        cad.SetColorOfBackGround(clWhite);
        cad.Pen().SetColor(clBlack);
        cad.Brush().SetColor(clWhite);
        cad.Update();
    }
    TDeDUV cad;
};

// The sample drawing holds every kind (with a gradient, a picture, arrowheads, labels and
// a hatch added here) and must look as the golden pictures do, on a surface of one and of
// two pixels to each control pixel.
TEST(SmoothGolden, SampleDrawingMatchesItsGoldenPictures) {
    for (int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        TDeDUV cad;
        cad.SetBounds(0, 0, 700, 420);
        BuildDrawing(cad);
        cad.SetZoom(1);
        cad.FindShapeByName("Tri")->Brush().SetStyle(bsDiagCross);
        cad.FindShapeByName("Tri")->Brush().SetColor(0x806000);
        cad.FindShapeByName("Tri")->Pen().SetWidth(3);
        cad.ClearSelection();
        cad.SetDevicePixelRatio(ratio);
        cad.SetRenderMode(TRenderMode::Smooth);
        const QImage painted = Paint(cad);
        ASSERT_EQ(painted.size(), QSize(cad.Width() * ratio, cad.Height() * ratio));
        const std::filesystem::path golden = GoldenPath("smooth_sample_ratio" + std::to_string(ratio) + ".png");
        if (std::getenv("DDUV_WRITE_GOLDEN")) {
            QImage plain = painted;
            plain.setDevicePixelRatio(1);
            ASSERT_TRUE(plain.save(QString::fromStdString(golden.string())));
            continue;
        }
        const QImage expected = QImage(QString::fromStdString(golden.string())).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull()) << "missing " << golden;
        ASSERT_EQ(expected.size(), painted.size());
        EXPECT_LE(DifferingPixels(painted, expected, kChannelTolerance), kDifferingPixels);
        // The classic painting of the same drawing is far from it: the comparison can tell.
        cad.SetRenderMode(TRenderMode::Classic);
        EXPECT_GT(DifferingPixels(Paint(cad), expected, 0), kDifferingPixels);
    }
}

// In classic mode a surface at ratio 2 shows upright figures, fills, grid points and the
// selection's handles as the ratio 1 surface does, each pixel doubled: sizes stay logical.
TEST_F(Smooth, ClassicAtRatioTwoDoublesEveryPixelOfUprightFigures) {
    cad.GridOperation().SetGridType(gPixel);
    cad.GridOperation().SetGridShow(true);
    cad.Brush().SetColor(clBlue);
    int width = 1;
    for (int x : {10, 60, 110}) {
        const int no = cad.AddShapeByCode(&cad, SpRectangle, "", {{float(x), 20}, {float(x + 40), 20}, {float(x + 40), 90}, {float(x), 90}}, 0, "");
        cad.FindShapeByNo(no)->Pen().SetWidth(width++);
        cad.FindShapeByNo(no)->Brush().SetStyle(x == 60 ? bsCross : bsSolid);
    }
    cad.SelectShapeByNo(cad.ShapeAt(0)->ShapeNo(), true);
    const QImage one = Paint(cad);
    cad.SetDevicePixelRatio(2);
    const QImage two = Paint(cad);
    ASSERT_EQ(two.size(), one.size() * 2);
    long long differing = 0;
    for (int y = 0; y < two.height(); ++y)
        for (int x = 0; x < two.width(); ++x) differing += two.pixel(x, y) != one.pixel(x / 2, y / 2);
    EXPECT_EQ(differing, 0);
}

// Slanted lines, curves, ellipses and arrowheads get antialiased edges in smooth mode only.
TEST_F(Smooth, SlantedFiguresAreAntialiasedOnlyInSmoothMode) {
    struct Case {
        const char* What;
        TDrawTool Tool;
        std::vector<TMyPoint> Points;
    };
    const Case cases[] = {
        {"line with arrowhead", SpLine, {{10, 10}, {180, 120}}},
        {"ellipse", SpEllipse, {{20, 20}, {170, 20}, {170, 130}, {20, 130}}},
        {"curve", SpPolyBezier, {{10, 140}, {60, 10}, {140, 10}, {190, 140}}},
        {"polygon", SpPolygon, {{20, 130}, {100, 15}, {180, 110}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const int no = cad.AddShapeByCode(&cad, c.Tool, "", c.Points, 0, "");
        TMyShape* s = cad.FindShapeByNo(no);
        ASSERT_NE(s, nullptr);
        if (auto* line = dynamic_cast<TMyLine*>(s)) line->SetArrowStyle(ARight);
        cad.ClearSelection();
        cad.SetRenderMode(TRenderMode::Classic);
        EXPECT_EQ(GreyPixels(Paint(cad)), 0);
        cad.SetRenderMode(TRenderMode::Smooth);
        EXPECT_GT(GreyPixels(Paint(cad)), 20);
        ASSERT_TRUE(cad.DeleteShape(no, false));
    }
}

// Upright rectangles of every pen width keep their crisp edges exactly where the aliased
// pens put them: odd strokes are centred on pixel centres.
TEST_F(Smooth, UprightRectanglesAreThePixelsOfClassicMode) {
    for (int width : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(width);
        const int no = cad.AddShapeByCode(&cad, SpRectangle, "", {{20, 20}, {150, 20}, {150, 110}, {20, 110}}, 0, "");
        TMyShape* s = cad.FindShapeByNo(no);
        ASSERT_NE(s, nullptr);
        s->Pen().SetWidth(width);
        s->Brush().SetColor(clBlue);
        cad.ClearSelection();
        cad.SetRenderMode(TRenderMode::Classic);
        const QImage classic = Paint(cad);
        cad.SetRenderMode(TRenderMode::Smooth);
        EXPECT_EQ(DifferingPixels(Paint(cad), classic, 0), 0);
        ASSERT_TRUE(cad.DeleteShape(no, false));
    }
}

// A smooth canvas leaves raster operations aliased: a figure drawn twice in XOR puts
// every pixel back, and a copy-mode figure on the same canvas is antialiased.
TEST(SmoothCanvas, XorFiguresStillUndoThemselves) {
    TBitmap b(120, 90, pf32bit);
    b.Canvas().Brush().SetColor(0x336699);
    b.Canvas().FillRect({0, 0, 120, 90});
    const QImage before = b.Image().copy();
    TCanvas& c = b.Canvas();
    c.SetSmooth(true);
    c.Brush().SetStyle(bsClear);
    c.Pen().SetColor(clWhite);
    c.Pen().SetWidth(3);
    c.Pen().SetMode(pmXor);
    for (int pass = 0; pass < 2; ++pass) {
        c.MoveTo(5, 7);
        c.LineTo(110, 80);
        c.Ellipse(10, 10, 100, 70);
    }
    EXPECT_TRUE(b.Image() == before);
    c.Pen().SetMode(pmCopy);
    c.Pen().SetColor(clBlack);
    c.MoveTo(5, 7);
    c.LineTo(110, 80);
    long long blended = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const QRgb p = b.Image().pixel(x, y);
            blended += p != before.pixel(x, y) && qRed(p) != 0;
        }
    EXPECT_GT(blended, 20);
}

// A PNG export at screen resolution is the smooth painting itself.
TEST(SmoothExport, PngAtScreenResolutionIsThePainting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TDeDUV cad;
    cad.SetPageStyle(CustomerPage);
    cad.SetPageWidth(100);   // 378 x 302 pixels at 96 pixels per inch
    cad.SetPageHeight(80);
    cad.GridOperation().SetGridShow(false);
    cad.SetColorOfBackGround(0xE0FFFF);
    cad.Pen().SetColor(clRed);
    cad.Pen().SetWidth(3);
    cad.Brush().SetColor(clBlue);
    cad.Brush().SetStyle(bsFDiagonal);
    cad.AddShapeByCode(&cad, SpEllipse, "Round", {{30, 40}, {330, 40}, {330, 150}, {30, 150}}, 0.3, "");
    cad.Pen().SetWidth(1);
    cad.AddShapeByCode(&cad, SpPolyBezier, "Curve", {{40, 280}, {120, 160}, {250, 300}, {330, 200}}, 0, "");
    cad.AddShapeByCode(&cad, SpText, "Words", {{40, 180}, {200, 180}, {200, 220}, {40, 220}}, 0.2, "slanted words");
    cad.ClearSelection();
    cad.SetRenderMode(TRenderMode::Smooth);
    const std::string path = dir.filePath("page.png").toStdString();
    const TExportResult r = cad.ExportToFile(path);
    ASSERT_TRUE(r) << r.Message;
    const QImage png = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    const QImage painted = Paint(cad);
    ASSERT_EQ(png.size(), painted.size());
    EXPECT_EQ(DifferingPixels(png, painted, 0), 0);
    EXPECT_GT(GreyPixels(png), 0);   // and it is smooth
}

}  // namespace
