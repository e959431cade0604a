// The shape index: boxes per list entry measured lazily from the shapes' extents, a
// uniform grid over them rebuilt when enough boxes have moved, and the two queries.
//
// Measuring is the costly part (a label is measured with the font), so each shape keeps
// its last measurement (TMyShape::FExtentCache) and a reordered list only re-reads the
// caches. A changed box leaves the grid for the loose list at once; the grid is rebuilt
// when the loose list has grown to a fair share of the entries, which keeps one drag of
// many shapes from costing a rebuild per shape.
#include "cad/control/ShapeIndex.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"
#include "cad/shapes/MyShape.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Environment.h"

namespace dduv {

namespace {

// A box that reaches more cells than this stays out of the grid, in the loose list.
constexpr long long kMaxCellsPerBox = 256;
// Grid cells are never smaller than this many pixels.
constexpr int kMinCell = 8;

}  // namespace

TShapeIndex::TShapeIndex(TDeDUV& Owner) : FOwner(Owner), FMeasuring(std::make_unique<TBitmap>()) {
    FMeasuring->SetPixelFormat(pf32bit);
    FMeasuring->SetSize(1, 1);
}

TShapeIndex::~TShapeIndex() = default;

// ---------------------------------------------------------------- notifications

void TShapeIndex::MarkDirty(int Position) {
    if (FListChanged || Position < 0 || static_cast<size_t>(Position) >= FFlags.size()) return;
    unsigned char& f = FFlags[static_cast<size_t>(Position)];
    if (f & kDirty) return;
    f |= kDirty;
    FDirty.push_back(Position);
}

bool TShapeIndex::Measured(const TMyShape& S) const {
    return S.FExtentCache.Epoch == FEpoch && S.FExtentCache.State == TMyShape::TExtentCache::Valid;
}

void TShapeIndex::ShapeChanged(TMyShape& S) {
    using C = TMyShape::TExtentCache;
    if (S.FExtentCache.State == C::Valid) S.FExtentCache.State = C::Stale;
    if (FOwner.ShapeAt(S.FIndex) != &S) return;   // not in the list
    MarkDirty(S.FIndex);
    // Every group above it holds its extent in its own. A group that is stale already has
    // been marked with all the groups above it, so the climb stops there; it also stops on
    // a corrupt parent chain that loops, at the latest when it has gone as far as the list
    // is long.
    int parent = S.FParent;
    for (int steps = 0; steps < FOwner.ShapeCount(); ++steps) {
        TMyShape* g = FOwner.ShapeAt(parent);
        if (!g || g == &S || !Measured(*g)) break;
        g->FExtentCache.State = C::Stale;
        MarkDirty(parent);
        parent = g->FParent;
    }
}

// ---------------------------------------------------------------- measuring

// The shape's own extent joined with its members' (each member's cache holds its own
// members' in turn).
void TShapeIndex::MeasureOne(TMyShape& S) {
    using C = TMyShape::TExtentCache;
    TPixelExtent e;
    if (!S.GetZoomedExtent(FMeasuring->Canvas(), e)) e.SetUnbounded();
    for (int idx : S.FChildren) {
        TMyShape* m = FOwner.ShapeAt(idx);
        if (!m || m == &S) continue;
        // A member not measured by now is one the walk met before (the member list leads
        // back into the tree): its group may reach anywhere.
        if (Measured(*m)) e.Add(m->FExtentCache.Extent);
        else e.SetUnbounded();
    }
    S.FExtentCache = {e, FEpoch, C::Valid};
}

// Measures what is stale in the tree below S, members before their groups, each shape
// once. Members that are measured already are not walked into, so a tree is walked only
// where it changed.
const TPixelExtent& TShapeIndex::TreeExtent(TMyShape& S) {
    if (Measured(S)) return S.FExtentCache.Extent;
    const bool membersMeasured = std::all_of(S.FChildren.begin(), S.FChildren.end(), [&](int idx) {
        const TMyShape* m = FOwner.ShapeAt(idx);
        return !m || m == &S || Measured(*m);
    });
    if (membersMeasured) {
        MeasureOne(S);
    } else {
        WalkShapeTree(FOwner, S, TTreeOrder::MembersFirst, [this](TMyShape& m) { return !Measured(m); },
                      [this](TMyShape& m) {
                          if (!Measured(m)) MeasureOne(m);
                      });
    }
    return S.FExtentCache.Extent;
}

TShapeIndex::Box TShapeIndex::TreeBox(TMyShape& S) {
    const TPixelExtent& e = TreeExtent(S);
    if (e.Unbounded) return {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    if (e.Empty) return {0, 0, 0, 0};
    return {e.Box.Left, e.Box.Top, e.Box.Right, e.Box.Bottom};
}

// ---------------------------------------------------------------- keeping up to date

bool TShapeIndex::SettingsChanged() {
    const double zoom = FOwner.Zoom();
    const int ppi = Screen().PixelsPerInch();
    const int hot = FOwner.HotSize();
    if (zoom == FZoom && ppi == FPixelsPerInch && hot == FHotSize) return false;
    FZoom = zoom;
    FPixelsPerInch = ppi;
    FHotSize = hot;
    return true;
}

void TShapeIndex::Refresh() {
    if (SettingsChanged()) {
        ++FEpoch;   // every cached extent is stale at once
        FListChanged = true;
    }
    if (FShapes.size() != static_cast<size_t>(FOwner.ShapeCount())) FListChanged = true;
    if (FListChanged) Resync();
    else if (!FDirty.empty()) ApplyDirty();
}

void TShapeIndex::Resync() {
    const size_t n = static_cast<size_t>(FOwner.ShapeCount());
    FShapes.assign(FOwner.Shapes().begin(), FOwner.Shapes().end());
    FBoxes.resize(n);
    FFlags.assign(n, 0);
    for (size_t i = 0; i < n; ++i) FBoxes[i] = TreeBox(*FShapes[i]);
    FDirty.clear();
    FListChanged = false;
    RebuildGrid();
}

void TShapeIndex::ApplyDirty() {
    // Measure from a copy: a kind's measuring might mark shapes again.
    std::vector<int> dirty;
    dirty.swap(FDirty);
    for (int p : dirty) {
        const size_t i = static_cast<size_t>(p);
        FFlags[i] &= static_cast<unsigned char>(~kDirty);
        if (FOwner.Shapes()[i] != FShapes[i]) {   // reordered without a word
            Resync();
            return;
        }
        const Box b = TreeBox(*FShapes[i]);
        if (b == FBoxes[i]) continue;
        FBoxes[i] = b;
        if (FFlags[i] & kInGrid) {
            FFlags[i] &= static_cast<unsigned char>(~kInGrid);
            ++FMoved;
        }
        if (!(FFlags[i] & kLoose)) {
            FFlags[i] |= kLoose;
            FLoose.push_back(p);
        }
    }
    if (FMoved > 64 + FShapes.size() / 8) RebuildGrid();
}

// ---------------------------------------------------------------- the grid

bool TShapeIndex::LargeForGrid(const Box& B) const {
    if (B.Left == INT_MIN || B.Top == INT_MIN || B.Right == INT_MAX || B.Bottom == INT_MAX) return true;
    int c0, r0, c1, r1;
    CellRange(B, c0, r0, c1, r1);
    return static_cast<long long>(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerBox;
}

// The cells a box covers, clamped to the grid: a box outside the grid lands in the border
// cells nearest to it, where every area that meets it and the grid also looks.
void TShapeIndex::CellRange(const Box& B, int& C0, int& R0, int& C1, int& R1) const {
    auto cell = [this](int V, int Origin, int Count) {
        const long long k = (static_cast<long long>(V) - Origin) / FCell -
                            ((static_cast<long long>(V) - Origin) % FCell < 0 ? 1 : 0);
        return static_cast<int>(std::clamp<long long>(k, 0, Count - 1));
    };
    C0 = cell(B.Left, FOriginX, FCols);
    R0 = cell(B.Top, FOriginY, FRows);
    C1 = cell(B.Right - 1, FOriginX, FCols);
    R1 = cell(B.Bottom - 1, FOriginY, FRows);
}

void TShapeIndex::RebuildGrid() {
    const size_t n = FShapes.size();
    FLoose.clear();
    FMoved = 0;
    // The grid spans the boxes, but no further than the control's own area stretched by its
    // size on every side: a few far-off shapes must not make every cell huge.
    const long long w = std::max(1, FOwner.Width()), h = std::max(1, FOwner.Height());
    long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
    long long sideSum = 0, counted = 0;
    for (size_t i = 0; i < n; ++i) {
        const Box& b = FBoxes[i];
        if (b.Left >= b.Right || b.Top >= b.Bottom || b.Left == INT_MIN || b.Right == INT_MAX) continue;
        left = std::min<long long>(left, b.Left);
        top = std::min<long long>(top, b.Top);
        right = std::max<long long>(right, b.Right);
        bottom = std::max<long long>(bottom, b.Bottom);
        sideSum += std::max<long long>(static_cast<long long>(b.Right) - b.Left, static_cast<long long>(b.Bottom) - b.Top);
        ++counted;
    }
    if (counted == 0) left = top = 0, right = w, bottom = h;
    left = std::max(left, -w);
    top = std::max(top, -h);
    right = std::min(right, 2 * w);
    bottom = std::min(bottom, 2 * h);
    if (right <= left) right = left + 1;
    if (bottom <= top) bottom = top + 1;
    // Cells about as large as a typical box and at least as large as an even share of the
    // area, so that a box covers a few cells and a cell holds a few boxes.
    const double area = static_cast<double>(right - left) * static_cast<double>(bottom - top);
    const double share = 2 * std::sqrt(area / std::max<double>(1, static_cast<double>(counted)));
    const double typical = counted ? 0.75 * static_cast<double>(sideSum) / static_cast<double>(counted) : 0;
    FCell = static_cast<int>(std::clamp(std::ceil(std::max(share, typical)), static_cast<double>(kMinCell), 1e9));
    FOriginX = static_cast<int>(left);
    FOriginY = static_cast<int>(top);
    FCols = static_cast<int>((right - left + FCell - 1) / FCell);
    FRows = static_cast<int>((bottom - top + FCell - 1) / FCell);

    const size_t cells = static_cast<size_t>(FCols) * static_cast<size_t>(FRows);
    FCellStart.assign(cells + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        const Box& b = FBoxes[i];
        FFlags[i] &= static_cast<unsigned char>(kDirty);
        if (b.Left >= b.Right || b.Top >= b.Bottom) continue;   // paints nothing, hit nowhere
        if (LargeForGrid(b)) {
            FFlags[i] |= kLoose;
            FLoose.push_back(static_cast<int>(i));
            continue;
        }
        FFlags[i] |= kInGrid;
        int c0, r0, c1, r1;
        CellRange(b, c0, r0, c1, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) ++FCellStart[static_cast<size_t>(r) * FCols + c + 1];
    }
    for (size_t k = 0; k < cells; ++k) FCellStart[k + 1] += FCellStart[k];
    FCellItems.resize(static_cast<size_t>(FCellStart[cells]));
    std::vector<int> next(FCellStart.begin(), FCellStart.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        if (!(FFlags[i] & kInGrid)) continue;
        int c0, r0, c1, r1;
        CellRange(FBoxes[i], c0, r0, c1, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) FCellItems[static_cast<size_t>(next[static_cast<size_t>(r) * FCols + c]++)] = static_cast<int>(i);
    }
}

// ---------------------------------------------------------------- queries

// Read from the control's list, not from FShapes: an entry is never trusted to point at a
// live shape.
void TShapeIndex::AddTopLevel(int Position, TMyShapeNo& Out) const {
    if (FOwner.Shapes()[static_cast<size_t>(Position)]->FParent == -1) Out.push_back(Position);
}

void TShapeIndex::ShapesAt(const TPoint& P, TMyShapeNo& Out) {
    Refresh();
    Out.clear();
    const long long cx = (static_cast<long long>(P.X) - FOriginX), cy = (static_cast<long long>(P.Y) - FOriginY);
    const bool inGrid = cx >= 0 && cy >= 0 && cx < static_cast<long long>(FCols) * FCell &&
                        cy < static_cast<long long>(FRows) * FCell;
    if (inGrid) {
        const size_t k = static_cast<size_t>(cy / FCell) * FCols + static_cast<size_t>(cx / FCell);
        for (int j = FCellStart[k]; j < FCellStart[k + 1]; ++j) {
            const int p = FCellItems[static_cast<size_t>(j)];
            if ((FFlags[static_cast<size_t>(p)] & kInGrid) && FBoxes[static_cast<size_t>(p)].Holds(P.X, P.Y)) AddTopLevel(p, Out);
        }
    } else {
        // Outside the grid (rare: the mouse beyond the drawing) every box is asked.
        for (size_t i = 0; i < FBoxes.size(); ++i)
            if ((FFlags[i] & kInGrid) && FBoxes[i].Holds(P.X, P.Y)) AddTopLevel(static_cast<int>(i), Out);
    }
    const size_t fromGrid = Out.size();
    for (int p : FLoose)
        if (FBoxes[static_cast<size_t>(p)].Holds(P.X, P.Y)) AddTopLevel(p, Out);
    if (Out.size() > fromGrid) std::sort(Out.begin(), Out.end());   // the grid's share is in order already
}

void TShapeIndex::ShapesMeeting(const TRect& R, TMyShapeNo& Out) {
    Refresh();
    Out.clear();
    const Box area{std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
                   std::max(R.Top, R.Bottom)};
    if (area.Left >= area.Right || area.Top >= area.Bottom) return;
    int c0, r0, c1, r1;
    CellRange(area, c0, r0, c1, r1);
    // An area off the grid looks in the border cells nearest to it, like a box off the grid:
    // both are clamped the same way, so a box that meets the area shares a cell with it.
    const long long covered = static_cast<long long>(c1 - c0 + 1) * (r1 - r0 + 1);
    if (4 * covered >= static_cast<long long>(FCols) * FRows) {
        // A large area (a full repaint): one pass over all boxes, in order.
        for (size_t i = 0; i < FBoxes.size(); ++i)
            if (FBoxes[i].Meets(area) && (FFlags[i] & (kInGrid | kLoose))) AddTopLevel(static_cast<int>(i), Out);
        return;
    }
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const size_t k = static_cast<size_t>(r) * FCols + c;
            for (int j = FCellStart[k]; j < FCellStart[k + 1]; ++j) {
                const int p = FCellItems[static_cast<size_t>(j)];
                if ((FFlags[static_cast<size_t>(p)] & kInGrid) && FBoxes[static_cast<size_t>(p)].Meets(area)) Out.push_back(p);
            }
        }
    for (int p : FLoose)
        if (FBoxes[static_cast<size_t>(p)].Meets(area)) Out.push_back(p);
    std::sort(Out.begin(), Out.end());
    Out.erase(std::unique(Out.begin(), Out.end()), Out.end());
    // A shape in several cells is found once per cell: members are left out only after the
    // repeats are gone, so that each shape is looked at once.
    std::erase_if(Out, [this](int p) { return FOwner.Shapes()[static_cast<size_t>(p)]->FParent != -1; });
}

bool TShapeIndex::ChangedArea(TRect& Area) {
    if (FListChanged || FShapes.size() != static_cast<size_t>(FOwner.ShapeCount()) || FZoom != FOwner.Zoom() ||
        FPixelsPerInch != Screen().PixelsPerInch() || FHotSize != FOwner.HotSize())
        return false;
    const std::vector<int> changed = FDirty;
    bool known = true, any = false;
    const auto add = [&](const Box& B) {
        if (B.Left >= B.Right || B.Top >= B.Bottom) return;
        if (B.Left == INT_MIN || B.Top == INT_MIN || B.Right == INT_MAX || B.Bottom == INT_MAX) known = false;
        const TRect r{B.Left, B.Top, B.Right, B.Bottom};
        Area = any ? UnionRect(Area, r) : r;
        any = true;
    };
    for (int p : changed) add(FBoxes[static_cast<size_t>(p)]);
    Refresh();
    if (FBoxes.size() != FShapes.size()) return false;
    for (int p : changed) add(FBoxes[static_cast<size_t>(p)]);
    if (!any) Area = TRect{};
    return known;
}

TPixelExtent TShapeIndex::ExtentAt(int Position) {
    Refresh();
    TPixelExtent e;
    if (Position < 0 || static_cast<size_t>(Position) >= FBoxes.size()) return e;
    const Box& b = FBoxes[static_cast<size_t>(Position)];
    if (b.Left == INT_MIN) e.SetUnbounded();
    else e.AddRect({b.Left, b.Top, b.Right, b.Bottom});
    return e;
}

std::size_t TShapeIndex::MemoryUsed() const {
    return FShapes.capacity() * sizeof(TMyShape*) + FBoxes.capacity() * sizeof(Box) + FFlags.capacity() +
           (FDirty.capacity() + FLoose.capacity() + FCellStart.capacity() + FCellItems.capacity()) * sizeof(int);
}

}  // namespace dduv
