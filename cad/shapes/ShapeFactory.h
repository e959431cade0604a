// Makes a new shape of the class that belongs to a drawing tool, or of a class
// named by its class name (the journal and streams copy shapes this way).
// Kinds that are not built yet give nullptr.
#pragma once

#include <memory>
#include <string>

namespace dduv {

class TDeDUV;
class TMyShape;
enum TDrawTool : int;

std::unique_ptr<TMyShape> CreateShapeOfTool(TDrawTool ATool, TDeDUV* AOwner);
std::unique_ptr<TMyShape> CreateShapeOfClass(const std::string& AClassName, TDeDUV* AOwner);

}  // namespace dduv
