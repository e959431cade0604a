// Hover hit-testing: 10,000 small polygons and lines on a 1920 x 1080 control, and
// 2,000 mouse moves with no button held in the selecting tool, delivered through the
// control's own mouse entry (DoMouseMove), which runs the hover scan for the topmost
// shape under the mouse on every move. The peer is the same geometry as
// QGraphicsPolygonItem / QGraphicsLineItem items with equal pens in a QGraphicsScene
// (default BSP index), asked QGraphicsScene::items(QPointF) at the same points. Each
// figure is the mean time per move over all moves of a round, median over rounds,
// after a warm-up round.
//
// Usage: hover_bench [shapes] [moves] [rounds]. The last line printed is "ratio R" with
// R = ours / peer.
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

// Microseconds per move: the mean over one round of all moves, median over the rounds.
double MedianMeanUs(int Rounds, size_t Moves, const std::function<void()>& Round) {
    Round();   // warm-up: first-use allocations, the scene's index
    std::vector<double> us;
    for (int i = 0; i < Rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        Round();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                     static_cast<double>(Moves));
    }
    std::nth_element(us.begin(), us.begin() + static_cast<long>(us.size() / 2), us.end());
    return us[us.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int shapeCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int moveCount = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    const std::vector<ShapeSpec> drawing = MakeDrawing(shapeCount);
    const std::vector<TPoint> moves = MakeMoves(moveCount);

    // Ours: the control at exactly 1920 x 1080 (its page follows the size, not the other way).
    TDeDUV cad;
    cad.SetUndoRedoSize(0);
    cad.FBusy = true;
    cad.SetBounds(0, 0, kWidth, kHeight);
    cad.FBusy = false;
    for (size_t i = 0; i < drawing.size(); ++i) {
        const ShapeSpec& s = drawing[i];
        TPen pen;
        pen.SetWidth(s.PenWidth);
        cad.SetPen(pen);
        cad.AddShapeByCode(&cad, s.Polygon ? SpPolygon : SpLine, "S" + std::to_string(i), s.Points, 0, "");
    }
    cad.ClearSelection();
    cad.SetShapeTool(SpSelecting);
    int entered = 0;
    cad.OnMouseEnterShape = [&entered](TMyShape*) { ++entered; };

    // Peer: the same outlines, stacked in the same order.
    QGraphicsScene scene(0, 0, kWidth, kHeight);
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
    size_t peerHits = 0;

    const double ours = MedianMeanUs(rounds, moves.size(), [&] {
        for (const TPoint& p : moves) cad.DoMouseMove(0, p.X, p.Y);
    });
    const double peer = MedianMeanUs(rounds, moves.size(), [&] {
        for (const TPoint& p : moves) peerHits += scene.items(QPointF(p.X, p.Y)).size();
    });

    int oursHit = 0;
    for (const TPoint& p : moves) {
        cad.DoMouseMove(0, p.X, p.Y);
        oursHit += cad.FShapeUnderMouse != nullptr;
    }
    std::printf("hover: %d shapes, %d moves on %d x %d, mean per move, median of %d rounds\n", shapeCount,
                moveCount, kWidth, kHeight, rounds);
    std::printf("moves over a shape: ours %d of %d (enter events %d); peer items found %zu\n", oursHit,
                moveCount, entered, peerHits);
    std::printf("ours  TDeDUV hover scan          %10.2f us/move\n", ours);
    std::printf("peer  QGraphicsScene::items(pt)  %10.2f us/move\n", peer);
    std::printf("ratio %.2f\n", ours / peer);
    return 0;
}
