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

// The forms without a counter argument read the monotonic counter: each result lies between
// counter values read just before and just after the call. Nothing here depends on how long a
// call takes.
TEST(Timer, RunsOnTheMonotonicCounter)
{
    EXPECT_GT(GetTicksPerSecond(), 0);
    const auto ticks = [](std::int64_t from, std::int64_t to)
    { return static_cast<std::uint64_t>(to - from); };

    const std::int64_t beforeStart = GetPerformanceCounter();
    Timer timer;
    const std::int64_t afterStart = GetPerformanceCounter();
    ASSERT_LE(beforeStart, afterStart);
    const std::int64_t a = GetPerformanceCounter();
    const std::uint64_t elapsed = timer.GetElapsedTicks();
    const std::int64_t b = GetPerformanceCounter();
    EXPECT_GE(elapsed, ticks(afterStart, a));
    EXPECT_LE(elapsed, ticks(beforeStart, b));

    // One-tick steps: every tick since the start is handed out, and the timer then starts
    // again from the counter value it read.
    const std::int64_t c = GetPerformanceCounter();
    const std::uint64_t steps = timer.ConsumeSteps(0.0);
    const std::int64_t d = GetPerformanceCounter();
    EXPECT_GE(steps, ticks(afterStart, c));
    EXPECT_LE(steps, ticks(beforeStart, d));
    EXPECT_EQ(timer.GetFraction(), 0.0);
    EXPECT_LE(timer.ConsumeStepsAt(d, 0.0), ticks(c, d));

    timer.Reset(0);
    const std::int64_t e = GetPerformanceCounter();
    timer.Reset();
    const std::int64_t f = GetPerformanceCounter();
    EXPECT_LE(timer.ConsumeStepsAt(f, 0.0), ticks(e, f));

    const double perSecond = static_cast<double>(GetTicksPerSecond());
    const std::int64_t g = GetPerformanceCounter();
    const double seconds = GetTimeSeconds();
    const std::int64_t h = GetPerformanceCounter();
    EXPECT_GE(seconds, static_cast<double>(g) / perSecond);
    EXPECT_LE(seconds, static_cast<double>(h) / perSecond);
}
} // namespace
