// Polygon regions with the winding or alternate fill rule: point test, fill and clip.
#pragma once

#include <memory>
#include <vector>

#include "Types.h"

class QPolygon;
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
    // works on the outline itself).
    const QRegion& Region() const;


private:
    std::unique_ptr<QPolygon> FPolygon;
    TPolyFillMode FMode = ALTERNATE;
    mutable std::unique_ptr<QRegion> FRegion;
};

}  // namespace dduv
