// The version tags the shape fuzzer chooses from (and the seed maker writes records in); the
// kinds come from ShapeKinds().
#pragma once

namespace dduv::fuzz {

inline constexpr const char* kVersionTags[] = {
    "XP.2", "XP.3", "XP.4", "XP.5", "XP.6", "XP.7", "XP.8", "XP.9", "XP.a", " XP.a ", "XP.?",
};

}  // namespace dduv::fuzz
