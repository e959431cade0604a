// Exports and printing: PNG at screen resolution is the control's own painting, SVG and
// PDF render back to the same picture, real sizes in the PDF, selected-only exports,
// errors without files left behind, the printed page layout and the monochrome printer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "cad/Geometry.h"
#include "cad/raster_check.h"
#include "cad/sample_drawing.h"
#include "cad/control/DeDUV.h"
#include "cad/shapes/MyLine.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "toolkit/PdfPrintDevice.h"
#include "toolkit/Printer.h"
#include "toolkit/Stream.h"

using namespace dduv;
using namespace dduv::testing;

namespace {

constexpr TColor kPaper = 0xE0FFFF;   // light yellow background

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        cad.SetPageStyle(CustomerPage);
        cad.SetPageWidth(100);   // 378 x 302 pixels at 96 pixels per inch
        cad.SetPageHeight(80);
        cad.GridOperation().SetGridShow(false);
        cad.SetColorOfBackGround(kPaper);
        cad.Pen().SetColor(clRed);
        cad.Pen().SetWidth(2);
        cad.Brush().SetColor(clBlue);
        rect = cad.AddShapeByCode(&cad, SpRectangle, "Box", {{30, 30}, {150, 30}, {150, 110}, {30, 110}}, 0, "");
        cad.Brush().SetColor(clLime);
        cad.AddShapeByCode(&cad, SpEllipse, "Round", {{190, 40}, {330, 40}, {330, 150}, {190, 150}}, 0, "");
        cad.Pen().SetColor(clBlack);
        cad.Pen().SetWidth(3);
        cad.AddShapeByCode(&cad, SpLine, "Stroke", {{40, 200}, {320, 260}}, 0, "");
        cad.ClearSelection();
    }
    void TearDown() override { Printer().SetDevice(nullptr); }
    QString Path(const char* Name) const { return dir.filePath(Name); }
    QImage Painting() {
        cad.Invalidate();
        cad.Update();
        return cad.Surface().Image().convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir dir;
    TMessageCapture messages;
    TDeDUV cad;
    int rect = -1;
};

TEST_F(Export, PngAtScreenResolutionIsThePainting) {
    const TExportResult r = cad.ExportToFile(Path("page.png").toStdString());
    ASSERT_TRUE(r) << r.Message;
    const QImage png = QImage(Path("page.png")).convertToFormat(QImage::Format_RGB32);
    const QImage painted = Painting();
    ASSERT_EQ(png.size(), QSize(378, 302));
    EXPECT_EQ(png.size(), painted.size());
    EXPECT_EQ(DifferentShare(png, painted, 0), 0.0);
}

TEST_F(Export, PngIgnoresZoomSelectionGridAndHandles) {
    ASSERT_TRUE(cad.ExportPNG(Path("plain.png").toStdString()));
    cad.SelectShapeByNo(rect, true);
    cad.GridOperation().SetGridType(gLine);
    cad.GridOperation().SetGridShow(true);
    cad.SetZoom(2);
    ASSERT_TRUE(cad.ExportPNG(Path("busy.png").toStdString()));
    EXPECT_EQ(DifferentShare(QImage(Path("plain.png")), QImage(Path("busy.png")), 0), 0.0);
    EXPECT_EQ(cad.Zoom(), 2.0);
}

TEST_F(Export, PngAtTwiceTheResolutionIsTwiceAsLarge) {
    ASSERT_TRUE(cad.ExportPNG(Path("fine.png").toStdString(), false, 192));
    const QImage fine(Path("fine.png"));
    EXPECT_EQ(fine.size(), QSize(756, 604));
    EXPECT_NEAR(fine.dotsPerMeterX(), 7559, 1);
    // Inside the rectangle, at twice the coordinates: its brush.
    EXPECT_EQ(fine.pixelColor(180, 140), QColor(0, 0, 255));
}

TEST_F(Export, SvgRendersBackToThePng) {
    ASSERT_TRUE(cad.ExportPNG(Path("page.png").toStdString()));
    ASSERT_TRUE(cad.ExportSVG(Path("page.svg").toStdString()));
    QSvgRenderer svg(Path("page.svg"));
    ASSERT_TRUE(svg.isValid());
    QImage rendered(378, 302, QImage::Format_RGB32);
    rendered.fill(Qt::white);
    QPainter p(&rendered);
    svg.render(&p);
    p.end();
    const QImage png = QImage(Path("page.png")).convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(DifferentShare(png, rendered, 64), 0.02);
}

TEST_F(Export, PdfRasterizesToThePng) {
    ASSERT_TRUE(cad.ExportPNG(Path("page.png").toStdString()));
    ASSERT_TRUE(cad.ExportPDF(Path("page.pdf").toStdString()));
    const QImage raster = RasterizePdf(Path("page.pdf"), 96);
    if (raster.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
    const QImage png = QImage(Path("page.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(raster.size(), png.size());
    EXPECT_LT(DifferentShare(png, raster, 64), 0.02);
}

TEST_F(Export, FiftyMillimetreLineMeasuresFiftyMillimetresInThePdf) {
    cad.Pen().SetWidth(1);
    const float x0 = 20, length = static_cast<float>(MillimetresToPixels(50));
    cad.AddShapeByCode(&cad, SpLine, "Ruler", {{x0, 280}, {x0 + length, 280}}, 0, "");
    cad.SetZoom(1.5);   // the view's zoom does not change real sizes
    ASSERT_TRUE(cad.ExportPDF(Path("ruler.pdf").toStdString()));
    const QImage raster = RasterizePdf(Path("ruler.pdf"), 254);   // 10 pixels a millimetre
    if (raster.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
    // The 100 x 80 mm page (a PDF page size is kept in whole points).
    EXPECT_NEAR(raster.width(), 1000, 2);
    EXPECT_NEAR(raster.height(), 800, 2);
    const QRect ink = InkBox(raster, QRect(0, 735, 1000, 12));   // y = 280 px = 74.08 mm
    ASSERT_FALSE(ink.isEmpty());
    // Square caps reach half the pen's width (0.26 mm) past each end.
    const double measured = ink.width() / 10.0 - 25.4 / 96;
    EXPECT_NEAR(measured, 50.0, 0.15);
}

TEST_F(Export, SelectedShapesOnly) {
    cad.SelectShapeByNo(rect, true);
    ASSERT_TRUE(cad.ExportPNG(Path("sel.png").toStdString(), true));
    const QImage sel(Path("sel.png"));
    // The rectangle's points span 120 x 80 pixels, with a margin of 12 on every side.
    EXPECT_EQ(sel.size(), QSize(144, 104));
    EXPECT_EQ(sel.pixelColor(72, 52), QColor(0, 0, 255));
    int green = 0;
    for (int y = 0; y < sel.height(); ++y)
        for (int x = 0; x < sel.width(); ++x) green += sel.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_EQ(green, 0);   // the ellipse is not part of it
}

// The selection is drawn where the page has it, with the output's corner as the canvas's
// origin: its picture is the page's own pixels there, points half way between pixels too.
TEST_F(Export, SelectionIsThePagesOwnPixels) {
    const int half = cad.AddShapeByCode(&cad, SpLine, "Half", {{60.5f, 125.5f}, {101.5f, 140.5f}}, 0, "");
    cad.SelectShapeByNo(half, true);
    ASSERT_TRUE(cad.ExportPNG(Path("half.png").toStdString(), true));
    ASSERT_TRUE(cad.ExportPNG(Path("page.png").toStdString()));
    const QImage sel = QImage(Path("half.png")).convertToFormat(QImage::Format_RGB32);
    const QImage page = QImage(Path("page.png")).convertToFormat(QImage::Format_RGB32);
    // From (60 - 13, 125 - 13) to (102 + 13, 141 + 13): the margin is 10 and the pen's width.
    ASSERT_EQ(sel.size(), QSize(68, 42));
    EXPECT_TRUE(sel == page.copy(47, 112, 68, 42));
}

// A shape that counts how often the control measures where it lies on screen.
class TMeasuredShape : public TMyShape {
public:
    using TMyShape::TMyShape;
    std::string ClassName() const override { return "TMeasuredShape"; }
    bool GetZoomedExtent(TCanvas&, TPixelExtent& Extent) override {
        ++Measured;
        for (int i = 0; i < PointCount(); ++i) {
            TMyPoint p;
            GetZoomedPoint(i, p);
            Extent.AddPoint(p.x, p.y, 4);
        }
        return true;
    }
    int Measured = 0;
};

// Exporting the selection moves no shape, not even for a while: the stored points stay the
// same bits and what the control measured of the shape stays valid.
TEST_F(Export, SelectionExportMovesAndMeasuresNoShape) {
    auto* shape = new TMeasuredShape(&cad);
    shape->AddZoomedPoint({200.3f, 170.7f});
    shape->AddZoomedPoint({260.1f, 190.9f});
    ASSERT_TRUE(cad.AppendShape(shape, false, false));
    cad.AddToSelection(shape);
    Painting();
    const int measured = shape->Measured;
    ASSERT_GT(measured, 0);
    TMyPoint first, second;
    shape->GetPoint(0, first);
    shape->GetPoint(1, second);
    for (const char* name : {"sel.png", "sel.svg", "sel.pdf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cad.ExportToFile(Path(name).toStdString(), true));
        cad.ShapeIndex().ExtentAt(cad.ShapeCount() - 1);   // brings the index up to date
        EXPECT_EQ(shape->Measured, measured);
        TMyPoint p;
        shape->GetPoint(0, p);
        EXPECT_EQ(p, first);
        shape->GetPoint(1, p);
        EXPECT_EQ(p, second);
    }
}

// Exports draw the shapes where the output needs them and give them back untouched: a
// drawing of every kind, connectors and groups included, saves to the same bytes after
// each export, whole page or selected shapes (whose area starts away from the corner).
TEST(ExportSample, ExportsLeaveEveryKindAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMessageCapture messages;
    TDeDUV sample;
    BuildDrawing(sample);
    auto saved = [&sample] {
        TMemoryStream s;
        sample.SaveToStream(s);
        return std::vector<std::uint8_t>(s.Memory(), s.Memory() + s.Size());
    };
    sample.Invalidate();
    sample.Update();   // a first painting settles what drawing settles (connector routes)
    const auto before = saved();
    for (int i = 0; i < sample.ShapeCount(); ++i) sample.SelectShapeByNo(sample.ShapeAt(i)->ShapeNo(), false);
    ASSERT_GT(sample.SelectedCount(), 1);
    for (const char* name : {"sel.png", "sel.svg", "sel.pdf"}) {
        const TExportResult r = sample.ExportToFile(dir.filePath(name).toStdString(), true);
        ASSERT_TRUE(r) << name << ": " << r.Message;
        EXPECT_EQ(saved(), before) << name;
    }
    ASSERT_TRUE(sample.ExportPNG(dir.filePath("page.png").toStdString()));
    EXPECT_EQ(saved(), before);
}

TEST_F(Export, FailuresLeaveNoFileBehind) {
    QFile old(Path("old.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    struct Case {
        std::string File;
        bool SelectedOnly;
        int Dpi;
        std::string Message;
    } cases[] = {
        {Path("missing/dir/page.png").toStdString(), false, 0, "Cannot write"},
        {Path("page.bmp").toStdString(), false, 0, "Unknown export format \".bmp\""},
        {Path("noext").toStdString(), false, 0, "Unknown export format"},
        {Path("sel.svg").toStdString(), true, 0, "No shapes are selected"},
        {Path("old.png").toStdString(), false, 5000, "resolution"},
        {Path("old.png").toStdString(), false, -3, "resolution"},
    };
    for (const Case& c : cases) {
        const TExportResult r = cad.ExportToFile(c.File, c.SelectedOnly, c.Dpi);
        EXPECT_FALSE(r) << c.File;
        EXPECT_NE(r.Message.find(c.Message), std::string::npos) << r.Message;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"old.png"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous"));
}

// ---- printing ----

class Printing : public Export {
protected:
    QImage PrintToRaster(const char* Name, bool Color = true) {
        Printer().SetDevice(std::make_unique<TPdfPrintDevice>(Path(Name).toStdString(), Color));
        const TExportResult r = cad.Print("test");
        EXPECT_TRUE(r) << r.Message;
        return RasterizePdf(Path(Name), 96);
    }
    static int Px(double Mm) { return static_cast<int>(std::lround(MillimetresToPixels(Mm))); }
};

TEST_F(Printing, HeadFootAndBorderWhereTheirDistancesPutThem) {
    cad.SetPageHead("Head");
    cad.SetPageHeadAlignment(taLeftJustify);
    cad.SetPageHeadToTop(5);
    cad.SetPageFoot("Foot");
    cad.SetPageFootAlignment(taRightJustify);
    cad.SetPageFootToBottom(4);
    TFont big;
    big.SetName("DejaVu Sans");
    big.SetSize(14);
    cad.SetPageHeadFont(big);
    cad.SetPageFootFont(big);
    cad.SetPrintABorder(true);
    cad.SetPrintABordertoLeft(10);
    cad.SetPrintABordertoTop(12);
    cad.SetPrintABordertoRight(14);
    cad.SetPrintABordertoBottom(16);
    const QImage page = PrintToRaster("layout.pdf");
    if (page.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_NEAR(page.width(), 378, 1);
    ASSERT_NEAR(page.height(), 302, 1);
    // The border's four sides, away from the shapes.
    EXPECT_TRUE(Dark(page.pixel(Px(10), 170)));
    EXPECT_TRUE(Dark(page.pixel(378 - Px(14) - 1, 170)));
    EXPECT_TRUE(Dark(page.pixel(100, Px(12))));
    EXPECT_TRUE(Dark(page.pixel(100, 302 - Px(16) - 1)));
    // The head: in the band from 5 mm down, starting at the border's left distance.
    const QRect head = InkBox(page, QRect(0, 0, 378, Px(12) - 1));
    ASSERT_FALSE(head.isEmpty());
    EXPECT_GE(head.top(), Px(5));
    EXPECT_NEAR(head.left(), Px(10), 3);
    EXPECT_GT(head.height(), 10);   // a 14-point font
    // The foot: ending 4 mm above the bottom edge, at the border's right distance.
    const QRect foot = InkBox(page, QRect(0, 302 - Px(16) + 1, 378, Px(16)));
    ASSERT_FALSE(foot.isEmpty());
    EXPECT_LE(foot.bottom(), 302 - Px(4));
    EXPECT_GE(foot.bottom(), 302 - Px(4) - 8);
    EXPECT_NEAR(foot.right(), 378 - Px(14), 3);
}

TEST_F(Printing, BackgroundOnlyWhenAskedFor) {
    cad.SetPrintABorder(false);
    const QImage plain = PrintToRaster("plain.pdf");
    if (plain.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
    EXPECT_EQ(QColor(plain.pixel(360, 20)), QColor(Qt::white));
    EXPECT_EQ(QColor(plain.pixel(80, 70)), QColor(0, 0, 255));
    cad.SetPrintBackground(true);
    const QImage backed = PrintToRaster("backed.pdf");
    EXPECT_EQ(QColor(backed.pixel(360, 20)), QColor(255, 255, 0xE0));
}

TEST_F(Printing, MonochromePrinterPrintsRedInGrey85) {
    cad.SetPrintABorder(false);
    TMyShape* box = cad.FindShapeByName("Box");
    box->Brush().SetColor(clRed);
    const QImage page = PrintToRaster("mono.pdf", false);
    EXPECT_TRUE(IsMonochromePrinter());
    if (page.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
    EXPECT_EQ(QColor(page.pixel(80, 70)), QColor(85, 85, 85));
    EXPECT_EQ(QColor(page.pixel(30, 70)), QColor(85, 85, 85));   // the red pen too
}

TEST_F(Printing, NoPrinterIsAClearFailure) {
    Printer().SetDevice(nullptr);
    const TExportResult r = cad.Print();
    EXPECT_FALSE(r);
    EXPECT_EQ(r.Message, "No printer is selected");
    Printer().SetDevice(std::make_unique<TPdfPrintDevice>(Path("no/such/dir/x.pdf").toStdString()));
    const TExportResult r2 = cad.Print();
    EXPECT_FALSE(r2);
    EXPECT_NE(r2.Message.find("Cannot write"), std::string::npos) << r2.Message;
    EXPECT_FALSE(Printer().Printing());
}

}  // namespace
