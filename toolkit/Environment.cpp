// The process-wide screen and application objects (the printer has its own source).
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

// ---- Application ----

TApplication& Application() {
    static TApplication application;
    return application;
}

void TApplication::ActivateHint(const TPoint& At, const std::string& Text) {
    FireEvent(OnHint, At, Text);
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
    if (!FMessageHandler) return DefaultMessageHandler(request);
    // A copy, like every event: the handler may install another one while it runs.
    const TMessageHandler handler = FMessageHandler;
    return handler(request);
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
