// Connector routing on a 1920 x 1080 control holding 1,000 combines (the router's
// obstacles) and 1,000 other shapes (rectangles, polygons and lines), seeded.
//
// (a) A link line in the lldsHV style is drawn across the drawing with the mouse: one
//     press, then mouse moves along a path across the page. Each move routes the line
//     to the mouse and draws the XOR preview (erasing the previous one). Figure: time
//     per move.
// (b) A rectangle that 50 link lines attach to (their other ends on 50 small
//     rectangles around it) is dragged with the mouse a few pixels at a time: press,
//     move, release, which moves it and re-routes the 50 lines, then the update that
//     paints what the step invalidated, as the host's next paint event would. Figure:
//     time per drag step, repaint included (its share is printed too).
// Both are given as a ratio to a full repaint of the same drawing in the same run
// (invalidate, update: the frame a user waits for anyway), whose rounds alternate with
// those of (b). Figures are the median of rounds of the mean processor time per step (wall
// time in brackets), after a warm-up round.
//
// Usage: route_bench [rounds]. The last lines printed are "drag ratio R" with R = (b) / repaint
// and "ratio R" with R = (a) / repaint.
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cad/control/DeDUV.h"
#include "cad/shapes/MyGroup.h"
#include "cad/shapes/MyLinkLine.h"

namespace {

using namespace dduv;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kCombines = 1000, kOthers = 1000, kAttached = 50;

// Processor time of the process and wall time, in seconds.
struct Times {
    double Cpu = 0, Wall = 0;
};

Times Now() {
    timespec c{}, w{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c);
    clock_gettime(CLOCK_MONOTONIC, &w);
    auto s = [](const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9; };
    return {s(c), s(w)};
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// A thing to time: Steps calls of Step(i) make one round.
struct Side {
    int Steps;
    std::function<void(int)> Step;
};

// Mean time of one step over a round, median over Rounds rounds (after a warm-up round), in
// milliseconds, processor and wall time. The sides' rounds alternate, so that all of them
// see the same load on a shared machine.
std::vector<Times> InTurn(int Rounds, const std::vector<Side>& Sides) {
    std::vector<std::vector<double>> cpu(Sides.size()), wall(Sides.size());
    for (int r = 0; r <= Rounds; ++r) {
        for (size_t k = 0; k < Sides.size(); ++k) {
            const Times t0 = Now();
            for (int i = 0; i < Sides[k].Steps; ++i) Sides[k].Step(i);
            const Times t1 = Now();
            if (r == 0) continue;
            cpu[k].push_back((t1.Cpu - t0.Cpu) * 1000 / Sides[k].Steps);
            wall[k].push_back((t1.Wall - t0.Wall) * 1000 / Sides[k].Steps);
        }
    }
    std::vector<Times> m;
    for (size_t k = 0; k < Sides.size(); ++k) m.push_back({Median(cpu[k]), Median(wall[k])});
    return m;
}

std::vector<TMyPoint> Box(float l, float t, float w, float h) {
    return {{l, t}, {l + w, t}, {l + w, t + h}, {l, t + h}};
}

void AddCombine(TDeDUV& Cad, float l, float t, float w, float h) {
    auto* c = new TMyCombine(&Cad);
    for (const TMyPoint& p : Box(l, t, w, h)) c->EditPoints()->push_back(p);
    c->AfterCreate({}, {});
    if (!Cad.AppendShape(c, false, false)) delete c;
}

// The seeded drawing. The middle of the page is kept free for the hub and its spokes.
void BuildDrawing(TDeDUV& Cad) {
    std::mt19937 rng(20261215);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto away = [&](float& x, float& y) {
        do {
            x = static_cast<float>(uni(0, kWidth - 60));
            y = static_cast<float>(uni(0, kHeight - 60));
        } while (x > 560 && x < 1360 && y > 240 && y < 840);
    };
    for (int i = 0; i < kCombines; ++i) {
        float x, y;
        away(x, y);
        AddCombine(Cad, x, y, static_cast<float>(uni(10, 40)), static_cast<float>(uni(10, 40)));
    }
    for (int i = 0; i < kOthers; ++i) {
        float x, y;
        away(x, y);
        const float w = static_cast<float>(uni(10, 50)), h = static_cast<float>(uni(10, 50));
        switch (i % 3) {
            case 0: Cad.AddShapeByCode(&Cad, SpRectangle, "", Box(x, y, w, h), 0, ""); break;
            case 1: Cad.AddShapeByCode(&Cad, SpPolygon, "", {{x, y}, {x + w, y + h / 2}, {x, y + h}}, 0, ""); break;
            default: Cad.AddShapeByCode(&Cad, SpLine, "", {{x, y}, {x + w, y + h}}, 0, ""); break;
        }
    }
}

// The hub in the middle and 50 small rectangles on a ring around it, each joined to the hub
// by a link line drawn with the mouse.
TMyShape* BuildHub(TDeDUV& Cad) {
    Cad.SetAutoLinkPoints(true);
    const int hubNo = Cad.AddShapeByCode(&Cad, SpRectangle, "Hub", Box(920, 500, 80, 80), 0, "");
    TMyShape* hub = Cad.FindShapeByNo(hubNo);
    for (int i = 0; i < kAttached; ++i) {
        const double a = 2 * 3.14159265358979 * i / kAttached;
        const float x = static_cast<float>(960 + 330 * std::cos(a)), y = static_cast<float>(540 + 260 * std::sin(a));
        const int no = Cad.AddShapeByCode(&Cad, SpRectangle, "", Box(x - 10, y - 10, 20, 20), 0, "");
        TMyShape* spoke = Cad.FindShapeByNo(no);
        TMyPoint from, to;
        spoke->GetZoomedLinkPoint(i % 4, from);
        hub->GetZoomedLinkPoint(i % 4, to);
        Cad.ClearSelection();
        Cad.SetShapeTool(SpLinkLine);
        const TPoint f{static_cast<int>(from.x), static_cast<int>(from.y)};
        const TPoint t{static_cast<int>(to.x), static_cast<int>(to.y)};
        Cad.DoMouseDown(mbLeft, ssLeft, f.X, f.Y);
        Cad.DoMouseMove(ssLeft, (f.X + t.X) / 2, (f.Y + t.Y) / 2);
        Cad.DoMouseMove(ssLeft, t.X, t.Y);
        Cad.DoMouseUp(mbLeft, 0, t.X, t.Y);
    }
    Cad.SetAutoLinkPoints(false);
    Cad.SetShapeTool(SpSelecting);
    Cad.ClearSelection();
    return hub;
}

}   // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    TDeDUV cad;
    cad.SetBoundsKeepingPage(0, 0, kWidth, kHeight);
    cad.SetSnap(false);
    BuildDrawing(cad);
    TMyShape* hub = BuildHub(cad);
    int attached = 0;
    for (int idx : hub->LinkLines()) attached += cad.ShapeAt(idx) && cad.ShapeAt(idx)->IsLinkLine();
    cad.ClearSelection();
    cad.Update();

    // (a) The preview while a link line is drawn across the page.
    constexpr int kMoves = 200;
    cad.SetShapeTool(SpLinkLine);
    cad.DoMouseDown(mbLeft, ssLeft, 40, 60);
    const Times preview = InTurn(rounds, {{kMoves, [&](int i) {
                                               const int x = 80 + i * (kWidth - 160) / kMoves;
                                               const int y = 60 + (i * 37) % (kHeight - 120);
                                               cad.DoMouseMove(ssLeft, x, y);
                                           }}})[0];
    const int previewPoints = cad.CurrentShape() ? cad.CurrentShape()->PointCount() : 0;
    cad.SetShapeTool(SpSelecting);   // drops the line under construction

    // (b) Dragging the hub a few pixels at a time; each release re-routes its 50 lines. The hub
    // stays selected, so a press on its body drags it whatever lies over it. Rounds of full
    // repaints of the drawing alternate with the rounds of drag steps.
    cad.ClearSelection();
    cad.AddToSelection(hub);
    cad.Update();   // what the link line of (a) left to paint
    double dragRepaintSeconds = 0;
    int dragSteps = 0;
    auto repaint = [&](int) {
        cad.Invalidate();
        cad.Update();
    };
    auto drag = [&](int i) {
        const int dx = (i % 2 == 0) ? 6 : -6;
        TMyPoint c;
        hub->GetRotateCentreZoomed(c);
        const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
        cad.DoMouseDown(mbLeft, ssLeft, x, y);
        cad.DoMouseMove(ssLeft, x + dx, y + 3);
        cad.DoMouseUp(mbLeft, 0, x + dx, y + 3);
        // The control's own invalidation, painted as the host's paint event paints it.
        const double t0 = Now().Cpu;
        cad.Update();
        dragRepaintSeconds += Now().Cpu - t0;
        ++dragSteps;
    };
    const std::vector<Times> m = InTurn(rounds, {{3, repaint}, {20, drag}});
    const Times full = m[0], step = m[1];
    const double stepRepaint = dragRepaintSeconds * 1000 / dragSteps;

    std::printf("route: %d combines and %d other shapes on %d x %d, %d link lines on the dragged shape; "
                "processor time (wall time)\n",
                kCombines, kOthers, kWidth, kHeight, attached);
    std::printf("full repaint: %.3f (%.3f) ms\n", full.Cpu, full.Wall);
    std::printf("(a) creation preview per mouse move (routing and XOR preview, %d points at the end): %.4f (%.4f) ms, "
                "ratio to repaint %.4f\n",
                previewPoints, preview.Cpu, preview.Wall, preview.Cpu / full.Cpu);
    std::printf("(b) drag step of a shape with %d attached lines (move, re-route and the repaint it causes): "
                "%.3f (%.3f) ms, ratio to repaint %.3f (wall %.3f); its repaint alone: mean %.3f ms, %.3f of a full "
                "repaint\n",
                attached, step.Cpu, step.Wall, step.Cpu / full.Cpu, step.Wall / full.Wall, stepRepaint,
                stepRepaint / full.Cpu);
    std::printf("drag ratio %.3f\n", step.Cpu / full.Cpu);
    std::printf("ratio %.4f\n", preview.Cpu / full.Cpu);
    return 0;
}
