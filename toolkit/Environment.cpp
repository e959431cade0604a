// The process-wide screen, printer and application objects.
#include "Environment.h"

#include <QCoreApplication>
#include <iostream>

#include "Bitmap.h"
#include "Canvas.h"

namespace dduv {

TScreen& Screen() {
    static TScreen screen;
    return screen;
}

// ---- Printer ----

namespace {

// An A4 page at 96 pixels per inch.
constexpr int DefaultPageWidth = 794;
constexpr int DefaultPageHeight = 1123;

// The printer's page holds a canvas with Qt fonts, which must be released while Qt is
// still up: the instance is dropped from the application's destructor, and only made
// again if someone asks after that.
std::unique_ptr<TPrinter>& PrinterInstance() {
    static std::unique_ptr<TPrinter> instance;
    return instance;
}

void ReleasePrinter() { PrinterInstance().reset(); }

}  // namespace

TPrinter::TPrinter() : FPage(std::make_unique<TBitmap>(DefaultPageWidth, DefaultPageHeight, pf24bit)) {}

TPrinter::~TPrinter() = default;

TCanvas& TPrinter::Canvas() { return FPage->Canvas(); }
int TPrinter::PageWidth() const { return FPage->Width(); }
int TPrinter::PageHeight() const { return FPage->Height(); }
void TPrinter::SetPageSize(int w, int h) { FPage->SetSize(w > 0 ? w : 1, h > 0 ? h : 1); }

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

// ---- Application ----

TApplication& Application() {
    static TApplication application;
    return application;
}

void TApplication::ActivateHint(const TPoint& At, const std::string& Text) {
    if (OnHint) OnHint(At, Text);
}

namespace {
// Headless default: nobody can answer, so the message is logged and taken as acknowledged.
int DefaultMessageHandler(const TMessageRequest& R) {
    std::cerr << R.Caption << ": " << R.Text << std::endl;
    return IDOK;
}
}  // namespace

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    const TMessageRequest request{Text, Caption, Flags};
    return FMessageHandler ? FMessageHandler(request) : DefaultMessageHandler(request);
}

TMessageHandler TApplication::SetMessageHandler(TMessageHandler H) {
    TMessageHandler previous = std::move(FMessageHandler);
    FMessageHandler = std::move(H);
    return previous;
}

void ShowMessage(const std::string& Text) {
    Application().MessageBox(Text, Application().Title, MB_OK);
}

// ---- TMessageCapture ----

TMessageCapture::TMessageCapture(int Answer) : FAnswer(Answer) {
    FPrevious = Application().SetMessageHandler([this](const TMessageRequest& R) {
        Messages.push_back(R);
        return FAnswer;
    });
}

TMessageCapture::~TMessageCapture() { Application().SetMessageHandler(std::move(FPrevious)); }

}  // namespace dduv
