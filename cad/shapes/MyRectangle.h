// The rectangle family: TMyRectangle, a box held as its four corners (stored
// already rotated, in the order first corner, same-row corner, opposite corner,
// same-column corner) that is sized by any corner without turning inside out;
// TMyEllipse, the ellipse inscribed in such a box. The box's corner model,
// handles, hit test, centre, previews and sizing are the base of the text,
// image, group and link-point kinds as well.
#pragma once

#include <string>

#include "cad/shapes/MyShape.h"

namespace dduv {

// Number of points of the ellipse outline: every 5 degrees, the last repeating the first.
constexpr int kEllipseOutlineCount = 73;

// The ellipse outline about (X0, Y0) with half-axes A (along the shape's own x) and B (along
// its own y), turned by Angle: kEllipseOutlineCount points starting below the centre in the
// shape's frame, each rounded.
TArrPoint EllipseOutline(Extended X0, Extended Y0, Extended A, Extended B, float Angle);

class TMyRectangle : public TMyShape {
public:
    explicit TMyRectangle(TDeDUV* AOwner) : TMyShape(AOwner) {}

    std::string ClassName() const override { return "TMyRectangle"; }
    bool IsRectangleFamily() const override { return true; }

    // ---- Virtual operations ----
    void DrawDragOutline(TCanvas& Canvas, const TPoint& FromPt, const TPoint& ToPt) override;
    void DrawHotPoints(TCanvas& Canvas) override;
    void DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt) override;
    void UpdateMeasureInfo(std::string& S) override;
    void GetMeasureText(const TPoint& P1, const TPoint& P2, std::string& S) override;
    int HotPointAt(const TPoint& Pt) override;
    bool ContainsPoint(TCanvas& Canvas, const TPoint& Pt) override;
    bool CreationComplete(TMouseButton Button, const TPoint& Pt) override;
    void DrawRotating(TCanvas& Canvas, const TMyPoint& Centre, Extended AAngle) override;
    void MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) override;
    void DrawResizing(TCanvas& Canvas, const TPoint& AnchorPt, const TPoint& CurPt) override;
    void AddPoint(const TPoint& Pt) override;
    void Draw(TCanvas& Canvas) override;
    void GetRotateCentre(TMyPoint& C) override;
    void GetRotateCentreZoomed(TMyPoint& C) override;
    bool GetZoomedExtent(TCanvas& Canvas, TPixelExtent& Extent) override;

    // ---- Box geometry (unzoomed) ----
    // The intersection of the diagonals P0-P2 and P1-P3.
    TMyPoint Centre() const;
    // The box in the shape's own frame: the corners turned back by -Angle about Centre().
    TMyRect UnrotatedBox() const;

protected:
    // The box filled with the brush and gradient and outlined with the pen (no Info label).
    void DrawBox(TCanvas& Canvas);
    // The four zoomed corners, each rounded.
    void RoundedZoomedCorners(TPoint (&Corners)[4]) const;
    // The side lengths P0-P1 and P1-P2 in drawing pixels, each rounded.
    void SideLengths(int& A, int& B) const;
    // Area measurement text for an area of Q square drawing pixels, in the control's unit.
    std::string AreaText(Extended Q) const;
    bool HasCorners() const { return PointCount() >= 4; }
    // The four corners as drawn (a missing one counts as the origin, as drawing takes it),
    // with the pen and handles around them, and the label.
    void AddBoxExtent(TCanvas& Canvas, TPixelExtent& Extent);
};

class TMyEllipse : public TMyRectangle {
public:
    using TMyRectangle::TMyRectangle;

    std::string ClassName() const override { return "TMyEllipse"; }

    void DrawDragOutline(TCanvas& Canvas, const TPoint& FromPt, const TPoint& ToPt) override;
    void DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt) override;
    void UpdateMeasureInfo(std::string& S) override;
    void Draw(TCanvas& Canvas) override;
    bool GetZoomedExtent(TCanvas& Canvas, TPixelExtent& Extent) override;

    // The outline Draw fills and strokes: about the zoomed centre shifted by (dx, dy) screen pixels.
    TArrPoint ZoomedOutline(int dx = 0, int dy = 0) const;
};

}  // namespace dduv
