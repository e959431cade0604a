// The two small markers of a diagram, both squares of fixed size built around the
// press point: TMyLinkPoint, a cross with no link points of its own, and
// TMyLineLinkLine, a junction drawn as a dot with one link point at its centre,
// where link lines branch. Dropped on a link line, a junction splits it.
#pragma once

#include <string>

#include "cad/shapes/MyRectangle.h"

namespace dduv {

class TMyLinkPoint : public TMyRectangle {
public:
    using TMyRectangle::TMyRectangle;

    std::string ClassName() const override { return "TMyLinkPoint"; }

    void DrawCreating(TCanvas& Canvas, const TPoint& StartPt, const TPoint& EndPt) override;
    int HotPointAt(const TPoint& Pt) override;   // no handles: the marker cannot be resized
    void AddPoint(const TPoint& Pt) override;
    void AssignShape(const TMyShape& Source) override;
    void Draw(TCanvas& Canvas) override;
    void LoadFromStream(TStream& Stream) override;   // Size follows the base record
    void SaveToStream(TStream& Stream) override;

    // Side of the square in pixels at zoom 1; a new value applies to markers made afterwards.
    unsigned char Size() const { return FSize; }
    void SetSize(unsigned char v) { FSize = v; }

protected:
    unsigned char FSize = 8;

    // The zoomed corners 0 and 2, rounded: the box the dot of a junction fills.
    TRect DotBox() const;
};

class TMyLineLinkLine : public TMyLinkPoint {
public:
    using TMyLinkPoint::TMyLinkPoint;

    std::string ClassName() const override { return "TMyLineLinkLine"; }

    void AfterCreate(const TPoint& StartPt, const TPoint& EndPt) override;
    void DrawHotPoints(TCanvas& Canvas) override;
    void AddPoint(const TPoint& Pt) override;
    void Draw(TCanvas& Canvas) override;
};

}  // namespace dduv
