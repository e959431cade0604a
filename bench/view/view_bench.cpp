// What a view of a large drawing costs. One section per function; each prints its figures.
//
// Bulk edits: on a drawing of N shapes (100,000 by default; polygons and lines on a
// 1920 x 1080 control), each operation's processor time and its ratio to a full repaint
// (invalidate, update) of a drawing of N shapes in the same run. Every operation is one
// host call (or, for the deletion one by one, N calls), with undo on; each is checked for
// its result, and the run fails when one is wrong.
//
// The view: a 1920 x 1080 view of an A0 page of 10,000 shapes at zooms 1, 4 and 16, each in
// a process of its own: resident memory and the wall time of a scroll step with its paint
// (mean and median of 240 steps of 40 pixels, down and back up), for ours and for a QGraphicsView of the same
// size at the same zoom. The last line is "ratio R", R = our memory at zoom 16 / at zoom 1.
//
// Usage: view_bench [shapes] [rounds] [bulk]
// With a third argument only the bulk edits whose line contains it run (for a profile of
// one operation; "all" runs every bulk edit), and the view is left out.
#include <QApplication>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollBar>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "toolkit/Environment.h"
#include "toolkit/Stream.h"

namespace {

using namespace dduv;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr unsigned char kUndoSteps = 255;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The average: a step that moves kept pixels or paints rows kept ahead counts with the
// steps it saves.
double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (const double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Milliseconds of processor time for F.
double TimeMs(const std::function<void()>& F) {
    const double t0 = CpuSeconds();
    F();
    return (CpuSeconds() - t0) * 1000;
}

void Fail(const std::string& What) {
    std::fprintf(stderr, "view_bench: %s\n", What.c_str());
    std::exit(1);
}

std::unique_ptr<TDeDUV> NewControl() {
    auto cad = std::make_unique<TDeDUV>();
    cad->SetBounds(0, 0, kWidth, kHeight);
    cad->GridOperation().SetGridShow(false);
    return cad;
}

// Shape I of the seeded drawing: a small triangle or a line.
void AddSeededShape(TDeDUV& Cad, std::mt19937& Rng) {
    std::uniform_real_distribution<float> x(0, kWidth - 40), y(0, kHeight - 40), size(4, 40);
    const float px = x(Rng), py = y(Rng), w = size(Rng), h = size(Rng);
    const bool polygon = Cad.ShapeCount() % 2 == 0;
    const std::vector<TMyPoint> points = polygon ? std::vector<TMyPoint>{{px, py}, {px + w, py + h / 2}, {px, py + h}}
                                                 : std::vector<TMyPoint>{{px, py}, {px + w, py + h}};
    if (Cad.AddShapeByCode(&Cad, polygon ? SpPolygon : SpLine, "", points, 0, "") < 0) Fail("a shape was refused");
}

// N seeded shapes on the current layer, undo on, nothing selected.
std::unique_ptr<TDeDUV> Drawing(int N) {
    auto cad = NewControl();
    cad->SetUndoRedoSize(0);
    std::mt19937 rng(20261215);
    for (int i = 0; i < N; ++i) AddSeededShape(*cad, rng);
    cad->ClearSelection();
    cad->SetUndoRedoSize(kUndoSteps);
    return cad;
}

// N seeded shapes, every one a member of one group.
std::unique_ptr<TDeDUV> OneGroup(int N) {
    auto cad = Drawing(N);
    cad->SelectAll();
    if (!cad->GroupSelection(false)) Fail("grouping refused");
    cad->ClearSelection();
    return cad;
}

// N seeded shapes nested in N - 1 groups: the first two shapes form the innermost group, and
// each next shape forms the next group with the one before. Returns the outermost group.
std::unique_ptr<TDeDUV> NestedGroups(int N, TMyShape*& Top) {
    auto cad = NewControl();
    cad->SetUndoRedoSize(0);
    std::mt19937 rng(20261215);
    AddSeededShape(*cad, rng);
    Top = cad->ShapeAt(0);
    for (int i = 1; i < N; ++i) {
        AddSeededShape(*cad, rng);
        cad->ClearSelection();
        cad->AddToSelection(Top);
        cad->AddToSelection(cad->ShapeAt(cad->ShapeCount() - 1));
        if (!cad->GroupSelection(false)) Fail("grouping refused");
        Top = cad->ShapeAt(cad->ShapeCount() - 1);
    }
    cad->ClearSelection();
    cad->SetUndoRedoSize(kUndoSteps);
    return cad;
}

double FullRepaintMs(TDeDUV& Cad, int Rounds) {
    Cad.Update();
    std::vector<double> times;
    for (int r = 0; r < Rounds; ++r)
        times.push_back(TimeMs([&] {
            Cad.Invalidate();
            Cad.Update();
        }));
    return Median(times);
}

void PrintBulk(const char* What, double Ms, double Repaint) {
    std::printf("%-44s %10.1f ms  %8.3f full repaints\n", What, Ms, Ms / Repaint);
}

// ---------------------------------------------------------------- bulk edits

// ---------------------------------------------------------------- the view

// Resident memory of this process, in megabytes.
double ResidentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// N polygons and lines spread over a page of PageW x PageH pixels (at zoom 1).
struct ViewShape {
    bool Polygon;
    std::vector<TMyPoint> Points;
};
std::vector<ViewShape> SpreadOverPage(int N, int PageW, int PageH) {
    std::mt19937 rng(20261218);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<ViewShape> shapes;
    shapes.reserve(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) {
        const float x = static_cast<float>(uni(0, PageW - 40)), y = static_cast<float>(uni(0, PageH - 40));
        if (i % 2 == 0)
            shapes.push_back({true, {{x, y}, {x + static_cast<float>(uni(5, 40)), y + static_cast<float>(uni(0, 10))},
                                     {x + static_cast<float>(uni(0, 20)), y + static_cast<float>(uni(10, 40))}}});
        else
            shapes.push_back({false, {{x, y}, {x + static_cast<float>(uni(-30, 30)), y + static_cast<float>(uni(-30, 30))}}});
    }
    return shapes;
}

struct ViewFigures {
    double Mb = 0;        // resident after the first paint and the scroll steps
    double ScrollMs = 0;        // mean wall time of a scroll step with its paint
    double ScrollMedianMs = 0;  // and the median, for a step that neither moves nor paints ahead
};

constexpr int kViewW = 1920, kViewH = 1080, kScrollStep = 40, kScrollSteps = 240;

double WallMs(const std::function<void()>& F) {
    timespec a{}, b{};
    clock_gettime(CLOCK_MONOTONIC, &a);
    F();
    clock_gettime(CLOCK_MONOTONIC, &b);
    return (static_cast<double>(b.tv_sec - a.tv_sec) * 1e3) + static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-6;
}

// Step I of a scroll down and back up, kScrollStep pixels at a time, within a page Height
// pixels high seen through the view.
int ScrollTop(int I, int Height) {
    const int range = std::max(1, (Height - kViewH) / kScrollStep);
    const int phase = I % (2 * range);
    return kScrollStep * (phase <= range ? phase : 2 * range - phase);
}

// Ours: the control at Zoom shows a view of kViewW x kViewH, scrolled down step by step.
ViewFigures OurView(const std::vector<ViewShape>& Shapes, double Zoom) {
    TDeDUV cad;
    cad.SetUndoRedoSize(0);
    cad.GridOperation().SetGridShow(false);
    cad.SetVisibleRect({0, 0, kViewW, kViewH});
    if (!cad.SetPageStyle(A0)) Fail("the control refused an A0 page");
    // Added at zoom 1 (a new shape's points are control pixels at the zoom), then zoomed, as
    // the peer's scene is.
    for (const ViewShape& s : Shapes)
        if (cad.AddShapeByCode(&cad, s.Polygon ? SpPolygon : SpLine, "", s.Points, 0, "") < 0) Fail("a shape was refused");
    if (!cad.SetZoom(Zoom)) Fail("the control refused zoom " + std::to_string(Zoom));
    cad.ClearSelection();
    cad.SetVisibleRect({0, 0, kViewW, kViewH});
    cad.Update();
    std::vector<double> steps;
    for (int i = 1; i <= kScrollSteps; ++i) {
        const int top = ScrollTop(i, cad.Height());
        steps.push_back(WallMs([&] {
            cad.SetVisibleRect({0, top, kViewW, top + kViewH});
            cad.Update();
        }));
    }
    return {ResidentMb(), Mean(steps), Median(steps)};
}

// The peer: the same shapes in a QGraphicsScene shown by a QGraphicsView whose viewport has
// the same size, at the same zoom, scrolled the same way; each step's paint happens as Qt
// schedules it (only the exposed strip is drawn).
ViewFigures PeerView(const std::vector<ViewShape>& Shapes, double Zoom) {
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    const QPen pen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    for (const ViewShape& s : Shapes) {
        if (s.Polygon) {
            QPolygonF poly;
            for (const TMyPoint& p : s.Points) poly << QPointF(p.x, p.y);
            scene.addPolygon(poly, pen, QBrush(Qt::white));
        } else {
            scene.addLine(QLineF(s.Points[0].x, s.Points[0].y, s.Points[1].x, s.Points[1].y), pen);
        }
    }
    QGraphicsView view(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setTransformationAnchor(QGraphicsView::NoAnchor);
    view.setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    view.setOptimizationFlags(QGraphicsView::DontSavePainterState);
    view.scale(Zoom, Zoom);
    view.resize(kViewW, kViewH);
    view.show();
    QApplication::processEvents();
    std::vector<double> steps;
    const int height = static_cast<int>(std::lround(Shapes.empty() ? 0 : view.sceneRect().height() * Zoom));
    for (int i = 1; i <= kScrollSteps; ++i) {
        const int top = ScrollTop(i, height);
        steps.push_back(WallMs([&] {
            view.verticalScrollBar()->setValue(top);
            QApplication::processEvents();
        }));
    }
    return {ResidentMb(), Mean(steps), Median(steps)};
}

// Runs F in a child process, so that each measurement starts from the same memory, and
// returns what it reported.
ViewFigures InChild(const std::function<ViewFigures()>& F) {
    int fds[2];
    if (pipe(fds) != 0) Fail("pipe failed");
    const pid_t child = fork();
    if (child < 0) Fail("fork failed");
    if (child == 0) {
        close(fds[0]);
        const ViewFigures f = F();
        if (write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    ViewFigures f;
    const bool got = read(fds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("a view measurement failed");
    return f;
}

// A page much larger than the view at each zoom, N shapes over it: resident memory and a
// scroll step (40 pixels down, with its paint) for ours and for a QGraphicsView of the same
// viewport size at the same zoom. Returns ours at the largest zoom over ours at zoom 1.
double ViewMemory(int N) {
    // A0 at 5 pixels a millimetre (the bench's screen has 127 pixels an inch).
    const int pageW = 4205, pageH = 5945;
    const std::vector<ViewShape> shapes = SpreadOverPage(N, pageW, pageH);
    const double zooms[] = {1, 4, 16};
    double first = 0, last = 0;
    for (const double zoom : zooms) {
        const ViewFigures ours = InChild([&] { return OurView(shapes, zoom); });
        const ViewFigures peer = InChild([&] { return PeerView(shapes, zoom); });
        std::printf("view of %d x %d over an A0 page of %d shapes at zoom %g (%d x %d pixels): resident ours %.1f MB, "
                    "peer %.1f MB (ratio %.2f); scroll step (mean) ours %.2f ms, peer %.2f ms (ratio %.2f); median "
                    "ours %.2f ms, peer %.2f ms\n",
                    kViewW, kViewH, N, zoom, static_cast<int>(pageW * zoom), static_cast<int>(pageH * zoom), ours.Mb,
                    peer.Mb, ours.Mb / peer.Mb, ours.ScrollMs, peer.ScrollMs, ours.ScrollMs / peer.ScrollMs,
                    ours.ScrollMedianMs, peer.ScrollMedianMs);
        if (first == 0) first = ours.Mb;
        last = ours.Mb;
    }
    return last / first;
}

void BulkEdits(int N, int Rounds, const std::string& Only) {
    const auto wanted = [&Only](const char* What) { return Only.empty() || Only == "all" || std::string(What).find(Only) != std::string::npos; };
    double repaint = 0;
    {
        auto cad = Drawing(N);
        repaint = FullRepaintMs(*cad, Rounds);
    }
    std::printf("bulk edits: %d shapes on %d x %d, full repaint %.1f ms (goal: each <= 2 full repaints)\n", N, kWidth,
                kHeight, repaint);

    if (wanted("delete the layer")) {
        auto cad = Drawing(N);
        const double ms = TimeMs([&] { cad->DeleteLayer(cad->CurrentLayer()); });
        if (cad->ShapeCount() != 0 || !cad->CanUndo()) Fail("the layer was not deleted");
        PrintBulk("delete the layer", ms, repaint);
    }
    if (wanted("delete each shape")) {
        auto cad = Drawing(N);
        const double ms = TimeMs([&] {
            while (cad->ShapeCount() > 0) cad->DeleteShape(cad->ShapeAt(cad->ShapeCount() - 1)->ShapeNo(), true);
        });
        if (!cad->CanUndo()) Fail("the deletions left no undo step");
        PrintBulk("delete each shape, topmost first", ms, repaint);
    }
    if (wanted("delete a group")) {
        auto cad = OneGroup(N);
        const int group = cad->ShapeAt(cad->ShapeCount() - 1)->ShapeNo();
        const double ms = TimeMs([&] { cad->DeleteShape(group, true); });
        if (cad->ShapeCount() != 0) Fail("the group was not deleted");
        PrintBulk("delete a group of every shape", ms, repaint);
    }
    if (wanted("nested groups")) {
        TMyShape* top = nullptr;
        auto cad = NestedGroups(N, top);
        const int no = top->ShapeNo();
        const double flip = TimeMs([&] { cad->FlipShapeHorz(top); });
        if (!cad->ShapeAt(0)->IsFlipHorz()) Fail("the innermost shape was not flipped");
        PrintBulk("flip the outermost of nested groups", flip, repaint);
        TPen pen;
        pen.SetColor(clRed);
        const double style = TimeMs([&] { top->SetPen(pen); });
        if (cad->ShapeAt(0)->Pen().Color() != clRed) Fail("the innermost shape kept its pen");
        PrintBulk("restyle the outermost of nested groups", style, repaint);
        const double lock = TimeMs([&] { top->SetLocked(true); });
        if (!cad->ShapeAt(0)->Locked()) Fail("the innermost shape was not locked");
        top->SetLocked(false);
        PrintBulk("lock the outermost of nested groups", lock, repaint);
        const double del = TimeMs([&] { cad->DeleteShape(no, true); });
        if (cad->ShapeCount() != 0) Fail("the nested groups were not deleted");
        PrintBulk("delete the outermost of nested groups", del, repaint);
        const double undo = TimeMs([&] { cad->Undo(); });
        if (cad->ShapeCount() != 2 * N - 1) Fail("undo did not bring the nested groups back");
        PrintBulk("undo that deletion", undo, repaint);
    }
    if (wanted("load a group")) {
        TMemoryStream file;
        OneGroup(N)->SaveToStream(file);
        auto cad = NewControl();
        file.SetPosition(0);
        const double ms = TimeMs([&] { cad->LoadFromStream(file); });
        if (cad->ShapeCount() != N + 1) Fail("the group did not load");
        PrintBulk("load a group of every shape", ms, repaint);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int shapes = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string only = argc > 3 ? argv[3] : "";
    if (shapes < 2 || rounds < 1) Fail("usage: view_bench [shapes >= 2] [rounds >= 1] [bulk edits to run]");
    Screen().SetPixelsPerInch(127);   // a millimetre is 5 pixels: the page holds 1920 x 1080 exactly
    BulkEdits(shapes, rounds, only);
    if (!only.empty()) return 0;
    std::printf("ratio %.2f\n", ViewMemory(10000));
    return 0;
}
