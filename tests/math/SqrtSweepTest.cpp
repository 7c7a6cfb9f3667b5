// The square root against its Newton loop run step by step (reference::FixedSqrt): the fast
// route must give the same raw bits for every input. The quick sweep runs with the tests; the
// exhaustive pass over every raw value up to 1.0 and the long sweep of the middle range are
// disabled and run with --gtest_also_run_disabled_tests.
#include "ReferenceArithmetic.h"
#include "SweepInputs.h"
#include "math/Fixed.h"
#include "math/FixedMath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
using Raw = Fixed::Raw;

constexpr Raw kOne = Raw(1) << 32;
constexpr Raw kMiddleEnd = Raw(32768) << 32; // first raw value of the division range

Raw Root(Raw x)
{
    return fixed_math::sqrt(Fixed::FromRaw(x)).GetRaw();
}

// Raw values whose root lies next to a multiple of 2^16 raw units: there the Newton steps
// change their divisor t >> 16 at the very end, the case the fast route has to get right.
Raw NearBlockEdge(sweep::Inputs& in, Raw lowest, Raw highest)
{
    const double lo = std::sqrt(static_cast<double>(lowest) * 4294967296.0) / 65536.0;
    const double hi = std::sqrt(static_cast<double>(highest) * 4294967296.0) / 65536.0;
    const auto m =
        static_cast<Raw>(lo + static_cast<double>(in.Next() % 1000000) / 1e6 * (hi - lo));
    // root = m * 2^16 + j means x = (m * 2^16 + j)^2 / 2^32.
    const Raw j = static_cast<Raw>(in.Next() % 64) - 32;
    const __int128 root = static_cast<__int128>(m) * 65536 + j;
    const Raw x = static_cast<Raw>((root * root) >> 32) + static_cast<Raw>(in.Next() % 5) - 2;
    return std::clamp(x, lowest, highest);
}

// Runs check(x) for x in [first, last) split over the hardware threads; returns the number
// of mismatches and keeps the first one.
template <typename Pick>
std::uint64_t CountMismatches(std::uint64_t count, Pick&& pick, Raw& firstBad)
{
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> bad{0};
    std::atomic<Raw> first{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < threads; ++w)
        workers.emplace_back(
            [&, w]
            {
                for (std::uint64_t i = w; i < count; i += threads)
                {
                    const Raw x = pick(i);
                    if (Root(x) != reference::FixedSqrt(x) && bad.fetch_add(1) == 0)
                        first = x;
                }
            });
    for (std::thread& t : workers)
        t.join();
    firstBad = first;
    return bad;
}
} // namespace

TEST(SqrtSweep, IterativeRangesMatchTheNewtonLoop)
{
    // Every small raw value, where the eight fixed steps end far above the root.
    for (Raw x = 1; x <= (Raw(1) << 18); ++x)
        ASSERT_EQ(Root(x), reference::FixedSqrt(x)) << x;
    // The edges of the three ranges.
    for (Raw j = -5000; j <= 5000; ++j)
    {
        ASSERT_EQ(Root(kOne + j), reference::FixedSqrt(kOne + j)) << kOne + j;
        ASSERT_EQ(Root(kMiddleEnd + j), reference::FixedSqrt(kMiddleEnd + j)) << kMiddleEnd + j;
    }
    sweep::Inputs in(41);
    for (int i = 0; i < 400000; ++i)
    {
        // Uniform up to 1.0, uniform and of every magnitude in the middle range, and next to the
        // block edges of the root in both.
        Raw x;
        switch (i % 5)
        {
        case 0:
            x = 1 + static_cast<Raw>(in.Next() % static_cast<std::uint64_t>(kOne));
            break;
        case 1:
            x = kOne + 1 +
                static_cast<Raw>(in.Next() % static_cast<std::uint64_t>(kMiddleEnd - kOne - 1));
            break;
        case 2:
            x = std::clamp<Raw>(in.AnyMagnitude() & INT64_MAX, kOne + 1, kMiddleEnd - 1);
            break;
        case 3:
            x = NearBlockEdge(in, 1, kOne);
            break;
        default:
            x = NearBlockEdge(in, kOne + 1, kMiddleEnd - 1);
            break;
        }
        ASSERT_EQ(Root(x), reference::FixedSqrt(x)) << x;
    }
    // Whole numbers and their neighbours: the roots the physics asks for most (lengths of
    // integer vectors, the body spacing).
    for (Raw n = 1; n < 32768; ++n)
        for (Raw j = -2; j <= 2; ++j)
            ASSERT_EQ(Root((n << 32) + j), reference::FixedSqrt((n << 32) + j)) << n << " " << j;
}

TEST(SqrtSweep, RepeatedInputsKeepTheirRoots)
{
    // Roots asked again and again, in an order that mixes repeats with inputs that displace
    // each other from the recent ones: every answer is the loop's.
    sweep::Inputs in(7);
    std::vector<Raw> pool;
    for (int i = 0; i < 6000; ++i)
        pool.push_back(i % 2 ? 1 + static_cast<Raw>(in.Next() % static_cast<std::uint64_t>(kOne))
                             : NearBlockEdge(in, kOne + 1, kMiddleEnd - 1));
    for (int i = 0; i < 200000; ++i)
    {
        const Raw x = pool[in.Next() % (i % 3 ? 40 : pool.size())];
        ASSERT_EQ(Root(x), reference::FixedSqrt(x)) << x;
    }
}

// About 4.3 billion inputs; minutes on a few cores.
TEST(SqrtSweep, DISABLED_EveryRawValueUpToOne)
{
    Raw first = 0;
    const std::uint64_t bad = CountMismatches(
        static_cast<std::uint64_t>(kOne), [](std::uint64_t i) { return static_cast<Raw>(i) + 1; },
        first);
    EXPECT_EQ(bad, 0u) << "first mismatch at raw " << first;
}

// The middle range has 2^47 inputs, too many to try one by one: 2^32 of them, a quarter
// uniform, a quarter of every magnitude, half next to the block edges of the root.
TEST(SqrtSweep, DISABLED_LongSweepOfTheMiddleRange)
{
    Raw first = 0;
    const std::uint64_t bad = CountMismatches(
        std::uint64_t(1) << 32,
        [](std::uint64_t i)
        {
            sweep::Inputs in(i * 0x9E3779B97F4A7C15ull + 7);
            switch (i % 4)
            {
            case 0:
                return kOne + 1 +
                       static_cast<Raw>(in.Next() %
                                        static_cast<std::uint64_t>(kMiddleEnd - kOne - 1));
            case 1:
                return std::clamp<Raw>(in.AnyMagnitude() & INT64_MAX, kOne + 1, kMiddleEnd - 1);
            default:
                return NearBlockEdge(in, kOne + 1, kMiddleEnd - 1);
            }
        },
        first);
    EXPECT_EQ(bad, 0u) << "first mismatch at raw " << first;
}

TEST(SqrtSweep, PairsGiveTheRootsOneByOne)
{
    // Two roots stepped side by side, from every range and in every combination (one lane
    // finishing long before the other, equal inputs, whole numbers, zero and negative values).
    sweep::Inputs in(23);
    const auto pick = [&in](int kind)
    {
        switch (kind)
        {
        case 0:
            return 1 + static_cast<Raw>(in.Next() % static_cast<std::uint64_t>(kOne));
        case 1:
            return kOne + 1 +
                   static_cast<Raw>(in.Next() % static_cast<std::uint64_t>(kMiddleEnd - kOne - 1));
        case 2:
            return NearBlockEdge(in, 1, kOne);
        case 3:
            return NearBlockEdge(in, kOne + 1, kMiddleEnd - 1);
        case 4:
            return (static_cast<Raw>(in.Next() % 5000) << 32) + static_cast<Raw>(in.Next() % 3) - 1;
        default:
            return static_cast<Raw>(in.AnyMagnitude());
        }
    };
    for (int i = 0; i < 300000; ++i)
    {
        const Raw a = pick(i % 6), b = i % 7 == 0 ? a : pick((i / 6) % 6);
        Fixed rootA, rootB;
        fixed_math::sqrt_pair(Fixed::FromRaw(a), Fixed::FromRaw(b), rootA, rootB);
        ASSERT_EQ(rootA.GetRaw(), reference::FixedSqrt(a)) << a << " with " << b;
        ASSERT_EQ(rootB.GetRaw(), reference::FixedSqrt(b)) << b << " with " << a;
        // Arc cosines of values in and beyond [-1, 1].
        const Fixed c =
            Fixed::FromRaw(static_cast<Raw>(in.Next() % (Raw(5) << 31)) - (Raw(5) << 30));
        const Fixed d =
            Fixed::FromRaw(static_cast<Raw>(in.Next() % (Raw(5) << 31)) - (Raw(5) << 30));
        Fixed angleC, angleD;
        fixed_math::acos_pair(c, d, angleC, angleD);
        ASSERT_EQ(angleC, fixed_math::acos(c)) << c;
        ASSERT_EQ(angleD, fixed_math::acos(d)) << d;
    }
}
