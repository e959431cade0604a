// The printer object. Without a document its canvas is a stand-in page bitmap, which
// the drawing helpers recognise as the printer's; with a document open on a print
// device, the canvas paints on the device, scaled from screen pixels to the device's
// resolution so that a drawing at zoom 1 prints at its real size.
#include "Printer.h"

#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPainter>

#include "Bitmap.h"
#include "Canvas.h"
#include "Environment.h"
#include "Rounding.h"

namespace dduv {

namespace {

// An A4 page at 96 pixels per inch.
constexpr int DefaultPageWidth = 794;
constexpr int DefaultPageHeight = 1123;
constexpr int ColourCount = 1 << 24;
constexpr int MonochromeCount = 2;

// The printer's page holds a canvas with Qt fonts, which must be released while Qt is
// still up: the instance is dropped from the application's destructor, and only made
// again if someone asks after that.
std::unique_ptr<TPrinter>& PrinterInstance() {
    static std::unique_ptr<TPrinter> instance;
    return instance;
}

void ReleasePrinter() { PrinterInstance().reset(); }

}  // namespace

double MillimetresToPixels(double Mm) { return Mm * Screen().PixelsPerInch() / 25.4; }

double ScreenToDeviceScale(const QPaintDevice& Device) {
    return Device.logicalDpiX() / static_cast<double>(Screen().PixelsPerInch());
}

TPrinter::TPrinter() : FPage(std::make_unique<TBitmap>(DefaultPageWidth, DefaultPageHeight, pf24bit)) {}

TPrinter::~TPrinter() { Abort(); }

TCanvas& TPrinter::Canvas() { return FDocCanvas ? *FDocCanvas : FPage->Canvas(); }

int TPrinter::NumColors() const {
    if (FNumColorsOverride) return *FNumColorsOverride;
    if (FDevice) return FDevice->IsColor() ? ColourCount : MonochromeCount;
    return ColourCount;
}

int TPrinter::PageWidth() const {
    if (FDocDevice) return RoundToInt(FDocDevice->width() / FDocScale);
    return FPage->Width();
}

int TPrinter::PageHeight() const {
    if (FDocDevice) return RoundToInt(FDocDevice->height() / FDocScale);
    return FPage->Height();
}

void TPrinter::SetPageSize(int w, int h) { FPage->SetSize(w > 0 ? w : 1, h > 0 ? h : 1); }

void TPrinter::SetDevice(std::unique_ptr<TPrintDevice> Device) {
    Abort();
    FDevice = std::move(Device);
    FNumColorsOverride.reset();
}

bool TPrinter::BeginDoc(const std::string& Title, const TPaperSetup& Paper) {
    FLastError.clear();
    if (Printing()) {
        FLastError = "A document is already being printed";
        return false;
    }
    if (!FDevice) {
        FLastError = "No printer is selected";
        return false;
    }
    QPagedPaintDevice* device = FDevice->BeginDoc(Title, Paper, FLastError);
    if (!device) {
        if (FLastError.empty()) FLastError = "The printer " + FDevice->Name() + " cannot start a document";
        return false;
    }
    FDocDevice = device;
    FDocScale = ScreenToDeviceScale(*device);
    FDocCanvas = std::make_unique<TCanvas>(*device, FDocScale);
    // Opening the painter starts the document: a device that cannot be painted on fails here.
    if (!FDocCanvas->Ready()) {
        Abort();
        FLastError = "The printer " + FDevice->Name() + " cannot be painted on";
        return false;
    }
    return true;
}

bool TPrinter::NewPage() {
    if (!FDocDevice) {
        FLastError = "No document is being printed";
        return false;
    }
    FDocCanvas->Flush();
    return FDocDevice->newPage();
}

bool TPrinter::EndDoc() {
    if (!Printing()) {
        FLastError = "No document is being printed";
        return false;
    }
    FDocCanvas.reset();   // ends the painter, which writes the document out
    FDocDevice = nullptr;
    FLastError.clear();
    return FDevice->EndDoc(FLastError);
}

void TPrinter::Abort() {
    if (!Printing()) return;
    FDocCanvas.reset();
    FDocDevice = nullptr;
    if (FDevice) FDevice->Abort();
}

TPrinter& Printer() {
    auto& instance = PrinterInstance();
    if (!instance) {
        instance = std::make_unique<TPrinter>();
        qAddPostRoutine(ReleasePrinter);
    }
    return *instance;
}

bool IsPrinterCanvas(const TCanvas& C) {
    // Asking must not bring a printer into being.
    const auto& instance = PrinterInstance();
    return instance && &instance->Canvas() == &C;
}

}  // namespace dduv
