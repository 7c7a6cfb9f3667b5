// The deterministic generator's sequence, its mode switch, the C library generator and the
// draws that must not fail on any arguments.
#include "util/Random.h"

#include "math/Fixed.h"
#include "util/FixedRandom.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{
// Read before any test runs: the generator's state and mode at process start. The state is
// constant-initialised, so it is in place before this dynamic initialiser.
const std::uint8_t g_modeAtStart = Random::GetMode();
const unsigned g_stateAtStart = []
{
    RandomModeScope deterministic(true);
    return Random::GetSeed("");
}();

// Leaves the process-wide mode and the deterministic state as each test found them.
class RandomTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedMode_ = Random::GetMode();
        RandomModeScope deterministic(true);
        savedSeed_ = Random::GetSeed("");
    }
    void TearDown() override
    {
        Random::SetMode(1);
        Random::SetSeed("", savedSeed_);
        Random::SetMode(savedMode_);
    }

private:
    std::uint8_t savedMode_ = 0;
    unsigned savedSeed_ = 0;
};

TEST_F(RandomTest, StartsInCLibraryModeWithTheFixedSeed)
{
    EXPECT_EQ(g_modeAtStart, 0);
    EXPECT_EQ(g_stateAtStart, Random::kInitialSeed);
    EXPECT_EQ(Random::kInitialSeed, 91648253u);
}

TEST_F(RandomTest, SequenceFromTheStartState)
{
    RandomModeScope deterministic(true);
    Random::SetSeed(VRIK_RANDOM_TAG("SET RANDOM SEED"), Random::kInitialSeed);
    const unsigned expected[] = {1551687913u, 65955083u,   3061301662u,
                                 4292321293u, 3358194305u, 3610417135u};
    for (const unsigned state : expected)
    {
        const double r = Random::NextDouble();
        EXPECT_EQ(Random::GetSeed(""), state);
        EXPECT_EQ(r, static_cast<double>(state) / 4294967291.0);
    }
}

// Without the correction step a negative difference wraps: the state is 5 more than the true
// congruential value.
TEST_F(RandomTest, NegativeDifferenceWrapsWithoutCorrection)
{
    RandomModeScope deterministic(true);
    Random::SetSeed("", 2);
    Random::NextDouble();
    const std::uint64_t trueValue = (std::uint64_t(2) * 1588635695u) % 4294967291u;
    EXPECT_EQ(Random::GetSeed(""), trueValue + 5);
}

// Four states lie above the modulus; their draws exceed 1 and GetInt can then return n itself
// (kept unclamped so every caller's sequence stays as it was).
TEST_F(RandomTest, StatesAboveTheModulusDrawSlightlyAboveOne)
{
    RandomModeScope deterministic(true);
    Random::SetSeed("", 3011026282u); // steps to 4294967295
    EXPECT_GT(Random::NextDouble(), 1.0);
    Random::SetSeed("", 3011026282u);
    EXPECT_EQ(Random::GetInt("", 10), 10);
}

TEST_F(RandomTest, NestedScopesRestoreTheOuterMode)
{
    Random::SetMode(0);
    {
        RandomModeScope outer(true);
        EXPECT_NE(Random::GetMode(), 0);
        {
            RandomModeScope inner(false);
            EXPECT_EQ(Random::GetMode(), 0);
            {
                RandomModeScope innermost(true);
                EXPECT_NE(Random::GetMode(), 0);
            }
            EXPECT_EQ(Random::GetMode(), 0);
        }
        EXPECT_NE(Random::GetMode(), 0);
    }
    EXPECT_EQ(Random::GetMode(), 0);
}

TEST_F(RandomTest, CLibraryModeLeavesTheDeterministicStateAlone)
{
    RandomModeScope deterministic(true);
    Random::SetSeed("", 1234);
    {
        RandomModeScope visual(false);
        EXPECT_EQ(Random::GetSeed(""), 0u);
        Random::SetSeed("", 99);
        Random::GetInt("", 100);
        Random::GetIntRange("", 1, 6);
        Fixed f;
        Random::GetFixedRaw(&f, "");
    }
    EXPECT_EQ(Random::GetSeed(""), 1234u);
}

TEST_F(RandomTest, CLibraryGeneratorIsFifteenBits)
{
    Random::CSeed(1);
    std::uint32_t x = 1;
    for (int i = 0; i < 1000; ++i)
    {
        x = x * 214013u + 2531011u;
        const int value = Random::CRand();
        ASSERT_EQ(value, static_cast<int>((x >> 16) & 0x7fff));
        ASSERT_LE(value, Random::kCRandMax);
    }
    RandomModeScope visual(false);
    Random::SetSeed("", 7);
    const int first = Random::GetInt("", 1000);
    Random::SetSeed("", 7);
    EXPECT_EQ(Random::GetInt("", 1000), first);
}

// Reversed bounds keep the defined formulas (a + draw over b - a + 1 values, which is then
// negative); only the empty range, whose modulo would divide by zero, is mended.
TEST_F(RandomTest, DrawsOverAnyBoundsKeepTheFormulas)
{
    for (const bool deterministic : {false, true})
    {
        RandomModeScope mode(deterministic);
        Random::SetSeed("", 5);
        EXPECT_EQ(Random::GetInt("", 0), 0);
        EXPECT_EQ(Random::GetIntRange("", 5, 4), 5); // b - a + 1 is 0
        // The whole int range is 2^32 values: INT_MIN plus the draw over them, wrapped to int.
        Random::SetSeed("", 5);
        std::vector<int> wide;
        for (int i = 0; i < 100; ++i)
            wide.push_back(Random::GetIntRange("", INT_MIN, INT_MAX));
        Random::SetSeed("", 5);
        std::set<int> distinct;
        for (const int value : wide)
        {
            const std::int64_t draw =
                deterministic ? static_cast<std::int64_t>(Random::NextDouble() * 4294967296.0)
                              : Random::CRand();
            EXPECT_EQ(value, static_cast<int>(static_cast<std::uint32_t>(INT_MIN + draw)));
            distinct.insert(value);
        }
        EXPECT_GT(distinct.size(), 90u);
    }
    RandomModeScope visual(false);
    Random::CSeed(3);
    const int first = Random::CRand();
    const int second = Random::CRand();
    Random::CSeed(3);
    EXPECT_EQ(Random::GetIntRange("", 10, 3), 10 + first % -6);
    EXPECT_EQ(Random::GetInt("", -7), second % -7);

    RandomModeScope deterministic(true);
    Random::SetSeed("", 3);
    const double r1 = Random::NextDouble();
    const double r2 = Random::NextDouble();
    Random::SetSeed("", 3);
    EXPECT_EQ(Random::GetIntRange("", 10, 3), 10 + static_cast<int>(r1 * -6));
    EXPECT_EQ(Random::GetInt("", -7), static_cast<int>(r2 * -7));
}

TEST_F(RandomTest, RangesHoldBothEnds)
{
    for (const bool deterministic : {false, true})
    {
        RandomModeScope mode(deterministic);
        Random::SetSeed("", 11);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i)
            seen.insert(Random::GetIntRange("", -2, 3));
        EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2, 3}));
        std::set<int> shuffled;
        RandomIntGenerator generator;
        for (int i = 0; i < 500; ++i)
            shuffled.insert(generator(4));
        EXPECT_EQ(shuffled, (std::set<int>{0, 1, 2, 3}));
    }
}

TEST_F(RandomTest, FixedDraws)
{
    RandomModeScope deterministic(true);
    Random::SetSeed("", 77);
    const double r = Random::NextDouble();
    Random::SetSeed("", 77);
    const Fixed f = fixed_math::random();
    EXPECT_EQ(f.GetRaw(), static_cast<Fixed::Raw>(r * 4294967296.0));

    std::set<int> seen;
    for (int i = 0; i < 1000; ++i)
    {
        const Fixed v = fixed_math::random_range(Fixed(1.9), Fixed(3.2));
        EXPECT_EQ(v, v.Round());
        seen.insert(v.ToInt());
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));

    RandomModeScope visual(false);
    for (int i = 0; i < 1000; ++i)
    {
        const Fixed v = fixed_math::random();
        ASSERT_GE(v, Fixed(0));
        ASSERT_LE(v, Fixed(1));
    }
}

// The product of a draw and n is rounded to 64 significant bits before truncation.
TEST(RandomProduct, RoundsToSixtyFourBits)
{
    struct Case
    {
        double r;
        std::int64_t n;
        std::int64_t expected;
    };
    const Case cases[] = {
        // Double precision would round up to an integer here; 64 bits do not.
        {0x1.9a71a0d57d8d0p-2, 1966928784, 788392424},
        {0x1.7fa1fde39ec74p-1, 1472496477, 1103316244},
        // Here the exact product lies within half a 64-bit unit below the integer.
        {0x1.9dd73007b53edp-1, 1388284941, 1122126251},
        {0x1.e5f51d405968fp-1, 2082291169, 1976376883},
        {0.5, -3, -1},
        {0.0, 12345, 0},
        {1.0, INT32_MAX, INT32_MAX},
        {4294967295.0 / 4294967291.0, 4294967296, 4294967300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Random::TruncExtendedProduct(c.r, c.n), c.expected) << c.r << " * " << c.n;
}

#if defined(__x86_64__)
// On x86-64 long double is the 64-bit-significand format: the emulation must agree with it.
TEST(RandomProduct, AgreesWithExtendedPrecisionHardware)
{
    std::uint64_t s = 12345;
    auto next = [&s]
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return s >> 11;
    };
    for (int i = 0; i < 200000; ++i)
    {
        const double r = static_cast<double>(next() & 0xFFFFFFFF) / 4294967291.0;
        const std::int64_t n = static_cast<std::int64_t>(next() % 4294967297ull) - 2147483648ll;
        const long double product = static_cast<long double>(r) * static_cast<long double>(n);
        ASSERT_EQ(Random::TruncExtendedProduct(r, n), static_cast<std::int64_t>(product))
            << r << " * " << n;
    }
}
#endif
} // namespace
