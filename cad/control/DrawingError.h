// The error a drawing file raises when it cannot be loaded: what is wrong and the
// byte offset (from the start of the drawing) at which it was found.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/SysUtils.h"

namespace dduv {

class EDrawingError : public EReadError {
public:
    EDrawingError(const std::string& What, std::int64_t Offset)
        : EReadError("Drawing cannot be loaded: " + What + " at byte " + std::to_string(Offset)), FOffset(Offset) {}
    std::int64_t Offset() const { return FOffset; }

private:
    std::int64_t FOffset;
};

}  // namespace dduv
