// Undo and redo in a drawing of 100,000 polygons and lines on a 1920 x 1080 control:
//
// (a) one shape moved (a nudge of the selection), then undone and redone;
// (b) 10,000 selected shapes deleted, then undone and redone.
//
// Each is given as a ratio to a full repaint of the same drawing in the same run
// (invalidate, update): what an undo costs should follow what the edit touched, not the
// size of the drawing. Figures are medians of processor time over rounds, after a warm-up,
// with the full repaints timed in turn with the undo and redo rounds; wall times are
// printed too.
//
// Usage: edit_bench [shapes] [deleted] [rounds]. The last line printed is "ratio R" with
// R = (a) undo / full repaint.
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

#include "cad/control/DeDUV.h"
#include "toolkit/Environment.h"

namespace {

using namespace dduv;

constexpr int kWidth = 1920, kHeight = 1080;

double Seconds(clockid_t Clock) {
    timespec t{};
    clock_gettime(Clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Milliseconds of processor time for F; its wall time goes to Wall when given.
double TimeMs(const std::function<void()>& F, std::vector<double>* Wall = nullptr) {
    const double c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), w0 = Seconds(CLOCK_MONOTONIC);
    F();
    const double c1 = Seconds(CLOCK_PROCESS_CPUTIME_ID), w1 = Seconds(CLOCK_MONOTONIC);
    if (Wall) Wall->push_back((w1 - w0) * 1000);
    return (c1 - c0) * 1000;
}

void BuildDrawing(TDeDUV& Cad, int Count) {
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<float> x(0, kWidth - 40), y(0, kHeight - 40), size(4, 40);
    for (int i = 0; i < Count; ++i) {
        const float px = x(rng), py = y(rng), w = size(rng), h = size(rng);
        const bool polygon = i % 2 == 0;
        const std::vector<TMyPoint> points = polygon
                                                 ? std::vector<TMyPoint>{{px, py}, {px + w, py + h / 2}, {px, py + h}}
                                                 : std::vector<TMyPoint>{{px, py}, {px + w, py + h}};
        if (Cad.AddShapeByCode(&Cad, polygon ? SpPolygon : SpLine, "", points, 0, "") < 0) {
            std::fprintf(stderr, "AddShapeByCode refused a shape\n");
            std::exit(1);
        }
    }
    Cad.ClearSelection();
}

}   // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int shapes = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int deleted = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 9;

    Screen().SetPixelsPerInch(127);   // a millimetre is 5 pixels: the page holds 1920 x 1080 exactly
    TDeDUV cad;
    cad.SetBounds(0, 0, kWidth, kHeight);
    cad.GridOperation().SetGridShow(false);
    BuildDrawing(cad, shapes);
    cad.SetUndoRedoSize(255);
    cad.Update();

    // Full repaints of the drawing, timed in turn with the undo and redo rounds below so that
    // both see the same load on a shared machine.
    std::vector<double> repaints, repaintWalls;
    auto repaintOnce = [&] {
        repaints.push_back(TimeMs(
            [&] {
                cad.Invalidate();
                cad.Update();
            },
            &repaintWalls));
    };
    repaintOnce();   // warm-up
    repaints.clear();
    repaintWalls.clear();

    // (a) one shape moved.
    cad.ClearSelection();
    cad.AddToSelection(cad.ShapeAt(shapes / 2));
    const double move = TimeMs([&] { cad.NudgeSelection(2, 0); });
    std::vector<double> undoOne, redoOne, undoOneWall, redoOneWall;
    for (int r = 0; r <= rounds * 10; ++r) {
        const double u = TimeMs([&] { cad.Undo(); }, &undoOneWall);
        const double d = TimeMs([&] { cad.Redo(); }, &redoOneWall);
        if (r % 10 == 5) repaintOnce();
        if (r == 0) {   // warm-up
            undoOneWall.clear();
            redoOneWall.clear();
            continue;
        }
        undoOne.push_back(u);
        redoOne.push_back(d);
    }
    cad.Update();

    // (b) every tenth shape (10,000 of 100,000) deleted.
    cad.ClearSelection();
    const int step = std::max(1, shapes / std::max(1, deleted));
    for (int i = 0, n = 0; i < cad.ShapeCount() && n < deleted; i += step, ++n) cad.AddToSelection(cad.ShapeAt(i));
    const int selected = cad.SelectedCount();
    const double del = TimeMs([&] { cad.DeleteSelection(); });
    std::vector<double> undoMany, redoMany, undoManyWall, redoManyWall;
    for (int r = 0; r <= rounds; ++r) {
        const double u = TimeMs([&] { cad.Undo(); }, &undoManyWall);
        const double d = TimeMs([&] { cad.Redo(); }, &redoManyWall);
        repaintOnce();
        if (r == 0) {
            undoManyWall.clear();
            redoManyWall.clear();
            continue;
        }
        undoMany.push_back(u);
        redoMany.push_back(d);
    }
    const double repaint = Median(repaints);
    if (cad.ShapeCount() != shapes - selected) {
        std::fprintf(stderr, "redo left %d shapes, expected %d\n", cad.ShapeCount(), shapes - selected);
        return 1;
    }

    std::printf("edit: %d polygons and lines on %d x %d; processor time (wall time in brackets)\n", shapes, kWidth,
                kHeight);
    std::printf("full repaint: %.3f (%.3f) ms\n", repaint, Median(repaintWalls));
    std::printf("wall: undo one %.4f, redo one %.4f, undo many %.2f, redo many %.2f ms\n", Median(undoOneWall),
                Median(redoOneWall), Median(undoManyWall), Median(redoManyWall));
    std::printf(
        "(a) one shape moved: move %.4f ms, undo %.4f ms, redo %.4f ms; undo / repaint %.5f, redo / repaint %.5f\n",
        move, Median(undoOne), Median(redoOne), Median(undoOne) / repaint, Median(redoOne) / repaint);
    std::printf(
        "(b) %d shapes deleted: delete %.1f ms, undo %.2f ms, redo %.2f ms; undo / repaint %.3f, redo / repaint %.3f\n",
        selected, del, Median(undoMany), Median(redoMany), Median(undoMany) / repaint, Median(redoMany) / repaint);
    std::printf("ratio %.5f\n", Median(undoOne) / repaint);
    return 0;
}
