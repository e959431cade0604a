// What the fuzz targets share: a Qt application on the offscreen platform (bitmaps and
// fonts want one) and the one drawing control each process reads into.
#pragma once

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "cad/control/DeDUV.h"

namespace dduv::fuzz {

inline void StartApplication() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// One control for the whole run: loading is all or nothing, so whatever an input leaves
// behind is itself a drawing that loaded completely.
inline TDeDUV& Control() {
    static TDeDUV cad;
    return cad;
}

}  // namespace dduv::fuzz
