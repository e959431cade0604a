// Repaint of a large drawing: 10,000 small polygons and lines with random pens and
// brushes on a 1920 x 1080 control, painted through the control's own paint path
// (invalidate, then update), in full and as a 200 x 200 partial repaint. The peer is the
// same geometry in a QGraphicsScene rendered into a QImage of the same size: lines as
// QGraphicsLineItem, polygons as an item that paints what our polygons paint (the inside
// filled by the winding rule, then each side as its own square-capped segment), with equal
// pens and brushes. The scene is tried with its BSP index and with none, and each figure
// is taken against the faster. Neither side antialiases, and before timing the bench
// counts the pixels in which the peer's picture (and the floor's) differs from ours.
//
// The same primitives drawn with plain QPainter calls into a QImage give the floor of Qt's
// rasterizer on one thread, and the whole run is repeated at 100,000 shapes first.
//
// All sides are timed in turn, frame after frame, and each figure is the median of the
// frames' processor time (wall time in brackets) after a warm-up frame.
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
#include <QGraphicsItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "cad/control/DeDUV.h"
#include "toolkit/Environment.h"

namespace {

using namespace dduv;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kPartial = 200;

using bench::DrawnShape;

// The drawing spread over the whole control.
std::vector<DrawnShape> MakeDrawing(int Count) { return bench::MakeDrawing(Count, 0, 0, kWidth - 1, kHeight - 1); }

QColor QtColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The pen our shapes stroke with: square ends and round joins, aliased.
QPen QtPen(const DrawnShape& s) {
    return QPen(QtColor(s.PenColor), s.PenWidth, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
}

// A polygon as the peer holds it: the corners and each side as its own segment, the
// closing side included, as our polygons draw them.
struct PeerPolygon {
    QPolygon Corners;
    std::vector<QLine> Sides;
};

PeerPolygon MakePeerPolygon(const DrawnShape& s) {
    PeerPolygon p;
    for (const TMyPoint& q : s.Points) p.Corners << QPoint(qRound(q.x), qRound(q.y));
    for (qsizetype i = 0; i < p.Corners.size(); ++i)
        p.Sides.emplace_back(p.Corners[i], p.Corners[(i + 1) % p.Corners.size()]);
    return p;
}

// The polygon item of the peer. A stock QGraphicsPolygonItem strokes a closed outline with
// joins and fills it by the odd-even rule; our polygons fill their inside by the winding
// rule and stroke each side as a separate square-capped segment, so the peer item paints
// exactly that: a custom item, as a Qt program with this look would write it.
class SegmentPolygonItem : public QAbstractGraphicsShapeItem {
public:
    explicit SegmentPolygonItem(const DrawnShape& s) : FPolygon(MakePeerPolygon(s)) {
        setPen(QtPen(s));
        setBrush(QtColor(s.BrushColor));
        // A square end reaches half the pen width beyond a corner, diagonally at most
        // 0.71 of the width: one width around the corners holds every pixel painted.
        const qreal w = pen().widthF();
        FBounds = QRectF(FPolygon.Corners.boundingRect()).adjusted(-w, -w, w, w);
    }
    QRectF boundingRect() const override { return FBounds; }
    QPainterPath shape() const override {
        QPainterPath path;
        path.addPolygon(FPolygon.Corners);
        path.setFillRule(Qt::WindingFill);
        return path;
    }
    void paint(QPainter* Painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        Painter->setPen(Qt::NoPen);
        Painter->setBrush(brush());
        Painter->drawPolygon(FPolygon.Corners, Qt::WindingFill);
        Painter->setPen(pen());
        Painter->setBrush(Qt::NoBrush);
        Painter->drawLines(FPolygon.Sides.data(), static_cast<int>(FPolygon.Sides.size()));
    }

private:
    PeerPolygon FPolygon;
    QRectF FBounds;
};

// Processor time of the process and wall time, in milliseconds. Both sides draw on this
// one thread; on a shared machine the processor time of a frame is the steadier of the two.
struct Stamp {
    double Cpu = 0, Wall = 0;
};

Stamp Now() {
    timespec c{}, w{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c);
    clock_gettime(CLOCK_MONOTONIC, &w);
    auto ms = [](const timespec& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    return {ms(c), ms(w)};
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct Medians {
    double Cpu = 0, Wall = 0;
};

// Times each side's frame in turn, frame after frame, so that every side sees the same load
// on a shared machine; the side that starts a round moves on each round. One warm-up frame
// of each side first (first-use allocations, the scene's index). Medians of each side.
std::vector<Medians> Interleaved(int Frames, const std::vector<std::function<void()>>& Sides) {
    const size_t n = Sides.size();
    for (const auto& side : Sides) side();
    std::vector<std::vector<double>> cpu(n), wall(n);
    for (int f = 0; f < Frames; ++f) {
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (k + static_cast<size_t>(f)) % n;
            const Stamp t0 = Now();
            Sides[i]();
            const Stamp t1 = Now();
            cpu[i].push_back(t1.Cpu - t0.Cpu);
            wall[i].push_back(t1.Wall - t0.Wall);
        }
    }
    std::vector<Medians> m(n);
    for (size_t i = 0; i < n; ++i) m[i] = {Median(cpu[i]), Median(wall[i])};
    return m;
}

// The drawing as plain QPainter calls: the shapes' geometry, pens and brushes made once, as
// a program drawing them without a scene would keep them.
struct FloorDrawing {
    std::vector<PeerPolygon> Polygons;   // empty corners for a line
    std::vector<QLine> Lines;
    std::vector<QPen> Pens;
    std::vector<QBrush> Brushes;
};

FloorDrawing MakeFloorDrawing(const std::vector<DrawnShape>& Drawing) {
    FloorDrawing d;
    for (const DrawnShape& s : Drawing) {
        d.Polygons.push_back(s.Polygon ? MakePeerPolygon(s) : PeerPolygon{});
        d.Lines.emplace_back(s.Polygon ? QLine()
                                       : QLine(qRound(s.Points[0].x), qRound(s.Points[0].y), qRound(s.Points[1].x),
                                               qRound(s.Points[1].y)));
        d.Pens.push_back(QtPen(s));
        d.Brushes.emplace_back(QtColor(s.BrushColor));
    }
    return d;
}

// The floor: the same primitives drawn with plain QPainter calls into a QImage, in the same
// order, pens and brushes, without any scene or control around them.
void DrawFloor(QImage& Image, const FloorDrawing& Drawing, const QColor& Background) {
    Image.fill(Background);
    QPainter p(&Image);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (size_t i = 0; i < Drawing.Pens.size(); ++i) {
        const PeerPolygon& poly = Drawing.Polygons[i];
        if (!poly.Corners.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Drawing.Brushes[i]);
            p.drawPolygon(poly.Corners, Qt::WindingFill);
            p.setPen(Drawing.Pens[i]);
            p.setBrush(Qt::NoBrush);
            p.drawLines(poly.Sides.data(), static_cast<int>(poly.Sides.size()));
        } else {
            p.setPen(Drawing.Pens[i]);
            p.drawLine(Drawing.Lines[i]);
        }
    }
}

// The polygons' sides, found by the cells of a coarse grid they cross.
class SideGrid {
public:
    explicit SideGrid(const std::vector<DrawnShape>& Drawing) : FCells(kColumns * kRows) {
        for (const DrawnShape& s : Drawing) {
            if (!s.Polygon) continue;
            const PeerPolygon p = MakePeerPolygon(s);
            for (const QLine& side : p.Sides) {
                const int index = static_cast<int>(FSides.size());
                FSides.push_back(side);
                const int left = std::min(side.x1(), side.x2()), right = std::max(side.x1(), side.x2());
                const int top = std::min(side.y1(), side.y2()), bottom = std::max(side.y1(), side.y2());
                for (int cy = Cell(top, kRows); cy <= Cell(bottom, kRows); ++cy)
                    for (int cx = Cell(left, kColumns); cx <= Cell(right, kColumns); ++cx)
                        FCells[static_cast<size_t>(cy * kColumns + cx)].push_back(index);
            }
        }
    }

    // Whether the centre of pixel (X, Y) lies exactly on a side (in doubled integer units,
    // so the test is exact).
    bool CentreOnSide(int X, int Y) const {
        const long long px = 2LL * X + 1, py = 2LL * Y + 1;
        for (int i : FCells[static_cast<size_t>(Cell(Y, kRows) * kColumns + Cell(X, kColumns))]) {
            const QLine& l = FSides[static_cast<size_t>(i)];
            const long long ax = 2LL * l.x1(), ay = 2LL * l.y1(), bx = 2LL * l.x2(), by = 2LL * l.y2();
            if ((bx - ax) * (py - ay) - (by - ay) * (px - ax) != 0) continue;
            if (px >= std::min(ax, bx) && px <= std::max(ax, bx) && py >= std::min(ay, by) && py <= std::max(ay, by))
                return true;
        }
        return false;
    }

private:
    static constexpr int kCell = 32, kColumns = kWidth / kCell + 1, kRows = kHeight / kCell + 1;
    static int Cell(int V, int Count) { return std::clamp(V / kCell, 0, Count - 1); }
    std::vector<QLine> FSides;
    std::vector<std::vector<int>> FCells;
};

// Pixels whose colour differs between two pictures of the same size, and how many of them
// have their centre exactly on a polygon's side: a tie that the region fill of ours and
// Qt's polygon fill settle by different rules (both fill by the winding rule, but they
// give a pixel centred on an edge to different sides).
struct Difference {
    long long Pixels = 0, OnSides = 0;
};

Difference DifferingPixels(const QImage& A, const QImage& B, const SideGrid& Sides) {
    const QImage a = A.convertToFormat(QImage::Format_RGB32), b = B.convertToFormat(QImage::Format_RGB32);
    Difference d;
    if (a.size() != b.size()) return {-1, 0};
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const quint32*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if ((ra[x] & 0xFFFFFFu) == (rb[x] & 0xFFFFFFu)) continue;
            ++d.Pixels;
            d.OnSides += Sides.CentreOnSide(x, y);
        }
    }
    return d;
}

void PrintDifference(const char* Peer, const Difference& D, const char* Separator) {
    std::printf("%s %lld (%lld of them centred on a polygon side)%s", Peer, D.Pixels, D.OnSides, Separator);
}

struct Ratios {
    double Full = 0, Partial = 0;
};

// The drawing in the control, on a 1920 x 1080 page.
void FillControl(TDeDUV& Cad, const std::vector<DrawnShape>& Drawing) {
    // At 127 pixels per inch a millimetre is exactly 5 pixels, so the page size the control
    // keeps in whole millimetres holds it at exactly 1920 x 1080.
    Screen().SetPixelsPerInch(127);
    Cad.SetUndoRedoSize(0);
    Cad.SetBounds(0, 0, kWidth, kHeight);
    Cad.GridOperation().SetGridShow(false);
    for (const DrawnShape& s : Drawing) {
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

// The same geometry as scene items with equal pens and brushes, stacked in the same order.
void FillScene(QGraphicsScene& Scene, const std::vector<DrawnShape>& Drawing) {
    for (const DrawnShape& s : Drawing) {
        if (s.Polygon) {
            Scene.addItem(new SegmentPolygonItem(s));
        } else {
            Scene.addLine(QLineF(s.Points[0].x, s.Points[0].y, s.Points[1].x, s.Points[1].y), QtPen(s));
        }
    }
}

// The two indexes Qt offers a scene: the BSP tree it documents for static scenes like this
// one, and none at all. Each figure is taken against the faster of the two.
struct PeerScenes {
    QGraphicsScene Bsp{0, 0, kWidth, kHeight};
    QGraphicsScene Plain{0, 0, kWidth, kHeight};
    explicit PeerScenes(const std::vector<DrawnShape>& Drawing) {
        Bsp.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
        Plain.setItemIndexMethod(QGraphicsScene::NoIndex);
        FillScene(Bsp, Drawing);
        FillScene(Plain, Drawing);
    }
};

void RenderScene(QGraphicsScene& Scene, QImage& Image, const QColor& Background, const QRectF& Area, bool Smooth) {
    QPainter p(&Image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing, Smooth);
    if (Area.width() < kWidth || Area.height() < kHeight) p.setClipRect(Area);
    p.fillRect(Area, Background);
    Scene.render(&p, Area, Area);
}

// Prints one line of figures: each side's medians, processor time (wall time).
void PrintSides(const char* What, const std::vector<const char*>& Names, const std::vector<Medians>& M) {
    std::printf("%-18s", What);
    for (size_t i = 0; i < M.size(); ++i) std::printf("  %s %8.3f (%8.3f)", Names[i], M[i].Cpu, M[i].Wall);
    std::printf("  ms\n");
}

// The faster of the two peer scenes (sides 1 and 2).
const char* FasterPeer(const std::vector<Medians>& M, double& Cpu) {
    Cpu = std::min(M[1].Cpu, M[2].Cpu);
    return M[1].Cpu <= M[2].Cpu ? "BSP" : "NoIndex";
}

Ratios RunPaint(int Count, int Frames, bool RunFull, bool RunPartial) {
    const std::vector<DrawnShape> drawing = MakeDrawing(Count);
    const TRect partial{kWidth / 2 - kPartial / 2, kHeight / 2 - kPartial / 2, kWidth / 2 + kPartial / 2,
                        kHeight / 2 + kPartial / 2};
    const QRectF whole(0, 0, kWidth, kHeight);
    const QRectF area(partial.Left, partial.Top, kPartial, kPartial);

    TDeDUV cad;
    FillControl(cad, drawing);
    const QColor background = QtColor(ColorToRGB(cad.ColorOfBackGround()));
    PeerScenes peer(drawing);
    const FloorDrawing floorDrawing = MakeFloorDrawing(drawing);
    QImage image(kWidth, kHeight, QImage::Format_RGB32), floorImage(kWidth, kHeight, QImage::Format_RGB32);

    // Both sides paint the same picture: ours against the scene (either index) and the floor.
    cad.Invalidate();
    cad.Update();
    const QImage ours = cad.Surface().Image().copy();
    RenderScene(peer.Bsp, image, background, whole, false);
    DrawFloor(floorImage, floorDrawing, background);
    const SideGrid sides(drawing);
    const Difference peerDiff = DifferingPixels(ours, image, sides),
                     floorDiff = DifferingPixels(ours, floorImage, sides);
    RenderScene(peer.Plain, image, background, whole, false);
    const Difference plainDiff = DifferingPixels(ours, image, sides);

    std::printf("paint: %d shapes (polygons and lines) on %d x %d, medians of %d frames timed in turn, "
                "processor (wall) time\n",
                Count, kWidth, kHeight, Frames);
    std::printf("pixels differing from ours (of %d): ", kWidth * kHeight);
    PrintDifference("peer BSP", peerDiff, ", ");
    PrintDifference("peer NoIndex", plainDiff, ", ");
    PrintDifference("QPainter floor", floorDiff, "\n");
    const long long worst = std::max({peerDiff.Pixels, plainDiff.Pixels, floorDiff.Pixels});
    const bool ties = peerDiff.OnSides == peerDiff.Pixels && plainDiff.OnSides == plainDiff.Pixels &&
                      floorDiff.OnSides == floorDiff.Pixels;
    if (worst == 0)
        std::printf("the same picture on every side\n");
    else if (ties)
        std::printf("the same picture but for %.3f %% of the pixels, all centred exactly on a polygon side "
                    "(edge ties the two fill rules settle differently)\n",
                    100.0 * worst / (kWidth * kHeight));
    else
        std::printf("NOT the same picture: %lld pixels differ that no fill-rule tie explains\n",
                    std::max({peerDiff.Pixels - peerDiff.OnSides, plainDiff.Pixels - plainDiff.OnSides,
                              floorDiff.Pixels - floorDiff.OnSides}));

    Ratios r;
    if (RunFull) {
        const std::vector<Medians> m =
            Interleaved(Frames, {
                                    [&] {
                                        cad.Invalidate();
                                        cad.Update();
                                    },
                                    [&] { RenderScene(peer.Bsp, image, background, whole, false); },
                                    [&] { RenderScene(peer.Plain, image, background, whole, false); },
                                    [&] { DrawFloor(floorImage, floorDrawing, background); },
                                });
        PrintSides("full repaint", {"ours", "peer BSP", "peer NoIndex", "QPainter floor"}, m);
        double peerCpu = 0;
        const char* index = FasterPeer(m, peerCpu);
        r.Full = m[0].Cpu / peerCpu;
        std::printf("full ratio at %d shapes %.2f (against the peer with %s; wall time %.2f), ours / floor %.2f\n",
                    Count, r.Full, index, m[0].Wall / std::min(m[1].Wall, m[2].Wall), m[0].Cpu / m[3].Cpu);
    }
    if (RunPartial) {
        const std::vector<Medians> m =
            Interleaved(Frames * 4, {
                                        [&] {
                                            cad.InvalidateRect(partial);
                                            cad.Update();
                                        },
                                        [&] { RenderScene(peer.Bsp, image, background, area, false); },
                                        [&] { RenderScene(peer.Plain, image, background, area, false); },
                                    });
        PrintSides("partial 200x200", {"ours", "peer BSP", "peer NoIndex"}, m);
        double peerCpu = 0;
        const char* index = FasterPeer(m, peerCpu);
        r.Partial = m[0].Cpu / peerCpu;
        std::printf(
            "partial ratio at %d shapes %.2f (against the peer with %s; wall time %.2f; %zu shapes take part)\n", Count,
            r.Partial, index, m[0].Wall / std::min(m[1].Wall, m[2].Wall), cad.DrawList().size());
    }
    std::printf("\n");
    return r;
}

// The full repaint in smooth mode against the scene rendered with antialiasing on, the
// render hints a Qt program drawing smoothly sets (antialiased figures and text); the
// scene keeps its items and index from frame to frame as a view's scene does. Antialiased
// edges are placed differently on the two sides, so the differing pixels are shown, not
// required to be none.
double RunSmoothPaint(int Count, int Frames) {
    const std::vector<DrawnShape> drawing = MakeDrawing(Count);
    TDeDUV cad;
    FillControl(cad, drawing);
    cad.SetRenderMode(TRenderMode::Smooth);
    const QColor background = QtColor(ColorToRGB(cad.ColorOfBackGround()));
    PeerScenes peer(drawing);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const QRectF whole(0, 0, kWidth, kHeight);
    cad.Invalidate();
    cad.Update();
    RenderScene(peer.Bsp, image, background, whole, true);
    const long long diff = DifferingPixels(cad.Surface().Image(), image, SideGrid(drawing)).Pixels;
    const std::vector<Medians> m =
        Interleaved(Frames, {
                                [&] {
                                    cad.Invalidate();
                                    cad.Update();
                                },
                                [&] { RenderScene(peer.Bsp, image, background, whole, true); },
                                [&] { RenderScene(peer.Plain, image, background, whole, true); },
                            });
    PrintSides("smooth full", {"ours", "peer BSP", "peer NoIndex"}, m);
    double peerCpu = 0;
    const char* index = FasterPeer(m, peerCpu);
    std::printf("smooth full repaint at %d shapes: ratio %.2f against the antialiased peer with %s "
                "(%lld pixels differ: antialiased edges)\n",
                Count, m[0].Cpu / peerCpu, index, diff);
    return m[0].Cpu / peerCpu;
}

// The smooth mode's previews per mouse move: one shape of the drawing (a line) selected and
// dragged to and fro, its end handle dragged (a resize), and a rectangle drawn with its tool,
// each mouse move putting the painted frame back under the last preview and drawing the
// next one, against a full repaint of the same control. Returns the slowest kind's move
// over the repaint.
double RunPreview(int Count, int Frames) {
    const std::vector<DrawnShape> drawing = MakeDrawing(Count);
    Screen().SetPixelsPerInch(127);
    TDeDUV cad;
    cad.SetUndoRedoSize(0);
    cad.SetBounds(0, 0, kWidth, kHeight);
    cad.GridOperation().SetGridShow(false);
    cad.SetRenderMode(TRenderMode::Smooth);
    int lineNo = -1;
    TPoint grip{}, end{};
    for (const DrawnShape& s : drawing) {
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
    const double full = Interleaved(Frames, {[&] {
                                        cad.Invalidate();
                                        cad.Update();
                                    }})[0]
                            .Cpu;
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
        const double move = Interleaved(Frames * 20, {[&] {
                                            step = (step + 1) % 40;
                                            const int dx = 40 * (step < 20 ? step : 40 - step);
                                            cad.DoMouseMove(ssLeft, From.X + dx, From.Y + dx / 2);
                                        }})[0]
                                .Cpu;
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

}   // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const std::string only = argc > 3 ? argv[3] : "";
    const int large = argc > 4 ? std::max(0, std::atoi(argv[4])) : 100000;
    const bool runFull = only != "partial", runPartial = only != "full";
    // The large drawing first: the last lines give the figures of the usual one.
    if (large > 0) RunPaint(large, frames, runFull, runPartial);
    const Ratios r = RunPaint(count, frames, runFull, runPartial);
    const double smooth = runFull ? RunSmoothPaint(count, frames) : 0.0;
    if (runFull) std::printf("smooth ratio %.2f\n", smooth);
    if (runPartial) std::printf("partial ratio %.2f\n", r.Partial);
    std::printf("preview ratio %.3f\n", RunPreview(count, frames));
    if (runFull) std::printf("ratio %.2f\n", r.Full);
    return 0;
}
