// The rounding helper: ties to even, and saturation for values no integer holds.
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "toolkit/Rounding.h"

namespace dduv {
namespace {

TEST(Rounding, TiesGoToEvenAndOutOfRangeValuesSaturate) {
    constexpr long double inf = std::numeric_limits<long double>::infinity();
    const struct {
        long double In;
        int Out;
    } cases[] = {
        {2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {0.49L, 0},
        {1e10L, INT_MAX}, {-1e10L, INT_MIN}, {2147483647.4L, INT_MAX}, {-2147483648.4L, INT_MIN},
        {inf, INT_MAX}, {-inf, INT_MIN}, {std::numeric_limits<long double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.In), c.Out) << static_cast<double>(c.In);
    EXPECT_EQ(RoundToInt64(1e30L), LLONG_MAX);
    EXPECT_EQ(RoundToInt64(-inf), LLONG_MIN);
    EXPECT_EQ(RoundToInt64(-3.5L), -4);
}

}  // namespace
}  // namespace dduv
