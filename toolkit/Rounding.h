// The one rounding rule of the system: to the nearest integer, halves to the
// even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Integer division is C++'s
// own, which truncates toward zero.
#pragma once

#include <cmath>

namespace dduv {

inline int RoundToInt(long double x) { return static_cast<int>(std::nearbyintl(x)); }
inline long long RoundToInt64(long double x) { return static_cast<long long>(std::nearbyintl(x)); }

}  // namespace dduv
