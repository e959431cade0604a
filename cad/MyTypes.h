// Value types of the component: float points and rectangles in unzoomed
// drawing units, integer point arrays for zoomed outlines, and index lists.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/Types.h"

namespace dduv {

struct TMyPoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const TMyPoint&, const TMyPoint&) = default;
};

struct TMyRect {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    friend bool operator==(const TMyRect&, const TMyRect&) = default;
};

// A growable array of float points.
using TArrMyPoint = std::vector<TMyPoint>;
using TArrPoint = std::vector<TPoint>;
using TMyShapeNo = std::vector<std::int32_t>;

class TMyShape;
using TArrMyShape = std::vector<TMyShape*>;

}  // namespace dduv
