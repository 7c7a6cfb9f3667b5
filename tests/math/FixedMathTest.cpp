// fixed_math: how the constants are derived, the mended square root of the largest values and
// the shapes of floor, ceiling, modulo and the angle functions.
#include "math/FixedMath.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using Raw = Fixed::Raw;

TEST(FixedMath, ConstantsComeFromTheNearestFloats)
{
    const double pi = 3.14159265358979323846;
    EXPECT_EQ(FixedPi, Fixed(static_cast<float>(pi)));
    EXPECT_EQ(FixedTwoPi, Fixed::Multiply(Fixed(2.0), FixedPi));
    EXPECT_EQ(FixedHalfPi, Fixed::Multiply(Fixed(0.5), FixedPi));
    EXPECT_EQ(FixedQuarterPi, Fixed::Multiply(Fixed(0.25), FixedPi));
    EXPECT_EQ(FixedTwoOverPi, Fixed(static_cast<float>(2.0 / pi)));
    EXPECT_EQ(FixedDegreesPerRadian, Fixed(static_cast<float>(180.0 / pi)));
    EXPECT_EQ(FixedRadiansPerDegree, Fixed(static_cast<float>(pi / 180.0)));
    EXPECT_EQ(FixedMaxValue.GetRaw(), INT64_MAX);
}

// From 2147483647.0 up the start value x + 1.0 used to wrap and the root came out near
// -46340.95.
TEST(FixedMath, SqrtOfTheLargestValuesIsPositive)
{
    const Fixed maxint = fixed_math::maxint();
    const double root = fixed_math::sqrt(maxint).ToDouble();
    EXPECT_NEAR(root, std::sqrt(2147483647.0), 1e-9);
    EXPECT_NEAR(fixed_math::sqrt(fixed_math::maxflt()).ToDouble(), std::sqrt(2147483648.0), 1e-9);
    // The largest value below the mended range keeps its original result.
    const Fixed below = Fixed::FromRaw(maxint.GetRaw() - 1);
    EXPECT_NEAR(fixed_math::sqrt(below).ToDouble(), std::sqrt(below.ToDouble()), 1e-9);
}

TEST(FixedMath, SqrtRangesMeet)
{
    // The edges of the three ranges; each result is close to the true root.
    for (const Raw raw :
         {Raw(1) << 32, (Raw(1) << 32) + 1, (Raw(32768) << 32) - 1, Raw(32768) << 32})
    {
        const Fixed x = Fixed::FromRaw(raw);
        EXPECT_NEAR(fixed_math::sqrt(x).ToDouble(), std::sqrt(x.ToDouble()), 1e-5) << raw;
    }
    EXPECT_EQ(fixed_math::sqrt(Fixed::FromRaw(INT64_MIN)), Fixed(0));
}

TEST(FixedMath, FloorAndCeilOnEveryKindOfValue)
{
    struct Case
    {
        Raw x, floor, ceil;
    };
    const Case cases[] = {
        {0x2'80000000, 0x2'00000000, 0x3'00000000},    // 2.5
        {0x2'00000000, 0x2'00000000, 0x2'00000000},    // 2.0
        {-0x2'00000000, -0x2'00000000, -0x2'00000000}, // -2.0
        {1, 0, 0x1'00000000},                          // smallest positive
        {-1, -0x1'00000000 - 1, -0x1'00000000},        // largest negative
        {INT64_MAX, 0x7FFFFFFF'00000000, INT64_MIN},   // ceiling wraps
        {INT64_MIN + 1, INT64_MAX, INT64_MIN},         // floor wraps
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(fixed_math::floor(Fixed::FromRaw(c.x)).GetRaw(), c.floor) << c.x;
        EXPECT_EQ(fixed_math::ceil(Fixed::FromRaw(c.x)).GetRaw(), c.ceil) << c.x;
    }
}

TEST(FixedMath, MinMaxAbs)
{
    EXPECT_EQ(fixed_math::min(Fixed(-1), Fixed(2)), Fixed(-1));
    EXPECT_EQ(fixed_math::max(Fixed(-1), Fixed(2)), Fixed(2));
    EXPECT_EQ(fixed_math::abs(Fixed(-3)), Fixed(3));
    EXPECT_EQ(fixed_math::abs(Fixed::FromRaw(INT64_MIN)).GetRaw(), INT64_MIN);
}

TEST(FixedMath, ModWithZeroGivesTheValue)
{
    EXPECT_EQ(fixed_math::mod(Fixed(7.25), Fixed(0)), Fixed(7.25));
    // 7 / -2 is -3.5, whose floor lies one raw unit below -4: the result is 2 raw units below -1.
    EXPECT_EQ(fixed_math::mod(Fixed(7), Fixed(-2)).GetRaw(), -0x1'00000000 - 2);
}

TEST(FixedMath, AngleFunctionsStayNearTheTrueValues)
{
    for (int i = -400; i <= 400; ++i)
    {
        const Fixed x = Fixed(i) / 50;
        const double v = x.ToDouble();
        EXPECT_NEAR(fixed_math::sin(x).ToDouble(), std::sin(v), 2e-3) << v;
        EXPECT_NEAR(fixed_math::cos(x).ToDouble(), std::cos(v), 2e-3) << v;
        EXPECT_NEAR(fixed_math::atan2(x, Fixed(1)).ToDouble(), std::atan2(v, 1.0), 1.2e-2) << v;
        EXPECT_NEAR(fixed_math::atan2(Fixed(-1), x).ToDouble(), std::atan2(-1.0, v), 1.2e-2) << v;
    }
    EXPECT_EQ(fixed_math::atan(Fixed(1)), fixed_math::atan2(Fixed(1), Fixed(1)));
    EXPECT_NEAR(fixed_math::asin(Fixed(0.5)).ToDouble(), std::asin(0.5), 1e-2);
    EXPECT_NEAR(fixed_math::acos(Fixed(0.5)).ToDouble(), std::acos(0.5), 1e-2);
    EXPECT_EQ(fixed_math::acos(Fixed(-2)), FixedPi);
}
} // namespace
