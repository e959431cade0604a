// Polygon regions with the winding or alternate fill rule: point test, fill and clip.
#pragma once

#include <memory>
#include <vector>

#include "Types.h"

class QPolygon;
class QRect;
class QRegion;

namespace dduv {

enum TPolyFillMode { ALTERNATE = 1, WINDING = 2 };

class TRegion {
public:
    TRegion();
    TRegion(const TPoint* Points, int Count, TPolyFillMode Mode);
    explicit TRegion(const TRect& R);
    ~TRegion();
    TRegion(const TRegion&);
    TRegion& operator=(const TRegion&);

    // Pixel (X, Y) inside: a square's left and top boundary pixels are inside, right and bottom outside.
    bool PtInRegion(int X, int Y) const;
    bool IsEmpty() const;
    TRect BoundingRect() const;
    // The pixels as rectangles; a polygon region builds them on first use (the point test
    // works on the outline itself). Outlines can reach far beyond anything drawn, so this
    // form covers a window of +-RasterWindow pixels about the origin only.
    const QRegion& Region() const;
    // The pixels within Bounds: what filling and clipping on a target of that size need,
    // built only over the rows of Bounds however far the outline reaches.
    const QRegion& RegionWithin(const QRect& Bounds) const;
    // The rectangles of RegionWithin(Bounds), appended to Out without building the region
    // (an outline is scanned straight into them): for filling many small regions once each.
    void RectsWithin(const QRect& Bounds, std::vector<QRect>& Out) const;
    static constexpr int RasterWindow = 1 << 20;

private:
    std::unique_ptr<QPolygon> FPolygon;
    TPolyFillMode FMode = ALTERNATE;
    mutable std::unique_ptr<QRegion> FRegion;
    mutable std::unique_ptr<QRect> FWithinBounds;   // the bounds FWithin was built for
    mutable std::unique_ptr<QRegion> FWithin;
};

}  // namespace dduv
