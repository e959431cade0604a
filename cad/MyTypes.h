// Value types of the component: float points and rectangles in unzoomed
// drawing units, integer point arrays for zoomed outlines, and index lists; and the
// enumerations that shapes and the control share (tools, styles, units, modes).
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

// ---- Enumerations shared by the shapes and the control ----
enum TDrawTool : int {
    SpLinkLine, SpSelecting, SpRotateSelecting, SpLine, SpRuleLine, SpPolyLine, SpRectangle,
    SpLinkPoint, SpLineLinkLine, SpEllipse, SpText, SpImage, SpPolygon, SpPolyBezier, SpElliArc,
    SpClose, SpPolylinePolygonPointRemoving, SpPolylinePolygonPointAdding
};
enum TArrowStyle { ANone, ALeft, ARight, ADouble };
enum TBkBitmapMode { Tiled, Stretch, Center, LeftTop };
enum TLinkLineDrawStyle { lldsHV, lldsFree };
enum TPageStyle { A0, A1, A2, A3, A4, A5, B3, B4, B5, CustomerPage };
enum TUnits { pixel, mm, cm, dm, m, inch };
enum TXYMode { Mode0, Mode1, Mode2, Mode3 };
enum TDragMode { dgHorz, dgVert, dgBoth };

// States of the mouse machine.
enum TMouseAction : unsigned char {
    maNone, maCreating, maSelecting, maRotateSelecting, maResizing, maDragging, maMovingInfo,
    maRotating, maRemovingPoint, maAddingPoint
};

}  // namespace dduv
