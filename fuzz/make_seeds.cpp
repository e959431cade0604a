// Writes the fuzzers' seed corpus: the test suite's sample drawing (and an empty one) for
// the drawing loader, and every shape of that drawing as a record of its kind in "XP.a"
// for the shape fuzzer. Usage: make_seeds DRAWING_DIR SHAPE_DIR
#include <cstdio>
#include <iterator>
#include <string>

#include "cad/sample_drawing.h"
#include "cad/shapes/ShapeFactory.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ShapeKinds.h"
#include "toolkit/Stream.h"

using namespace dduv;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DRAWING_DIR SHAPE_DIR\n", argv[0]);
        return 2;
    }
    fuzz::StartApplication();
    const std::string drawings = argv[1], shapes = argv[2];
    TDeDUV cad;
    TMemoryStream empty;
    cad.SaveToStream(empty);
    empty.SaveToFile(drawings + "/empty.dduv");
    testing::BuildDrawing(cad);
    TMemoryStream sample;
    cad.SaveToStream(sample);
    sample.SaveToFile(drawings + "/sample.dduv");
    int current = 0;
    while (std::string(fuzz::kVersionTags[current]) != "XP.a") ++current;
    for (int i = 0; i < cad.ShapeCount(); ++i) {
        TMyShape* s = cad.ShapeAt(i);
        const auto kinds = ShapeKinds();
        int kind = 0;
        while (kinds[static_cast<size_t>(kind)].ClassName != s->ClassName()) ++kind;
        TMemoryStream record;
        const std::uint8_t head[2] = {static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(current)};
        record.WriteBuffer(head, 2);
        s->SaveToStream(record);
        record.SaveToFile(shapes + "/" + s->ClassName() + "_" + std::to_string(i) + ".rec");
    }
    return 0;
}
