// The printer object: a page canvas for the drawing helpers and, once a print device
// is chosen, real printing on it. A print device is a paged Qt paint device that
// opens one document: a PDF file here (TPdfPrintDevice), a system printer through the
// widgets library (TQtPrintDevice), or anything a host supplies.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Types.h"

class QPagedPaintDevice;
class QPaintDevice;

namespace dduv {

class TBitmap;
class TCanvas;

// The paper of a document: its size in millimetres as seen upright (width across the
// page as printed, so a landscape page is wider than high).
struct TPaperSetup {
    double WidthMm = 210;
    double HeightMm = 297;
};

class TPrintDevice {
public:
    virtual ~TPrintDevice() = default;
    virtual std::string Name() const = 0;
    // The device's colour capability: false for a printer that prints only black and grey.
    virtual bool IsColor() const = 0;
    // Starts a document whose pages have Paper's size, with no margins (the page's top-left
    // corner is the paper's). Returns the device to paint on, or nullptr with Error set.
    virtual QPagedPaintDevice* BeginDoc(const std::string& Title, const TPaperSetup& Paper, std::string& Error) = 0;
    // After the painter on the device has ended: completes the document. False with Error set
    // when it could not be completed; then nothing is left behind.
    virtual bool EndDoc(std::string& Error) = 0;
    // Drops a document that was begun; nothing is left behind.
    virtual void Abort() = 0;
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // While a document is open, the canvas of its current page; otherwise a page-sized
    // bitmap's canvas. Its units are pixels at the screen's pixels per inch either way.
    TCanvas& Canvas();
    // Number of colours: 2 for a monochrome printer. Follows the device's colour capability
    // unless SetNumColors simulates a printer (choosing a device ends the simulation).
    int NumColors() const;
    void SetNumColors(int v) { FNumColorsOverride = v; }
    // Page size in canvas units.
    int PageWidth() const;
    int PageHeight() const;
    void SetPageSize(int w, int h);   // the stand-in page when no document is open

    void SetDevice(std::unique_ptr<TPrintDevice> Device);
    TPrintDevice* Device() const { return FDevice.get(); }

    // A document on the device; each returns false and sets LastError on failure (no device,
    // a device that cannot start, a document already open) and leaves no document behind.
    bool BeginDoc(const std::string& Title, const TPaperSetup& Paper);
    bool NewPage();
    bool EndDoc();
    void Abort();
    bool Printing() const { return FDocCanvas != nullptr; }
    const std::string& LastError() const { return FLastError; }

private:
    std::unique_ptr<TBitmap> FPage;
    std::unique_ptr<TPrintDevice> FDevice;
    QPagedPaintDevice* FDocDevice = nullptr;
    std::unique_ptr<TCanvas> FDocCanvas;
    double FDocScale = 1;   // device pixels per canvas unit
    std::optional<int> FNumColorsOverride;
    std::string FLastError;
};

TPrinter& Printer();
bool IsPrinterCanvas(const TCanvas& C);

// Millimetres in canvas units of the printer and the exports: pixels at the screen's
// pixels per inch (a drawing at zoom 1 has its real size).
double MillimetresToPixels(double Mm);
// Device pixels per canvas unit for a canvas in those units on Device.
double ScreenToDeviceScale(const QPaintDevice& Device);

}  // namespace dduv
