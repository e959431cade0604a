// Repaint of a large drawing: 10,000 small polygons and lines with random pens and
// brushes on a 1920 x 1080 control, painted through the control's own paint path
// (invalidate, then update), in full and as a 200 x 200 partial repaint. The peer is
// the same geometry as QGraphicsPolygonItem / QGraphicsLineItem items with equal pens
// and brushes in a QGraphicsScene, rendered into a QImage of the same size. Neither
// side antialiases. Each figure is the median processor time of several frames after a
// warm-up.
//
// The same drawing with plain QPainter calls into a QImage gives the floor of Qt's
// rasterizer on one thread, and the whole run is repeated at 100,000 shapes first.
//
// Smooth mode's full repaint is measured as well, against the scene rendered with
// antialiasing on, and smooth mode's preview step per mouse move against a full repaint.
//
// Usage: paint_bench [shapes] [frames] [full|partial] [large]. The last lines printed are
// "smooth ratio R", "partial ratio R", "preview ratio R" and "ratio R": R = ours / peer for
// the smooth full repaint, the partial and the full repaint at [shapes] (10,000), and for the
// preview a preview step over a full repaint of the drawing. Naming one kind of repaint runs
// only that one on both sides (for profiling); [large] 0 skips the large drawing.
#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "toolkit/Environment.h"

namespace {

using namespace dduv;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kPartial = 200;

struct ShapeSpec {
    bool Polygon = false;
    std::vector<TMyPoint> Points;   // a polygon's corners, without the closing copy
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TColor BrushColor = clWhite;
};

// The drawing: half polygons of three to six corners, half lines, each within a box of
// at most 60 pixels, with random colours and pens of width 1 (mostly) or 2.
std::vector<ShapeSpec> MakeDrawing(int Count) {
    std::mt19937 rng(20261215);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto colour = [&] { return static_cast<TColor>(uni(0, 0xFFFFFF)); };
    std::vector<ShapeSpec> shapes(static_cast<size_t>(Count));
    for (ShapeSpec& s : shapes) {
        s.Polygon = uni(0, 1) == 0;
        const float cx = static_cast<float>(uni(0, kWidth - 1)), cy = static_cast<float>(uni(0, kHeight - 1));
        const int corners = s.Polygon ? uni(3, 6) : 2;
        for (int i = 0; i < corners; ++i)
            s.Points.push_back({cx + static_cast<float>(uni(-30, 30)), cy + static_cast<float>(uni(-30, 30))});
        s.PenColor = colour();
        s.PenWidth = uni(0, 3) == 0 ? 2 : 1;
        s.BrushColor = colour();
    }
    return shapes;
}

QColor QtColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Processor time of the process in milliseconds. Both sides draw on this one thread, and
// on a shared machine the processor time of a frame is far steadier than its wall time.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double MedianMs(int Frames, const std::function<void()>& Frame) {
    Frame();   // warm-up: first-use allocations, the scene's index
    std::vector<double> ms;
    for (int i = 0; i < Frames; ++i) {
        const double t0 = CpuMs();
        Frame();
        ms.push_back(CpuMs() - t0);
    }
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
}

// The floor: the same primitives drawn with plain QPainter calls into a QImage, in the
// same order, pens and brushes, without any scene or control around them.
void DrawFloor(QImage& Image, const std::vector<ShapeSpec>& Drawing) {
    Image.fill(Qt::white);
    QPainter p(&Image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPolygon poly;
    for (const ShapeSpec& s : Drawing) {
        p.setPen(QPen(QtColor(s.PenColor), s.PenWidth, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        if (s.Polygon) {
            poly.clear();
            for (const TMyPoint& q : s.Points) poly << QPoint(qRound(q.x), qRound(q.y));
            p.setBrush(QtColor(s.BrushColor));
            p.drawPolygon(poly);
        } else {
            p.drawLine(qRound(s.Points[0].x), qRound(s.Points[0].y), qRound(s.Points[1].x), qRound(s.Points[1].y));
        }
    }
}

struct Ratios {
    double Full = 0, Partial = 0;
};

// The drawing in the control, on a 1920 x 1080 page.
void FillControl(TDeDUV& Cad, const std::vector<ShapeSpec>& Drawing) {
    // At 127 pixels per inch a millimetre is exactly 5 pixels, so the page size the control
    // keeps in whole millimetres holds it at exactly 1920 x 1080.
    Screen().SetPixelsPerInch(127);
    Cad.SetUndoRedoSize(0);
    Cad.SetBounds(0, 0, kWidth, kHeight);
    Cad.GridOperation().SetGridShow(false);
    for (const ShapeSpec& s : Drawing) {
        const int no = Cad.AddShapeByCode(&Cad, s.Polygon ? SpPolygon : SpLine, "", s.Points, 0, "");
        TMyShape* shape = no >= 0 ? Cad.ShapeAt(Cad.ShapeCount() - 1) : nullptr;
        if (!shape) {
            std::fprintf(stderr, "AddShapeByCode refused a shape\n");
            std::exit(1);
        }
        shape->Pen().SetColor(s.PenColor);
        shape->Pen().SetWidth(s.PenWidth);
        shape->Brush().SetColor(s.BrushColor);
    }
    Cad.ClearSelection();
    Cad.Update();
    if (Cad.Width() != kWidth || Cad.Height() != kHeight) {
        std::fprintf(stderr, "control is %d x %d\n", Cad.Width(), Cad.Height());
        std::exit(1);
    }
}

// The same geometry as scene items with equal pens and brushes.
void FillScene(QGraphicsScene& Scene, const std::vector<ShapeSpec>& Drawing) {
    for (const ShapeSpec& s : Drawing) {
        const QPen pen(QtColor(s.PenColor), s.PenWidth, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
        if (s.Polygon) {
            QPolygonF poly;
            for (const TMyPoint& p : s.Points) poly << QPointF(p.x, p.y);
            poly << poly.front();
            auto* item = Scene.addPolygon(poly, pen, QBrush(QtColor(s.BrushColor)));
            item->setFlag(QGraphicsItem::ItemIsSelectable, false);
        } else {
            Scene.addLine(QLineF(s.Points[0].x, s.Points[0].y, s.Points[1].x, s.Points[1].y), pen);
        }
    }
}

Ratios RunPaint(int Count, int Frames, bool RunFull, bool RunPartial) {
    const std::vector<ShapeSpec> drawing = MakeDrawing(Count);
    const TRect partial{kWidth / 2 - kPartial / 2, kHeight / 2 - kPartial / 2, kWidth / 2 + kPartial / 2,
                        kHeight / 2 + kPartial / 2};

    // ---- ours ----
    // At 127 pixels per inch a millimetre is exactly 5 pixels, so the page size the control
    // keeps in whole millimetres holds it at exactly 1920 x 1080.
    TDeDUV cad;
    FillControl(cad, drawing);
    auto measure = [&](bool Run, int N, const std::function<void()>& Frame) { return Run ? MedianMs(N, Frame) : 0.0; };
    const double oursFull = measure(RunFull, Frames, [&] {
        cad.Invalidate();
        cad.Update();
    });
    const double oursPartial = measure(RunPartial, Frames * 4, [&] {
        cad.InvalidateRect(partial);
        cad.Update();
    });
    const size_t drawnPartial = cad.DrawList().size();

    // ---- peer ----
    QGraphicsScene scene(0, 0, kWidth, kHeight);
    FillScene(scene, drawing);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const double peerFull = measure(RunFull, Frames, [&] {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        scene.render(&p, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
    });
    const QRectF area(partial.Left, partial.Top, kPartial, kPartial);
    const double peerPartial = measure(RunPartial, Frames * 4, [&] {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setClipRect(area);
        p.fillRect(area, Qt::white);
        scene.render(&p, area, area);
    });
    const double floorFull = measure(RunFull, Frames, [&] { DrawFloor(image, drawing); });

    std::printf("paint: %d shapes (polygons and lines) on %d x %d, median of %d frames\n", Count, kWidth, kHeight,
                Frames);
    std::printf("full repaint      ours %8.2f ms   peer %8.2f ms   QPainter floor %8.2f ms   ours / floor %.2f\n",
                oursFull, peerFull, floorFull, RunFull ? oursFull / floorFull : 0.0);
    std::printf("partial %dx%d   ours %8.3f ms   peer %8.3f ms   (%zu shapes take part)\n", kPartial, kPartial,
                oursPartial, peerPartial, drawnPartial);
    std::printf("full ratio at %d shapes %.2f, partial ratio %.2f\n\n", Count, RunFull ? oursFull / peerFull : 0.0,
                RunPartial ? oursPartial / peerPartial : 0.0);
    return {RunFull ? oursFull / peerFull : 0.0, RunPartial ? oursPartial / peerPartial : 0.0};
}

// The full repaint in smooth mode against the scene rendered with antialiasing on, the
// render hints a Qt program drawing smoothly sets (antialiased figures and text); the
// scene keeps its items and index from frame to frame as a view's scene does.
double RunSmoothPaint(int Count, int Frames) {
    const std::vector<ShapeSpec> drawing = MakeDrawing(Count);
    TDeDUV cad;
    FillControl(cad, drawing);
    cad.SetRenderMode(TRenderMode::Smooth);
    const double ours = MedianMs(Frames, [&] {
        cad.Invalidate();
        cad.Update();
    });
    QGraphicsScene scene(0, 0, kWidth, kHeight);
    FillScene(scene, drawing);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const double peer = MedianMs(Frames, [&] {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        scene.render(&p, QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, kWidth, kHeight));
    });
    std::printf("smooth full repaint at %d shapes   ours %8.2f ms   peer (antialiased) %8.2f ms\n", Count, ours, peer);
    return ours / peer;
}

// The smooth mode's previews per mouse move: one shape of the drawing (a line) selected and
// dragged to and fro, its end handle dragged (a resize), and a rectangle drawn with its tool,
// each mouse move putting the painted frame back under the last preview and drawing the
// next one, against a full repaint of the same control. Returns the slowest kind's move
// over the repaint.
double RunPreview(int Count, int Frames) {
    const std::vector<ShapeSpec> drawing = MakeDrawing(Count);
    Screen().SetPixelsPerInch(127);
    TDeDUV cad;
    cad.SetUndoRedoSize(0);
    cad.SetBounds(0, 0, kWidth, kHeight);
    cad.GridOperation().SetGridShow(false);
    cad.SetRenderMode(TRenderMode::Smooth);
    int lineNo = -1;
    TPoint grip{}, end{};
    for (const ShapeSpec& s : drawing) {
        const int no = cad.AddShapeByCode(&cad, s.Polygon ? SpPolygon : SpLine, "", s.Points, 0, "");
        if (no < 0) {
            std::fprintf(stderr, "AddShapeByCode refused a shape\n");
            std::exit(1);
        }
        if (lineNo < 0 && !s.Polygon) {
            lineNo = cad.ShapeAt(cad.ShapeCount() - 1)->ShapeNo();
            grip = {qRound((s.Points[0].x + s.Points[1].x) / 2), qRound((s.Points[0].y + s.Points[1].y) / 2)};
            end = {qRound(s.Points[1].x), qRound(s.Points[1].y)};
        }
    }
    cad.SetSnap(false);
    const double full = MedianMs(Frames, [&] {
        cad.Invalidate();
        cad.Update();
    });
    // Presses at From (after Prepare) and moves across the drawing and back, 40 pixels a move.
    auto dragCost = [&](const char* What, TPoint From, const std::function<void()>& Prepare) {
        Prepare();
        cad.Update();
        cad.DoMouseDown(mbLeft, ssLeft, From.X, From.Y);
        if (!cad.MouseIsDown()) {
            std::fprintf(stderr, "the press for the %s preview did not take\n", What);
            std::exit(1);
        }
        int step = 0;
        const double move = MedianMs(Frames * 20, [&] {
            step = (step + 1) % 40;
            const int dx = 40 * (step < 20 ? step : 40 - step);
            cad.DoMouseMove(ssLeft, From.X + dx, From.Y + dx / 2);
        });
        cad.CancelToolStep();
        cad.DoMouseUp(mbLeft, 0, From.X, From.Y);
        while (cad.CanUndo()) cad.Undo();
        cad.SetShapeTool(SpSelecting);
        std::printf("smooth preview (%s) over %d shapes   per move %8.3f ms   full repaint %8.2f ms\n", What, Count,
                    move, full);
        return move / full;
    };
    cad.SetUndoRedoSize(10);
    const double moving = dragCost("move", grip, [&] { cad.SelectShapeByNo(lineNo, true); });
    const double resizing = dragCost("resize", end, [&] { cad.SelectShapeByNo(lineNo, true); });
    const double drawing_ = dragCost("rectangle tool", {kWidth / 4, kHeight / 4}, [&] {
        cad.ClearSelection();
        cad.SetShapeTool(SpRectangle);
    });
    return std::max({moving, resizing, drawing_});
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const std::string only = argc > 3 ? argv[3] : "";
    const int large = argc > 4 ? std::max(0, std::atoi(argv[4])) : 100000;
    const bool runFull = only != "partial", runPartial = only != "full";
    // The large drawing first: the last lines give the figures of the usual one.
    if (large > 0) RunPaint(large, std::max(3, frames / 5), runFull, runPartial);
    const Ratios r = RunPaint(count, frames, runFull, runPartial);
    const double smooth = runFull ? RunSmoothPaint(count, frames) : 0.0;
    if (runFull) std::printf("smooth ratio %.2f\n", smooth);
    if (runPartial) std::printf("partial ratio %.2f\n", r.Partial);
    std::printf("preview ratio %.3f\n", RunPreview(count, frames));
    if (runFull) std::printf("ratio %.2f\n", r.Full);
    return 0;
}
