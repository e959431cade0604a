// Regions. A polygon region is kept as its outline: a pixel belongs to it when the pixel's
// centre lies inside under the fill rule, which puts a square's left and top boundary
// pixels inside and its right and bottom ones outside. The point test works on the outline
// directly (hit tests make a region per shape on every mouse move); the scan-line form,
// which the canvas fills and clips with, is built from the same crossings only when asked
// for, so a filled region covers exactly the pixels the point test accepts.
#include "Region.h"

#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory_resource>
#include <vector>

namespace dduv {

namespace {

// Where the edge A-B crosses the horizontal line through the pixel centres of Row, when it
// does; Dir is +1 for a downward edge and -1 for an upward one. Centres lie half-way
// between whole numbers and vertices on them, so no vertex is ever on the line.
bool EdgeCrossing(const QPoint& A, const QPoint& B, int Row, double& X, int& Dir) {
    const double yc = Row + 0.5;
    const double ay = A.y(), by = B.y();
    if ((ay < yc) == (by < yc)) return false;
    X = A.x() + (yc - ay) * (static_cast<double>(B.x()) - A.x()) / (by - ay);
    Dir = by > ay ? 1 : -1;
    return true;
}

bool InsideByRule(int Winding, int Count, TPolyFillMode Mode) {
    return Mode == WINDING ? Winding != 0 : (Count & 1) != 0;
}

struct Crossing {
    double X;
    int Dir;
};

// Working storage of one scan on the stack: outlines of up to about a hundred vertices
// (every shape but flattened curves and text) are scanned without touching the heap,
// which matters when each of thousands of shapes fills its own region on every paint.
constexpr size_t kScanStackBytes = 4096;

// Sorts a row's crossings by x. Rows of shapes cross a handful of edges, where insertion
// sorting is cheapest; the order of equal crossings does not matter, as the run between
// them is empty and the count and winding after both are the same either way.
void SortCrossings(std::pmr::vector<Crossing>& C) {
    const auto byX = [](const Crossing& l, const Crossing& r) { return l.X < r.X; };
    if (C.size() > 16) {
        std::sort(C.begin(), C.end(), byX);
        return;
    }
    for (size_t i = 1; i < C.size(); ++i)
        for (size_t j = i; j > 0 && byX(C[j], C[j - 1]); --j) std::swap(C[j], C[j - 1]);
}

// Appends the region's pixels within Bounds to Out as rectangles, one per run of a pixel
// row, rows from the top, runs from the left, touching runs merged: the banded form that
// QRegion::setRects takes. Scans with a table of the edges that span the current row; only
// the rows of Bounds are scanned and runs are cut to its columns, so the work is that of
// the part inside whatever the outline spans.
void ScanPolygon(const QPolygon& P, TPolyFillMode Mode, const QRect& Bounds, std::vector<QRect>& Out) {
    const qsizetype n = P.size();
    if (n < 3 || Bounds.isEmpty()) return;
    struct Edge {
        int A, B;          // vertex indices in outline order (the crossing is computed that way)
        int First, End;    // the rows it spans
    };
    std::array<std::byte, kScanStackBytes> stack;
    std::pmr::monotonic_buffer_resource pool(stack.data(), stack.size());
    std::pmr::vector<Edge> edges(&pool);
    edges.reserve(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const int a = static_cast<int>(i), b = static_cast<int>((i + 1) % n);
        const int y0 = std::min(P[a].y(), P[b].y()), y1 = std::max(P[a].y(), P[b].y());
        if (y0 < y1) edges.push_back({a, b, y0, y1});
    }
    if (edges.empty()) return;
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.First < r.First; });
    int bottom = edges.front().End;
    for (const Edge& e : edges) bottom = std::max(bottom, e.End);

    const long long clipLeft = Bounds.left(), clipEnd = static_cast<long long>(Bounds.right()) + 1;
    bottom = static_cast<int>(std::min<long long>(bottom, static_cast<long long>(Bounds.bottom()) + 1));

    std::pmr::vector<const Edge*> active(&pool);
    std::pmr::vector<Crossing> crossings(&pool);
    active.reserve(edges.size());
    crossings.reserve(edges.size());
    size_t next = 0;
    const size_t rowsBefore = Out.size();
    for (int row = std::max(edges.front().First, Bounds.top()); row < bottom; ++row) {
        active.erase(std::remove_if(active.begin(), active.end(), [row](const Edge* e) { return e->End <= row; }),
                     active.end());
        while (next < edges.size() && edges[next].First <= row) active.push_back(&edges[next++]);
        crossings.clear();
        for (const Edge* e : active) {
            Crossing c{};
            if (EdgeCrossing(P[e->A], P[e->B], row, c.X, c.Dir)) crossings.push_back(c);
        }
        SortCrossings(crossings);
        int winding = 0, count = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].Dir;
            ++count;
            if (!InsideByRule(winding, count, Mode)) continue;
            // Pixels whose centre x + 0.5 lies in [crossings[i].X, crossings[i + 1].X), within Bounds.
            const int first = static_cast<int>(std::clamp(static_cast<long long>(std::ceil(crossings[i].X - 0.5)), clipLeft, clipEnd));
            const int end = static_cast<int>(std::clamp(static_cast<long long>(std::ceil(crossings[i + 1].X - 0.5)), clipLeft, clipEnd));
            if (end <= first) continue;
            if (Out.size() > rowsBefore && Out.back().top() == row && Out.back().right() + 1 >= first)
                Out.back().setRight(std::max(Out.back().right(), end - 1));
            else
                Out.emplace_back(first, row, end - first, 1);
        }
    }
}

QRegion RegionOfPolygon(const QPolygon& P, TPolyFillMode Mode, const QRect& Bounds) {
    std::vector<QRect> rects;
    ScanPolygon(P, Mode, Bounds, rects);
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

}  // namespace

TRegion::TRegion() : FRegion(std::make_unique<QRegion>()) {}

TRegion::TRegion(const TPoint* Points, int Count, TPolyFillMode Mode)
    : FPolygon(std::make_unique<QPolygon>()), FMode(Mode) {
    if (!Points || Count <= 0) return;
    FPolygon->reserve(Count);
    for (int i = 0; i < Count; ++i) FPolygon->append(QPoint(Points[i].X, Points[i].Y));
}

TRegion::TRegion(const TRect& R) : FRegion(std::make_unique<QRegion>()) {
    if (!R.IsEmpty()) *FRegion = QRegion(R.Left, R.Top, R.Width(), R.Height());
}

TRegion::~TRegion() = default;

TRegion::TRegion(const TRegion& Other) { *this = Other; }

TRegion& TRegion::operator=(const TRegion& Other) {
    if (this == &Other) return *this;
    FPolygon = Other.FPolygon ? std::make_unique<QPolygon>(*Other.FPolygon) : nullptr;
    FMode = Other.FMode;
    FRegion = Other.FRegion ? std::make_unique<QRegion>(*Other.FRegion) : nullptr;
    FWithin.reset();
    FWithinBounds.reset();
    return *this;
}

bool TRegion::PtInRegion(int X, int Y) const {
    if (!FPolygon) return FRegion->contains(QPoint(X, Y));
    const QPolygon& p = *FPolygon;
    const qsizetype n = p.size();
    if (n < 3) return false;
    const double xc = X + 0.5;
    int winding = 0, count = 0;
    for (qsizetype i = 0; i < n; ++i) {
        double x;
        int dir;
        if (EdgeCrossing(p[i], p[(i + 1) % n], Y, x, dir) && x <= xc) {
            winding += dir;
            ++count;
        }
    }
    return InsideByRule(winding, count, FMode);
}

const QRegion& TRegion::Region() const {
    if (!FRegion)
        FRegion = std::make_unique<QRegion>(
            RegionOfPolygon(*FPolygon, FMode, QRect(-RasterWindow, -RasterWindow, 2 * RasterWindow, 2 * RasterWindow)));
    return *FRegion;
}

const QRegion& TRegion::RegionWithin(const QRect& Bounds) const {
    if (FWithin && *FWithinBounds == Bounds) return *FWithin;
    QRegion r = FPolygon ? RegionOfPolygon(*FPolygon, FMode, Bounds) : FRegion->intersected(Bounds);
    FWithin = std::make_unique<QRegion>(std::move(r));
    FWithinBounds = std::make_unique<QRect>(Bounds);
    return *FWithin;
}

void TRegion::RectsWithin(const QRect& Bounds, std::vector<QRect>& Out) const {
    if (FPolygon) {
        ScanPolygon(*FPolygon, FMode, Bounds, Out);
        return;
    }
    for (const QRect& r : FRegion->intersected(Bounds)) Out.push_back(r);
}

bool TRegion::IsEmpty() const { return Region().isEmpty(); }

TRect TRegion::BoundingRect() const {
    const QRect r = Region().boundingRect();
    if (r.isEmpty()) return TRect{};
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace dduv
