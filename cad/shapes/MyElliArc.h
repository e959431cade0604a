// TMyElliArc: a curved figure defined by three points A (start), B (middle) and
// C (end). In circle mode it is the part of the circle through the three points
// that runs clockwise from A to C, drawn as a plain arc, as a chord (closed by a
// straight line) or as a sector (closed through the centre); chords and sectors
// are filled with the brush. In ellipse mode it is a conic arc from A to C whose
// tangent at A aims at B. Both curves are chains of short straight pieces that
// the shape computes itself; drawing, previews and the hit test all use them.
#pragma once

#include <string>

#include "cad/shapes/MyShape.h"

namespace dduv {

enum TArcMode : unsigned char { amCircle, amEllipse };
enum TArcStyle : unsigned char { asArc, asChord, asSector };

// A press within this rounded distance of the drawn curve hits it.
constexpr int kArcHitDistance = 20;
// Most pieces a curve is drawn with. An arc of a huge circle (three points nearly on one
// line) takes longer pieces instead of more, so that it stays a bounded amount of work.
constexpr int kMaxArcSteps = 20000;

// The circle through three pixels and the clockwise run along it from the first.
struct TCircleArc {
    double H = 0, K = 0;         // centre
    double Radius = 0;
    double Start = 0, End = 0;   // angles of the first and the last point, End >= Start
    double Step = 0;             // angle between consecutive points
    int Count = 0;               // points after the first
};

// False, leaving Arc as it was, when B = C or the three points lie on one line.
bool CircleArcThrough(const TPoint& A, const TPoint& B, const TPoint& C, TCircleArc& Arc);
// The points of the arc from A, closed as Style says: a chord back to the first point, a
// sector through the centre and back. Empty when there is no circle.
TArrPoint CircleArcOutline(const TPoint& A, const TPoint& B, const TPoint& C, TArcStyle Style);
// The conic arc from A to C whose tangent at A aims at B, ending exactly at C.
TArrPoint ConicArcOutline(const TPoint& A, const TPoint& B, const TPoint& C);

class TMyElliArc : public TMyShape {
public:
    explicit TMyElliArc(TDeDUV* AOwner) : TMyShape(AOwner) {}

    std::string ClassName() const override { return "TMyElliArc"; }

    // ---- Virtual operations ----
    void DrawDragOutline(TCanvas& Canvas, const TPoint& FromPt, const TPoint& ToPt) override;
    void DrawHotPoints(TCanvas& Canvas) override;
    // The curve with the mouse point standing in for the points not placed yet.
    void DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt) override;
    int HotPointAt(const TPoint& Pt) override;
    // Inside the triangle of the three points, or near the drawn curve.
    bool ContainsPoint(TCanvas& Canvas, const TPoint& Pt) override;
    bool CreationComplete(TMouseButton Button, const TPoint& Pt) override;
    void DrawRotating(TCanvas& Canvas, const TMyPoint& Centre, Extended AAngle) override;
    void MoveHotPoint(const TMyPoint& FromPt, const TMyPoint& ToPt) override;
    void DrawResizing(TCanvas& Canvas, const TPoint& AnchorPt, const TPoint& CurPt) override;
    void AssignShape(const TMyShape& Source) override;
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    void Draw(TCanvas& Canvas) override;
    // The mirrored arc is drawn from its new start: the end points change places.
    using TMyShape::FlipHorz;
    using TMyShape::FlipVert;
    void FlipHorz(const TMyPoint& Centre) override;
    void FlipVert(const TMyPoint& Centre) override;
    // The centre of the circle through the three points.
    void GetRotateCentre(TMyPoint& C) override;
    void GetRotateCentreZoomed(TMyPoint& C) override;

    // ---- Drawing ----
    void DrawCircleArc(TCanvas& Canvas, const TPoint (&Pts)[3], bool Fill);
    void DrawConicArc(TCanvas& Canvas, const TPoint (&Pts)[3]);
    // The three rounded zoomed points, completed when fewer are placed (C := B, B := A).
    void ArcPoints(TPoint (&Pts)[3]) const;

    // ---- Published properties (setters report the change; the host repaints) ----
    TArcMode ArcMode() const { return FArcMode; }
    void SetArcMode(TArcMode v) { FArcMode = v; Changed(); }
    TArcStyle ArcStyle() const { return FArcStyle; }
    void SetArcStyle(TArcStyle v) { FArcStyle = v; Changed(); }

private:
    TArcMode FArcMode = amCircle;
    TArcStyle FArcStyle = asArc;

    // The curve of the arc's mode through Pts, without fill.
    void DrawCurve(TCanvas& Canvas, const TPoint (&Pts)[3]);
    // The points the curve of the arc's mode is drawn through (a chord or sector closed).
    TArrPoint Outline(const TPoint (&Pts)[3]) const;
    void ExchangeEnds();
};

}  // namespace dduv
