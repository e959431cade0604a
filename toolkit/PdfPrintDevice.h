// A print device that writes a PDF file: "print to PDF". The file appears only when the
// document is complete; a document that fails or is dropped leaves an existing file of
// that name as it was and creates none. It may also write the document into a device the
// caller owns and puts in place itself.
#pragma once

#include <memory>
#include <string>

#include "Printer.h"

class QBuffer;
class QIODevice;
class QPdfWriter;
class QSaveFile;

namespace dduv {

class TPdfPrintDevice : public TPrintDevice {
public:
    // Colour false makes it a monochrome printer (the drawing helpers then print greys).
    explicit TPdfPrintDevice(std::string FileName, bool Color = true, int DotsPerInch = 600);
    // Into Out, open for writing, which must outlive the document.
    explicit TPdfPrintDevice(QIODevice& Out, bool Color = true, int DotsPerInch = 600);
    ~TPdfPrintDevice() override;

    std::string Name() const override { return "PDF (" + FFileName + ")"; }
    bool IsColor() const override { return FColor; }
    QPagedPaintDevice* BeginDoc(const std::string& Title, const TPaperSetup& Paper, std::string& Error) override;
    bool EndDoc(std::string& Error) override;
    void Abort() override;

private:
    std::string FFileName;
    bool FColor;
    int FDotsPerInch;
    QIODevice* FOut = nullptr;          // the caller's device, or nullptr: the file
    std::unique_ptr<QSaveFile> FFile;
    std::unique_ptr<QBuffer> FBuffer;   // the document, written to the file whole at the end
    std::unique_ptr<QPdfWriter> FWriter;
};

}  // namespace dduv
