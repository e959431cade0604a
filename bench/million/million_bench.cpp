// A drawing of a million shapes against one of 100,000, side by side: what a user of a very
// large drawing waits for, and what it costs in memory.
//
// The drawing is made as bench/paint makes its shapes (half polygons of three to six corners,
// half lines, each within a box of at most 60 pixels, random pen and brush colours, pens of
// width 1 or 2), on a square page whose area grows with the count, so that the shapes are
// equally dense at both sizes: 64 square pixels per shape, which puts a million shapes on the
// largest page the control shows at zoom 1 (8,000 x 8,000 pixels). The control shows a
// 1920 x 1080 view of the middle of the page (SetVisibleRect: its surface holds only that).
//
// Printed for each size:
// - load: TDeDUV::LoadFromStream of the saved drawing against the fair QDataStream peer of
//   bench/stream (the same fields into shapes of the same classes, appended to a control),
//   median processor time of the rounds, the two sides in turn, after a warm-up round, in a
//   process of its own (this program run again with --load);
// - hover: mean wall time per mouse move over the view (the control's hover scan) against
//   QGraphicsScene::items(point) on the same shapes as polygon and line items, with the BSP
//   depth tuned (depths 12, 14 and 16; the least memory among those within 2 % of the fastest);
// - memory: resident bytes per shape of each side's drawing and index, each measured in a
//   process of its own (this program run again with --memory);
// - select, move and paint: a click that selects a shape in the view, a drag of that shape by
//   12 pixels with its repaint, and a repaint of the whole view; medians of wall time. These
//   depend on what the view shows, which is the same at both sizes, not on the count.
//
// Usage: million_bench [large] [small] [rounds]  (1,000,000, 100,000 and 3 by default).
// The last lines are "load ratio", "hover ratio" and "memory ratio" at [large].
#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QPen>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchCommon.h"
#include "bench/stream/StreamPeer.h"
#include "cad/control/DeDUV.h"
#include "toolkit/Environment.h"
#include "toolkit/Stream.h"

namespace {

using namespace dduv;
using namespace dduv::bench;

constexpr int kViewW = 1920, kViewH = 1080;
constexpr double kAreaPerShape = 64.0;
constexpr int kPixelsPerMm = 5;   // at 127 pixels per inch

using bench::DrawnShape;

// The page's side in pixels for Count shapes: a whole number of millimetres.
int PageSide(int Count) {
    const int side = static_cast<int>(std::sqrt(Count * kAreaPerShape));
    return std::max(kViewW + 200, side - side % kPixelsPerMm);
}

std::vector<DrawnShape> MakeDrawing(int Count) {
    const int side = PageSide(Count);
    return bench::MakeDrawing(Count, 30, 30, side - 31, side - 31);
}

// The view: 1920 x 1080 in the middle of the page.
TRect ViewOf(int Count) {
    const int side = PageSide(Count);
    const int left = (side - kViewW) / 2, top = (side - kViewH) / 2;
    return {left, top, left + kViewW, top + kViewH};
}

[[noreturn]] void Fail(const std::string& What) {
    std::fprintf(stderr, "%s\n", What.c_str());
    std::exit(1);
}

// A control showing the view of a page for Count shapes (the view first: the surface never
// holds the whole page).
std::unique_ptr<TDeDUV> NewControl(int Count) {
    auto cad = std::make_unique<TDeDUV>();
    cad->SetUndoRedoSize(0);
    cad->GridOperation().SetGridShow(false);
    cad->SetVisibleRect(ViewOf(Count));
    const unsigned mm = static_cast<unsigned>(PageSide(Count) / kPixelsPerMm);
    if (!cad->SetPageStyle(CustomerPage) || !cad->SetPageWidth(mm) || !cad->SetPageHeight(mm))
        Fail("the control refused a page of " + std::to_string(mm) + " mm");
    cad->SetVisibleRect(ViewOf(Count));
    return cad;
}

void FillControl(TDeDUV& Cad, const std::vector<DrawnShape>& Drawing) {
    for (const DrawnShape& s : Drawing) {
        if (Cad.AddShapeByCode(&Cad, s.Polygon ? SpPolygon : SpLine, "", s.Points, 0, "") < 0)
            Fail("AddShapeByCode refused a shape");
        TMyShape* shape = Cad.ShapeAt(Cad.ShapeCount() - 1);
        shape->Pen().SetColor(s.PenColor);
        shape->Pen().SetWidth(s.PenWidth);
        shape->Brush().SetColor(s.BrushColor);
    }
    Cad.ClearSelection();
    Cad.SetShapeTool(SpSelecting);
    const TRect v = Cad.VisibleRect();
    Cad.DoMouseMove(0, v.Left + 1, v.Top + 1);   // builds the index: part of what the drawing costs
}

QColor QtColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The peer of the hover and memory figures: the same outlines as stock items with equal pens
// and brushes, stacked in the same order.
void FillScene(QGraphicsScene& Scene, const std::vector<DrawnShape>& Drawing) {
    for (const DrawnShape& s : Drawing) {
        QPen pen(QtColor(s.PenColor), s.PenWidth, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
        if (s.Polygon) {
            QPolygonF poly;
            for (const TMyPoint& p : s.Points) poly << QPointF(p.x, p.y);
            Scene.addPolygon(poly, pen, QBrush(QtColor(s.BrushColor)));
        } else {
            Scene.addLine(QLineF(s.Points[0].x, s.Points[0].y, s.Points[1].x, s.Points[1].y), pen);
        }
    }
    Scene.items(QPointF(1, 1));   // builds the BSP index
}

// ---------------------------------------------------------------- timing

double NowMs(clockid_t Clock) {
    timespec t;
    clock_gettime(Clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double CpuMs(const std::function<void()>& F) {
    const double t0 = NowMs(CLOCK_PROCESS_CPUTIME_ID);
    F();
    return NowMs(CLOCK_PROCESS_CPUTIME_ID) - t0;
}

double WallMs(const std::function<void()>& F) {
    const double t0 = NowMs(CLOCK_MONOTONIC);
    F();
    return NowMs(CLOCK_MONOTONIC) - t0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// ---------------------------------------------------------------- memory

using bench::ResidentBytes;

// The BSP depths the peer is tried at. Qt's own choice is left out: at a million items its
// index takes many minutes to build, and these depths hover faster at 100,000 already.
const std::vector<int> kDepths = {12, 14, 16};

std::string DepthName(int Depth) { return std::to_string(Depth); }

// Resident bytes per shape of one side's drawing and index, in this process: Side is "ours"
// or the peer's BSP depth.
double MeasureMemoryHere(const std::string& Side, int Count) {
    const std::vector<DrawnShape> drawing = MakeDrawing(Count);
    if (Side == "ours") {
        std::unique_ptr<TDeDUV> cad = NewControl(Count);
        cad->DoMouseMove(0, cad->VisibleRect().Left, cad->VisibleRect().Top);
        cad->Update();
        const long long before = ResidentBytes();
        FillControl(*cad, drawing);
        return static_cast<double>(ResidentBytes() - before) / Count;
    }
    const int side = PageSide(Count);
    QGraphicsScene scene(0, 0, side, side);
    scene.setBspTreeDepth(std::atoi(Side.c_str()));
    scene.items(QPointF(0, 0));
    const long long before = ResidentBytes();
    FillScene(scene, drawing);
    return static_cast<double>(ResidentBytes() - before) / Count;
}

using bench::MeasureMemory;

// ---------------------------------------------------------------- one size


struct Figures {
    double Load = 0, PeerLoad = 0;       // ms of processor time
    double Hover = 0, PeerHover = 0;     // us per move
    double Bytes = 0, PeerBytes = 0;     // per shape
    double Select = 0, Move = 0, Paint = 0;   // ms
    std::string PeerDepth;
};

// Load: ours and the peer's in turn, each into a control that holds the previous round's
// drawing, which the load replaces (the peer's frees it within the timing, as ours does).
void RunLoadHere(TDeDUV& Source, int Count, int Rounds, Figures& F) {
    TMemoryStream saved;
    Source.SaveToStream(saved);
    QByteArray peerSaved;
    PeerSaveDrawing(Source, peerSaved);
    std::unique_ptr<TDeDUV> ours = NewControl(Count);
    std::unique_ptr<TDeDUV> peer;
    std::vector<double> oursMs, peerMs;
    for (int r = 0; r <= Rounds; ++r) {
        saved.SetPosition(0);
        const double o = CpuMs([&] { ours->LoadFromStream(saved); });
        auto fresh = std::make_unique<TDeDUV>();
        bool same = true;
        const double p = CpuMs([&] {
            peer = std::move(fresh);
            same = PeerLoadDrawing(peerSaved, *peer);
        });
        if (!same || ours->ShapeCount() != Count || peer->ShapeCount() != Count) Fail("a load did not give the drawing");
        if (r == 0) continue;   // warm-up
        oursMs.push_back(o);
        peerMs.push_back(p);
    }
    F.Load = Median(oursMs);
    F.PeerLoad = Median(peerMs);
}

// The load figures, measured in a process of their own (this program run again with --load):
// a process that has built, indexed and freed other drawings before has its memory in other
// places, which changes what both sides' allocations cost.
void RunLoad(int Count, int Rounds, Figures& F) {
    const std::string command = "'" + QCoreApplication::applicationFilePath().toStdString() + "' --load " +
                                std::to_string(Count) + " " + std::to_string(Rounds) + " 2>/dev/null";
    if (FILE* f = popen(command.c_str(), "r")) {
        if (std::fscanf(f, "%lf %lf", &F.Load, &F.PeerLoad) != 2) F.Load = F.PeerLoad = -1;
        pclose(f);
    }
}

void MeasureLoadHere(int Count, int Rounds) {
    std::unique_ptr<TDeDUV> cad = NewControl(Count);
    FillControl(*cad, MakeDrawing(Count));
    Figures f;
    RunLoadHere(*cad, Count, Rounds, f);
    std::printf("%.2f %.2f\n", f.Load, f.PeerLoad);
}

// Mouse moves over the view, in control coordinates.
std::vector<TPoint> MovesIn(const TRect& View, int Count) {
    std::mt19937 rng(4242);
    std::uniform_int_distribution<int> x(View.Left, View.Right - 1), y(View.Top, View.Bottom - 1);
    std::vector<TPoint> moves(static_cast<size_t>(Count));
    for (TPoint& p : moves) p = {x(rng), y(rng)};
    return moves;
}

void RunHover(TDeDUV& Cad, const std::vector<DrawnShape>& Drawing, int Count, int Rounds, Figures& F) {
    const std::vector<TPoint> moves = MovesIn(Cad.VisibleRect(), 2000);
    const int side = PageSide(Count);
    QGraphicsScene scene(0, 0, side, side);
    FillScene(scene, Drawing);
    size_t found = 0;
    auto usPerMove = [&](const std::function<void()>& Round) {
        return WallMs(Round) * 1000.0 / static_cast<double>(moves.size());
    };
    // Each depth is indexed once; its rounds alternate with rounds of ours. The first round
    // warms up and is not kept.
    std::vector<double> oursUs;
    std::vector<std::vector<double>> peerUs(kDepths.size());
    for (size_t d = 0; d < kDepths.size(); ++d) {
        scene.setBspTreeDepth(kDepths[d]);
        scene.items(QPointF(0, 0));
        for (int r = 0; r <= Rounds; ++r) {
            const double o = usPerMove([&] {
                for (const TPoint& p : moves) Cad.DoMouseMove(0, p.X, p.Y);
            });
            const double p = usPerMove([&] {
                for (const TPoint& q : moves) found += static_cast<size_t>(scene.items(QPointF(q.X, q.Y)).size());
            });
            if (r == 0) continue;
            oursUs.push_back(o);
            peerUs[d].push_back(p);
        }
    }
    F.Hover = Median(oursUs);
    // The tuned depth: the least memory among the depths within 2 % of the fastest one.
    double fastest = Median(peerUs[0]);
    for (const auto& us : peerUs) fastest = std::min(fastest, Median(us));
    size_t tuned = 0;
    std::vector<double> bytes(kDepths.size());
    for (size_t d = 0; d < kDepths.size(); ++d) {
        bytes[d] = MeasureMemory(std::to_string(kDepths[d]), Count);
        std::printf("  peer depth %-4s %8.2f us/move  %6.0f bytes per shape\n", DepthName(kDepths[d]).c_str(),
                    Median(peerUs[d]), bytes[d]);
        const bool fast = Median(peerUs[d]) <= 1.02 * fastest;
        const bool tunedFast = Median(peerUs[tuned]) <= 1.02 * fastest;
        if (fast && bytes[d] > 0 && (!tunedFast || bytes[d] < bytes[tuned])) tuned = d;
    }
    F.PeerHover = Median(peerUs[tuned]);
    F.PeerBytes = bytes[tuned];
    F.PeerDepth = DepthName(kDepths[tuned]);
    if (found == 0) Fail("the peer found nothing under the mouse");
}

// A point of the view over a shape, as the hover scan finds it (the Seed-th such point).
TPoint ShapePointInView(TDeDUV& Cad, int Seed) {
    int seen = 0;
    for (const TPoint& p : MovesIn(Cad.VisibleRect(), 4000)) {
        Cad.DoMouseMove(0, p.X, p.Y);
        if (Cad.ShapeUnderMouse() && seen++ == Seed) return p;
    }
    Fail("no shape under the mouse in the view");
}

// Select by a click and move by a drag of 12 pixels, each with its repaint, then repaint the
// whole view; a different shape each round.
void RunEditing(TDeDUV& Cad, int Rounds, Figures& F) {
    Cad.Update();
    std::vector<double> select, move, paint;
    const int steps = std::max(9, Rounds * 3);
    for (int r = 0; r < steps; ++r) {
        Cad.ClearSelection();
        Cad.Update();
        const TPoint at = ShapePointInView(Cad, r);
        select.push_back(WallMs([&] {
            Cad.DoMouseDown(mbLeft, ssLeft, at.X, at.Y);
            Cad.DoMouseUp(mbLeft, 0, at.X, at.Y);
            Cad.Update();
        }));
        if (Cad.SelectedCount() != 1) Fail("the click did not select one shape");
        move.push_back(WallMs([&] {
            Cad.DoMouseDown(mbLeft, ssLeft, at.X, at.Y);
            Cad.DoMouseMove(ssLeft, at.X + 6, at.Y);
            Cad.DoMouseMove(ssLeft, at.X + 12, at.Y);
            Cad.DoMouseUp(mbLeft, 0, at.X + 12, at.Y);
            Cad.Update();
        }));
        paint.push_back(WallMs([&] {
            Cad.Invalidate();
            Cad.Update();
        }));
    }
    F.Select = Median(select);
    F.Move = Median(move);
    F.Paint = Median(paint);
}

Figures RunSize(int Count, int Rounds) {
    std::printf("%d shapes on a page of %d x %d pixels, view %d x %d:\n", Count, PageSide(Count), PageSide(Count),
                kViewW, kViewH);
    std::fflush(stdout);
    Figures f;
    const std::vector<DrawnShape> drawing = MakeDrawing(Count);
    std::unique_ptr<TDeDUV> cad = NewControl(Count);
    FillControl(*cad, drawing);
    RunLoad(Count, Rounds, f);
    std::printf("  load: ours %.1f ms, peer %.1f ms\n", f.Load, f.PeerLoad);
    std::fflush(stdout);
    RunEditing(*cad, Rounds, f);
    std::printf("  select %.2f ms, drag %.2f ms, repaint of the view %.2f ms\n", f.Select, f.Move, f.Paint);
    std::fflush(stdout);
    RunHover(*cad, drawing, Count, Rounds, f);
    f.Bytes = MeasureMemory("ours", Count);
    std::printf("  hover: ours %.2f us/move, tuned peer (depth %s) %.2f us/move\n", f.Hover, f.PeerDepth.c_str(),
                f.PeerHover);
    std::printf("  memory: ours %.0f, tuned peer %.0f bytes per shape\n\n", f.Bytes, f.PeerBytes);
    std::fflush(stdout);
    return f;
}

}   // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // At 127 pixels per inch a millimetre is exactly 5 pixels: the page holds whole pixels.
    Screen().SetPixelsPerInch(127);
    if (argc == 4 && std::string(argv[1]) == "--memory") {
        std::printf("%.1f\n", MeasureMemoryHere(argv[2], std::max(1, std::atoi(argv[3]))));
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--load") {
        MeasureLoadHere(std::max(1, std::atoi(argv[2])), std::max(1, std::atoi(argv[3])));
        return 0;
    }
    const int large = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    const int small = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 100000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const Figures s = RunSize(small, rounds);
    const Figures l = RunSize(large, rounds);
    std::printf("%-34s %14d %14d\n", "shapes", small, large);
    std::printf("%-34s %14.1f %14.1f\n", "load, ours (ms)", s.Load, l.Load);
    std::printf("%-34s %14.1f %14.1f\n", "load, QDataStream peer (ms)", s.PeerLoad, l.PeerLoad);
    std::printf("%-34s %14.2f %14.2f\n", "hover, ours (us/move)", s.Hover, l.Hover);
    std::printf("%-34s %14.2f %14.2f\n", "hover, tuned scene (us/move)", s.PeerHover, l.PeerHover);
    std::printf("%-34s %14.0f %14.0f\n", "memory, ours (bytes/shape)", s.Bytes, l.Bytes);
    std::printf("%-34s %14.0f %14.0f\n", "memory, tuned scene (bytes/shape)", s.PeerBytes, l.PeerBytes);
    std::printf("%-34s %14.2f %14.2f\n", "select by a click (ms)", s.Select, l.Select);
    std::printf("%-34s %14.2f %14.2f\n", "drag one shape 12 px (ms)", s.Move, l.Move);
    std::printf("%-34s %14.2f %14.2f\n", "repaint the view (ms)", s.Paint, l.Paint);
    std::printf("load ratio %.2f\n", l.Load / l.PeerLoad);
    std::printf("hover ratio %.2f\n", l.Hover / l.PeerHover);
    std::printf("memory ratio %.2f\n", l.Bytes / l.PeerBytes);
    return 0;
}
