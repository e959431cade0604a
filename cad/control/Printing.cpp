// Printing: one page on the printer object's device, laid out from the page
// properties. The page is the paper: the drawing's page (PageWidth x PageHeight
// millimetres, its orientation already in those sizes) is printed at its real size
// with its top-left corner at the paper's, then the border rectangle at its four
// distances from the paper's edges, the page head below the top edge and the page
// foot above the bottom one, each aligned between the border's left and right
// distances. The background colour and picture are printed only with
// PrintBackground; otherwise the paper stays white.
//
// The canvas is the printer's, so the drawing helpers apply the printer rules: fonts at
// their own size and, on a monochrome printer, greys for colours.
#include <exception>

#include "cad/control/DeDUV.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "toolkit/Printer.h"
#include "toolkit/Rounding.h"

namespace dduv {

namespace {

int MmToPixels(int Mm) { return RoundToInt(MillimetresToPixels(Mm)); }

// Left edge of a text of width W aligned between Left and Right.
int AlignedX(TAlignment Alignment, int Left, int Right, int W) {
    switch (Alignment) {
        case taLeftJustify: return Left;
        case taRightJustify: return Right - W;
        case taCenter: break;
    }
    return Left + (Right - Left - W) / 2;
}

}  // namespace

TExportResult TDeDUV::Print(const std::string& Title) {
    TPrinter& printer = Printer();
    const TPaperSetup paper{static_cast<double>(FSettings.PageWidth), static_cast<double>(FSettings.PageHeight)};
    if (!printer.BeginDoc(Title.empty() ? (Name().empty() ? std::string("DeDUV") : Name()) : Title, paper))
        return TExportResult{false, printer.LastError()};
    try {
        const TOutputZoom zoom(*this);
        PrintPage(printer.Canvas());
    } catch (const std::exception& e) {
        printer.Abort();
        return TExportResult{false, std::string("Printing failed: ") + e.what()};
    }
    if (!printer.EndDoc()) return TExportResult{false, printer.LastError()};
    return TExportResult{true, {}};
}

void TDeDUV::PrintPage(TCanvas& Canvas) {
    TRect page;
    TMyShapeNo tops;
    OutputScene(false, page, tops);
    DrawOutput(Canvas, page, tops, FSettings.PrintBackground);

    const int left = MmToPixels(FSettings.PrintABordertoLeft), right = page.Width() - MmToPixels(FSettings.PrintABordertoRight);
    if (FSettings.PrintABorder) {
        Canvas.Pen().SetColor(clBlack);
        Canvas.Pen().SetStyle(psSolid);
        Canvas.Pen().SetWidth(1);
        Canvas.Pen().SetMode(pmCopy);
        Canvas.Brush().SetStyle(bsClear);
        Canvas.Rectangle(left, MmToPixels(FSettings.PrintABordertoTop), right,
                         page.Height() - MmToPixels(FSettings.PrintABordertoBottom));
    }
    Canvas.SetBkMode(bkTransparent);
    if (!FSettings.PageHead.empty()) {
        Canvas.Font().Assign(FSettings.PageHeadFont);
        const TSize ext = Canvas.TextExtent(FSettings.PageHead);
        Canvas.TextOut(AlignedX(FSettings.PageHeadAlignment, left, right, ext.cx), MmToPixels(FSettings.PageHeadToTop), FSettings.PageHead);
    }
    if (!FSettings.PageFoot.empty()) {
        Canvas.Font().Assign(FSettings.PageFootFont);
        const TSize ext = Canvas.TextExtent(FSettings.PageFoot);
        Canvas.TextOut(AlignedX(FSettings.PageFootAlignment, left, right, ext.cx),
                       page.Height() - MmToPixels(FSettings.PageFootToBottom) - ext.cy, FSettings.PageFoot);
    }
}

}  // namespace dduv
