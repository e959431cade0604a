// Hover hit-testing: 10,000 small polygons and lines on a 1920 x 1080 control, and
// 2,000 mouse moves with no button held in the selecting tool, delivered through the
// control's own mouse entry (DoMouseMove), which runs the hover scan for the topmost
// shape under the mouse on every move. The peer is the same geometry as
// QGraphicsPolygonItem / QGraphicsLineItem items with equal pens in a QGraphicsScene
// with its BSP index, asked QGraphicsScene::items(QPointF) at the same points. Each
// figure is the mean wall time per move over all moves of a round, median over rounds
// (ours and the peer's rounds in turn), after a warm-up round.
//
// The BSP tree's depth is tuned as Qt documents it (QGraphicsScene::setBspTreeDepth): the
// peer is timed at Qt's own depth and at several fixed ones, and the tuned peer is the
// depth with the least memory among those as fast as Qt's own (within 2 %) or faster. Each side's
// resident memory per shape is measured in a process of its own (this program run again
// with --memory), from its resident size before and after building the drawing and index.
//
// The same runs at 1,000 and 100,000 shapes first.
//
// Usage: hover_bench [shapes] [moves] [rounds] [large]. The last lines printed are
// "memory ratio R" and "ratio R" with R = ours / tuned peer at [shapes] (10,000);
// [large] 0 skips the large drawing.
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
#include <unistd.h>
#include <vector>

#include "bench/BenchCommon.h"
#include "cad/control/DeDUV.h"
#include "toolkit/Environment.h"

namespace {

using namespace dduv;

constexpr int kWidth = 1920, kHeight = 1080;

struct DrawnShape {
    bool Polygon = false;
    std::vector<TMyPoint> Points;   // a polygon's corners, without the closing copy
    int PenWidth = 1;
};

// Half polygons of three to six corners, half lines, each within a box of at most 60
// pixels, pens of width 1 (mostly) or 2.
std::vector<DrawnShape> MakeDrawing(int Count) {
    std::mt19937 rng(20261216);
    auto uni = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<DrawnShape> shapes(static_cast<size_t>(Count));
    for (DrawnShape& s : shapes) {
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

using bench::ResidentBytes;

// The scene's BSP index depths tried for the peer: 0 is Qt's own choice, which grows with
// the number of items (about log2 of it) and with it the index's memory.
const std::vector<int> kDepths = {0, 6, 8, 10, 12, 14, 16};

std::string DepthName(int Depth) { return Depth == 0 ? std::string("auto") : std::to_string(Depth); }

void BuildOurs(TDeDUV& Cad, const std::vector<DrawnShape>& Drawing) {
    for (size_t i = 0; i < Drawing.size(); ++i) {
        const DrawnShape& s = Drawing[i];
        TPen pen;
        pen.SetWidth(s.PenWidth);
        Cad.SetPen(pen);
        Cad.AddShapeByCode(&Cad, s.Polygon ? SpPolygon : SpLine, "S" + std::to_string(i), s.Points, 0, "");
    }
    Cad.ClearSelection();
    Cad.SetShapeTool(SpSelecting);
    Cad.DoMouseMove(0, 1, 1);   // builds the index: it is part of what the drawing costs
}

// The same outlines, stacked in the same order.
void BuildPeer(QGraphicsScene& Scene, const std::vector<DrawnShape>& Drawing) {
    for (const DrawnShape& s : Drawing) {
        QPen pen(Qt::black);
        pen.setWidth(s.PenWidth);
        if (s.Polygon) {
            QPolygonF poly;
            for (const TMyPoint& p : s.Points) poly << QPointF(p.x, p.y);
            poly << poly.front();
            Scene.addPolygon(poly, pen);
        } else {
            Scene.addLine(QLineF(s.Points[0].x, s.Points[0].y, s.Points[1].x, s.Points[1].y), pen);
        }
    }
    Scene.items(QPointF(1, 1));   // builds the BSP index
}

// Resident bytes per shape of one side's drawing (and index), measured in a process of its
// own: one that has built and freed a larger drawing before reuses that memory, and its
// resident size no longer grows with the drawing. Side is "ours" or the peer's BSP depth.
double MeasureMemoryHere(const std::string& Side, int ShapeCount) {
    const std::vector<DrawnShape> drawing = MakeDrawing(ShapeCount);
    if (Side == "ours") {
        TDeDUV cad;
        cad.SetUndoRedoSize(0);
        cad.SetBoundsKeepingPage(0, 0, kWidth, kHeight);
        cad.DoMouseMove(0, 0, 0);   // the index and the canvas exist before the drawing is measured
        const long long before = ResidentBytes();
        BuildOurs(cad, drawing);
        return static_cast<double>(ResidentBytes() - before) / ShapeCount;
    }
    QGraphicsScene scene(0, 0, kWidth, kHeight);
    scene.setBspTreeDepth(std::atoi(Side.c_str()));
    scene.items(QPointF(0, 0));
    const long long before = ResidentBytes();
    BuildPeer(scene, drawing);
    return static_cast<double>(ResidentBytes() - before) / ShapeCount;
}

using bench::MeasureMemory;

struct Result {
    double Ours = 0, Peer = 0;             // microseconds per move, the peer at its tuned depth
    double OursBytes = 0, PeerBytes = 0;   // resident bytes per shape
};

// The hover figures at one size. The peer's scene is timed at each depth in turn, in the
// same rounds as ours; its tuned depth is the one with the least memory among those that
// hover as fast as Qt's own choice or faster.
Result RunHover(int ShapeCount, int MoveCount, int Rounds) {
    const std::vector<DrawnShape> drawing = MakeDrawing(ShapeCount);
    const std::vector<TPoint> moves = MakeMoves(MoveCount);
    const size_t depths = kDepths.size();

    // Ours: the control at exactly 1920 x 1080 (its page follows the size, not the other way).
    TDeDUV cad;
    cad.SetUndoRedoSize(0);
    cad.SetBoundsKeepingPage(0, 0, kWidth, kHeight);
    BuildOurs(cad, drawing);
    QGraphicsScene scene(0, 0, kWidth, kHeight);
    BuildPeer(scene, drawing);
    size_t peerItems = 0;   // keeps the peer's answers alive

    auto timeUs = [&](const std::function<void()>& Round) {
        const auto t0 = std::chrono::steady_clock::now();
        Round();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
               static_cast<double>(moves.size());
    };
    auto ours = [&] {
        for (const TPoint& p : moves) cad.DoMouseMove(0, p.X, p.Y);
    };
    auto peer = [&] {
        for (const TPoint& p : moves) peerItems += static_cast<size_t>(scene.items(QPointF(p.X, p.Y)).size());
    };
    // Rounds of ours and of the peer at each depth, in turn; a new depth re-indexes the
    // scene before its round starts. The first round warms up and is not kept.
    std::vector<double> oursUs;
    std::vector<std::vector<double>> peerUs(depths);
    for (int r = 0; r <= Rounds; ++r) {
        const double o = timeUs(ours);
        if (r > 0) oursUs.push_back(o);
        for (size_t d = 0; d < depths; ++d) {
            scene.setBspTreeDepth(kDepths[d]);
            scene.items(QPointF(0, 0));
            const double p = timeUs(peer);
            if (r > 0) peerUs[d].push_back(p);
        }
    }

    Result result;
    result.Ours = Median(oursUs);
    result.OursBytes = MeasureMemory("ours", ShapeCount);
    std::printf("hover: %d shapes, %d moves on %d x %d, mean wall time per move, median of %d rounds\n", ShapeCount,
                MoveCount, kWidth, kHeight, Rounds);
    std::printf("ours  TDeDUV hover scan                   %10.2f us/move  %6.0f bytes per shape\n", result.Ours,
                result.OursBytes);
    // A depth is as fast as Qt's own when the median of its round-by-round time over that of
    // Qt's depth in the same round is at most 1.02: rounds of different depths under the same
    // load are compared, and 2 % is within what the rounds scatter on a shared machine.
    size_t tuned = 0;
    std::vector<double> peerBytes(depths);
    for (size_t d = 0; d < depths; ++d) {
        std::vector<double> relative;
        for (size_t r = 0; r < peerUs[d].size(); ++r) relative.push_back(peerUs[d][r] / peerUs[0][r]);
        const double slower = Median(relative);
        peerBytes[d] = MeasureMemory(std::to_string(kDepths[d]), ShapeCount);
        std::printf("peer  QGraphicsScene::items(pt), depth %-4s %10.2f us/move  %6.0f bytes per shape  "
                    "(%.2f of Qt's own depth's time)\n",
                    DepthName(kDepths[d]).c_str(), Median(peerUs[d]), peerBytes[d], slower);
        if (slower <= 1.02 && peerBytes[d] > 0 && peerBytes[d] < peerBytes[tuned]) tuned = d;
    }
    result.Peer = Median(peerUs[tuned]);
    result.PeerBytes = peerBytes[tuned];

    // How often each side finds something: lines are hit within a band of 8 pixels here and
    // within their pen's stroke there, so the counts differ somewhat.
    int oursHit = 0, peerHit = 0;
    for (const TPoint& p : moves) {
        cad.DoMouseMove(0, p.X, p.Y);
        oursHit += cad.ShapeUnderMouse() != nullptr;
        peerHit += !scene.items(QPointF(p.X, p.Y)).isEmpty();
    }
    std::printf("moves over a shape: ours %d, peer %d (of %d; %zu peer items in all rounds)\n", oursHit, peerHit,
                MoveCount, peerItems);
    std::printf("tuned peer: depth %s (the least memory at the speed of Qt's own depth, within 2 %%, or better)\n",
                DepthName(kDepths[tuned]).c_str());
    std::printf("at %d shapes: hover ratio %.2f, memory ratio %.2f (%.0f / %.0f bytes per shape)\n\n", ShapeCount,
                result.Ours / result.Peer, result.OursBytes / result.PeerBytes, result.OursBytes, result.PeerBytes);
    return result;
}

}   // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--memory") {
        std::printf("%.1f\n", MeasureMemoryHere(argv[2], std::max(1, std::atoi(argv[3]))));
        return 0;
    }
    const int shapeCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int moveCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    // The small and the large drawing first: the last line gives the figures of [shapes].
    const int large = argc > 4 ? std::max(0, std::atoi(argv[4])) : 100000;
    if (shapeCount > 1000) RunHover(1000, moveCount, rounds);
    if (large > 0) RunHover(large, moveCount, std::max(5, rounds * 3 / 5));
    const Result r = RunHover(shapeCount, moveCount, rounds);
    std::printf("memory ratio %.2f\n", r.OursBytes / r.PeerBytes);
    std::printf("ratio %.2f\n", r.Ours / r.Peer);
    return 0;
}
