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

// The x where an edge from (AX, AY) that runs DX across and DY down meets the line
// y = Yc. The scan and the point test both compute it this one way, operation for
// operation, so a filled region covers exactly the pixels the point test accepts.
inline double CrossingX(double AX, double AY, double DX, double DY, double Yc) { return AX + (Yc - AY) * DX / DY; }

// Where the edge A-B crosses the horizontal line through the pixel centres of Row, when it
// does; Dir is +1 for a downward edge and -1 for an upward one. Centres lie half-way
// between whole numbers and vertices on them, so no vertex is ever on the line.
bool EdgeCrossing(const QPoint& A, const QPoint& B, int Row, double& X, int& Dir) {
    const double yc = Row + 0.5;
    const double ay = A.y(), by = B.y();
    if ((ay < yc) == (by < yc)) return false;
    X = CrossingX(A.x(), ay, static_cast<double>(B.x()) - A.x(), by - ay, yc);
    Dir = by > ay ? 1 : -1;
    return true;
}

// The least whole number not below V, for V within a few times the int range (crossings
// lie between two int vertices): exact, and cheaper than a call to ceil.
inline long long CeilOf(double V) {
    const long long t = static_cast<long long>(V);   // toward zero
    return t + (static_cast<double>(t) < V ? 1 : 0);
}

bool InsideByRule(int Winding, int Count, TPolyFillMode Mode) {
    return Mode == WINDING ? Winding != 0 : (Count & 1) != 0;
}

// A crossing of a row, as the first pixel whose centre lies at or right of it: ceil(X - 0.5).
struct Crossing {
    long long At;
    int Dir;
};

// Floor and ceiling of N / D for D > 0.
inline long long FloorDiv(long long N, long long D) { return N >= 0 ? N / D : -((-N + D - 1) / D); }
inline long long CeilDiv(long long N, long long D) { return -FloorDiv(-N, D); }

// An edge of the outline on the rows [First, End) whose centre line it crosses: every row
// between its ends, as no vertex lies on a centre line. Its crossing is taken from A
// towards B, as the point test takes it.
struct ScanEdge {
    int First, End, Dir;
    double AX, AY, DX, DY;   // the floating-point crossing's terms

    ScanEdge(const QPoint& A, const QPoint& B)
        : First(std::min(A.y(), B.y())), End(std::max(A.y(), B.y())), Dir(B.y() > A.y() ? 1 : -1), AX(A.x()),
          AY(A.y()), DX(static_cast<double>(B.x()) - A.x()), DY(static_cast<double>(B.y()) - A.y()) {}

    long long CrossingAt(int Row) const { return CeilOf(CrossingX(AX, AY, DX, DY, Row + 0.5) - 0.5); }
};

// The crossings of one edge on consecutive rows, stepped in integers. With k = row - A.y,
//     X - 0.5 = ((2 A.x - 1) DY + (2k + 1) DX) / (2 DY),
// a fraction whose numerator grows by 2 DX a row, so its ceiling moves by a fixed quotient
// and a carry from the remainder: no division per row. For outlines within kExactReach of
// the origin this is the pixel the floating-point crossing gives too: that one's error
// stays below 2^-27 pixels, while a fraction with this denominator is either whole (and
// then computed exactly in floating point as well) or at least 2^-26 from the next whole
// number, so both land on the same side of it.
constexpr int kExactReach = 1 << 24;

class TEdgeStepper {
public:
    TEdgeStepper(const ScanEdge& E, int Row) {
        const long long dx = static_cast<long long>(E.DX), dy = static_cast<long long>(E.DY);
        const long long k = static_cast<long long>(Row) - static_cast<long long>(E.AY);
        long long num = (2 * static_cast<long long>(E.AX) - 1) * dy + (2 * k + 1) * dx, step = 2 * dx;
        FDen = 2 * dy;
        if (FDen < 0) {
            num = -num;
            step = -step;
            FDen = -FDen;
        }
        FCeil = CeilDiv(num, FDen);
        FExcess = FCeil * FDen - num;
        FStepQ = FloorDiv(step, FDen);
        FStepR = step - FStepQ * FDen;
    }
    long long At() const { return FCeil; }
    void Next() {   // without branches: whether the remainder carries is anyone's guess
        const long long f = FStepR - FExcess;
        const bool carry = f > 0;
        FCeil += FStepQ + carry;
        FExcess = carry ? FDen - f : -f;
    }

private:
    long long FCeil, FExcess;   // FCeil * FDen - numerator, in [0, FDen)
    long long FDen, FStepQ, FStepR;
};

// Working storage of one scan on the stack: outlines of shapes (up to a few dozen corners
// over a few hundred rows) are scanned without touching the heap, which matters when each
// of thousands of shapes fills its own region on every paint.
constexpr size_t kScanStackBytes = 16384;
// The largest table of crossings (rows x edges) a scan builds; beyond it rows are scanned
// one at a time over the edges that span them.
constexpr size_t kMaxTableCells = size_t{1} << 16;

// The rectangles of one scan, appended to Out: one per run of a row, touching runs joined,
// columns cut to [ClipLeft, ClipEnd).
class TRunCollector {
public:
    TRunCollector(std::vector<QRect>& Out, TPolyFillMode Mode, long long ClipLeft, long long ClipEnd)
        : FOut(Out), FFrom(Out.size()), FMode(Mode), FClipLeft(ClipLeft), FClipEnd(ClipEnd) {}

    // The runs of Row between its Count crossings C (reordered here).
    void AddRow(int Row, Crossing* C, size_t Count) {
        if (Count == 2) {   // the common row (every row of a convex outline): inside under either rule
            AddRun(Row, std::min(C[0].At, C[1].At), std::max(C[0].At, C[1].At));
            return;
        }
        Sort(C, Count);
        int winding = 0, count = 0;
        for (size_t i = 0; i + 1 < Count; ++i) {
            winding += C[i].Dir;
            ++count;
            if (InsideByRule(winding, count, FMode)) AddRun(Row, C[i].At, C[i + 1].At);
        }
    }

private:
    // Sorts crossings by their pixel. Rows of shapes cross a handful of edges, where
    // insertion sorting is cheapest. Crossings at one pixel may come in any order: the run
    // between them is empty, and the count and winding after all of them are the same.
    static void Sort(Crossing* C, size_t Count) {
        const auto before = [](const Crossing& l, const Crossing& r) { return l.At < r.At; };
        if (Count > 16) {
            std::sort(C, C + Count, before);
            return;
        }
        for (size_t i = 1; i < Count; ++i)
            for (size_t j = i; j > 0 && before(C[j], C[j - 1]); --j) std::swap(C[j], C[j - 1]);
    }

    // The pixels of Row whose centre lies from crossing pixel First up to End.
    void AddRun(int Row, long long First, long long End) {
        First = std::clamp(First, FClipLeft, FClipEnd);
        End = std::clamp(End, FClipLeft, FClipEnd);
        if (End <= First) return;
        const int first = static_cast<int>(First), last = static_cast<int>(End - 1);
        if (FOut.size() > FFrom && FOut.back().top() == Row && FOut.back().right() + 1 >= first)
            FOut.back().setRight(std::max(FOut.back().right(), last));
        else
            FOut.emplace_back(first, Row, last - first + 1, 1);
    }

    std::vector<QRect>& FOut;
    size_t FFrom;
    TPolyFillMode FMode;
    long long FClipLeft, FClipEnd;
};

// Rows [Top, Bottom) edge by edge: each edge steps its crossing down the rows it spans into
// a table of crossings per row, which the rows then read in turn.
void ScanByEdges(const std::pmr::vector<ScanEdge>& Edges, int Top, int Bottom, TRunCollector& Runs,
                 std::pmr::memory_resource& Pool) {
    const size_t rows = static_cast<size_t>(Bottom - Top), stride = Edges.size();
    auto* cells = static_cast<Crossing*>(Pool.allocate(rows * stride * sizeof(Crossing), alignof(Crossing)));
    std::pmr::vector<unsigned> counts(rows, 0u, &Pool);
    for (const ScanEdge& e : Edges) {
        const int first = std::max(e.First, Top), end = std::min(e.End, Bottom);
        if (first >= end) continue;
        TEdgeStepper step(e, first);
        for (int row = first; row < end; ++row, step.Next()) {
            const size_t k = static_cast<size_t>(row - Top);
            cells[k * stride + counts[k]++] = {step.At(), e.Dir};
        }
    }
    for (size_t k = 0; k < rows; ++k) Runs.AddRow(Top + static_cast<int>(k), cells + k * stride, counts[k]);
}

// Rows [Top, Bottom) one at a time over a table of the edges that span the current row,
// each crossing computed in floating point: for outlines far out or with many edges over
// many rows. Edges are sorted by their first row.
void ScanByRows(const std::pmr::vector<ScanEdge>& Edges, int Top, int Bottom, TRunCollector& Runs,
                std::pmr::memory_resource& Pool) {
    std::pmr::vector<const ScanEdge*> active(&Pool);
    std::pmr::vector<Crossing> crossings(&Pool);
    active.reserve(Edges.size());
    crossings.reserve(Edges.size());
    size_t next = 0;
    for (int row = Top; row < Bottom; ++row) {
        for (; next < Edges.size() && Edges[next].First <= row; ++next) active.push_back(&Edges[next]);
        // One pass drops the edges that ended above this row and crosses the others.
        crossings.clear();
        size_t kept = 0;
        for (const ScanEdge* e : active) {
            if (e->End <= row) continue;
            active[kept++] = e;
            crossings.push_back({e->CrossingAt(row), e->Dir});
        }
        active.resize(kept);
        Runs.AddRow(row, crossings.data(), crossings.size());
    }
}

// Appends the region's pixels within Bounds to Out as rectangles, one per run of a pixel
// row, rows from the top, runs from the left, touching runs merged: the banded form that
// QRegion::setRects takes. Only the rows of Bounds are scanned and runs are cut to its
// columns, so the work is that of the part inside whatever the outline spans.
void ScanPolygon(const QPolygon& P, TPolyFillMode Mode, const QRect& Bounds, std::vector<QRect>& Out) {
    const qsizetype n = P.size();
    if (n < 3 || Bounds.isEmpty()) return;
    std::array<std::byte, kScanStackBytes> stack;
    std::pmr::monotonic_buffer_resource pool(stack.data(), stack.size());
    std::pmr::vector<ScanEdge> edges(&pool);
    edges.reserve(static_cast<size_t>(n));
    bool exact = true;
    for (qsizetype i = 0; i < n; ++i) {
        const QPoint& a = P[i];
        exact = exact && -kExactReach <= a.x() && a.x() <= kExactReach && -kExactReach <= a.y() && a.y() <= kExactReach;
        const QPoint& b = P[(i + 1) % n];
        if (a.y() != b.y()) edges.emplace_back(a, b);
    }
    if (edges.empty()) return;
    std::sort(edges.begin(), edges.end(), [](const ScanEdge& l, const ScanEdge& r) { return l.First < r.First; });
    int bottom = edges.front().End;
    for (const ScanEdge& e : edges) bottom = std::max(bottom, e.End);
    bottom = static_cast<int>(std::min<long long>(bottom, static_cast<long long>(Bounds.bottom()) + 1));
    const int top = std::max(edges.front().First, Bounds.top());
    if (top >= bottom) return;

    TRunCollector runs(Out, Mode, Bounds.left(), static_cast<long long>(Bounds.right()) + 1);
    if (exact && static_cast<size_t>(bottom - top) * edges.size() <= kMaxTableCells)
        ScanByEdges(edges, top, bottom, runs, pool);
    else
        ScanByRows(edges, top, bottom, runs, pool);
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
