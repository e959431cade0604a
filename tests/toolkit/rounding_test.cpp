// The rounding helper: ties to even, and saturation for values no integer holds.
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "toolkit/Rounding.h"
#include "toolkit/Types.h"

namespace dduv {
namespace {

// Checks the conversion to integers and the pixel arithmetic at their limits, with tables that
// pair inputs with expected results. A value halfway between two integers goes to the even one, so
// 2.5 gives 2 and 3.5 gives 4. Results beyond the range stop at the nearest limit instead of
// wrapping, and a NaN gives 0.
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

TEST(Rounding, PixelSumsAndDifferencesSaturate) {
    const struct {
        int A, B, Sum, Difference;
    } cases[] = {
        {INT_MAX, 1, INT_MAX, INT_MAX - 1}, {INT_MIN, 1, INT_MIN + 1, INT_MIN},
        {INT_MAX, INT_MIN, -1, INT_MAX},    {INT_MIN, INT_MAX, -1, INT_MIN},
        {-5, 3, -2, -8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatedAdd(c.A, c.B), c.Sum) << c.A << " + " << c.B;
        EXPECT_EQ(SaturatedSub(c.A, c.B), c.Difference) << c.A << " - " << c.B;
    }
    // The true width is 4294967295, which no int holds; plain wrapping would make it -1, and the
    // rectangle would look empty.
    const TRect everything{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_EQ(everything.Width(), INT_MAX);
    EXPECT_EQ(everything.Height(), INT_MAX);
    EXPECT_EQ(SaturatedInt(LLONG_MIN), INT_MIN);
}

}  // namespace
}  // namespace dduv
