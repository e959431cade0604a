// Process-wide toolkit objects: the screen, the printer, the application and
// message boxes. Message boxes and hints go through installable handlers so
// tests and headless runs capture them instead of blocking.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Event.h"
#include "Printer.h"
#include "Types.h"

namespace dduv {

class TBitmap;
class TCanvas;

class TScreen {
public:
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int v) { FPixelsPerInch = v > 0 ? v : 96; }
private:
    int FPixelsPerInch = 96;
};
TScreen& Screen();


// Message box flags and results (the common subset).
constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4;
constexpr int MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

struct TMessageRequest {
    std::string Text;
    std::string Caption;
    int Flags = MB_OK;
};
using TMessageHandler = std::function<int(const TMessageRequest&)>;

class TApplication {
public:
    void Terminate() { FTerminated = true; FireEvent(OnTerminate); }
    bool Terminated() const { return FTerminated; }
    void ResetTerminated() { FTerminated = false; }
    std::string Title = "DeDUV";
    std::function<void()> OnTerminate;   // the host quits its event loop here

    // Hint window at a screen position of the host's choosing; empty text hides it.
    void ActivateHint(const TPoint& At, const std::string& Text);
    std::function<void(const TPoint&, const std::string&)> OnHint;

    int MessageBox(const std::string& Text, const std::string& Caption, int Flags);
    // Replaces the handler; returns the previous one. The default prints to stderr and answers IDOK.
    TMessageHandler SetMessageHandler(TMessageHandler H);

private:
    bool FTerminated = false;
    TMessageHandler FMessageHandler;
};
TApplication& Application();

// A plain message (caption: the application title).
void ShowMessage(const std::string& Text);

// Collects every message box while alive (tests); restores the previous handler on destruction.
class TMessageCapture {
public:
    explicit TMessageCapture(int Answer = IDOK);
    ~TMessageCapture();
    std::vector<TMessageRequest> Messages;
private:
    TMessageHandler FPrevious;
    int FAnswer;
};

}  // namespace dduv
