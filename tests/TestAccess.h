// TTestAccess: the one way tests reach the control's and the shapes' internal state.
// The library declares it a friend of TDeDUV, TMyShape and the shape kinds; only tests
// define it, so no host program can use it.
#pragma once

#include "cad/control/DeDUV.h"

namespace dduv {

struct TTestAccess {
    // ---- The control's internal state ----

    // (control accessors go here)

    // ---- Shape fields ----

    // (shape accessors go here)
};

}  // namespace dduv
