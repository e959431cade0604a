// Hover hit-testing: 10,000 small polygons and lines on a 1920 x 1080 control, and
// 2,000 mouse moves with no button held in the selecting tool, delivered through the
// control's own mouse entry (DoMouseMove), which runs the hover scan for the topmost
// shape under the mouse on every move. The peer is the same geometry as
// QGraphicsPolygonItem / QGraphicsLineItem items with equal pens in a QGraphicsScene
// (default BSP index), asked QGraphicsScene::items(QPointF) at the same points. Each
// figure is the mean time per move over all moves of a round, median over rounds
// (the two sides' rounds alternate), after a warm-up round.
//
// The same runs at 100,000 shapes first, and each size reports the resident memory per
// shape of each side (the process's resident size before and after building the drawing).
//
// Usage: hover_bench [shapes] [moves] [rounds] [large]. The last line printed is "ratio R"
// with R = ours / peer at [shapes] (10,000); [large] 0 skips the large drawing.
#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QPen>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "cad/control/DeDUV.h"
#include "toolkit/Environment.h"

namespace {

using namespace dduv;

constexpr int kWidth = 1920, kHeight = 1080;

struct ShapeSpec {
    bool Polygon = false;
    std::vector<TMyPoint> Points;   // a polygon's corners, without the closing copy
    int PenWidth = 1;
};

// Half polygons of three to six corners, half lines, each within a box of at most 60
// pixels, pens of width 1 (mostly) or 2.
std::vector<ShapeSpec> MakeDrawing(int Count) {
    std::mt19937 rng(20261216);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<ShapeSpec> shapes(static_cast<size_t>(Count));
    for (ShapeSpec& s : shapes) {
        s.Polygon = uni(0, 1) == 0;
        const float cx = static_cast<float>(uni(0, kWidth - 1)), cy = static_cast<float>(uni(0, kHeight - 1));
        const int corners = s.Polygon ? uni(3, 6) : 2;
        for (int i = 0; i < corners; ++i)
            s.Points.push_back({cx + static_cast<float>(uni(-30, 30)), cy + static_cast<float>(uni(-30, 30))});
        s.PenWidth = uni(0, 3) == 0 ? 2 : 1;
    }
    return shapes;
}

std::vector<TPoint> MakeMoves(int Count) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
    std::vector<TPoint> moves(static_cast<size_t>(Count));
    for (TPoint& p : moves) p = {x(rng), y(rng)};
    return moves;
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Microseconds per move of each side: the mean over one round of all moves, median over the
// rounds. The rounds of the two sides alternate, so both see the same load on a shared machine.
std::pair<double, double> MedianMeanUs(int Rounds, size_t Moves, const std::function<void()>& Ours,
                                       const std::function<void()>& Peer) {
    Ours();   // warm-up: first-use allocations, the scene's index
    Peer();
    auto timeUs = [Moves](const std::function<void()>& Round) {
        const auto t0 = std::chrono::steady_clock::now();
        Round();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
               static_cast<double>(Moves);
    };
    std::vector<double> ours, peer;
    for (int i = 0; i < Rounds; ++i) {
        ours.push_back(timeUs(Ours));
        peer.push_back(timeUs(Peer));
    }
    return {Median(ours), Median(peer)};
}

// Resident size of the process in bytes.
long long ResidentBytes() {
    long long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

struct Result {
    double Ours = 0, Peer = 0;           // microseconds per move
    double OursBytes = 0, PeerBytes = 0; // resident bytes per shape
};

// MemoryShown is false after a larger drawing has come and gone: the process then reuses the
// memory it freed, and the resident size no longer grows with the drawing.
Result RunHover(int ShapeCount, int MoveCount, int Rounds, bool MemoryShown) {
    const std::vector<ShapeSpec> drawing = MakeDrawing(ShapeCount);
    const std::vector<TPoint> moves = MakeMoves(MoveCount);
    Result result;

    // Ours: the control at exactly 1920 x 1080 (its page follows the size, not the other way).
    TDeDUV cad;
    cad.SetUndoRedoSize(0);
    cad.SetBoundsKeepingPage(0, 0, kWidth, kHeight);
    cad.DoMouseMove(0, 0, 0);   // the index and the canvas exist before the drawing is measured
    const long long oursBefore = ResidentBytes();
    for (size_t i = 0; i < drawing.size(); ++i) {
        const ShapeSpec& s = drawing[i];
        TPen pen;
        pen.SetWidth(s.PenWidth);
        cad.SetPen(pen);
        cad.AddShapeByCode(&cad, s.Polygon ? SpPolygon : SpLine, "S" + std::to_string(i), s.Points, 0, "");
    }
    cad.ClearSelection();
    cad.SetShapeTool(SpSelecting);
    cad.DoMouseMove(0, 1, 1);   // builds the index: it is part of what the drawing costs
    result.OursBytes = static_cast<double>(ResidentBytes() - oursBefore) / ShapeCount;

    // Peer: the same outlines, stacked in the same order.
    QGraphicsScene scene(0, 0, kWidth, kHeight);
    scene.items(QPointF(0, 0));
    const long long peerBefore = ResidentBytes();
    for (const ShapeSpec& s : drawing) {
        QPen pen(Qt::black);
        pen.setWidth(s.PenWidth);
        if (s.Polygon) {
            QPolygonF poly;
            for (const TMyPoint& p : s.Points) poly << QPointF(p.x, p.y);
            poly << poly.front();
            scene.addPolygon(poly, pen);
        } else {
            scene.addLine(QLineF(s.Points[0].x, s.Points[0].y, s.Points[1].x, s.Points[1].y), pen);
        }
    }
    scene.items(QPointF(1, 1));   // builds the BSP index
    result.PeerBytes = static_cast<double>(ResidentBytes() - peerBefore) / ShapeCount;
    size_t peerItems = 0;   // keeps the peer's answers alive

    std::tie(result.Ours, result.Peer) = MedianMeanUs(
        Rounds, moves.size(), [&] { for (const TPoint& p : moves) cad.DoMouseMove(0, p.X, p.Y); },
        [&] { for (const TPoint& p : moves) peerItems += static_cast<size_t>(scene.items(QPointF(p.X, p.Y)).size()); });

    // How often each side finds something: lines are hit within a band of 8 pixels here and
    // within their pen's stroke there, so the counts differ somewhat.
    int oursHit = 0, peerHit = 0;
    for (const TPoint& p : moves) {
        cad.DoMouseMove(0, p.X, p.Y);
        oursHit += cad.ShapeUnderMouse() != nullptr;
        peerHit += !scene.items(QPointF(p.X, p.Y)).isEmpty();
    }
    std::printf("hover: %d shapes, %d moves on %d x %d, mean per move, median of %d rounds\n", ShapeCount,
                MoveCount, kWidth, kHeight, Rounds);
    std::printf("moves over a shape: ours %d, peer %d (of %d; %zu peer items in all rounds)\n", oursHit, peerHit,
                MoveCount, peerItems);
    std::printf("ours  TDeDUV hover scan          %10.2f us/move\n", result.Ours);
    std::printf("peer  QGraphicsScene::items(pt)  %10.2f us/move\n", result.Peer);
    if (MemoryShown)
        std::printf("memory per shape: ours %.0f bytes, peer %.0f bytes (resident size, drawing and index)\n",
                    result.OursBytes, result.PeerBytes);
    else
        std::printf("memory per shape: not measured after a larger drawing (run with [large] 0)\n");
    std::printf("ratio at %d shapes %.2f\n\n", ShapeCount, result.Ours / result.Peer);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int shapeCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int moveCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    // The large drawing first: the small one's figures are the ones the last line gives.
    const int large = argc > 4 ? std::max(0, std::atoi(argv[4])) : 100000;
    if (large > 0) RunHover(large, moveCount, std::max(3, rounds / 3), true);
    const Result r = RunHover(shapeCount, moveCount, rounds, large <= shapeCount);
    std::printf("ratio %.2f\n", r.Ours / r.Peer);
    return 0;
}
