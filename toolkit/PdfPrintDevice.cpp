#include "PdfPrintDevice.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

#include "Stream.h"

namespace dduv {

namespace {
// Resolutions a PDF page is laid out in; beyond these, coordinates lose nothing but grow.
constexpr int MinDotsPerInch = 72;
constexpr int MaxDotsPerInch = 2400;
}  // namespace

TPdfPrintDevice::TPdfPrintDevice(std::string FileName, bool Color, int DotsPerInch)
    : FFileName(std::move(FileName)), FColor(Color),
      FDotsPerInch(std::clamp(DotsPerInch, MinDotsPerInch, MaxDotsPerInch)) {}

TPdfPrintDevice::TPdfPrintDevice(QIODevice& Out, bool Color, int DotsPerInch)
    : FColor(Color), FDotsPerInch(std::clamp(DotsPerInch, MinDotsPerInch, MaxDotsPerInch)), FOut(&Out) {}

TPdfPrintDevice::~TPdfPrintDevice() { Abort(); }

QPagedPaintDevice* TPdfPrintDevice::BeginDoc(const std::string& Title, const TPaperSetup& Paper, std::string& Error) {
    Abort();
    if (!(Paper.WidthMm > 0) || !(Paper.HeightMm > 0)) {
        Error = "The page has no size";
        return nullptr;
    }
    if (FOut) {
        FWriter = std::make_unique<QPdfWriter>(FOut);
    } else {
        // Made in memory, then written beside the target and renamed over it only when all
        // of it is on the disk. The file is opened now, so that a place that cannot be
        // written is told before anything is drawn.
        FFile = std::make_unique<QSaveFile>(QString::fromStdString(FFileName));
        if (!OpenSaveFile(*FFile, Error)) {
            FFile.reset();
            return nullptr;
        }
        FBuffer = std::make_unique<QBuffer>();
        FBuffer->open(QIODevice::WriteOnly);
        FWriter = std::make_unique<QPdfWriter>(FBuffer.get());
    }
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
    if (FOut && FWriter) {
        FWriter.reset();   // ends the document
        return true;
    }
    if (!FFile) {
        Error = "No document is being printed";
        return false;
    }
    FWriter.reset();   // ends the document
    const QByteArray& bytes = FBuffer->data();
    const bool ok = CommitSaveFile(*FFile, bytes.constData(), bytes.size(), Error);
    FBuffer.reset();
    FFile.reset();
    return ok;
}

void TPdfPrintDevice::Abort() {
    FWriter.reset();
    if (FFile) FFile->cancelWriting();
    FFile.reset();
    FBuffer.reset();
}

}  // namespace dduv
