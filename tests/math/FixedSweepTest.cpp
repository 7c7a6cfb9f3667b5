// Generated inputs through the fast fixed-point operations against their slow step-by-step
// definitions, compared to the raw bit.
#include "ReferenceArithmetic.h"
#include "SweepInputs.h"
#include "math/BigInt.h"
#include "math/Fixed.h"
#include "math/FixedMath.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr int kCount = 100000;

using Raw = Fixed::Raw;
// Takes the raw bits as they are, without scaling: Raw(1) << 32 becomes 1.0, while 1 is the
// smallest positive step.
Fixed F(Raw raw)
{
    return Fixed::FromRaw(raw);
}

// ASSERT ends the test at the first mismatch and prints the raw operands, so a failing pair can be
// replayed by itself.
TEST(FixedSweep, MultiplyMatchesShiftAndAdd)
{
    sweep::Inputs in(1);
    for (int i = 0; i < kCount; ++i)
    {
        const Raw a = in.Mixed();
        const Raw b = in.Mixed();
        ASSERT_EQ(Fixed::Multiply(F(a), F(b)).GetRaw(), reference::FixedMultiply(a, b))
            << a << " * " << b;
    }
}

// The divisor is not filtered, so if a zero is drawn, both sides have to agree on its result too.
TEST(FixedSweep, DivideMatchesRestoringDivision)
{
    sweep::Inputs in(2);
    for (int i = 0; i < kCount; ++i)
    {
        const Raw a = in.Mixed();
        const Raw b = in.Mixed();
        ASSERT_EQ(Fixed::Divide(F(a), F(b)).GetRaw(), reference::FixedDivide(a, b))
            << a << " / " << b;
    }
}

TEST(FixedSweep, IntOperandsMatchFixedOperands)
{
    sweep::Inputs in(3);
    for (int i = 0; i < kCount; ++i)
    {
        const Raw a = in.Mixed();
        // Half the draws take the upper 32 bits of a wide value, the others a number from 0 to
        // 2000. Subtracting 1000 on every third pass brings in small negative operands, down to
        // -1000.
        const int n = static_cast<int>(in.Next() % 2 ? in.AnyMagnitude() >> 32 : in.Next() % 2001) -
                      (i % 3 == 0 ? 1000 : 0);
        // The int overloads have to give the same bits as converting n to Fixed first, where n
        // becomes n * 2^32 in raw units.
        ASSERT_EQ((F(a) * n).GetRaw(), reference::FixedMultiply(a, Fixed(n).GetRaw()))
            << a << " * " << n;
        ASSERT_EQ((F(a) / n).GetRaw(), reference::FixedDivide(a, Fixed(n).GetRaw()))
            << a << " / " << n;
    }
    // The true quotient is 2^63 raw units, one more than Raw can hold, so this edge is checked
    // explicitly instead of being left to the draws.
    EXPECT_EQ((F(INT64_MIN) / -1).GetRaw(), reference::FixedDivide(INT64_MIN, Fixed(-1).GetRaw()));
}

TEST(FixedSweep, SqrtMatchesNewtonSteps)
{
    sweep::Inputs in(4);
    for (int i = 0; i < kCount; ++i)
    {
        // The mask clears the sign bit, so nine of ten inputs are zero or positive; every tenth is
        // passed on unmasked.
        const Raw x = i % 10 == 0 ? in.Mixed() : (in.AnyMagnitude() & INT64_MAX);
        ASSERT_EQ(fixed_math::sqrt(F(x)).GetRaw(), reference::FixedSqrt(x)) << x;
    }
}

// Below 2147483647.0 the unsigned start value is exactly the wrapping one, so the mended root
// equals the original definition there.
TEST(FixedSweep, SqrtStartIsUnchangedBelowTheOverflow)
{
    sweep::Inputs in(5);
    const Raw limit = Raw(0x7FFFFFFF) << 32;
    for (int i = 0; i < 2000; ++i)
    {
        // The remainder is below limit - 32768.0, so x runs from 32768.0 up to one raw unit below
        // 2147483647.0. Only the two forms of the reference are compared here, not
        // fixed_math::sqrt.
        const Raw x =
            (Raw(32768) << 32) +
            static_cast<Raw>(in.Next() % static_cast<std::uint64_t>(limit - (Raw(32768) << 32)));
        ASSERT_EQ(reference::FixedSqrt(x, true), reference::FixedSqrt(x, false)) << x;
    }
}

TEST(FixedSweep, SqrtOfTheLargestValuesIsTheRoot)
{
    sweep::Inputs in(6);
    // Starting one whole unit below 2147483647.0 puts draws on both sides of the point where the
    // start value would wrap.
    const Raw from = (Raw(0x7FFFFFFF) << 32) - (Raw(1) << 32);
    for (int i = 0; i < 20000; ++i)
    {
        // The modulo never reaches INT64_MAX itself, so the first pass supplies it.
        const Raw x =
            i == 0
                ? INT64_MAX
                : from + static_cast<Raw>(in.Next() % static_cast<std::uint64_t>(INT64_MAX - from));
        const Raw root = fixed_math::sqrt(F(x)).GetRaw();
        // The exact root in raw units is sqrt(x * 2^32).
        const long double exact = std::sqrt(static_cast<long double>(x) * 4294967296.0L);
        // A raw value is the number times 2^32, hence the factor under the root: 4.0 is 2^34 raw,
        // and sqrt(2^34 * 2^32) = 2^33, which is 2.0. The result may be off by two raw units, so
        // this is a closeness check and not a bit comparison.
        ASSERT_LE(std::fabs(static_cast<long double>(root) - exact), 2.0L) << x;
    }
}

TEST(FixedSweep, SinMatchesPolynomialSteps)
{
    sweep::Inputs in(7);
    for (int i = 0; i < kCount; ++i)
    {
        Raw x;
        // Three of four draws are reduced to 64.0 and moved down by 32.0, giving angles from -32.0
        // to just below 32.0, about five turns each way.
        if (i % 4 == 0)
            x = in.Mixed();
        else // mostly angles within a few turns
            x = static_cast<Raw>(in.Next() % (Raw(64) << 32)) - (Raw(32) << 32);
        ASSERT_EQ(fixed_math::sin(F(x)).GetRaw(), reference::FixedSin(x)) << x;
    }
}

TEST(FixedSweep, Atan2MatchesRationalSteps)
{
    sweep::Inputs in(8);
    for (int i = 0; i < kCount; ++i)
    {
        Raw y;
        Raw x;
        if (i % 4 == 0)
        {
            y = in.Mixed();
            x = in.Mixed();
        }
        else // coordinates of a world-sized scene
        {
            // Dropping 20 of 64 bits leaves at most 44, of which 32 are the fraction, so
            // coordinates stay within a few thousand units.
            y = (in.AnyMagnitude() >> 20);
            x = (in.AnyMagnitude() >> 20);
        }
        ASSERT_EQ(fixed_math::atan2(F(y), F(x)).GetRaw(), reference::FixedAtan2(y, x))
            << y << ", " << x;
    }
}

// The cast keeps the bit pattern of the high word, so a negative value arrives in two's
// complement: -1 becomes two words with all bits set.
reference::Int128 ToReference(const BigInt& v)
{
    return {v.low, static_cast<std::uint64_t>(v.high)};
}

TEST(FixedSweep, BigIntMatchesReference)
{
    sweep::Inputs in(9);
    for (int i = 0; i < 20000; ++i)
    {
        // The varying right shift spreads the high word over many sizes and keeps its sign.
        const BigInt a(in.Next(), in.Mixed() >> (in.Next() % 64));
        BigInt b(in.Next() >> (in.Next() % 64), in.Mixed() >> (in.Next() % 64));
        // Every fifth b is a sign-extended 64-bit value, so its high word is only 0 or -1.
        if (i % 5 == 0)
            b = BigInt(in.Mixed());
        const auto ra = ToReference(a);
        const auto rb = ToReference(b);
        // Shifts run from 0 to 127, which includes those of 64 and more, where bits cross a whole
        // word.
        const int shift = static_cast<int>(in.Next() % 128);
        ASSERT_TRUE(reference::Equal(ToReference(a + b), reference::Add(ra, rb)));
        ASSERT_TRUE(reference::Equal(ToReference(a - b), reference::Subtract(ra, rb)));
        ASSERT_TRUE(reference::Equal(ToReference(a * b), reference::Multiply(ra, rb)));
        ASSERT_TRUE(reference::Equal(ToReference(a << shift), reference::ShiftLeft(ra, shift)));
        ASSERT_TRUE(
            reference::Equal(ToReference(a >> shift), reference::ShiftRightArithmetic(ra, shift)));
        ASSERT_EQ(a < b, reference::Less(ra, rb));
        ASSERT_EQ(a >= b, !reference::Less(ra, rb));
        // Skipping comes after the other operators are checked, so a zero b still counts for them
        // and only the division is left out.
        if (b == BigInt())
            continue;
        // The restoring division ignores bit 127 of a magnitude: only the most negative value
        // has it, and no caller divides it.
        if (a == BigInt(0, INT64_MIN) || b == BigInt(0, INT64_MIN))
            continue;
        BigInt remainder;
        reference::Int128 refRemainder;
        ASSERT_TRUE(reference::Equal(ToReference(BigInt::Divide(a, b, &remainder)),
                                     reference::Divide(ra, rb, &refRemainder)));
        ASSERT_TRUE(reference::Equal(ToReference(remainder), refRemainder));
    }
}
} // namespace
