// What a view of a large drawing costs. One section per function; each prints its figures.
//
// Bulk edits: on a drawing of N shapes (100,000 by default; polygons and lines on a
// 1920 x 1080 control), each operation's processor time and its ratio to a full repaint
// (invalidate, update) of a drawing of N shapes in the same run. Every operation is one
// host call (or, for the deletion one by one, N calls), with undo on; each is checked for
// its result, and the run fails when one is wrong.
//
// Usage: view_bench [shapes] [rounds]
#include <QGuiApplication>
#include <algorithm>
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

void BulkEdits(int N, int Rounds) {
    double repaint = 0;
    {
        auto cad = Drawing(N);
        repaint = FullRepaintMs(*cad, Rounds);
    }
    std::printf("bulk edits: %d shapes on %d x %d, full repaint %.1f ms (goal: each <= 2 full repaints)\n", N, kWidth,
                kHeight, repaint);

    {
        auto cad = Drawing(N);
        const double ms = TimeMs([&] { cad->DeleteLayer(cad->CurrentLayer()); });
        if (cad->ShapeCount() != 0 || !cad->CanUndo()) Fail("the layer was not deleted");
        PrintBulk("delete the layer", ms, repaint);
    }
    {
        auto cad = Drawing(N);
        const double ms = TimeMs([&] {
            while (cad->ShapeCount() > 0) cad->DeleteShape(cad->ShapeAt(cad->ShapeCount() - 1)->ShapeNo(), true);
        });
        if (!cad->CanUndo()) Fail("the deletions left no undo step");
        PrintBulk("delete each shape, topmost first", ms, repaint);
    }
    {
        auto cad = OneGroup(N);
        const int group = cad->ShapeAt(cad->ShapeCount() - 1)->ShapeNo();
        const double ms = TimeMs([&] { cad->DeleteShape(group, true); });
        if (cad->ShapeCount() != 0) Fail("the group was not deleted");
        PrintBulk("delete a group of every shape", ms, repaint);
    }
    {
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
    {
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
    QGuiApplication app(argc, argv);
    const int shapes = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (shapes < 2 || rounds < 1) Fail("usage: view_bench [shapes >= 2] [rounds >= 1]");
    Screen().SetPixelsPerInch(127);   // a millimetre is 5 pixels: the page holds 1920 x 1080 exactly
    BulkEdits(shapes, rounds);
    return 0;
}
