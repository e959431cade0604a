#include "PdfPrintDevice.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

namespace dduv {

namespace {
// Resolutions a PDF page is laid out in; beyond these, coordinates lose nothing but grow.
constexpr int MinDotsPerInch = 72;
constexpr int MaxDotsPerInch = 2400;
}  // namespace

TPdfPrintDevice::TPdfPrintDevice(std::string FileName, bool Color, int DotsPerInch)
    : FFileName(std::move(FileName)), FColor(Color),
      FDotsPerInch(std::clamp(DotsPerInch, MinDotsPerInch, MaxDotsPerInch)) {}

TPdfPrintDevice::~TPdfPrintDevice() { Abort(); }

QPagedPaintDevice* TPdfPrintDevice::BeginDoc(const std::string& Title, const TPaperSetup& Paper, std::string& Error) {
    Abort();
    if (!(Paper.WidthMm > 0) || !(Paper.HeightMm > 0)) {
        Error = "The page has no size";
        return nullptr;
    }
    // Written beside the target and renamed over it only when complete.
    FFile = std::make_unique<QSaveFile>(QString::fromStdString(FFileName));
    if (!FFile->open(QIODevice::WriteOnly)) {
        Error = "Cannot write " + FFileName + ": " + FFile->errorString().toStdString();
        FFile.reset();
        return nullptr;
    }
    FWriter = std::make_unique<QPdfWriter>(FFile.get());
    FWriter->setResolution(FDotsPerInch);
    FWriter->setTitle(QString::fromStdString(Title));
    FWriter->setCreator(QStringLiteral("DeDUV"));
    const bool landscape = Paper.WidthMm > Paper.HeightMm;
    const QPageSize size(QSizeF(std::min(Paper.WidthMm, Paper.HeightMm), std::max(Paper.WidthMm, Paper.HeightMm)),
                         QPageSize::Millimeter);
    FWriter->setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    return FWriter.get();
}

bool TPdfPrintDevice::EndDoc(std::string& Error) {
    if (!FFile) {
        Error = "No document is being printed";
        return false;
    }
    FWriter.reset();
    const bool ok = FFile->commit();
    if (!ok) Error = "Cannot write " + FFileName + ": " + FFile->errorString().toStdString();
    FFile.reset();
    return ok;
}

void TPdfPrintDevice::Abort() {
    FWriter.reset();
    if (FFile) FFile->cancelWriting();
    FFile.reset();
}

}  // namespace dduv
