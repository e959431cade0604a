// TMyLinkLine: the connector of a diagram, a line whose two ends can be attached
// to link points of other shapes (by list position and link-point index) so that
// it follows them. In the lldsHV style its points are an orthogonal route that
// the control's router computes; in the lldsFree style it is a straight line.
#pragma once

#include <string>

#include "cad/shapes/MyLine.h"

namespace dduv {

class TMyLinkLine : public TMyLine {
    // The control and its shape list keep the attachments consistent with the list.
    friend class TDeDUV;
    friend struct TControlAccess;
    friend class TShapeList;
    friend struct TTestAccess;

public:
    explicit TMyLinkLine(TDeDUV* AOwner);

    std::string ClassName() const override { return "TMyLinkLine"; }

    // ---- Attachments by list position ----
    bool IsLinkLine() const override { return true; }
    void RemapPositions(const TPositionMap& Map) override;   // an end on a shape that leaves is freed
    bool DropLinkPoint(int Position, int Link) override;
    // Each end free (-1) or on a list position below Count: a loaded drawing is refused otherwise.
    bool LinkEndsWithin(int Count) const override;

    // ---- Virtual operations ----
    void MoveBy(double dx, double dy) override;
    void AfterCreate(const TPoint& StartPt, const TPoint& EndPt) override;
    void DrawHotPoints(TCanvas& Canvas) override;
    void DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt) override;
    TCursor CursorAt(int X, int Y) override;
    int HotPointAt(const TPoint& Pt) override;
    bool CreationComplete(TMouseButton Button, const TPoint& Pt) override;
    void MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) override;
    void DrawResizing(TCanvas& Canvas, const TPoint& AnchorPt, const TPoint& CurPt) override;
    void AssignShape(const TMyShape& Source) override;
    void Draw(TCanvas& Canvas) override;
    // The route's box with pen, hit band, handles, arrows, label and the hops over crossing
    // connectors: what the line's own points draw, wherever its ends are attached.
    bool GetZoomedExtent(TCanvas& Canvas, TPixelExtent& Extent) override;
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;

    // ---- Ends ----
    // The attached shape, or nil for a free end (also for a position outside the list).
    TMyShape* GetStartShape() const;
    TMyShape* GetEndShape() const;
    // The zoomed anchor of an end: the attached link point, or the line's own end point when
    // the end is free or its link point does not exist.
    TMyPoint GetStartPoint() const;
    TMyPoint GetEndPoint() const;
    bool StartAttached() const { return GetStartShape() != nullptr; }
    bool EndAttached() const { return GetEndShape() != nullptr; }
    // The attachments as list position and link-point index of the attached shape (-1: free).
    int StartShape() const { return FStartShape; }
    int StartLink() const { return FStartLink; }
    int EndShape() const { return FEndShape; }
    int EndLink() const { return FEndLink; }

    // ---- Route geometry ----
    // 1 for a horizontal segment (ties included), 2 for a vertical one.
    static int SegmentDirection(const TMyPoint& A, const TMyPoint& B);
    // The middle of A-B along the segment's axis, keeping A's other coordinate.
    static TMyPoint AxisMidpoint(const TMyPoint& A, const TMyPoint& B);
    // Drops repeated points and straightens nearly collinear corners (run before drawing);
    // true when it changed the route.
    bool TidyRoute();

    // ---- Published properties ----
    TLinkLineDrawStyle LinkLineDrawStyle() const { return FLinkLineDrawStyle; }
    void SetLinkLineDrawStyle(TLinkLineDrawStyle v);
    // True while the whole route follows attached shapes; a hand edit of the route clears it.
    bool AutoRoute() const { return FAutoRoute; }
    void SetAutoRoute(bool v) { FAutoRoute = v; Changed(); }
    // Radius of the hops drawn where the line crosses another, pixels at zoom 1.
    int HopRadius() const { return FHopRadius; }
    void SetHopRadius(int v) { FHopRadius = v; Changed(); }

private:
    void SetStartShape(int v) { FStartShape = v; }
    void SetStartLink(int v) { FStartLink = v; }
    void SetEndShape(int v) { FEndShape = v; }
    void SetEndLink(int v) { FEndLink = v; }

    // ---- Fields, in declaration order ----
    int FEndShape = -1;
    int FEndLink = -1;
    TLinkLineDrawStyle FLinkLineDrawStyle = lldsHV;
    int FStartShape = -1;
    int FStartLink = -1;
    bool FAutoRoute = true;   // the whole route follows attached shapes; False after a hand edit
    int FHopRadius = 8;       // crossing hops, pixels at zoom 1

    // The zoomed route as dragging handle Handle by (dx, dy) leaves it, with the points that
    // keep stubs at attached ends in place; Moved receives the index of the moved point (a
    // point handle) or of the first point of the moved segment. False for a handle that does
    // not exist.
    bool DraggedRoute(int Handle, Extended dx, Extended dy, TArrMyPoint& Z, int& Moved) const;
    void DrawSegmentWithHops(TCanvas& Canvas, const TMyPoint& A, const TMyPoint& B);
    void DrawHop(TCanvas& Canvas, const TMyPoint& C, int H);
    TMyPoint AnchorOf(int ShapePosition, int Link, int OwnPoint) const;
};

}  // namespace dduv
