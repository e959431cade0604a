// A minimal host: a window with one drawing control and a few shapes. The user can
// select, move, size and rotate them with the mouse; text boxes get their lines from the
// string list editor. With `--screenshot FILE` it
// shows the window, saves it as PNG and exits (for headless checks).
#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>
#include <cstdio>
#include <cstring>

#include "StrsEdit/StrsEdit.h"
#include "cad/control/DeDUV.h"
#include "toolkit/Environment.h"
#include "toolkit/qt/ControlWidget.h"

namespace {

void AddSampleShapes(dduv::TDeDUV& cad) {
    using namespace dduv;
    cad.AddShapeByCode(&cad, SpRectangle, "Box", {{40, 40}, {240, 40}, {240, 140}, {40, 140}}, 0, "");
    cad.AddShapeByCode(&cad, SpEllipse, "Round", {{300, 60}, {460, 60}, {460, 180}, {300, 180}}, 0, "");
    cad.AddShapeByCode(&cad, SpPolygon, "Triangle", {{120, 220}, {260, 320}, {60, 330}}, 0, "");
    cad.AddShapeByCode(&cad, SpLine, "Link", {{240, 90}, {300, 120}}, 0, "");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* screenshot = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: host [--screenshot FILE]\n");
            return 2;
        }
    }
    // Message boxes of the control: on standard error when nobody can answer them.
    dduv::Application().SetMessageHandler([](const dduv::TMessageRequest& m) {
        std::fprintf(stderr, "%s: %s\n", m.Caption.c_str(), m.Text.c_str());
        return dduv::IDOK;
    });

    dduv::TDeDUV cad;   // A4 page, layer "Layer0", selecting tool; outlives the widget below
    QMainWindow window;
    window.setWindowTitle("DeDUV host");
    auto* scroll = new QScrollArea(&window);
    auto* view = new dduv::TControlWidget(&cad);
    view->StringsEditor = [](QWidget*, dduv::TStrings& lines, const std::string&) {
        return dduv::TfrmStrings::Execute(lines);
    };
    scroll->setWidget(view);
    window.setCentralWidget(scroll);
    window.resize(800, 600);
    AddSampleShapes(cad);
    window.show();
    if (!screenshot) {
        const int rc = app.exec();
        delete scroll->takeWidget();   // the widget goes before the control it shows
        return rc;
    }

    QApplication::processEvents();
    const bool saved = window.grab().save(QString::fromLocal8Bit(screenshot), "PNG");
    delete scroll->takeWidget();
    if (!saved) {
        std::fprintf(stderr, "could not save %s\n", screenshot);
        return 1;
    }
    return 0;
}
