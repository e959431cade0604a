// The link-line router. In the lldsHV style a route leaves each attached shape
// perpendicularly through a stub, then walks horizontal and vertical legs towards
// the other anchor, probing ahead in fixed steps and stepping around combines in
// the way; the lldsFree style is the straight segment. Every orthogonal route is
// drawn in XOR after the previously stored one has been drawn once more, which
// is how the creation preview erases and redraws. Re-routing after a shape
// changed routes the attached lines again, keeping the corners of hand-edited
// routes.
//
// All coordinates here are zoomed (screen) points; routes are stored divided by
// the zoom. The obstacle search is bounded: ten probe steps per route.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "cad/control/ShapeTree.h"
#include "cad/shapes/MyGroup.h"
#include "cad/shapes/MyLinkLine.h"
#include "toolkit/Canvas.h"
#include "toolkit/Rounding.h"

namespace dduv {

namespace {

// Direction codes: 0 left, 1 down, 2 right, 3 up; 4 the start of a route.
constexpr unsigned char kLeft = 0, kDown = 1, kRight = 2, kUp = 3, kRouteStart = 4;
constexpr float kProbeStep[4][2] = {{-15, 0}, {0, 15}, {15, 0}, {0, -15}};
constexpr int kMaxProbes = 10;
constexpr Extended kNoRouteBelow = 20;   // anchors this close on both axes are not routed
constexpr Extended kCornerReach = 20;    // a probe this close on both axes has reached its corner
constexpr Extended kStubLength = 25;     // off the shape's box, times the zoom
constexpr int kObstacleMargin = 10;      // an obstacle's box grown for detection
constexpr float kDetourMargin = 20;      // and for the way around it

bool Horizontal(unsigned char Dir) { return Dir == kLeft || Dir == kRight; }

// One leg of a route: the direction it runs in and the corner that ends it.
struct TDirAndPoint {
    unsigned char Dir = kRouteStart;
    TMyPoint Pt;
};
using TArrDirAndPoints = std::vector<TDirAndPoint>;

void PushLeg(TArrDirAndPoints& Stack, const TDirAndPoint& Leg) { Stack.push_back(Leg); }

// The last leg into Leg; the number of legs left, or -1 when the stack was empty.
int PopLeg(TArrDirAndPoints& Stack, TDirAndPoint& Leg) {
    if (Stack.empty()) return -1;
    Leg = Stack.back();
    Stack.pop_back();
    return static_cast<int>(Stack.size());
}

// At most two legs from From to To, alternating with the leg before: after a vertical leg (or
// at the start) horizontal first, after a horizontal one vertical first.
void BuildLegs(const TMyPoint& From, const TMyPoint& To, unsigned char FirstDir, TArrDirAndPoints& Legs) {
    Legs.clear();
    auto horizontalLeg = [&](const TMyPoint& End) { Legs.push_back({To.x > From.x ? kRight : kLeft, End}); };
    auto verticalLeg = [&](const TMyPoint& End) { Legs.push_back({To.y > From.y ? kDown : kUp, End}); };
    if (Horizontal(FirstDir)) {
        if (To.y != From.y) verticalLeg({From.x, To.y});
        if (To.x != From.x) horizontalLeg(To);
    } else {
        if (To.x != From.x) horizontalLeg({To.x, From.y});
        if (To.y != From.y) verticalLeg(To);
    }
}

// Pushes the legs so that the first one is on top.
void PushLegs(TArrDirAndPoints& Stack, const TArrDirAndPoints& Legs) {
    for (auto it = Legs.rbegin(); it != Legs.rend(); ++it) PushLeg(Stack, *it);
}

// The way around an obstacle's box (zoomed, grown by the detour margin): across the travel,
// towards the side nearer the target; on equal distances down or right.
TDirAndPoint DetourLeg(const TMyRect& ObstacleBox, const TMyPoint& Cur, const TMyPoint& Target, unsigned char Dir) {
    const Extended left = static_cast<Extended>(ObstacleBox.Left) - kDetourMargin;
    const Extended top = static_cast<Extended>(ObstacleBox.Top) - kDetourMargin;
    const Extended right = static_cast<Extended>(ObstacleBox.Right) + kDetourMargin;
    const Extended bottom = static_cast<Extended>(ObstacleBox.Bottom) + kDetourMargin;
    if (Horizontal(Dir)) {
        if (std::fabs(Target.y - top) < std::fabs(Target.y - bottom)) return {kUp, {Cur.x, static_cast<float>(top)}};
        return {kDown, {Cur.x, static_cast<float>(bottom)}};
    }
    if (std::fabs(Target.x - left) < std::fabs(Target.x - right)) return {kLeft, {static_cast<float>(left), Cur.y}};
    return {kRight, {static_cast<float>(right), Cur.y}};
}

bool Within(const TMyPoint& A, const TMyPoint& B, Extended D) {
    return std::fabs(static_cast<Extended>(A.x) - B.x) <= D && std::fabs(static_cast<Extended>(A.y) - B.y) <= D;
}

// Working point lists are plain vectors: a write to a TArrMyPoint, even a temporary one,
// counts as a change of the drawing's geometry and would make the obstacle index stale.
using TPointList = std::vector<TMyPoint>;

// The route under construction: corners go in before the end anchor (and before the end
// stub when the finish is attached), so they keep their order between the two ends.
struct TRoute {
    TPointList R;
    bool EndAttached = false;
    void InsertRouteCorner(const TMyPoint& P) {
        const ptrdiff_t high = static_cast<ptrdiff_t>(R.size()) - 1;
        R.insert(R.begin() + std::max<ptrdiff_t>(0, EndAttached ? high - 1 : high), P);
    }
};

void DrawRoute(TCanvas& Canvas, const TPointList& Route) {
    if (Route.empty()) return;
    const TPoint first = MyPointToPoint(Route.front());
    Canvas.MoveTo(first.X, first.Y);
    for (size_t i = 1; i < Route.size(); ++i) {
        const TPoint p = MyPointToPoint(Route[i]);
        Canvas.LineTo(p.X, p.Y);
    }
}

TPointList ZoomedPoints(const TMyShape& S) {
    TPointList z(static_cast<size_t>(S.PointCount()));
    for (int i = 0; i < S.PointCount(); ++i) S.GetZoomedPoint(i, z[static_cast<size_t>(i)]);
    return z;
}

void StoreZoomed(TMyShape& S, const TPointList& Zoomed) {
    S.ClearPoints();
    for (const TMyPoint& p : Zoomed) S.AddZoomedPoint(p);
}

}  // namespace

// ---------------------------------------------------------------- obstacles

const TDeDUV::TObstacleIndex& TDeDUV::ObstacleIndex() {
    TObstacleIndex& x = FObstacleIndex;
    if (x.Built && x.Checked) return x;
    if (x.Built && x.Revision == FObstacleRevision && x.Zoom == FSettings.Zoom) return x;
    x.Combines.clear();
    for (TMyShape* s : FShapes) {
        if (!IsCombine(s) || s->PointCount() == 0) continue;
        const TMyRect box = ShapesZoomedBounds({s}, 0);
        TRect rounded;
        RoundMyRect(box, rounded);
        x.Combines.push_back({s, box, rounded});
    }
    x.Revision = FObstacleRevision;
    x.Zoom = FSettings.Zoom;
    BuildObstacleGrid(x);
    x.Built = true;
    return x;
}

namespace {

// The pixels, on one axis, that a query with a margin can find a box by: its own from Lo to
// Hi - 1, or those between its edges when it is empty or turned inside out.
void ReachOf(int Lo, int Hi, int& First, int& Last) {
    const long long a = Lo, b = static_cast<long long>(Hi) - 1;
    First = static_cast<int>(std::max<long long>(std::min(a, b), INT_MIN));
    Last = static_cast<int>(std::max(a, b));
}

bool ObstacleHolds(const TRect& B, const TPoint& P, int Margin) {
    const long long x = P.X, y = P.Y, m = Margin;
    return B.Left - m <= x && x < B.Right + m && B.Top - m <= y && y < B.Bottom + m;
}

}  // namespace

// A few hundred cells at most: boxes are spread over the drawing, and a query looks at the
// cells under its margin only.
void TDeDUV::BuildObstacleGrid(TObstacleIndex& x) {
    x.CellStart.clear();
    x.CellItems.clear();
    x.Cols = x.Rows = 0;
    if (x.Combines.empty()) return;
    long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
    for (const TObstacleIndex::Obstacle& o : x.Combines) {
        int x0, x1, y0, y1;
        ReachOf(o.Rounded.Left, o.Rounded.Right, x0, x1);
        ReachOf(o.Rounded.Top, o.Rounded.Bottom, y0, y1);
        left = std::min<long long>(left, x0);
        right = std::max<long long>(right, x1);
        top = std::min<long long>(top, y0);
        bottom = std::max<long long>(bottom, y1);
    }
    constexpr long long kMaxSide = 256;
    long long cell = 64;
    while ((right - left) / cell + 1 > kMaxSide || (bottom - top) / cell + 1 > kMaxSide) cell *= 2;
    x.Cell = static_cast<int>(std::min<long long>(cell, INT_MAX));
    x.OriginX = static_cast<int>(left);
    x.OriginY = static_cast<int>(top);
    x.Cols = static_cast<int>((right - left) / cell + 1);
    x.Rows = static_cast<int>((bottom - top) / cell + 1);
    const size_t cells = static_cast<size_t>(x.Cols) * static_cast<size_t>(x.Rows);
    // Two passes: count per cell, then place in list order, so each cell's list ascends.
    std::vector<int> count(cells + 1, 0);
    auto eachCell = [&x, cell](const TObstacleIndex::Obstacle& o, auto&& Visit) {
        int x0, x1, y0, y1;
        ReachOf(o.Rounded.Left, o.Rounded.Right, x0, x1);
        ReachOf(o.Rounded.Top, o.Rounded.Bottom, y0, y1);
        const long long c0 = (x0 - static_cast<long long>(x.OriginX)) / cell, c1 = (x1 - static_cast<long long>(x.OriginX)) / cell;
        const long long r0 = (y0 - static_cast<long long>(x.OriginY)) / cell, r1 = (y1 - static_cast<long long>(x.OriginY)) / cell;
        for (long long r = r0; r <= r1; ++r)
            for (long long c = c0; c <= c1; ++c) Visit(static_cast<size_t>(r * x.Cols + c));
    };
    for (const TObstacleIndex::Obstacle& o : x.Combines) eachCell(o, [&count](size_t k) { ++count[k + 1]; });
    for (size_t k = 0; k < cells; ++k) count[k + 1] += count[k];
    x.CellStart = count;
    x.CellItems.resize(static_cast<size_t>(count[cells]));
    for (size_t i = 0; i < x.Combines.size(); ++i)
        eachCell(x.Combines[i], [&x, &count, i](size_t k) { x.CellItems[static_cast<size_t>(count[k]++)] = static_cast<int>(i); });
}

// The first combine in list order whose rounded box, grown by Margin, holds P.
TMyShape* TDeDUV::ObstacleAt(const TPoint& P, int Margin) {
    const TObstacleIndex& x = ObstacleIndex();
    if (x.Combines.empty()) return nullptr;
    if (Margin < 0) {
        for (const TObstacleIndex::Obstacle& o : x.Combines)
            if (ObstacleHolds(o.Rounded, P, Margin)) return o.Shape;
        return nullptr;
    }
    // A box holds P with the margin exactly when it reaches a pixel within Margin of P.
    const long long cell = x.Cell;
    const long long qx0 = P.X - static_cast<long long>(Margin) - x.OriginX, qx1 = P.X + static_cast<long long>(Margin) - x.OriginX;
    const long long qy0 = P.Y - static_cast<long long>(Margin) - x.OriginY, qy1 = P.Y + static_cast<long long>(Margin) - x.OriginY;
    if (qx1 < 0 || qy1 < 0) return nullptr;
    const long long c0 = std::max<long long>(0, qx0) / cell, c1 = std::min<long long>(x.Cols - 1, qx1 / cell);
    const long long r0 = std::max<long long>(0, qy0) / cell, r1 = std::min<long long>(x.Rows - 1, qy1 / cell);
    size_t best = x.Combines.size();
    for (long long r = r0; r <= r1; ++r)
        for (long long c = c0; c <= c1; ++c) {
            const size_t k = static_cast<size_t>(r * x.Cols + c);
            for (int j = x.CellStart[k]; j < x.CellStart[k + 1]; ++j) {
                const auto i = static_cast<size_t>(x.CellItems[static_cast<size_t>(j)]);
                if (i >= best) break;   // ascending: nothing earlier follows in this cell
                if (ObstacleHolds(x.Combines[i].Rounded, P, Margin)) {
                    best = i;
                    break;
                }
            }
        }
    return best < x.Combines.size() ? x.Combines[best].Shape : nullptr;
}

TMyPoint TDeDUV::SnapOutsideBounds(TMyShape* Shape, const TMyPoint& P) const {
    if (!Shape || Shape->PointCount() == 0) return P;
    TRect b;
    RoundMyRect(ShapesZoomedBounds({Shape}, 0), b);
    const Extended dL = P.x - static_cast<Extended>(b.Left), dR = b.Right - static_cast<Extended>(P.x);
    const Extended dT = P.y - static_cast<Extended>(b.Top), dB = b.Bottom - static_cast<Extended>(P.y);
    const Extended m = std::min({dL, dR, dT, dB});
    const Extended f = kStubLength * FSettings.Zoom;
    // On ties the later side wins: bottom before top before right before left.
    TMyPoint r = P;
    if (m == dL) r = {static_cast<float>(b.Left - f), P.y};
    if (m == dR) r = {static_cast<float>(b.Right + f), P.y};
    if (m == dT) r = {P.x, static_cast<float>(b.Top - f)};
    if (m == dB) r = {P.x, static_cast<float>(b.Bottom + f)};
    return r;
}

// ---------------------------------------------------------------- routing

bool TDeDUV::RouteLinkLine(TCanvas& ACanvas, TMyLinkLine* Line, TMyShape* StartShape, const TMyPoint& StartPt,
                           TMyShape* EndShape, const TMyPoint& EndPt) {
    return RouteLinkLineOn(&ACanvas, Line, StartShape, StartPt, EndShape, EndPt);
}

bool TDeDUV::RouteLinkLineWithoutPreview(TMyLinkLine* Line, TMyShape* StartShape, const TMyPoint& StartPt,
                                         TMyShape* EndShape, const TMyPoint& EndPt) {
    return RouteLinkLineOn(nullptr, Line, StartShape, StartPt, EndShape, EndPt);
}

bool TDeDUV::RouteLinkLineOn(TCanvas* ACanvas, TMyLinkLine* Line, TMyShape* StartShape, const TMyPoint& StartPt,
                             TMyShape* EndShape, const TMyPoint& EndPt) {
    if (!Line) return false;
    if (Line->FLinkLineDrawStyle == lldsFree) {
        StoreZoomed(*Line, {StartPt, EndPt});
        return true;
    }
    // The obstacles are made sure of once: nothing changes the list while a route is made.
    ObstacleIndex();
    const TFlagHold checked(FObstacleIndex.Checked);
    if (ACanvas) {
        SetXorStyle(*ACanvas);
        if (Line->PointCount() > 2) DrawRoute(*ACanvas, ZoomedPoints(*Line));   // erases the last preview
    }
    if (std::fabs(static_cast<Extended>(StartPt.x) - EndPt.x) < kNoRouteBelow &&
        std::fabs(static_cast<Extended>(StartPt.y) - EndPt.y) < kNoRouteBelow)
        return false;

    TRoute route;
    route.R = {StartPt, EndPt};
    route.EndAttached = EndShape != nullptr;
    TMyPoint s = StartPt, e = EndPt;
    if (StartShape) {
        s = SnapOutsideBounds(StartShape, StartPt);
        route.R.insert(route.R.begin() + 1, s);
    }
    if (EndShape) {
        e = SnapOutsideBounds(EndShape, EndPt);
        route.R.insert(route.R.end() - 1, e);
    }

    TArrDirAndPoints legs, stack;
    BuildLegs(s, e, kRouteStart, legs);
    PushLegs(stack, legs);
    int steps = 0;
    TDirAndPoint leg;
    for (int left = PopLeg(stack, leg); left >= 0; left = PopLeg(stack, leg)) {
        TMyPoint target = leg.Pt, cur = s, probe = cur;
        while (!Within(probe, target, kCornerReach)) {
            probe = {cur.x + kProbeStep[leg.Dir][0], cur.y + kProbeStep[leg.Dir][1]};
            if (++steps > kMaxProbes) break;   // out of probes: straight on to the corner
            TMyShape* ahead = ObstacleAt(MyPointToPoint(probe), kObstacleMargin);
            if (!ahead || ahead == ObstacleAt(MyPointToPoint(target), kObstacleMargin)) {
                cur = probe;
                continue;
            }
            // Blocked: turn here, go round, then head for the end again from the detour corner.
            route.InsertRouteCorner(cur);
            const TDirAndPoint detour = DetourLeg(ShapesZoomedBounds({ahead}, 0), cur, target, leg.Dir);
            TDirAndPoint dropped;
            PopLeg(stack, dropped);
            BuildLegs(detour.Pt, e, detour.Dir, legs);
            PushLegs(stack, legs);
            leg = detour;
            target = detour.Pt;
        }
        route.InsertRouteCorner(target);
        s = target;
    }

    if (route.R.size() < 2) return false;
    // The routed line is never an obstacle, so the obstacles stay as they are.
    StoreZoomed(*Line, route.R);
    if (ACanvas) DrawRoute(*ACanvas, route.R);
    return true;
}

// ---------------------------------------------------------------- re-routing

namespace {

// The end of a route that could not be routed (its anchor too close to the next corner) is
// moved onto the anchor; the corner next to it follows on the segment's axis so that the
// route stays orthogonal.
void MoveEndOntoAnchor(TMyLinkLine& L, bool Start, const TMyPoint& Anchor) {
    const int n = L.PointCount();
    if (n == 0) return;
    const int end = Start ? 0 : n - 1, next = Start ? 1 : n - 2;
    if (n > 2) {
        TMyPoint a, b;
        L.GetZoomedPoint(end, a);
        L.GetZoomedPoint(next, b);
        if (TMyLinkLine::SegmentDirection(a, b) == 1) b.y = Anchor.y;
        else b.x = Anchor.x;
        L.SetZoomedPoint(next, b);
    }
    L.SetZoomedPoint(end, Anchor);
}

// L routed again after the ends named (Start, Finish) moved with their shapes. An auto-routed
// line is routed whole between its anchors; a hand-edited one only between a moved end and its
// second corner, so that the corners the user placed stay.
void RerouteLine(TDeDUV& Cad, TMyLinkLine& L, bool StartMoved, bool FinishMoved) {
    TMyLinkLine* line = &L;
    if (line->PointCount() == 0) return;
    if (line->PointCount() <= 3) line->SetAutoRoute(true);
    if (line->AutoRoute()) {
        const TMyPoint a = line->GetStartPoint(), b = line->GetEndPoint();
        if (!Cad.RouteLinkLineWithoutPreview(line, line->GetStartShape(), a, line->GetEndShape(), b)) {
            if (line->StartAttached()) MoveEndOntoAnchor(*line, true, a);
            if (line->EndAttached()) MoveEndOntoAnchor(*line, false, b);
        }
        return;
    }
    if (StartMoved) {
        const TMyPoint a = line->GetStartPoint();
        TMyPoint t;
        line->GetZoomedPoint(2, t);
        const TArrMyPoint old = line->Points();
        if (Cad.RouteLinkLineWithoutPreview(line, line->GetStartShape(), a, nullptr, t))
            line->EditPoints()->insert(line->Points().end(), old.begin() + 2, old.end());
        else
            MoveEndOntoAnchor(*line, true, a);
    }
    if (FinishMoved && line->PointCount() >= 4) {
        const int n = line->PointCount();
        const TMyPoint a = line->GetEndPoint();
        TMyPoint t;
        line->GetZoomedPoint(n - 3, t);
        const TArrMyPoint keep(line->Points().begin(), line->Points().begin() + (n - 2));
        if (Cad.RouteLinkLineWithoutPreview(line, line->GetEndShape(), a, nullptr, t)) {
            TArrMyPoint joined = keep;
            joined.insert(joined.end(), line->Points().rbegin(), line->Points().rend());
            *line->EditPoints() = std::move(joined);
        } else {
            MoveEndOntoAnchor(*line, false, a);
        }
    }
}

// The link lines attached to one shape, in the order the shape lists them.
void RerouteAttachedLines(TDeDUV& Cad, TMyShape& Shape) {
    for (int idx : TMyShapeNo(Shape.LinkLines())) {
        auto* line = dynamic_cast<TMyLinkLine*>(Cad.ShapeAt(idx));
        if (line) RerouteLine(Cad, *line, line->StartShape() == Shape.Index(), line->EndShape() == Shape.Index());
    }
}

bool StartOffAnchor(const TMyLinkLine& L) {
    TMyPoint p;
    L.GetZoomedPoint(0, p);
    return L.StartAttached() && !(p == L.GetStartPoint());
}

bool FinishOffAnchor(const TMyLinkLine& L) {
    TMyPoint p;
    L.GetZoomedPoint(L.PointCount() - 1, p);
    return L.EndAttached() && !(p == L.GetEndPoint());
}

}  // namespace

void TDeDUV::FitLinkLineToEnds(TMyLinkLine* Line) {
    if (!Line || Line->PointCount() == 0) return;
    const bool start = StartOffAnchor(*Line), finish = FinishOffAnchor(*Line);
    if (start || finish) RerouteLine(*this, *Line, start, finish);
}

// Members first, then the shape: every line attached anywhere in the tree follows, and a link
// line of the tree whose shapes stayed behind goes back to them. Nothing here asks the host.
void TDeDUV::RerouteLinkLinesOf(TMyShape* AShape) {
    if (!AShape) return;
    WalkShapeTree(*this, *AShape, TTreeOrder::MembersFirst, [this](TMyShape& m) { RerouteLinesAt(m); });
}

// The shape itself, a link line that goes back to its ends, and the lines attached to it.
void TDeDUV::RerouteLinesAt(TMyShape& S) {
    if (S.IsLinkLine()) FitLinkLineToEnds(static_cast<TMyLinkLine*>(&S));
    RerouteAttachedLines(*this, S);
}

// The routes are not drawn as previews: the repaint shows them. It is asked for once the walk
// is over, since the host may change the drawing when told.
void TDeDUV::RerouteLinkLines(TMyShape* AShape) {
    if (!AShape) return;
    RerouteLinkLinesOf(AShape);
    Invalidate();
}

}  // namespace dduv
