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

// Outlines whose corners all lie within +-kExactReach are scanned in integers (below);
// others compute each crossing in floating point as the point test does.
constexpr int kExactReach = 1 << 24;

// Floor and ceiling of N / D for D > 0.
inline long long FloorDiv(long long N, long long D) { return N >= 0 ? N / D : -((-N + D - 1) / D); }
inline long long CeilDiv(long long N, long long D) { return -FloorDiv(-N, D); }

// An edge of the outline on the rows [First, End) whose centre line it crosses: every row
// between its ends, as no vertex lies on a centre line. Its crossing is taken from A
// towards B, as the point test takes it.
//
// Within kExactReach the first pixel right of the crossing, ceil(X - 0.5), is stepped
// from row to row in integers: with k = row - A.y,
//     X - 0.5 = ((2 A.x - 1) DY + (2k + 1) DX) / (2 DY),
// a fraction whose numerator grows by 2 DX a row, so its ceiling moves by a fixed quotient
// and a carry from the remainder, with no division per row. This is the pixel the
// floating-point crossing gives too: its error there stays below 2^-27 pixels, while a
// fraction with this denominator is either whole (then computed exactly in floating point
// as well) or at least 2^-26 from the next whole number, so both round to the same side.
struct ScanEdge {
    int First, End, Dir;
    double AX, AY, DX, DY;                  // the floating-point crossing's terms
    long long Ceil = 0, Excess = 0;         // Ceil * Den - numerator, in [0, Den)
    long long Den = 0, StepQ = 0, StepR = 0;

    ScanEdge(const QPoint& A, const QPoint& B)
        : First(std::min(A.y(), B.y())), End(std::max(A.y(), B.y())), Dir(B.y() > A.y() ? 1 : -1), AX(A.x()),
          AY(A.y()), DX(static_cast<double>(B.x()) - A.x()), DY(static_cast<double>(B.y()) - A.y()) {}

    // Starts the integer stepping at Row.
    void StartAt(int Row) {
        const long long dx = static_cast<long long>(DX), dy = static_cast<long long>(DY);
        const long long k = static_cast<long long>(Row) - static_cast<long long>(AY);
        long long num = (2 * static_cast<long long>(AX) - 1) * dy + (2 * k + 1) * dx, step = 2 * dx;
        Den = 2 * dy;
        if (Den < 0) {
            num = -num;
            step = -step;
            Den = -Den;
        }
        Ceil = CeilDiv(num, Den);
        Excess = Ceil * Den - num;
        StepQ = FloorDiv(step, Den);
        StepR = step - StepQ * Den;
    }
    void Step() {
        const long long f = StepR - Excess;
        Ceil += StepQ;
        if (f > 0) {
            ++Ceil;
            Excess = Den - f;
        } else {
            Excess = -f;
        }
    }
    long long CrossingAt(int Row) const { return CeilOf(CrossingX(AX, AY, DX, DY, Row + 0.5) - 0.5); }
};

// Working storage of one scan on the stack: outlines of up to about seventy corners
// (every shape but flattened curves and text) are scanned without touching the heap,
// which matters when each of thousands of shapes fills its own region on every paint.
constexpr size_t kScanStackBytes = 8192;

// Sorts a row's crossings by their pixel. Rows of shapes cross a handful of edges, where
// insertion sorting is cheapest. Crossings at the same pixel may come in any order: the
// run between them is empty, and the count and winding after all of them are the same.
void SortCrossings(std::pmr::vector<Crossing>& C) {
    const auto before = [](const Crossing& l, const Crossing& r) { return l.At < r.At; };
    if (C.size() > 16) {
        std::sort(C.begin(), C.end(), before);
        return;
    }
    for (size_t i = 1; i < C.size(); ++i)
        for (size_t j = i; j > 0 && before(C[j], C[j - 1]); --j) std::swap(C[j], C[j - 1]);
}

// Appends the region's pixels within Bounds to Out as rectangles, one per run of a pixel
// row, rows from the top, runs from the left, touching runs merged: the banded form that
// QRegion::setRects takes. Scans with a table of the edges that span the current row; only
// the rows of Bounds are scanned and runs are cut to its columns, so the work is that of
// the part inside whatever the outline spans.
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

    const long long clipLeft = Bounds.left(), clipEnd = static_cast<long long>(Bounds.right()) + 1;
    bottom = static_cast<int>(std::min<long long>(bottom, static_cast<long long>(Bounds.bottom()) + 1));

    std::pmr::vector<ScanEdge*> active(&pool);
    std::pmr::vector<Crossing> crossings(&pool);
    active.reserve(edges.size());
    crossings.reserve(edges.size());
    size_t next = 0;
    const size_t rowsBefore = Out.size();
    for (int row = std::max(edges.front().First, Bounds.top()); row < bottom; ++row) {
        for (; next < edges.size() && edges[next].First <= row; ++next) {
            if (edges[next].End <= row) continue;   // ended above the first row scanned
            if (exact) edges[next].StartAt(row);
            active.push_back(&edges[next]);
        }
        // One pass drops the edges that ended above this row and crosses the others.
        crossings.clear();
        size_t kept = 0;
        for (ScanEdge* e : active) {
            if (e->End <= row) continue;
            active[kept++] = e;
            if (exact) {
                crossings.push_back({e->Ceil, e->Dir});
                e->Step();
            } else {
                crossings.push_back({e->CrossingAt(row), e->Dir});
            }
        }
        active.resize(kept);
        SortCrossings(crossings);
        int winding = 0, count = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].Dir;
            ++count;
            if (!InsideByRule(winding, count, Mode)) continue;
            // The pixels whose centre lies from crossing i up to crossing i + 1, within Bounds.
            const int first = static_cast<int>(std::clamp(crossings[i].At, clipLeft, clipEnd));
            const int end = static_cast<int>(std::clamp(crossings[i + 1].At, clipLeft, clipEnd));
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
