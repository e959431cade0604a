// The QPrinter print device: colour capability from the printer's colour mode, and a
// drawing printed through it (Qt's PDF output of a printer) in greys when it is monochrome.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/raster_check.h"
#include "toolkit/Environment.h"
#include "toolkit/qt/QtPrintDevice.h"

using namespace dduv;

namespace {

// Each printer writes to a PDF file, so the tests need no physical printer. The device takes
// ownership of the configured QPrinter.
std::unique_ptr<TQtPrintDevice> PdfPrinter(const QString& File, QPrinter::ColorMode Mode) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(File);
    printer->setColorMode(Mode);
    return std::make_unique<TQtPrintDevice>(std::move(printer));
}

// Printer() is shared by the tests, so a device left in place would carry over into the next one.
// A destructor clears it even when an ASSERT or a skip returns early.
struct PrinterReset {
    ~PrinterReset() { Printer().SetDevice(nullptr); }
};

TEST(QtPrintDevice, ColourCapabilityFollowsTheColourMode) {
    const PrinterReset reset;
    QTemporaryDir dir;
    Printer().SetDevice(PdfPrinter(dir.filePath("c.pdf"), QPrinter::Color));
    EXPECT_FALSE(IsMonochromePrinter());
    // The first device is replaced without a reset in between, so the answer has to come from the
    // current device.
    Printer().SetDevice(PdfPrinter(dir.filePath("g.pdf"), QPrinter::GrayScale));
    EXPECT_TRUE(IsMonochromePrinter());
}

TEST(QtPrintDevice, PrintsTheDrawingThroughQPrinter) {
    const PrinterReset reset;
    TMessageCapture messages;
    QTemporaryDir dir;
    const QString file = dir.filePath("drawing.pdf");
    TDeDUV cad;
    cad.Pen().SetColor(clRed);
    cad.Brush().SetColor(clRed);
    cad.AddShapeByCode(&cad, SpRectangle, "Box", {{30, 30}, {150, 30}, {150, 110}, {30, 110}}, 0, "");
    cad.SetPageHead("Printed through QPrinter");
    Printer().SetDevice(PdfPrinter(file, QPrinter::GrayScale));
    const TExportResult r = cad.Print("QPrinter");
    ASSERT_TRUE(r) << r.Message;
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    const QImage page = dduv::testing::RasterizePdf(file, 96);
    if (page.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
    // A4 is 210 x 297 mm, which at 96 dots per inch is 793.7 x 1122.5, rounded up to 794 x 1123.
    EXPECT_EQ(page.size(), QSize(794, 1123));   // the control's A4 page at real size
    // The point lies inside the box (30..150 by 30..110). Red is (255, 0, 0), and the plain mean
    // of its channels is 255 / 3 = 85; a luminance-weighted grey would differ.
    EXPECT_EQ(QColor(page.pixel(80, 70)), QColor(85, 85, 85));   // red on a monochrome printer
}

TEST(QtPrintDevice, DefaultPrinterIsFoundOrClearlyMissing) {
    std::string error;
    // Whether a default printer exists depends on the machine, so either a device or an error text
    // passes.
    const auto device = TQtPrintDevice::DefaultPrinter(error);
    EXPECT_TRUE(device || !error.empty());
}

}  // namespace
