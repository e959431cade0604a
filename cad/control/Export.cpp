// Exports: the page, or only the selected shapes, as PNG (at a chosen resolution), SVG
// and PDF. An export draws what the page shows without anything of the interaction:
// no grid, handles, link-point marks, previews or selection. It draws at zoom 1, so a
// drawing has its real size whatever the view's zoom: the canvas's units are control
// pixels at zoom 1, mapped to the target's resolution by the canvas's scale.
//
// Files are written beside their target and put in its place only when complete
// (WriteBesideTarget, the one place every export writes its file): an export that fails
// leaves no file behind and an existing file as it was.
#include <QBuffer>
#include <QImageWriter>
#include <QPagedPaintDevice>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Environment.h"
#include "toolkit/PdfPrintDevice.h"
#include "toolkit/Rounding.h"
#include "toolkit/Stream.h"

namespace dduv {

namespace {

// Resolutions a PNG export accepts, and the largest picture it makes (4 bytes a pixel).
constexpr int MaxDotsPerInch = 2400;
constexpr long long MaxExportPixels = 256LL * 1024 * 1024;
constexpr int MaxExportSide = 32767;
// Room around the selected shapes' points for pen widths, arrow heads and labels.
constexpr int SelectionMargin = 10;

TExportResult Failed(std::string Message) { return TExportResult{false, std::move(Message)}; }

std::string LowerExtension(const std::string& FileName) {
    const size_t slash = FileName.find_last_of("/\\");
    const size_t dot = FileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = FileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// Passes what the SVG generator writes on to Target, leaving out the characters XML 1.0
// forbids in a document: the generator copies text (labels, text boxes) as it is, and one
// such character makes the whole file unreadable. In the UTF-8 it writes, bytes below 0x20
// only ever stand for themselves, so the C0 controls other than tab, line feed and carriage
// return go by the byte; U+FFFE and U+FFFF are EF BF BE and EF BF BF, so EF and EF BF are
// held back until the next byte shows what they start, across writes.
class TXmlCharFilter : public QIODevice {
public:
    explicit TXmlCharFilter(QIODevice& Target) : FTarget(Target) { open(QIODevice::WriteOnly); }
    // Writes the bytes still held back (output never ends inside a character, but a lone
    // EF is passed on as it came).
    bool Finish() {
        const bool ok = FHeld.empty() || FTarget.write(FHeld.data(), static_cast<qint64>(FHeld.size())) ==
                                             static_cast<qint64>(FHeld.size());
        FHeld.clear();
        return ok;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* Data, qint64 Size) override {
        std::string out;
        out.reserve(static_cast<size_t>(Size) + FHeld.size());
        for (qint64 i = 0; i < Size; ++i) Put(static_cast<unsigned char>(Data[i]), out);
        if (!out.empty() && FTarget.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size()))
            return -1;
        return Size;
    }

private:
    void Put(unsigned char B, std::string& Out) {
        if (FHeld.size() == 2) {   // EF BF: a non-character ends here, anything else goes on
            const bool nonCharacter = B == 0xBE || B == 0xBF;
            if (!nonCharacter) Out += FHeld;
            FHeld.clear();
            if (nonCharacter) return;
        } else if (FHeld.size() == 1) {
            if (B == 0xBF) {
                FHeld += static_cast<char>(B);
                return;
            }
            Out += FHeld;
            FHeld.clear();
        }
        if (B == 0xEF) {
            FHeld += static_cast<char>(B);
            return;
        }
        if (B < 0x20 && B != '\t' && B != '\n' && B != '\r') return;
        Out += static_cast<char>(B);
    }

    QIODevice& FTarget;
    std::string FHeld;
};

// What every export shares around its own drawing: a failure anywhere (an exception from
// the drawing too) becomes the result's message.
template <typename Steps>
TExportResult Guarded(Steps&& Run) {
    try {
        return Run();
    } catch (const std::exception& e) {
        return Failed(std::string("The export failed: ") + e.what());
    }
}

// The file of every export: opened beside its target before anything is drawn (a place that
// cannot be written is told first), made whole in memory by Render, then written and put in
// place of the target. A failed Render or write leaves no file behind.
template <typename RenderFn>
TExportResult WriteBesideTarget(const std::string& FileName, RenderFn&& Render) {
    QSaveFile file(QString::fromStdString(FileName));
    std::string error;
    if (!OpenSaveFile(file, error)) return Failed(error);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    if (TExportResult drawn = Render(static_cast<QIODevice&>(bytes)); !drawn) return drawn;
    if (!CommitSaveFile(file, bytes.data().constData(), bytes.data().size(), error)) return Failed(error);
    return TExportResult{true, {}};
}

}  // namespace

TDeDUV::TOutputZoom::TOutputZoom(TDeDUV& C) : Cad(C), Saved(C.FSettings.Zoom) { Cad.FSettings.Zoom = 1.0; }
TDeDUV::TOutputZoom::~TOutputZoom() { Cad.FSettings.Zoom = Saved; }

bool TDeDUV::OutputScene(bool SelectedOnly, TRect& Area, TMyShapeNo& Tops) const {
    Tops.clear();
    if (!SelectedOnly) {
        Area = TRect{0, 0, PixelsFromMillimetres(FSettings.PageWidth), PixelsFromMillimetres(FSettings.PageHeight)};
        ShapesTakingPart(Area, Tops);
        return true;
    }
    // The outermost groups of the selected shapes, in stacking order, each once.
    std::vector<char> taken(static_cast<size_t>(ShapeCount()), 0);
    for (TMyShape* s : FSelection) {
        TMyShape* top = OutermostGroup(*this, s);
        if (!top || ShapeAt(top->FIndex) != top || taken[static_cast<size_t>(top->FIndex)]) continue;
        if (!IsLayerVisible(top->FLayerId) || !top->Visible() || !top->HasFinitePoints()) continue;
        taken[static_cast<size_t>(top->FIndex)] = 1;
    }
    TArrMyShape chosen;
    for (size_t i = 0; i < taken.size(); ++i)
        if (taken[i]) {
            Tops.push_back(static_cast<int>(i));
            chosen.push_back(FShapes[i]);
        }
    if (Tops.empty()) return false;
    const TMyRect b = ShapesBounds(chosen, static_cast<int>(chosen.size()) - 1);
    int margin = SelectionMargin;
    for (TMyShape* s : chosen) margin = std::max(margin, SelectionMargin + std::as_const(*s).Pen().Width());
    Area = TRect{RoundToInt(std::floor(b.Left)) - margin, RoundToInt(std::floor(b.Top)) - margin,
                 RoundToInt(std::ceil(b.Right)) + margin, RoundToInt(std::ceil(b.Bottom)) + margin};
    return true;
}

void TDeDUV::DrawOutput(TCanvas& Canvas, const TRect& Area, const TMyShapeNo& Tops, bool Background) {
    Canvas.SetSmooth(FRenderMode == TRenderMode::Smooth);   // drawn as the screen draws it
    if (Background) {
        const TRect all{0, 0, Area.Width(), Area.Height()};
        Canvas.Brush().SetColor(FSettings.ColorOfBackGround);
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.FillRect(all);
        DrawBackgroundPicture(Canvas, -Area.Left, -Area.Top, PixelsFromMillimetres(FSettings.PageWidth),
                              PixelsFromMillimetres(FSettings.PageHeight));
    }
    // The output's shapes and connectors stand in for the last paint's lists while they draw
    // (connectors bridge the output's own), and the paint's lists come back afterwards,
    // however the drawing ends.
    struct ListSwap {
        TMyShapeNo& List;
        TMyShapeNo Saved;
        ListSwap(TMyShapeNo& L, const TMyShapeNo& Tops) : List(L), Saved(std::exchange(L, Tops)) {}
        ~ListSwap() { List = std::move(Saved); }
        ListSwap(const ListSwap&) = delete;
        ListSwap& operator=(const ListSwap&) = delete;
    } swapped(FDrawList, Tops);
    TMyShapeNo hops;
    for (int i : Tops)
        if (FShapes[static_cast<size_t>(i)]->IsLinkLine()) hops.push_back(i);
    const ListSwap hopsSwapped(FHopLines, hops);
    DrawListedShapes(Canvas, TPoint{Area.Left, Area.Top}, false);
}

TExportResult TDeDUV::ExportToFile(const std::string& FileName, bool SelectedOnly, int DotsPerInch) {
    const std::string ext = LowerExtension(FileName);
    if (ext == "png") return ExportPNG(FileName, SelectedOnly, DotsPerInch);
    if (ext == "svg") return ExportSVG(FileName, SelectedOnly);
    if (ext == "pdf") return ExportPDF(FileName, SelectedOnly);
    return Failed("Unknown export format \"" + (ext.empty() ? FileName : "." + ext) +
                  "\": the file name must end in .png, .svg or .pdf");
}

struct TDeDUV::TPngPlan {
    TRect Area;
    TMyShapeNo Tops;
    int Dpi = 0;
    double Scale = 1;
    int Width = 0, Height = 0;
};

TExportResult TDeDUV::PlanPNG(bool SelectedOnly, int DotsPerInch, TPngPlan& Plan) {
    const int ppi = Screen().PixelsPerInch();
    Plan.Dpi = DotsPerInch == 0 ? ppi : DotsPerInch;
    if (Plan.Dpi < 1 || Plan.Dpi > MaxDotsPerInch)
        return Failed("The resolution must be 1 to " + std::to_string(MaxDotsPerInch) + " dots per inch");
    if (!OutputScene(SelectedOnly, Plan.Area, Plan.Tops)) return Failed("No shapes are selected");
    Plan.Scale = static_cast<double>(Plan.Dpi) / ppi;
    const long long w = std::llround(Plan.Area.Width() * Plan.Scale), h = std::llround(Plan.Area.Height() * Plan.Scale);
    if (w < 1 || h < 1 || w > MaxExportSide || h > MaxExportSide || w * h > MaxExportPixels)
        return Failed("The picture would be " + std::to_string(w) + " x " + std::to_string(h) +
                      " pixels: choose a lower resolution");
    Plan.Width = static_cast<int>(w);
    Plan.Height = static_cast<int>(h);
    return TExportResult{true, {}};
}

TExportResult TDeDUV::WritePNG(const TPngPlan& Plan, QIODevice& Out, const std::string& Target) {
    TBitmap picture(Plan.Width, Plan.Height, pf32bit);
    {
        TCanvas canvas(picture, Plan.Scale);
        DrawOutput(canvas, Plan.Area, Plan.Tops, true);
    }
    QImage image = picture.Image();
    // Dots per metre, so viewers show the picture at the chosen resolution.
    image.setDotsPerMeterX(RoundToInt(Plan.Dpi / 0.0254L));
    image.setDotsPerMeterY(RoundToInt(Plan.Dpi / 0.0254L));
    QImageWriter writer(&Out, "png");
    if (!writer.write(image)) return Failed("Cannot write " + Target + ": " + writer.errorString().toStdString());
    return TExportResult{true, {}};
}

TExportResult TDeDUV::WriteSVG(const TRect& Area, const TMyShapeNo& Tops, QIODevice& Out, const std::string& Target) {
    TXmlCharFilter filtered(Out);
    QSvgGenerator svg;
    svg.setOutputDevice(&filtered);
    svg.setSize(QSize(Area.Width(), Area.Height()));
    svg.setViewBox(QRect(0, 0, Area.Width(), Area.Height()));
    svg.setResolution(Screen().PixelsPerInch());   // width and height in real units
    svg.setTitle(QString::fromStdString(Name()));
    {
        TCanvas canvas(svg, 1.0);
        if (!canvas.Ready()) return Failed("Cannot write " + Target + ": the SVG could not be started");
        DrawOutput(canvas, Area, Tops, true);
    }
    if (!filtered.Finish()) return Failed("Cannot write " + Target + ": the SVG could not be finished");
    return TExportResult{true, {}};
}

TExportResult TDeDUV::ExportPNG(const std::string& FileName, bool SelectedOnly, int DotsPerInch) {
    return Guarded([&]() -> TExportResult {
        const TOutputZoom zoom(*this);
        TPngPlan plan;
        if (TExportResult planned = PlanPNG(SelectedOnly, DotsPerInch, plan); !planned) return planned;
        return WriteBesideTarget(FileName, [&](QIODevice& Out) { return WritePNG(plan, Out, FileName); });
    });
}

TExportResult TDeDUV::ExportSVG(const std::string& FileName, bool SelectedOnly) {
    return Guarded([&]() -> TExportResult {
        const TOutputZoom zoom(*this);
        TRect area;
        TMyShapeNo tops;
        if (!OutputScene(SelectedOnly, area, tops)) return Failed("No shapes are selected");
        return WriteBesideTarget(FileName, [&](QIODevice& Out) { return WriteSVG(area, tops, Out, FileName); });
    });
}

// The clipboard's pictures: drawn as the selection's exports draw them, kept in memory.
TExportResult TDeDUV::SelectionPictures(std::string& Png, std::string& Svg) {
    return Guarded([&]() -> TExportResult {
        const TOutputZoom zoom(*this);
        TPngPlan plan;
        if (TExportResult planned = PlanPNG(true, 0, plan); !planned) return planned;
        const std::string target = "the clipboard";
        QBuffer png, svg;
        png.open(QIODevice::WriteOnly);
        svg.open(QIODevice::WriteOnly);
        if (TExportResult drawn = WritePNG(plan, png, target); !drawn) return drawn;
        if (TExportResult drawn = WriteSVG(plan.Area, plan.Tops, svg, target); !drawn) return drawn;
        Png.assign(png.data().constData(), static_cast<size_t>(png.data().size()));
        Svg.assign(svg.data().constData(), static_cast<size_t>(svg.data().size()));
        return TExportResult{true, {}};
    });
}

TExportResult TDeDUV::ExportPDF(const std::string& FileName, bool SelectedOnly) {
    return Guarded([&]() -> TExportResult {
        const TOutputZoom zoom(*this);
        TRect area;
        TMyShapeNo tops;
        if (!OutputScene(SelectedOnly, area, tops)) return Failed("No shapes are selected");
        return WriteBesideTarget(FileName, [&](QIODevice& Out) -> TExportResult {
            const double mmPerPixel = 25.4 / Screen().PixelsPerInch();
            const TPaperSetup paper{area.Width() * mmPerPixel, area.Height() * mmPerPixel};
            TPdfPrintDevice pdf(Out);
            std::string error;
            QPagedPaintDevice* device = pdf.BeginDoc(Name(), paper, error);
            if (!device) return Failed(error);
            {
                TCanvas canvas(*device, ScreenToDeviceScale(*device));
                if (!canvas.Ready()) return Failed("Cannot write " + FileName + ": the PDF could not be started");
                DrawOutput(canvas, area, tops, true);
            }
            if (!pdf.EndDoc(error)) return Failed(error);
            return TExportResult{true, {}};
        });
    });
}

}  // namespace dduv
