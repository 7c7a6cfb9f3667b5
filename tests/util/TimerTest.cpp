// The fixed-step timer against counter values given by the test, so no test waits for time.
#include "util/Timer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
std::int64_t Ticks(double seconds)
{
    return static_cast<std::int64_t>(seconds * static_cast<double>(GetTicksPerSecond()));
}

TEST(Timer, HandsOutWholeStepsAndKeepsTheRest)
{
    const std::int64_t start = 1000;
    Timer timer(start);
    EXPECT_EQ(timer.ConsumeStepsAt(start + Ticks(0.05), 1.0 / 62), 3u);
    EXPECT_NEAR(timer.GetFraction(), 0.1, 1e-6);
    EXPECT_EQ(timer.ConsumeStepsAt(start + Ticks(0.05), 1.0 / 62), 0u);
    EXPECT_NEAR(timer.GetFraction(), 0.1, 1e-6);
    // The pending rest is not lost: 0.05 s more makes 6.2 steps in all.
    EXPECT_EQ(timer.ConsumeStepsAt(start + Ticks(0.1), 1.0 / 62), 3u);
    EXPECT_NEAR(timer.GetFraction(), 0.2, 1e-6);
}

TEST(Timer, ResetRestartsTheCount)
{
    Timer timer(0);
    timer.ConsumeStepsAt(Ticks(1.0), 0.25);
    timer.Reset(Ticks(10.0));
    EXPECT_EQ(timer.ConsumeStepsAt(Ticks(10.5), 0.25), 2u);
    EXPECT_EQ(timer.GetFraction(), 0.0);
}

// A step shorter than one tick would divide by zero; it counts as one tick instead.
TEST(Timer, StepsShorterThanATickCountTicks)
{
    for (const double step : {0.0, 1e-12, -1.0, std::nan("")})
    {
        Timer timer(0);
        EXPECT_EQ(timer.ConsumeStepsAt(25, step), 25u) << step;
        EXPECT_EQ(timer.GetFraction(), 0.0);
    }
    Timer timer(0);
    EXPECT_EQ(timer.ConsumeStepsAt(INT64_MAX, 1e30), 0u);
}

TEST(Timer, RunsOnTheMonotonicCounter)
{
    Timer timer;
    const std::int64_t a = GetPerformanceCounter();
    const std::int64_t b = GetPerformanceCounter();
    EXPECT_LE(a, b);
    EXPECT_GT(GetTicksPerSecond(), 0);
    EXPECT_GE(GetTimeSeconds(), 0.0);
    EXPECT_LT(timer.GetElapsedTicks(), static_cast<std::uint64_t>(INT64_MAX));
    timer.Reset();
    timer.ConsumeSteps(1.0);
    EXPECT_GE(timer.GetFraction(), 0.0);
    EXPECT_LT(timer.GetFraction(), 1.0);
}
} // namespace
