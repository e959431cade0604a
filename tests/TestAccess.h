// TTestAccess: the one way tests reach the control's and the shapes' internal state.
// The library declares it a friend of TDeDUV, TMyShape and the shape kinds; only tests
// define it, so no host program can use it.
#pragma once

#include "cad/control/DeDUV.h"

namespace dduv {

struct TTestAccess {
    // ---- The control's internal state ----

    // Writable where a test sets up a state no host operation reaches.
    static bool& Busy(TDeDUV& c) { return c.FBusy; }
    static unsigned char& MouseAction(TDeDUV& c) { return c.FMouseAction; }
    static TMyShape*& CurrentShape(TDeDUV& c) { return c.FCurrentShape; }
    static TMyShape*& SelectedChild(TDeDUV& c) { return c.FSelectedChild; }
    static std::string& ReadVersion(TDeDUV& c) { return c.FReadVersion; }
    static int& CurrentLayer(TDeDUV& c) { return c.FCurrentLayer; }
    static int NextLayerId(const TDeDUV& c) { return c.FNextLayerId; }
    static TPoint CurPoint(const TDeDUV& c) { return c.FCurPoint; }
    static int HighlightHotIndex(const TDeDUV& c) { return c.FHighlightHotIndex; }
    static TShapeList& ShapeList(TDeDUV& c) { return c.FShapes; }

    // ---- Shape fields ----

    // (shape accessors go here)
};

}  // namespace dduv
