// Fixed: conversions at and beyond the edges of the range, mixed int operands, comparisons and
// the operand types the type refuses.
#include "math/Fixed.h"

#include "math/FixedMath.h"
#include "math/Vector2F.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace
{
using Raw = Fixed::Raw;

TEST(Fixed, ConversionFromDoubleTruncatesTowardZero)
{
    EXPECT_EQ(Fixed(1.5).GetRaw(), 0x1'80000000);
    EXPECT_EQ(Fixed(-1.5).GetRaw(), -0x1'80000000);
    // -2^-33 is half a raw unit: truncation gives 0, not -1.
    EXPECT_EQ(Fixed(-std::ldexp(1.0, -33)).GetRaw(), 0);
    EXPECT_EQ(Fixed(std::ldexp(3.0, -33)).GetRaw(), 1);
    EXPECT_EQ(Fixed(-std::ldexp(3.0, -33)).GetRaw(), -1);
    EXPECT_EQ(Fixed(2147483647.75).GetRaw(), 0x7FFFFFFF'C0000000);
    EXPECT_EQ(Fixed(-2147483647.75).GetRaw(), -0x7FFFFFFF'C0000000);
}

// Out of range, NaN and infinities would be undefined behaviour in a plain cast; a script can
// pass any of them.
TEST(Fixed, ConversionSaturatesOutsideTheRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Fixed(2147483648.0).GetRaw(), INT64_MAX);
    EXPECT_EQ(Fixed(1e300).GetRaw(), INT64_MAX);
    EXPECT_EQ(Fixed(inf).GetRaw(), INT64_MAX);
    EXPECT_EQ(Fixed(-2147483648.0).GetRaw(), INT64_MIN);
    EXPECT_EQ(Fixed(-2147483649.0).GetRaw(), INT64_MIN);
    EXPECT_EQ(Fixed(-inf).GetRaw(), INT64_MIN);
    EXPECT_EQ(Fixed(std::numeric_limits<double>::quiet_NaN()).GetRaw(), 0);
    EXPECT_EQ(Fixed(std::numeric_limits<float>::quiet_NaN()).GetRaw(), 0);
    EXPECT_EQ(Fixed(3e38f).GetRaw(), INT64_MAX);
}

TEST(Fixed, ToFloatRoundsThroughDouble)
{
    // 1 + 2^-24 + 2^-32 rounds to 1 + 2^-24 in double... then to float with a tie that goes
    // to even (1.0); a direct rounding to float would give 1 + 2^-23.
    const Fixed v = Fixed::FromRaw((Raw(1) << 32) + (Raw(1) << 8) + 1);
    EXPECT_EQ(v.ToDouble(), 1.0 + std::ldexp(1.0, -24) + std::ldexp(1.0, -32));
    EXPECT_EQ(v.ToFloat(), static_cast<float>(v.ToDouble()));
    EXPECT_EQ(Fixed::FromRaw(INT64_MIN).ToDouble(), -2147483648.0);
}

TEST(Fixed, RoundAndIntegerPartAtTheEdges)
{
    EXPECT_EQ(Fixed::FromRaw(INT64_MIN).ToInt(), INT32_MIN);
    EXPECT_EQ(Fixed::FromRaw(INT64_MAX).ToInt(), INT32_MAX);
    // floor(x + 0.5) wraps at the top like every other sum.
    EXPECT_EQ(Fixed::FromRaw(INT64_MAX).Round().GetRaw(), INT64_MIN);
    EXPECT_EQ(Fixed::FromRaw(INT64_MIN).Round().GetRaw(), INT64_MIN);
}

TEST(Fixed, ArithmeticWraps)
{
    const Fixed max = Fixed::FromRaw(INT64_MAX);
    const Fixed min = Fixed::FromRaw(INT64_MIN);
    EXPECT_EQ((max + Fixed::FromRaw(1)).GetRaw(), INT64_MIN);
    EXPECT_EQ((min - Fixed::FromRaw(1)).GetRaw(), INT64_MAX);
    EXPECT_EQ((-min).GetRaw(), INT64_MIN);
    EXPECT_EQ((min * -1).GetRaw(), INT64_MIN);
    EXPECT_EQ((min / -1).GetRaw(), INT64_MIN);
    EXPECT_EQ(Fixed::Divide(min, Fixed(-1)).GetRaw(), INT64_MIN);
    EXPECT_EQ(Fixed::Divide(min, Fixed::FromRaw(-1)).GetRaw(), 0); // -2^95 / -1 keeps low 64 bits
    EXPECT_EQ(FixedMulInt(Fixed(3), 7), Fixed(21));
    EXPECT_EQ(FixedDivInt(Fixed(7), 0), Fixed(0));
    EXPECT_EQ(FixedDivInt(Fixed(-7), 2).GetRaw(), Fixed::Divide(Fixed(-7), Fixed(2)).GetRaw());
}

TEST(Fixed, CompoundAssignmentsMatchOperators)
{
    Fixed a(5.25);
    a += Fixed(1);
    a -= Fixed(0.25);
    a *= Fixed(2);
    a /= Fixed(4);
    a *= 3;
    a /= 2;
    EXPECT_EQ(a, Fixed(4.5));
}

TEST(Fixed, ComparisonsAgainstIntAndFloat)
{
    const Fixed justAbove2 = Fixed::FromRaw(0x2'00000001);
    EXPECT_TRUE(justAbove2 > 2);
    EXPECT_TRUE(2 < justAbove2);
    EXPECT_TRUE(justAbove2 >= 2);
    EXPECT_FALSE(Fixed(2) != 2);
    // An int too large for a float is still compared exactly.
    EXPECT_FALSE(Fixed(16777216) >= 16777217);
    // Against a float: the float's truncated Fixed.
    EXPECT_TRUE(Fixed(0.1f) >= 0.1f);
    EXPECT_FALSE(Fixed::FromRaw(Fixed(0.1f).GetRaw() - 1) >= 0.1f);
    EXPECT_TRUE(Fixed(-1) < Fixed(0));
    EXPECT_EQ(Fixed(-3).Sign(), -1);
    EXPECT_EQ(Fixed(0).Sign(), 0);
    EXPECT_EQ(Fixed::FromRaw(1).Sign(), 1);
    EXPECT_TRUE(Fixed::FromRaw(-1).IsNegative());
    EXPECT_FALSE(Fixed(0).IsNonZero());
    EXPECT_TRUE(FixedAbsLess(Fixed(-1), Fixed(2)));
    EXPECT_FALSE(FixedAbsLess(Fixed(-2), Fixed(2)));
}

// Doubles, floats and wide integers must be converted on purpose: mixing them in would leave
// the exact arithmetic or cut values silently.
template <typename T>
concept MultipliesWith = requires(Fixed f, T v)
{
    f* v;
};
template <typename T>
concept AddsWith = requires(Fixed f, T v)
{
    f + v;
};
template <typename T>
concept ComparesLess = requires(Fixed f, T v)
{
    f < v;
};
static_assert(MultipliesWith<int>);
static_assert(!MultipliesWith<double>);
static_assert(!MultipliesWith<float>);
static_assert(!AddsWith<double>);
static_assert(!ComparesLess<double>);
static_assert(!std::is_convertible_v<double, Fixed>);
static_assert(!std::is_constructible_v<Fixed, long long>);
static_assert(!std::is_constructible_v<Fixed, unsigned>);
static_assert(std::is_convertible_v<int, Fixed>);
static_assert(sizeof(Fixed) == 8 && std::is_trivially_copyable_v<Fixed>);

TEST(Fixed, StoredAsLittleEndianRawValue)
{
    const Fixed v = Fixed::FromRaw(0x11223344'55667788);
    unsigned char bytes[8];
    __builtin_memcpy(bytes, &v, 8);
    EXPECT_EQ(bytes[0], 0x88);
    EXPECT_EQ(bytes[7], 0x11);
}
} // namespace

// Constants of simulation code may be computed at compile time, with the same bits.
static_assert(Fixed::Divide(Fixed(1), Fixed(3)).GetRaw() == 0x55555555);
static_assert((Fixed(-1) / Fixed(3)).GetRaw() == static_cast<Fixed::Raw>(0xFFFFFFFF'AAAAAAABull));
static_assert(Fixed::Divide(Fixed(5), Fixed(0)).GetRaw() == 0);
static_assert((Fixed(3) * Fixed(-0.5)).GetRaw() == static_cast<Fixed::Raw>(0xFFFFFFFE'80000000ull));

namespace
{
TEST(Fixed, WritesValueAndRawBits)
{
    std::ostringstream text;
    text << Fixed(-1.5) << ' ' << Vector2F(1, 2);
    EXPECT_EQ(
        text.str(),
        "-1.5 (raw 0xfffffffe80000000) (1 (raw 0x0000000100000000), 2 (raw 0x0000000200000000))");
}
} // namespace
