// A print device on a QPrinter: a system printer, or Qt's own PDF output of a printer.
// It lives in the widgets library because Qt's printing module is built on Qt Widgets;
// the toolkit and the control know printers only through TPrintDevice.
#pragma once

#include <memory>
#include <string>

#include "../Printer.h"

class QPrinter;

namespace dduv {

class TQtPrintDevice : public TPrintDevice {
public:
    explicit TQtPrintDevice(std::unique_ptr<QPrinter> Printer);
    ~TQtPrintDevice() override;

    // The system's default printer, or nullptr with Error set when there is none.
    static std::unique_ptr<TQtPrintDevice> DefaultPrinter(std::string& Error);

    QPrinter& QtPrinter() { return *FPrinter; }
    std::string Name() const override;
    // A printer that can print colour and is set to; Qt's PDF output follows the colour mode.
    bool IsColor() const override;
    QPagedPaintDevice* BeginDoc(const std::string& Title, const TPaperSetup& Paper, std::string& Error) override;
    bool EndDoc(std::string& Error) override;
    void Abort() override;

private:
    std::unique_ptr<QPrinter> FPrinter;
    bool FOpen = false;
};

}  // namespace dduv
