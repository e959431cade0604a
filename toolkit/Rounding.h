// The one rounding rule of the system: to the nearest integer, halves to the
// even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Integer division is C++'s
// own, which truncates toward zero.
//
// Conversions saturate: a value beyond the integer's range gives its nearest end, and
// a NaN gives 0. Numbers from streams and hosts can be anything, and a float-to-integer
// conversion out of range would be undefined behaviour.
#pragma once

#include <cmath>
#include <limits>

namespace dduv {

template <typename Int>
Int SaturatedRound(long double x) {
    if (std::isnan(x)) return 0;
    // rintl rounds in the current mode exactly as nearbyintl does; it only may raise the
    // inexact flag, which nothing here reads, and it is a single instruction where
    // nearbyintl saves and restores the floating-point environment around it.
    const long double r = std::rintl(x);
    // Both ends are powers of two (less one for the top), exactly representable here.
    if (r >= static_cast<long double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    if (r <= static_cast<long double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    return static_cast<Int>(r);
}

inline int RoundToInt(long double x) { return SaturatedRound<int>(x); }
inline long long RoundToInt64(long double x) { return SaturatedRound<long long>(x); }

// Sums and differences of pixel positions saturate the same way: a far shape's positions,
// and a mouse a host sends anywhere, sit at the ends of int, where plain int arithmetic
// would overflow. The exact result is formed in 64 bits and held to int's range.
inline int SaturatedInt(long long x) {
    if (x > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (x < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(x);
}
inline int SaturatedAdd(int a, int b) { return SaturatedInt(static_cast<long long>(a) + b); }
inline int SaturatedSub(int a, int b) { return SaturatedInt(static_cast<long long>(a) - b); }


}  // namespace dduv
