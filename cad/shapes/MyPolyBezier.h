// TMyPolyBezier: a smooth curve of cubic Bezier segments joined end to end. The
// points are J0, C1, C2, J1, C3, C4, J2, ...: the start joint, then for every
// segment its two control points and its end joint (3k + 1 points for k
// segments). Drawn with the mouse, consecutive segments join smoothly, and
// dragging a control point turns its partner on the other side of the joint.
#pragma once

#include <string>
#include <vector>

#include "cad/shapes/MyShape.h"

namespace dduv {

// A press within this rounded distance of the drawn curve hits it.
constexpr int kBezierHitDistance = 10;

class TMyPolyBezier : public TMyShape {
public:
    explicit TMyPolyBezier(TDeDUV* AOwner) : TMyShape(AOwner) {}

    std::string ClassName() const override { return "TMyPolyBezier"; }

    // ---- Virtual operations ----
    void DrawDragOutline(TCanvas& Canvas, const TPoint& FromPt, const TPoint& ToPt) override;
    // Handles at every point, the tangent through each interior joint in grey, the Info handle.
    void DrawHotPoints(TCanvas& Canvas) override;
    // The curve so far, completed with copies of the mouse point: the last segment bends towards it.
    void DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt) override;
    int HotPointAt(const TPoint& Pt) override;
    bool ContainsPoint(TCanvas& Canvas, const TPoint& Pt) override;
    // A second press on the same spot ends the curve; the last segment is completed with
    // copies of the release point.
    bool CreationComplete(TMouseButton Button, const TPoint& Pt) override;
    void DrawRotating(TCanvas& Canvas, const TMyPoint& Centre, Extended AAngle) override;
    void MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) override;
    void DrawResizing(TCanvas& Canvas, const TPoint& AnchorPt, const TPoint& CurPt) override;
    // Appends Pt; every third point from the fourth on also makes a smooth joint.
    void AddPoint(const TPoint& Pt) override;
    void Draw(TCanvas& Canvas) override;

    static TMyPoint Midpoint(const TMyPoint& A, const TMyPoint& B);

    // The zoomed points after dragging handle Index from FromPt to ToPt (screen points): an
    // interior control point turns its partner about their joint by the angle the mouse swept,
    // an interior joint takes its two control points along, any other handle moves alone.
    std::vector<TMyPoint> ZoomedPointsAfterDrag(int Index, const TMyPoint& FromPt, const TMyPoint& ToPt) const;
};

}  // namespace dduv
