/*
 * Runs a print job on a QPrinter that the device owns. BeginDoc checks the printer and page, sets
 * the layout and returns the printer for the caller to paint on; EndDoc or Abort then closes the
 * job. FOpen ties these calls together: BeginDoc sets it, the other two clear it. Failures come
 * back as null or false with the reason in Error.
 */
#include "QtPrintDevice.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace dduv {

TQtPrintDevice::TQtPrintDevice(std::unique_ptr<QPrinter> Printer) : FPrinter(std::move(Printer)) {}

// Defined here because the header only forward-declares QPrinter, and unique_ptr needs the
// complete type to delete it.
TQtPrintDevice::~TQtPrintDevice() = default;

std::unique_ptr<TQtPrintDevice> TQtPrintDevice::DefaultPrinter(std::string& Error) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        Error = "No printer is installed";
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid()) {
        Error = "The printer " + info.printerName().toStdString() + " cannot be used";
        return nullptr;
    }
    return std::make_unique<TQtPrintDevice>(std::move(printer));
}

std::string TQtPrintDevice::Name() const {
    if (FPrinter->outputFormat() == QPrinter::PdfFormat) return "PDF (" + FPrinter->outputFileName().toStdString() + ")";
    return FPrinter->printerName().toStdString();
}

bool TQtPrintDevice::IsColor() const {
    if (FPrinter->colorMode() != QPrinter::Color) return false;
    if (FPrinter->outputFormat() == QPrinter::PdfFormat) return true;
    const QPrinterInfo info = QPrinterInfo::printerInfo(FPrinter->printerName());
    // With no printer details, or an empty mode list below, the colour mode already checked
    // decides.
    if (info.isNull()) return true;
    const auto modes = info.supportedColorModes();
    return modes.isEmpty() || modes.contains(QPrinter::Color);
}

QPagedPaintDevice* TQtPrintDevice::BeginDoc(const std::string& Title, const TPaperSetup& Paper, std::string& Error) {
    if (!FPrinter->isValid()) {
        Error = "The printer " + Name() + " cannot be used";
        return nullptr;
    }
    // Negated comparisons also reject NaN, which "<= 0" would let through.
    if (!(Paper.WidthMm > 0) || !(Paper.HeightMm > 0)) {
        Error = "The page has no size";
        return nullptr;
    }
    FPrinter->setDocName(QString::fromStdString(Title));
    FPrinter->setFullPage(true);   // the page's top-left corner is the paper's
    const bool landscape = Paper.WidthMm > Paper.HeightMm;
    // QPageSize takes the upright size and Landscape swaps the sides: 420 x 297 mm becomes 297 x
    // 420 plus Landscape. A square page counts as portrait.
    const QPageSize size(QSizeF(std::min(Paper.WidthMm, Paper.HeightMm), std::max(Paper.WidthMm, Paper.HeightMm)),
                         QPageSize::Millimeter);
    FPrinter->setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    FOpen = true;
    return FPrinter.get();
}

bool TQtPrintDevice::EndDoc(std::string& Error) {
    if (!FOpen) {
        Error = "No document is being printed";
        return false;
    }
    // Cleared before the state check, so a failed job is closed too and a later Abort leaves the
    // printer alone.
    FOpen = false;
    if (FPrinter->printerState() == QPrinter::Error || FPrinter->printerState() == QPrinter::Aborted) {
        Error = "The printer " + Name() + " did not print the document";
        return false;
    }
    return true;
}

void TQtPrintDevice::Abort() {
    if (FOpen) FPrinter->abort();
    FOpen = false;
}

}  // namespace dduv
