// TMyLinkLine: attachments kept by list position, anchors, the route tidy-up,
// drawing with hops over crossing connectors, handles at corners and segment
// middles, and handle drags that keep the route orthogonal and the stubs at
// attached ends in place. Routing itself is the control's (Routing.cpp).
#include "cad/shapes/MyLinkLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "toolkit/Canvas.h"
#include "toolkit/Rounding.h"

namespace dduv {

namespace {

// Corners closer than this (drawing units) on one axis are straightened by the tidy-up.
constexpr float kTidyTolerance = 10;

TMyPoint Shifted(const TMyPoint& P, Extended dx, Extended dy) {
    return {static_cast<float>(P.x + dx), static_cast<float>(P.y + dy)};
}

void SquareHandle(TCanvas& Canvas, const TMyPoint& P, int H) {
    const TPoint c = MyPointToPoint(P);
    const TRect r = SquareAround(c, H);
    Canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

}  // namespace

TMyLinkLine::TMyLinkLine(TDeDUV* AOwner) : TMyLine(AOwner) {
    if (AOwner) FLinkLineDrawStyle = AOwner->LinkLineDrawStyle();
}

// ---------------------------------------------------------------- attachments

void TMyLinkLine::RemapPositions(const TPositionMap& Map) {
    TMyShape::RemapPositions(Map);
    auto follow = [&Map](int& ShapeField, int& LinkField) {
        if (ShapeField < 0) return;
        ShapeField = Map.NewPosition(ShapeField);
        if (ShapeField < 0) ShapeField = LinkField = -1;
    };
    follow(FStartShape, FStartLink);
    follow(FEndShape, FEndLink);
}

bool TMyLinkLine::DropLinkPoint(int Position, int Link) {
    auto drop = [Position, Link](int& ShapeField, int& LinkField) {
        if (ShapeField != Position) return;
        if (LinkField == Link) ShapeField = LinkField = -1;
        else if (LinkField > Link) --LinkField;
    };
    drop(FStartShape, FStartLink);
    drop(FEndShape, FEndLink);
    return FStartShape == Position || FEndShape == Position;
}

bool TMyLinkLine::LinkEndsWithin(int Count) const {
    auto within = [Count](int Position) { return Position == -1 || (Position >= 0 && Position < Count); };
    return within(FStartShape) && within(FEndShape);
}

TMyShape* TMyLinkLine::GetStartShape() const { return FCAD && FStartShape >= 0 ? FCAD->ShapeAt(FStartShape) : nullptr; }
TMyShape* TMyLinkLine::GetEndShape() const { return FCAD && FEndShape >= 0 ? FCAD->ShapeAt(FEndShape) : nullptr; }

TMyPoint TMyLinkLine::AnchorOf(int ShapePosition, int Link, int OwnPoint) const {
    TMyPoint z;
    const TMyShape* s = FCAD && ShapePosition >= 0 ? FCAD->ShapeAt(ShapePosition) : nullptr;
    if (s && Link >= 0 && Link < s->LinkPointCount()) s->GetZoomedLinkPoint(Link, z);
    else GetZoomedPoint(OwnPoint, z);
    return z;
}

TMyPoint TMyLinkLine::GetStartPoint() const { return AnchorOf(FStartShape, FStartLink, 0); }
TMyPoint TMyLinkLine::GetEndPoint() const { return AnchorOf(FEndShape, FEndLink, PointCount() - 1); }

// ---------------------------------------------------------------- route geometry

int TMyLinkLine::SegmentDirection(const TMyPoint& A, const TMyPoint& B) {
    const Extended dx = std::fabs(static_cast<Extended>(A.x) - B.x);
    const Extended dy = std::fabs(static_cast<Extended>(A.y) - B.y);
    return dx >= dy ? 1 : 2;
}

TMyPoint TMyLinkLine::AxisMidpoint(const TMyPoint& A, const TMyPoint& B) {
    const TMyPoint m = SegmentMiddle(A, B);
    return SegmentDirection(A, B) == 1 ? TMyPoint{m.x, A.y} : TMyPoint{A.x, m.y};
}

bool TMyLinkLine::TidyRoute() {
    if (PointCount() < 2) return false;
    const size_t before = FPoints.size();   // every change drops a point
    const TArrMyPoint& pts = FPoints;   // read without counting as a write
    auto firstRepeat = [&pts]() -> int {
        for (size_t i = 1; i < pts.size(); ++i)
            if (pts[i] == pts[i - 1]) return static_cast<int>(i);
        return -1;
    };
    for (int i = firstRepeat(); i >= 0; i = firstRepeat()) DeleteMyPoint(i, FPoints);
    // A route attached at both ends keeps four points: with three, straightening the corner
    // would have to move one of the ends off its link point.
    auto bothEndsKept = [this] { return PointCount() <= 4 && StartAttached() && EndAttached(); };

    auto near = [](float a, float b) { return std::fabs(static_cast<Extended>(a) - b) <= kTidyTolerance; };
    for (bool changed = true; changed && !bothEndsKept();) {
        changed = false;
        const int n = PointCount();
        for (int i = 1; i + 1 < n && !changed; ++i) {
            const TMyPoint prev = pts[static_cast<size_t>(i - 1)], cur = pts[static_cast<size_t>(i)],
                           next = pts[static_cast<size_t>(i + 1)];
            const bool lastIsAttachedEnd = EndAttached() && i + 1 == n - 1;
            if (near(cur.x, prev.x) && near(cur.x, next.x)) {
                if (lastIsAttachedEnd) SetPointX(i - 1, next.x);
                else SetPointX(i + 1, prev.x);
                changed = true;
            } else if (near(cur.y, prev.y) && near(cur.y, next.y)) {
                if (lastIsAttachedEnd) SetPointY(i - 1, next.y);
                else SetPointY(i + 1, prev.y);
                changed = true;
            }
            if (changed) DeleteMyPoint(i, FPoints);
        }
    }
    return FPoints.size() != before;
}

// ---------------------------------------------------------------- moving and creation

void TMyLinkLine::MoveBy(double dx, double dy) {
    TMyLine::MoveBy(dx, dy);
    // Moved on its own, a connector lets go of its shapes, or takes the link points that now
    // lie under its ends; moved with other shapes, or as a member of a group that moves, it
    // keeps its attachments (the re-routing after the move brings its ends back to them).
    if (!FCAD || FCAD->SelectedCount() > 1 || InGroup() || PointCount() == 0) return;
    TMyPoint first, last;
    GetZoomedPoint(0, first);
    GetZoomedPoint(PointCount() - 1, last);
    FCAD->AttachLinkLineEnd(this, 0, first);
    FCAD->AttachLinkLineEnd(this, 1, last);
}

bool TMyLinkLine::CreationComplete(TMouseButton, const TPoint&) { return PointCount() > 1; }

void TMyLinkLine::DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt) {
    const TMyPoint a = StartAttached() ? GetStartPoint() : PointToMyPoint(StartPt);
    const TMyPoint b = PointToMyPoint(EndPt);
    if (FLinkLineDrawStyle == lldsFree || !FCAD) {
        DrawSegment(Canvas, a, b);
        return;
    }
    FCAD->RouteLinkLine(Canvas, this, GetStartShape(), a, GetEndShape(), b);
}

void TMyLinkLine::AfterCreate(const TPoint& StartPt, const TPoint& EndPt) {
    TMyLine::AfterCreate(StartPt, EndPt);
    if (!FCAD || PointCount() == 0) return;
    FCAD->AttachLinkLineEnd(this, 1, PointToMyPoint(EndPt));
    // The route was made towards the mouse; attached ends go exactly onto their link points
    // and the route is made again between them.
    FCAD->FitLinkLineToEnds(this);
    if (EndAttached()) return;
    // A free finish released on another connector joins it at a new junction.
    const Extended z = Zoom();
    TMyPoint pt{static_cast<float>(EndPt.X / z), static_cast<float>(EndPt.Y / z)};
    TMyLinkLine* other = nullptr;
    const int j = FCAD->LinkLineSegmentAt(pt, other, nullptr);
    if (j >= 0 && other && other != this &&
        FCAD->JoinLinkLineToLine(this, {static_cast<float>(pt.x * z), static_cast<float>(pt.y * z)}, j, other))
        FCAD->FitLinkLineToEnds(this);
}

// ---------------------------------------------------------------- drawing

void TMyLinkLine::Draw(TCanvas& Canvas) {
    ApplyPenAndBrush(Canvas);
    const auto oldPen = SelectGeometricPen(Canvas, FPen->Style(), FPen->Width(), FPen->Color());
    const bool hops = FCAD && FCAD->CrossLine();
    // The lines drawn after this one bridge its route as it is drawn.
    if (TidyRoute() && hops) FCAD->HopLineRouteChanged(*this);
    for (int i = 0; i + 1 < PointCount(); ++i) {
        TMyPoint a, b;
        GetZoomedPoint(i, a);
        GetZoomedPoint(i + 1, b);
        if (hops) DrawSegmentWithHops(Canvas, a, b);
        else DrawSegment(Canvas, a, b);
    }
    DrawArrowHeadsAndInfo(Canvas);
    Canvas.SelectGeometricPen(oldPen);
}

bool TMyLinkLine::GetZoomedExtent(TCanvas& Canvas, TPixelExtent& Extent) {
    // A hop is a half circle about a point of a horizontal segment, drawn with the line's pen.
    // The drawing tidies the route first, which only drops points or gives them coordinates
    // of their neighbours, so the box of the points as they are holds the tidied route too.
    const Extended hop = std::fabs(static_cast<Extended>(RoundToInt(Zoom() * FHopRadius)));
    AddLineExtent(Canvas, Extent, hop + std::max(FPen->Width(), 1) + 2);
    return true;
}

// A horizontal segment bridges every vertical segment of a connector the control names for
// this paint pass (HopLines, read as HopSegments) that crosses it strictly inside, with a half circle; a bridge that would not fit between the
// previous one (or the segment's start) and the segment's end is left out.
void TMyLinkLine::DrawSegmentWithHops(TCanvas& Canvas, const TMyPoint& A, const TMyPoint& B) {
    std::vector<TMyPoint> crossings;
    if (SegmentDirection(A, B) == 1) {
        for (const TDeDUV::THopSegment& v : FCAD->HopSegments())
            if (StrictlyBetween(A.y, v.FromY, v.ToY) && StrictlyBetween(v.X, A.x, B.x)) crossings.push_back({v.X, A.y});
    }
    if (crossings.empty()) {
        DrawSegment(Canvas, A, B);
        return;
    }
    std::stable_sort(crossings.begin(), crossings.end(), [](const TMyPoint& l, const TMyPoint& r) { return l.x < r.x; });
    const TMyPoint& left = A.x <= B.x ? A : B;
    const TMyPoint& right = A.x <= B.x ? B : A;
    TMyPoint s = left;
    const int h = RoundToInt(Zoom() * FHopRadius);
    for (const TMyPoint& c : crossings) {
        const TMyPoint h1{static_cast<float>(static_cast<Extended>(c.x) - h), s.y};
        const TMyPoint h2{static_cast<float>(static_cast<Extended>(c.x) + h), s.y};
        if (!(right.x > h2.x && h1.x > s.x)) continue;
        DrawSegment(Canvas, s, h1);
        DrawHop(Canvas, c, h);
        s = h2;
    }
    DrawSegment(Canvas, s, right);
}

// The upper half of the circle of radius H about C, drawn counter-clockwise.
void TMyLinkLine::DrawHop(TCanvas& Canvas, const TMyPoint& C, int H) {
    const TPoint c = MyPointToPoint(C);
    const int left = SaturatedSub(c.X, H), right = SaturatedAdd(c.X, H);
    Canvas.Arc(left, SaturatedSub(c.Y, H), right, SaturatedAdd(c.Y, H), right, c.Y, SaturatedSub(left, 1), SaturatedAdd(c.Y, 1));
}

// ---------------------------------------------------------------- handles

void TMyLinkLine::DrawHotPoints(TCanvas& Canvas) {
    if (!FCAD) return;
    const int h = FCAD->HotSize();
    auto style = [this, &Canvas] {
        if (FLocked) SetLockedHotPointStyle(Canvas);
        else SetHotPointStyle(Canvas);
    };
    const int n = PointCount();
    TArrMyPoint z(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) GetZoomedPoint(i, z[static_cast<size_t>(i)]);
    if (FLinkLineDrawStyle == lldsHV) {
        for (int i = 0; i < n; ++i) {
            const TMyPoint& p = z[static_cast<size_t>(i)];
            if (i > 0 && i < n - 1) {   // a corner: a diamond without outline
                style();
                Canvas.Pen().SetStyle(psClear);
                const TPoint c = MyPointToPoint(p);
                const TPoint diamond[4] = {{SaturatedSub(c.X, h), c.Y}, {c.X, SaturatedSub(c.Y, h)},
                                           {SaturatedAdd(c.X, h), c.Y}, {c.X, SaturatedAdd(c.Y, h)}};
                Canvas.Polygon(diamond, 4);
            }
            if (i + 1 < n) {   // the segment's middle: a square without outline
                style();
                Canvas.Pen().SetStyle(psClear);
                const TMyPoint& q = z[static_cast<size_t>(i + 1)];
                SquareHandle(Canvas, SegmentMiddle(p, q), h);
            }
        }
        for (int i : {0, n - 1}) {
            if (n == 0) break;
            style();
            SquareHandle(Canvas, z[static_cast<size_t>(i)], h);
        }
    } else {
        for (const TMyPoint& p : z) {
            style();
            SquareHandle(Canvas, p, h);
        }
    }
    TMyPoint info;
    ZoomMyPoint(FInfoPos, info);
    DrawInfoHandle(Canvas, info);
}

int TMyLinkLine::HotPointAt(const TPoint& Pt) {
    if (FCAD && FCAD->ShapeTool() == SpRotateSelecting) return -1;
    const int n = PointCount();
    TArrMyPoint handles(static_cast<size_t>(std::max(0, 2 * n - 1)));
    for (int i = 0; i < n; ++i) GetZoomedPoint(i, handles[static_cast<size_t>(i)]);
    for (int i = 0; i + 1 < n; ++i) {
        const TMyPoint p = handles[static_cast<size_t>(i)], q = handles[static_cast<size_t>(i + 1)];
        handles[static_cast<size_t>(n + i)] = SegmentMiddle(p, q);
    }
    return HotPointAtPositions(Pt, handles);
}

// Asking for the cursor does not change which handle a drag in progress moves.
TCursor TMyLinkLine::CursorAt(int X, int Y) {
    const int saved = FHotIndex;
    const int h = HotPointAt({X, Y});
    FHotIndex = saved;
    const int n = PointCount();
    if (h >= 0 && h < n) return crSizeAll;
    if (h >= n && h - n + 1 < n) {
        TMyPoint a, b;
        GetPoint(h - n, a);
        GetPoint(h - n + 1, b);
        return SegmentDirection(a, b) == 2 ? crSizeWE : crSizeNS;
    }
    if (FCAD && (FCAD->MouseAction() == maCreating || FCAD->MouseAction() == maResizing)) {
        const Extended z = Zoom();
        TMyPoint p{static_cast<float>(X / z), static_cast<float>(Y / z)};
        TMyLinkLine* line = nullptr;
        if (FCAD->LinkLineSegmentAt(p, line, nullptr) >= 0) return 1;   // a cursor the host registers
    }
    return crDefault;
}

bool TMyLinkLine::DraggedRoute(int Handle, Extended dx, Extended dy, TArrMyPoint& Z, int& Moved) const {
    const int n = PointCount();
    if (Handle < 0 || Handle >= 2 * n - 1) return false;
    Z.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) GetZoomedPoint(i, Z[static_cast<size_t>(i)]);
    auto at = [&Z](int i) -> TMyPoint& { return Z[static_cast<size_t>(i)]; };
    auto insertTwice = [&Z](int i, const TMyPoint& M) {
        Z.insert(Z.begin() + i, M);
        Z.insert(Z.begin() + i, M);
    };
    auto last = [&Z] { return static_cast<int>(Z.size()) - 1; };
    int k;
    if (Handle < n) {   // a point
        k = Handle;
        if (StartAttached() && k == 1) {
            insertTwice(1, AxisMidpoint(at(0), at(1)));
            k = 3;
        }
        if (EndAttached() && k == last() - 1) insertTwice(k + 1, AxisMidpoint(at(k), at(k + 1)));
        if (k + 1 <= last()) {
            if (SegmentDirection(at(k), at(k + 1)) == 1) at(k + 1).y = static_cast<float>(at(k + 1).y + dy);
            else at(k + 1).x = static_cast<float>(at(k + 1).x + dx);
        }
        if (k >= 1) {
            if (SegmentDirection(at(k), at(k - 1)) == 1) at(k - 1).y = static_cast<float>(at(k - 1).y + dy);
            else at(k - 1).x = static_cast<float>(at(k - 1).x + dx);
        }
        at(k) = Shifted(at(k), dx, dy);
    } else {   // the middle of segment k -> k+1
        k = Handle - n;
        if (StartAttached() && k == 0) {
            insertTwice(1, AxisMidpoint(at(0), AxisMidpoint(at(0), at(1))));
            k = 2;
        }
        if (EndAttached() && k + 1 == last()) insertTwice(k + 1, AxisMidpoint(at(k + 1), AxisMidpoint(at(k), at(k + 1))));
        if (SegmentDirection(at(k), at(k + 1)) == 1) {
            at(k).y = static_cast<float>(at(k).y + dy);
            at(k + 1).y = static_cast<float>(at(k + 1).y + dy);
        } else {
            at(k).x = static_cast<float>(at(k).x + dx);
            at(k + 1).x = static_cast<float>(at(k + 1).x + dx);
        }
    }
    Moved = k;
    return true;
}

// No journal entry here: the mouse machine records the change itself.
void TMyLinkLine::MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) {
    const Extended dx = static_cast<Extended>(ToPt.x) - FromPt.x;
    const Extended dy = static_cast<Extended>(ToPt.y) - FromPt.y;
    const int a = FHotIndex, n = PointCount();
    if (n == 0 || a < 0) return;
    if (FCAD && (a == 0 || a == n - 1)) {
        TMyPoint end;
        GetZoomedPoint(a, end);
        FCAD->AttachLinkLineEnd(this, a == 0 ? 0 : 1, Shifted(end, dx, dy));
    }
    if (FLinkLineDrawStyle == lldsFree) {
        // A free line has no segment handles to drag: a press on one moves nothing.
        if (a < n) MovePoint(a, dx, dy);
        return;
    }
    if (a != 0 && a != n - 1 && (dx != 0 || dy != 0)) FAutoRoute = false;
    TArrMyPoint z;
    int moved;
    if (!DraggedRoute(a, dx, dy, z, moved)) return;
    FPoints.resize(z.size());
    for (size_t i = 0; i < z.size(); ++i) SetZoomedPoint(static_cast<int>(i), z[i]);
    GetBoundsCentre(FRotateCentre);
}

void TMyLinkLine::DrawResizing(TCanvas& Canvas, const TPoint& AnchorPt, const TPoint& CurPt) {
    if (FLinkLineDrawStyle == lldsFree) {
        TMyLine::DrawResizing(Canvas, AnchorPt, CurPt);
        return;
    }
    const int n = PointCount();
    TArrMyPoint z;
    int k;
    if (!DraggedRoute(FHotIndex, SaturatedSub(CurPt.X, AnchorPt.X), SaturatedSub(CurPt.Y, AnchorPt.Y), z, k)) return;
    const int count = static_cast<int>(z.size());
    // Draws the chain z[from] -> z[from + step] -> ... for the given number of segments.
    auto chain = [&](int from, int step, int segments) {
        for (int i = from, s = 0; s < segments && i + step >= 0 && i + step < count; ++s, i += step)
            DrawSegment(Canvas, z[static_cast<size_t>(i)], z[static_cast<size_t>(i + step)]);
    };
    if (FHotIndex < n) {   // the moved point, its shifted neighbours and on to the points beyond
        chain(k, 1, 2);
        chain(k, -1, 2);
    } else {   // the moved segment and the pieces that join it back
        chain(k, 1, 1);
        chain(k, -1, 1);
        chain(k + 1, 1, 1);
    }
}

// ---------------------------------------------------------------- copying and style

void TMyLinkLine::AssignShape(const TMyShape& Source) {
    TMyLine::AssignShape(Source);
    if (&Source == this) return;
    if (const auto* line = dynamic_cast<const TMyLinkLine*>(&Source)) {
        FStartShape = line->FStartShape;
        FStartLink = line->FStartLink;
        FEndShape = line->FEndShape;
        FEndLink = line->FEndLink;
        // The field, not the setter: a copy takes the route as it is instead of re-routing it.
        FLinkLineDrawStyle = line->FLinkLineDrawStyle;
    }
}

void TMyLinkLine::SetLinkLineDrawStyle(TLinkLineDrawStyle v) {
    if (v == FLinkLineDrawStyle) return;
    if (v == lldsFree) {
        if (PointCount() > 2) {
            TMyPoint last;
            GetZoomedPoint(PointCount() - 1, last);
            FPoints.resize(1);
            AddZoomedPoint(last);
        }
        FLinkLineDrawStyle = v;
        if (FCAD) FCAD->Invalidate();
        return;
    }
    FAutoRoute = true;
    FLinkLineDrawStyle = v;
    if (!FCAD || PointCount() < 2) return;
    FCAD->RouteLinkLineWithoutPreview(this, GetStartShape(), GetStartPoint(), GetEndShape(), GetEndPoint());
    FCAD->Invalidate();   // the new route is painted, not previewed
}

}  // namespace dduv
