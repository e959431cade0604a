// Makes a new shape of the class that belongs to a drawing tool, or of a class
// named by its class name (the journal and streams copy shapes this way).
// Kinds that are not built yet give nullptr.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "cad/MyTypes.h"

namespace dduv {

class TDeDUV;
class TMyShape;

// A kind of shape: the class name that drawing files and the journal store, and its maker.
struct TShapeKind {
    const char* ClassName;
    std::unique_ptr<TMyShape> (*Make)(TDeDUV* AOwner);
};

// Every kind a stream may name, each once. Making by class name, reading drawings and the
// fuzz targets all take their kinds from here; the order is fixed (the shape fuzzer's corpus
// picks kinds by position).
std::span<const TShapeKind> ShapeKinds();

std::unique_ptr<TMyShape> CreateShapeOfTool(TDrawTool ATool, TDeDUV* AOwner);
std::unique_ptr<TMyShape> CreateShapeOfClass(const std::string& AClassName, TDeDUV* AOwner);

}  // namespace dduv
