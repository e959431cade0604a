// Fuzz target: LoadFromStream of each shape kind in each version. The first byte picks the
// kind, the second the version tag; the rest is the record. Reading may raise the toolkit's
// stream or name error and nothing else; whatever was read saves again.
#include <cstdint>
#include <iterator>
#include <string>

#include "cad/shapes/ShapeFactory.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ShapeKinds.h"
#include "tests/TestAccess.h"
#include "toolkit/Stream.h"
#include "toolkit/SysUtils.h"

using namespace dduv;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 2) return 0;
    TDeDUV& cad = fuzz::Control();
    const auto kinds = ShapeKinds();
    const TShapeKind& kind = kinds[Data[0] % kinds.size()];
    TTestAccess::ReadVersion(cad) = fuzz::kVersionTags[Data[1] % std::size(fuzz::kVersionTags)];
    std::unique_ptr<TMyShape> shape = kind.Make(&cad);
    TMemoryStream in;
    in.WriteBuffer(Data + 2, static_cast<std::int64_t>(Size - 2));
    in.SetPosition(0);
    try {
        shape->LoadFromStream(in);
    } catch (const EReadError&) {
    } catch (const EComponentError&) {
    }
    TMemoryStream out;
    shape->SaveToStream(out);
    return 0;
}
