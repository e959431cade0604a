// Demo program: opens Form1 with its drawing control. `--tool NAME` starts with
// that drawing tool instead of selecting (text, image, rectangle, ellipse, line,
// polyline, polygon): with `--tool text` a box drawn with two clicks opens the
// string list editor, and the lines typed there appear in the box. With
// `--screenshot FILE [--click X,Y] [--connect]` it shows the form, optionally replays
// a left click at control pixel (X, Y), optionally draws a link line with the mouse
// from one new rectangle to another (reporting the attachment on standard output),
// saves the form's client area as PNG and exits; message boxes then go to standard
// error instead of blocking.
//
// Export and print without menus, also headless:
//   --export FILE [--selected] [--dpi N]   the page (or the shapes selected, e.g. by --click)
//                                          as PNG, SVG or PDF by FILE's extension; PNG at N
//                                          dots per inch
//   --print-pdf FILE [--mono]              prints the page through the printer path into a
//                                          PDF (--mono: as a monochrome printer would)
//   --print                                prints the page on the system's default printer
// Each shows the form (which adds its shapes), does its work, reports a failure on
// standard error and exits 0 on success, 1 on failure.
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cad/shapes/MyLinkLine.h"
#include "demo/Unit1.h"
#include "toolkit/Environment.h"
#include "toolkit/PdfPrintDevice.h"
#include "toolkit/qt/QtPrintDevice.h"

using namespace dduv;

namespace {

struct Options {
    std::optional<QString> Screenshot;
    std::optional<QPoint> Click;
    std::optional<TDrawTool> Tool;
    bool Connect = false;
    std::optional<std::string> Export;
    bool Selected = false;
    int Dpi = 0;
    std::optional<std::string> PrintPdf;
    bool Mono = false;
    bool Print = false;
    bool Headless() const { return Screenshot || Export || PrintPdf || Print; }
};

std::optional<TDrawTool> ToolNamed(const char* Name) {
    static const struct {
        const char* Name;
        TDrawTool Tool;
    } tools[] = {{"text", SpText},       {"image", SpImage}, {"rectangle", SpRectangle}, {"ellipse", SpEllipse},
                 {"line", SpLine},       {"polyline", SpPolyLine}, {"polygon", SpPolygon}, {"selecting", SpSelecting}};
    for (const auto& t : tools)
        if (std::strcmp(Name, t.Name) == 0) return t.Tool;
    return std::nullopt;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            o.Screenshot = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--tool") == 0 && i + 1 < argc) {
            o.Tool = ToolNamed(argv[++i]);
            if (!o.Tool) return std::nullopt;
        } else if (std::strcmp(argv[i], "--click") == 0 && i + 1 < argc) {
            int x = 0, y = 0;
            if (std::sscanf(argv[++i], "%d,%d", &x, &y) != 2) return std::nullopt;
            o.Click = QPoint(x, y);
        } else if (std::strcmp(argv[i], "--connect") == 0) {
            o.Connect = true;
        } else if (std::strcmp(argv[i], "--export") == 0 && i + 1 < argc) {
            o.Export = argv[++i];
        } else if (std::strcmp(argv[i], "--selected") == 0) {
            o.Selected = true;
        } else if (std::strcmp(argv[i], "--dpi") == 0 && i + 1 < argc) {
            char end = 0;
            if (std::sscanf(argv[++i], "%d%c", &o.Dpi, &end) != 1) return std::nullopt;
        } else if (std::strcmp(argv[i], "--print-pdf") == 0 && i + 1 < argc) {
            o.PrintPdf = argv[++i];
        } else if (std::strcmp(argv[i], "--mono") == 0) {
            o.Mono = true;
        } else if (std::strcmp(argv[i], "--print") == 0) {
            o.Print = true;
        } else {
            return std::nullopt;
        }
    }
    if ((o.Click || o.Connect) && !o.Headless()) return std::nullopt;
    if ((o.Selected || o.Dpi != 0) && !o.Export) return std::nullopt;
    if (o.Mono && !o.PrintPdf) return std::nullopt;
    return o;
}

// Runs the export and print options on the shown form; false when one failed.
bool ExportAndPrint(const Options& O, TDeDUV& Cad) {
    bool ok = true;
    auto report = [&ok](const char* What, const TExportResult& R) {
        if (R) return;
        std::fprintf(stderr, "%s failed: %s\n", What, R.Message.c_str());
        ok = false;
    };
    if (O.Export) {
        report("export", Cad.ExportToFile(*O.Export, O.Selected, O.Dpi));
    }
    if (O.PrintPdf) {
        Printer().SetDevice(std::make_unique<TPdfPrintDevice>(*O.PrintPdf, !O.Mono));
        report("printing", Cad.Print("DeDUV demo"));
    }
    if (O.Print) {
        std::string error;
        if (auto device = TQtPrintDevice::DefaultPrinter(error)) {
            Printer().SetDevice(std::move(device));
            report("printing", Cad.Print("DeDUV demo"));
        } else {
            std::fprintf(stderr, "printing failed: %s\n", error.c_str());
            ok = false;
        }
    }
    Printer().SetDevice(nullptr);
    return ok;
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Two rectangles with link points on their sides, and a link line drawn with the mouse from
// the right side of the first to the left side of the second: the whole path a user takes.
bool ConnectTwoRectangles(TForm1& Form) {
    TDeDUV& cad = *Form.DeDUV1();
    cad.SetAutoLinkPoints(true);
    const int a = cad.AddShapeByCode(&cad, SpRectangle, "BoxA", {{40, 120}, {160, 120}, {160, 200}, {40, 200}}, 0, "");
    const int b = cad.AddShapeByCode(&cad, SpRectangle, "BoxB", {{400, 220}, {520, 220}, {520, 300}, {400, 300}}, 0, "");
    cad.SetShapeTool(SpLinkLine);
    QWidget* w = Form.DeDUV1Widget();
    SendMouse(w, QEvent::MouseButtonPress, {160, 160}, Qt::LeftButton);
    for (QPoint p : {QPoint{220, 190}, QPoint{320, 240}, QPoint{400, 260}})
        SendMouse(w, QEvent::MouseMove, p, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, {400, 260}, Qt::NoButton);
    QApplication::processEvents();
    for (int i = 0; i < cad.ShapeCount(); ++i) {
        const auto* line = dynamic_cast<const TMyLinkLine*>(cad.ShapeAt(i));
        if (!line || !line->GetStartShape() || !line->GetEndShape()) continue;
        std::printf("%s: %s -> %s, %d points\n", line->Name().c_str(), line->GetStartShape()->Name().c_str(),
                    line->GetEndShape()->Name().c_str(), line->PointCount());
        if (line->GetStartShape()->ShapeNo() == a && line->GetEndShape()->ShapeNo() == b) return true;
    }
    std::fprintf(stderr, "the link line did not attach to both rectangles\n");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: demo [--tool text|image|rectangle|ellipse|line|polyline|polygon]\n"
                     "            [--click X,Y] [--connect] [--screenshot FILE]\n"
                     "            [--export FILE.png|.svg|.pdf [--selected] [--dpi N]]\n"
                     "            [--print-pdf FILE.pdf [--mono]] [--print]\n"
                     "--click and --connect replay the mouse headless: they need --screenshot, --export,\n"
                     "--print-pdf or --print\n");
        return 2;
    }
    const bool headless = options->Headless();
    Application().SetMessageHandler([headless](const TMessageRequest& m) {
        if (headless) {
            std::fprintf(stderr, "%s: %s\n", m.Caption.c_str(), m.Text.c_str());
            return IDOK;
        }
        QMessageBox::information(nullptr, QString::fromStdString(m.Caption), QString::fromStdString(m.Text));
        return IDOK;
    });
    Application().OnTerminate = [] { QCoreApplication::exit(0); };

    TForm1 form;
    form.show();
    if (options->Tool) form.DeDUV1()->SetShapeTool(*options->Tool);
    if (!headless) return app.exec();

    QApplication::processEvents();
    if (options->Click) {
        QWidget* w = form.DeDUV1Widget();
        SendMouse(w, QEvent::MouseButtonPress, *options->Click, Qt::LeftButton);
        SendMouse(w, QEvent::MouseButtonRelease, *options->Click, Qt::NoButton);
        QApplication::processEvents();
    }
    if (options->Connect && !ConnectTwoRectangles(form)) return 1;
    if (options->Screenshot && !form.grab().save(*options->Screenshot, "PNG")) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(*options->Screenshot));
        return 1;
    }
    return ExportAndPrint(*options, *form.DeDUV1()) ? 0 : 1;
}
