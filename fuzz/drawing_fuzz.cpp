// Fuzz target: the drawing loader. Any input either loads or raises EDrawingError; a
// drawing that loaded saves and loads again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cad/control/DrawingError.h"
#include "fuzz/FuzzSupport.h"
#include "toolkit/Stream.h"

using namespace dduv;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TDeDUV& cad = fuzz::Control();
    TMemoryStream in;
    in.WriteBuffer(Data, static_cast<std::int64_t>(Size));
    in.SetPosition(0);
    try {
        cad.LoadFromStream(in);
    } catch (const EDrawingError&) {
        return 0;
    }
    TMemoryStream again;
    cad.SaveToStream(again);
    again.SetPosition(0);
    try {
        cad.LoadFromStream(again);
    } catch (const EDrawingError& e) {
        std::fprintf(stderr, "a loaded drawing does not load again: %s\n", e.what());
        std::abort();
    }
    return 0;
}
