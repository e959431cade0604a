// The line family: TMyLine, an open chain of straight segments with optional
// filled arrowheads at either end; TMyPolyLine, the same drawn with any number
// of points and no arrowheads at first; TMyPolygon, a closed and filled
// polyline whose last stored point repeats the first.
#pragma once

#include <optional>
#include <string>

#include "cad/shapes/MyShape.h"

namespace dduv {

// Half-width in pixels of the band around a segment that still counts as a hit.
constexpr int kLineHitBand = 8;

class TMyLine : public TMyShape {
public:
    explicit TMyLine(TDeDUV* AOwner);

    std::string ClassName() const override { return "TMyLine"; }

    // ---- Virtual operations ----
    void DrawDragOutline(TCanvas& Canvas, const TPoint& FromPt, const TPoint& ToPt) override;
    void DrawHotPoints(TCanvas& Canvas) override;
    void DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt) override;
    void UpdateMeasureInfo(std::string& S) override;
    int HotPointAt(const TPoint& Pt) override;
    bool ContainsPoint(TCanvas& Canvas, const TPoint& Pt) override;
    bool CreationComplete(TMouseButton Button, const TPoint& Pt) override;
    void DrawRotating(TCanvas& Canvas, const TMyPoint& Centre, Extended AAngle) override;
    void MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) override;
    void DrawResizing(TCanvas& Canvas, const TPoint& AnchorPt, const TPoint& CurPt) override;
    void AssignShape(const TMyShape& Source) override;
    void Draw(TCanvas& Canvas) override;
    bool GetZoomedExtent(TCanvas& Canvas, TPixelExtent& Extent) override;
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;

    // ---- Arrowheads ----
    // One filled arrowhead whose tip lies at EndPt (zoomed) and which points away from FromPt.
    void DrawArrowHead(TCanvas& Canvas, const TMyPoint& EndPt, const TMyPoint& FromPt);
    // The unrounded triangle DrawArrowHead fills: the tip pulled back by ArrowOffset screen
    // pixels towards FromPt, and the two barb ends.
    void ArrowHeadPoints(const TMyPoint& EndPt, const TMyPoint& FromPt, TMyPoint& Tip, TMyPoint (&Barbs)[2]) const;

    // ---- Hit test ----
    // The band test of ContainsPoint; Index receives the number of the second point of the
    // segment hit (inserting a point there splits that segment). -1 with fewer than two points.
    bool SegmentAt(int& Index, const TPoint& Pt);

    // ---- Published properties (setters only store) ----
    int ArrowAngle() const { return FArrowAngle; }
    void SetArrowAngle(int v) { FArrowAngle = v; Changed(); }
    unsigned char ArrowLength() const { return FArrowLength; }
    void SetArrowLength(unsigned char v) { FArrowLength = v; Changed(); }
    unsigned char ArrowOffset() const { return FArrowOffset; }
    void SetArrowOffset(unsigned char v) { FArrowOffset = v; Changed(); }
    TArrowStyle ArrowStyle() const { return static_cast<TArrowStyle>(FArrowStyle); }
    void SetArrowStyle(TArrowStyle v) { FArrowStyle = v; Changed(); }

protected:
    int FArrowAngle = 10;              // degrees between each barb and the line
    unsigned char FArrowLength = 30;   // barb length in pixels at zoom 1
    unsigned char FArrowOffset = 0;    // tip pulled back from the end, screen pixels
    unsigned char FArrowStyle = ANone;   // a TArrowStyle, in a byte beside the two above

    // Runs after MoveHotPoint has moved the dragged point and before the rotation centre is
    // recomputed; a dimension line re-derives its angle and length label here.
    virtual void AfterHotPointMoved() {}

    // The stroked chain and its arrowheads, drawn with a geometric pen that stays selected:
    // returns the pen that was selected before, for the caller to hand back when done.
    std::optional<TGeometricPen> DrawChainAndArrowHeads(TCanvas& Canvas);
    // The arrowheads at the line's ends, filled in its colour.
    void DrawArrowHeads(TCanvas& Canvas);
    // The arrowheads, then the Info label.
    void DrawArrowHeadsAndInfo(TCanvas& Canvas);
    // The extent of the segments with their hit band, handles and arrowheads, and the label;
    // the points reach at least PointMargin pixels.
    void AddLineExtent(TCanvas& Canvas, TPixelExtent& Extent, Extended PointMargin = 0);
};

class TMyPolyLine : public TMyLine {
public:
    explicit TMyPolyLine(TDeDUV* AOwner);

    std::string ClassName() const override { return "TMyPolyLine"; }

    bool CreationComplete(TMouseButton Button, const TPoint& Pt) override;
};

class TMyPolygon : public TMyPolyLine {
public:
    using TMyPolyLine::TMyPolyLine;

    std::string ClassName() const override { return "TMyPolygon"; }

    void DrawHotPoints(TCanvas& Canvas) override;
    bool ContainsPoint(TCanvas& Canvas, const TPoint& Pt) override;
    bool CreationComplete(TMouseButton Button, const TPoint& Pt) override;
    void MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) override;
    void DrawResizing(TCanvas& Canvas, const TPoint& AnchorPt, const TPoint& CurPt) override;
    void Draw(TCanvas& Canvas) override;
    bool GetZoomedExtent(TCanvas& Canvas, TPixelExtent& Extent) override;
};

}  // namespace dduv
