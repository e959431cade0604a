// The poly-Bezier: drawing through a path (so that a brush fills the figure
// closed from the last point to the first), the hit test on the flattened
// curve, building by presses with smooth joints, and handle dragging that keeps
// the tangent through a joint continuous.
#include "cad/shapes/MyPolyBezier.h"

#include "cad/Geometry.h"
#include "cad/control/DeDUV.h"
#include "toolkit/Canvas.h"

namespace dduv {

namespace {

void DrawBezier(TCanvas& Canvas, const TArrPoint& Points) {
    Canvas.PolyBezier(Points.data(), static_cast<int>(Points.size()));
}

// Handles other than the first and last joint and their neighbours: control points with
// a partner across a joint, and the joints between segments.
bool IsInteriorHandle(int Index, int Count) { return 1 < Index && Index < Count - 2; }

// The two points the tangent through an interior handle's joint runs between: a control
// point and its partner, or a joint's two control points.
void TangentEnds(int Index, int& From, int& To) {
    switch (Index % 3) {
        case 2: From = Index; To = Index + 2; break;
        case 1: From = Index; To = Index - 2; break;
        default: From = Index - 1; To = Index + 1; break;
    }
}

}  // namespace

TMyPoint TMyPolyBezier::Midpoint(const TMyPoint& A, const TMyPoint& B) {
    return {static_cast<float>((static_cast<Extended>(A.x) + B.x) / 2),
            static_cast<float>((static_cast<Extended>(A.y) + B.y) / 2)};
}

// ---- drawing

void TMyPolyBezier::Draw(TCanvas& Canvas) {
    const TArrPoint points = RoundedZoomedPoints();
    ApplyPenAndBrush(Canvas);
    Canvas.BeginPath();
    const auto oldPen = SelectGeometricPen(Canvas, FPen->Style(), FPen->Width(), FPen->Color());
    DrawBezier(Canvas, points);
    Canvas.EndPath();
    if (FBrush->Style() == bsClear)
        Canvas.StrokePath();
    else
        Canvas.StrokeAndFillPath();
    Canvas.SelectGeometricPen(oldPen);
    DrawInfo(Canvas);
}

void TMyPolyBezier::DrawHotPoints(TCanvas& Canvas) {
    if (!FCAD || !FCAD->HotShow()) return;
    const int n = PointCount();
    DrawHandlesAtPoints(Canvas, n);
    if (n > 4) {
        Canvas.Pen().SetColor(clGray);
        for (int i = 2; i < n - 2; i += 3) DrawLineSegment(Canvas, RoundedZoomedPoint(i), RoundedZoomedPoint(i + 2));
    }
    DrawInfoHandleAtAnchor(Canvas);
}

// ---- previews

void TMyPolyBezier::DrawCreating(TCanvas& Canvas, const TPoint&, const TPoint& EndPt) {
    TArrPoint points = RoundedZoomedPoints();
    // Long enough for every segment begun so far, the rest taken by the mouse point.
    const int q = (PointCount() - 4) / 3;
    const size_t length = static_cast<size_t>(3 * q + 7);
    if (points.size() < length) points.resize(length, EndPt);
    DrawBezier(Canvas, points);
}

void TMyPolyBezier::DrawDragOutline(TCanvas& Canvas, const TPoint& FromPt, const TPoint& ToPt) {
    DrawBezier(Canvas, ShiftedZoomedPoints(SaturatedSub(ToPt.X, FromPt.X), SaturatedSub(ToPt.Y, FromPt.Y)));
}

void TMyPolyBezier::DrawRotating(TCanvas& Canvas, const TMyPoint& Centre, Extended AAngle) {
    DrawBezier(Canvas, RotatedZoomedPoints(Centre, static_cast<float>(AAngle)));
}

void TMyPolyBezier::DrawResizing(TCanvas& Canvas, const TPoint& AnchorPt, const TPoint& CurPt) {
    const int a = FHotIndex, n = PointCount();
    if (a < 0 || a >= n) return;
    const std::vector<TMyPoint> moved = ZoomedPointsAfterDrag(a, PointToMyPoint(AnchorPt), PointToMyPoint(CurPt));
    if (IsInteriorHandle(a, n)) {
        int from, to;
        TangentEnds(a, from, to);
        DrawLineSegment(Canvas, MyPointToPoint(moved[static_cast<size_t>(from)]), MyPointToPoint(moved[static_cast<size_t>(to)]));
    }
    TArrPoint points(moved.size());
    for (size_t i = 0; i < moved.size(); ++i) points[i] = MyPointToPoint(moved[i]);
    DrawBezier(Canvas, points);
}

// ---- hit test and handles

int TMyPolyBezier::HotPointAt(const TPoint& Pt) { return HotPointAtPoints(Pt); }

// The curve is flattened into straight pieces on the canvas's path; a press near any of
// them hits, so a long, nearly straight stretch is as easy to hit as a bend.
bool TMyPolyBezier::ContainsPoint(TCanvas& Canvas, const TPoint& Pt) {
    const TArrPoint points = RoundedZoomedPoints();
    Canvas.BeginPath();
    DrawBezier(Canvas, points);
    Canvas.EndPath();
    Canvas.FlattenPath();
    TArrPoint flat;
    Canvas.GetPath(flat);
    Canvas.AbortPath();
    return NearPolyline(flat, Pt, kBezierHitDistance);
}

// ---- creation

// The stored counts after each press are 1, 2, 3, 5, 6, 8, 9, 11, ...: at the fourth press
// and every third after it, the pressed point becomes the first control point of the next
// segment, and the joint before it is put midway between the control points around it.
void TMyPolyBezier::AddPoint(const TPoint& Pt) {
    AddZoomedPoint(PointToMyPoint(Pt));
    const int n = PointCount();
    if (n < 4 || (n - 4) % 3 != 0) return;
    // The XOR preview on the surface is redrawn for the new count; an overlay preview is
    // drawn afresh at the next move anyway.
    TCanvas* canvas = FCAD && FCAD->RenderMode() == TRenderMode::Classic ? &FCAD->Canvas() : nullptr;
    if (canvas) DrawCreating(*canvas, {0, 0}, Pt);   // erases the rubber band of the old count
    if (!AppendMyPoint(FPoints.back(), FPoints)) return;
    FPoints[static_cast<size_t>(n - 1)] = Midpoint(FPoints[static_cast<size_t>(n - 2)], FPoints[static_cast<size_t>(n - 1)]);
    if (canvas) DrawCreating(*canvas, {0, 0}, Pt);
}

bool TMyPolyBezier::CreationComplete(TMouseButton, const TPoint& Pt) {
    int n = PointCount();
    if (n <= 3) return false;
    TMyPoint last, beforeLast;
    GetZoomedPoint(n - 1, last);
    GetZoomedPoint(n - 2, beforeLast);
    if (last != beforeLast) return false;
    FPoints.pop_back();
    n = PointCount();
    if (n == 4) return true;
    if (n < 5) return false;
    const int r = (n - 1) % 3;
    if (r != 0)
        for (int i = 0; i < 3 - r; ++i) AddZoomedPoint(PointToMyPoint(Pt));
    return true;
}

// ---- editing

std::vector<TMyPoint> TMyPolyBezier::ZoomedPointsAfterDrag(int Index, const TMyPoint& FromPt,
                                                           const TMyPoint& ToPt) const {
    std::vector<TMyPoint> z(FPoints.size());
    for (size_t i = 0; i < z.size(); ++i) GetZoomedPoint(static_cast<int>(i), z[i]);
    const int n = static_cast<int>(z.size());
    if (Index < 0 || Index >= n) return z;
    const Extended dx = static_cast<Extended>(ToPt.x) - FromPt.x;
    const Extended dy = static_cast<Extended>(ToPt.y) - FromPt.y;
    auto shift = [&](int i) {
        TMyPoint& p = z[static_cast<size_t>(i)];
        p = {static_cast<float>(p.x + dx), static_cast<float>(p.y + dy)};
    };
    // The partner keeps its distance from the joint and turns by the angle the mouse swept
    // about it, so a tangent that was continuous stays so.
    auto turnPartner = [&](int Partner, int Joint) {
        const TMyPoint joint = z[static_cast<size_t>(Joint)];
        const float b = static_cast<float>(RotationAngle(this, FromPt, ToPt, joint));
        RotateMyPoint(z[static_cast<size_t>(Partner)], joint, z[static_cast<size_t>(Partner)], b);
    };
    if (!IsInteriorHandle(Index, n)) {
        shift(Index);
        return z;
    }
    switch (Index % 3) {
        case 2:   // control point arriving at joint Index + 1
            shift(Index);
            turnPartner(Index + 2, Index + 1);
            break;
        case 1:   // control point leaving joint Index - 1
            shift(Index);
            turnPartner(Index - 2, Index - 1);
            break;
        default:  // interior joint
            shift(Index - 1);
            shift(Index);
            shift(Index + 1);
            break;
    }
    return z;
}

void TMyPolyBezier::MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) {
    TMyShape::MoveHotPoint(FromPt, ToPt);
    const std::vector<TMyPoint> moved = ZoomedPointsAfterDrag(FHotIndex, FromPt, ToPt);
    // Only the points that moved are stored back, so the others do not pick up the rounding
    // of a trip through the zoom.
    for (int i = 0; i < PointCount(); ++i) {
        TMyPoint before;
        GetZoomedPoint(i, before);
        if (moved[static_cast<size_t>(i)] != before) SetZoomedPoint(i, moved[static_cast<size_t>(i)]);
    }
    std::string measure;
    UpdateMeasureInfo(measure);
    GetBoundsCentre(FRotateCentre);
}

}  // namespace dduv
