// BigInt: sign extension, mixed comparisons with 64-bit values and division at its edges.
#include "math/BigInt.h"

#include <gtest/gtest.h>

namespace
{
// BigInt(low, high) takes the low word first, so BigInt(0, 1) is 2^64. A single signed 64-bit
// argument must fill the high word with copies of its sign bit.
TEST(BigInt, SignExtendsSixtyFourBitValues)
{
    EXPECT_EQ(BigInt(std::int64_t(-1)).high, -1);
    EXPECT_EQ(BigInt(std::int64_t(-1)).low, ~std::uint64_t(0));
    EXPECT_EQ(BigInt(std::int64_t(5)).high, 0);
    // Comparisons with a 64-bit value on either side.
    EXPECT_TRUE(std::int64_t(-1) < BigInt(0, 0));
    EXPECT_TRUE(BigInt(0, 1) > std::int64_t(INT64_MAX));
    // The low words are equal here, so the values differ only if the comparison also looks at the
    // high word.
    EXPECT_TRUE(std::int64_t(7) != BigInt(7, 1));
    EXPECT_TRUE(BigInt(std::int64_t(-3)) <= std::int64_t(-3));
    EXPECT_TRUE(BigInt(std::int64_t(-3)) >= std::int64_t(-3));
}

TEST(BigInt, DivisionTruncatesAndKeepsTheDividendSign)
{
    BigInt remainder;
    // Truncation goes toward zero: -7 / 2 gives -3 with remainder -1, since -3 * 2 - 1 = -7.
    // Rounding down would give -4 and 1.
    EXPECT_EQ(BigInt::Divide(BigInt(std::int64_t(-7)), BigInt(std::int64_t(2)), &remainder),
              BigInt(std::int64_t(-3)));
    EXPECT_EQ(remainder, BigInt(std::int64_t(-1)));
    EXPECT_EQ(BigInt::Divide(BigInt(std::int64_t(7)), BigInt(std::int64_t(-2)), &remainder),
              BigInt(std::int64_t(-3)));
    EXPECT_EQ(remainder, BigInt(std::int64_t(1)));
    EXPECT_EQ(BigInt(std::int64_t(-9)) / std::int64_t(3), BigInt(std::int64_t(-3)));
    // The most negative value divided by -1 wraps to itself instead of trapping.
    const BigInt most(0, INT64_MIN);
    EXPECT_EQ(BigInt::Divide(most, BigInt(std::int64_t(-1)), &remainder), most);
    EXPECT_EQ(remainder, BigInt());
}

TEST(BigInt, ShiftsAndProductsWrap)
{
    const BigInt one(std::int64_t(1));
    EXPECT_EQ(one << 127, BigInt(0, INT64_MIN));
    // The right shift is arithmetic: bit 127 is copied into all the vacated places, leaving every
    // bit set, which is -1.
    EXPECT_EQ((one << 127) >> 127, BigInt(std::int64_t(-1)));
    EXPECT_EQ(BigInt(0, INT64_MIN) * BigInt(std::int64_t(-1)), BigInt(0, INT64_MIN));
    EXPECT_EQ(-BigInt(std::int64_t(5)), BigInt(std::int64_t(-5)));
    // The full low word overflows to 0 and must carry into the high word; the next line borrows
    // the other way.
    EXPECT_EQ(BigInt(~std::uint64_t(0), 0) + one, BigInt(0, 1));
    EXPECT_EQ(BigInt(0, 1) - one, BigInt(~std::uint64_t(0), 0));
    EXPECT_EQ(BigInt(0xF0, 0x0F) & BigInt(0x3C, 0x3C), BigInt(0x30, 0x0C));
    BigInt v(std::int64_t(3));
    // The compound operators run on one value: 3, -12, -10, -11, then -44 after the left shift and
    // -22 after the right shift.
    v *= BigInt(std::int64_t(-4));
    v += BigInt(std::int64_t(2));
    v -= BigInt(std::int64_t(1));
    v <<= 2;
    v >>= 1;
    EXPECT_EQ(v, BigInt(std::int64_t(-22)));
}
} // namespace
