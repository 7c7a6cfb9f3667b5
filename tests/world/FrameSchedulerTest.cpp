// The frame scheduler on a clock moved by hand: step counts per game speed, one tick per timer
// after a long pause, the grid, short periods, a clock that goes back, and the time until the
// next due timer that the main loop rests for.
#include "world/FrameScheduler.h"

#include "world/World.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
constexpr int64_t kTicksPerSecond = 1000000000; // nanoseconds, as the game's counter
// A period that a float holds exactly (1/64 s), and its ticks.
constexpr float kPeriod = 1.0f / 64.0f;
constexpr int64_t P = 15625000;

struct ManualClock
{
    int64_t now = 5000;
    FrameClock Clock()
    {
        FrameClock clock;
        clock.now = [this] { return now; };
        clock.ticksPerSecond = kTicksPerSecond;
        return clock;
    }
    void AdvanceSeconds(double seconds)
    {
        now += static_cast<int64_t>(std::llround(seconds * kTicksPerSecond));
    }
};

// A period is a float, a few nanoseconds longer than the fraction it stands for (1/60 s is
// 0.016666668 s): ten seconds and a millisecond give each speed's steps.
TEST(FrameScheduler, TenSecondsAtEachSpeedGiveTheStepsOfThatSpeed)
{
    const struct
    {
        bool simulating;
        int speed;
        int steps;
    } cases[] = {
        {true, 0, 150},  {true, 1, 375}, {true, 2, 600},
        {true, 3, 30},   {true, 7, 375}, // any other speed runs at the normal rate
        {false, 2, 600},                 // no simulation: the Creator still ticks 60 times a second
    };
    for (const auto& c : cases)
    {
        // Updates come every millisecond, and unevenly: passes of 0.4 to 1.6 ms.
        for (bool uneven : {false, true})
        {
            ManualClock clock;
            FrameScheduler scheduler(clock.Clock());
            int steps = 0;
            scheduler.SetTimer(FrameScheduler::kSimulationTimer,
                               World::SimulationPeriod(c.simulating, c.speed), [&] { ++steps; });
            const int64_t end = clock.now + 10 * kTicksPerSecond + kTicksPerSecond / 1000;
            int pass = 0;
            while (clock.now < end)
            {
                const int64_t step = uneven ? 400000 + (pass++ % 7) * 200000 : 1000000;
                clock.now = std::min(end, clock.now + step);
                scheduler.Fire(FrameScheduler::kSimulationTimer);
            }
            EXPECT_EQ(steps, c.steps) << "speed " << c.speed << " simulating " << c.simulating
                                      << (uneven ? " uneven" : " even");
        }
    }
}

// A step lasts its float period in ticks, cut to a whole tick: at the fast speed 16,666,667
// nanoseconds (0.016666668 s), not the 16,666,666 of a sixtieth of a second.
TEST(FrameScheduler, AStepLastsItsFloatPeriodCutToWholeTicks)
{
    const struct
    {
        bool simulating;
        int speed;
        int64_t ticks;
    } cases[] = {
        {true, 0, 66666670},  {true, 1, 26666667},  {true, 2, 16666667},
        {true, 3, 333333343}, {false, 1, 16666667},
    };
    for (const auto& c : cases)
    {
        ManualClock clock;
        FrameScheduler scheduler(clock.Clock());
        scheduler.SetTimer(FrameScheduler::kSimulationTimer,
                           World::SimulationPeriod(c.simulating, c.speed), nullptr);
        const int64_t start = clock.now;
        clock.now = start + c.ticks - 1;
        EXPECT_FALSE(scheduler.Fire(FrameScheduler::kSimulationTimer)) << c.speed;
        clock.now = start + c.ticks;
        EXPECT_TRUE(scheduler.Fire(FrameScheduler::kSimulationTimer)) << c.speed;
    }
    // The interface's 1/62 s is 0.016129032 s: 16,129,031 ticks.
    ManualClock clock;
    FrameScheduler scheduler(clock.Clock());
    scheduler.SetTimer(FrameScheduler::kUITimer, 1.0f / 62.0f, nullptr);
    EXPECT_EQ(scheduler.TicksUntilDue(FrameScheduler::kUITimer), 16129031);
}

TEST(FrameScheduler, ALongPauseGivesOneTickPerTimerAndKeepsTheGrid)
{
    ManualClock clock;
    FrameScheduler scheduler(clock.Clock());
    int counts[FrameScheduler::kTimerCount] = {};
    const float periods[FrameScheduler::kTimerCount] = {1.0f / 62, 1.0f / 62, 1.0f / 37.5f, 1.0f,
                                                        4.0f / 15};
    for (int i = 0; i < FrameScheduler::kTimerCount; ++i)
        scheduler.SetTimer(i, periods[i], [&counts, i] { ++counts[i]; });
    const int64_t start = clock.now;
    clock.AdvanceSeconds(5.0);
    for (int i = 0; i < FrameScheduler::kTimerCount; ++i)
        EXPECT_TRUE(scheduler.Fire(i)) << i;
    for (int i = 0; i < FrameScheduler::kTimerCount; ++i)
        EXPECT_EQ(counts[i], 1) << i;
    // The missed steps are dropped, not caught up: the next pass fires nothing.
    for (int i = 0; i < FrameScheduler::kTimerCount; ++i)
        EXPECT_FALSE(scheduler.Fire(i)) << i;

    // The one-second timer stays on its grid: due again at start + 6 s, not 5 s + 1 s later.
    clock.now = start + 6 * kTicksPerSecond - 1;
    EXPECT_FALSE(scheduler.Fire(FrameScheduler::kStatsTimer));
    clock.now = start + 6 * kTicksPerSecond;
    EXPECT_TRUE(scheduler.Fire(FrameScheduler::kStatsTimer));
    EXPECT_DOUBLE_EQ(scheduler.GetFraction(FrameScheduler::kStatsTimer), 0.0);
}

TEST(FrameScheduler, AnUpdateOfThreePeriodsPresentsOneFrameAndTheNextIsOnTheGrid)
{
    ManualClock clock;
    FrameScheduler scheduler(clock.Clock());
    int frames = 0;
    scheduler.SetTimer(FrameScheduler::kUITimer, kPeriod, [&] { ++frames; });
    const int64_t start = clock.now;
    clock.now = start + 3 * P + P / 2; // 3.5 periods
    EXPECT_TRUE(scheduler.Fire(FrameScheduler::kUITimer));
    EXPECT_EQ(frames, 1);
    EXPECT_NEAR(scheduler.GetFraction(FrameScheduler::kUITimer), 0.5, 1e-9);
    clock.now = start + 4 * P - 1;
    EXPECT_FALSE(scheduler.Fire(FrameScheduler::kUITimer));
    clock.now = start + 4 * P;
    EXPECT_TRUE(scheduler.Fire(FrameScheduler::kUITimer));
    EXPECT_EQ(frames, 2);
}

TEST(FrameScheduler, PeriodsBelowOneTickNeverDivideByZeroNorFlood)
{
    for (float period : {0.0f, 1e-12f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()})
    {
        ManualClock clock;
        FrameScheduler scheduler(clock.Clock());
        int fired = 0;
        scheduler.SetTimer(FrameScheduler::kScreenTimer, period, [&] { ++fired; });
        for (int pass = 0; pass < 100; ++pass)
        {
            clock.now += 1000000;
            scheduler.Fire(FrameScheduler::kScreenTimer);
        }
        // At most one tick per pass, whatever the period; an endless period never fires.
        EXPECT_EQ(fired, std::isinf(period) ? 0 : 100) << period;
        const double fraction = scheduler.GetFraction(FrameScheduler::kScreenTimer);
        EXPECT_TRUE(fraction >= 0.0 && fraction < 1.0) << period;
    }
}

TEST(FrameScheduler, AClockGoingBackRestartsTheTimerWithoutSteps)
{
    ManualClock clock;
    FrameScheduler scheduler(clock.Clock());
    int fired = 0;
    scheduler.SetTimer(FrameScheduler::kUITimer, kPeriod, [&] { ++fired; });
    clock.now -= 3 * kTicksPerSecond;
    EXPECT_EQ(scheduler.ConsumeSteps(FrameScheduler::kUITimer), 0u);
    EXPECT_FALSE(scheduler.Fire(FrameScheduler::kUITimer));
    EXPECT_DOUBLE_EQ(scheduler.GetFraction(FrameScheduler::kUITimer), 0.0);
    // From the new start the timer runs as before: one step per period.
    clock.now += P;
    EXPECT_EQ(scheduler.ConsumeSteps(FrameScheduler::kUITimer), 1u);
    clock.now += 2 * P + P / 2;
    EXPECT_EQ(scheduler.ConsumeSteps(FrameScheduler::kUITimer), 2u);
    EXPECT_EQ(fired, 0);
}

TEST(FrameScheduler, ResetRestartsFromNowAndHistoryKeepsThirtyFrames)
{
    ManualClock clock;
    FrameScheduler scheduler(clock.Clock());
    scheduler.SetTimer(FrameScheduler::kUITimer, kPeriod, nullptr);
    clock.now += P + P / 2;
    scheduler.Reset(FrameScheduler::kUITimer);
    clock.now += P - 1;
    EXPECT_FALSE(scheduler.Fire(FrameScheduler::kUITimer));
    clock.now += 1;
    EXPECT_TRUE(scheduler.Fire(FrameScheduler::kUITimer)); // no callback is fine

    for (int frame = 0; frame < 40; ++frame)
    {
        scheduler.RecordPresentedFrame();
        clock.now += 20000000;
    }
    ASSERT_EQ(scheduler.GetFrameTimes().size(), 30u);
    EXPECT_FLOAT_EQ(scheduler.GetFrameTimes().back(), 0.02f);
}

TEST(FrameScheduler, TimeUntilTheNextDueTimer)
{
    ManualClock clock;
    FrameScheduler scheduler(clock.Clock());
    scheduler.SetTimer(FrameScheduler::kUITimer, kPeriod, nullptr);
    scheduler.SetTimer(FrameScheduler::kSimulationTimer, 2.5f * kPeriod, nullptr);
    const int64_t start = clock.now;
    const double seconds = 1.0 / double(kTicksPerSecond);
    const struct
    {
        int64_t at;   // ticks after the start
        int64_t ui;   // ticks until the interface timer is due
        double first; // seconds until the first of both is due
    } cases[] = {
        {0, P, kPeriod},     {P / 4, P - P / 4, (P - P / 4) * seconds},
        {P - 1, 1, seconds}, {P, 0, 0.0}, // due now
        {P + P / 4, 0, 0.0},              // overdue: still due, never negative
    };
    for (const auto& c : cases)
    {
        clock.now = start + c.at;
        EXPECT_EQ(scheduler.TicksUntilDue(FrameScheduler::kUITimer), c.ui) << c.at;
        EXPECT_NEAR(scheduler.SecondsUntilFirstDue(
                        {FrameScheduler::kUITimer, FrameScheduler::kSimulationTimer}),
                    c.first, 1e-12)
            << c.at;
    }
    // Fired late, the timer stays on its grid: the next step is due at two periods, not at
    // two and a quarter.
    EXPECT_TRUE(scheduler.Fire(FrameScheduler::kUITimer));
    EXPECT_EQ(scheduler.TicksUntilDue(FrameScheduler::kUITimer), P - P / 4);
    // The simulation timer is now the first: due at two and a half periods.
    clock.now = start + 2 * P + P / 10;
    EXPECT_NEAR(scheduler.SecondsUntilFirstDue(
                    {FrameScheduler::kUITimer, FrameScheduler::kSimulationTimer}),
                0.0, 1e-12);
    clock.now = start + 2 * P;
    EXPECT_TRUE(scheduler.Fire(FrameScheduler::kUITimer));
    EXPECT_NEAR(scheduler.SecondsUntilFirstDue(
                    {FrameScheduler::kUITimer, FrameScheduler::kSimulationTimer}),
                (P / 2) * seconds, 1e-12);
    // A clock gone back: ConsumeSteps restarts the timer, so a whole period is to wait.
    clock.now = start - kTicksPerSecond;
    EXPECT_EQ(scheduler.TicksUntilDue(FrameScheduler::kUITimer), P);
    // Unknown timers are passed over; none at all is due now.
    EXPECT_EQ(scheduler.TicksUntilDue(-1), 0);
    EXPECT_DOUBLE_EQ(scheduler.SecondsUntilFirstDue({}), 0.0);
    EXPECT_DOUBLE_EQ(scheduler.SecondsUntilFirstDue({7, 99}), 0.0);
}

TEST(FrameScheduler, ALoopThatRestsUntilTheNextDueTimerKeepsEveryStep)
{
    // As the game's loop: rest until the first timer is due, rounded up to whole
    // milliseconds, then a pass that costs 0.3 ms and fires every timer.
    for (const auto& c : {std::pair{true, 0}, std::pair{true, 1}, std::pair{true, 2},
                          std::pair{true, 3}, std::pair{false, 1}})
    {
        ManualClock clock;
        FrameScheduler scheduler(clock.Clock());
        int frames = 0, steps = 0, passes = 0;
        scheduler.SetTimer(FrameScheduler::kUITimer, 1.0f / 62.0f, [&] { ++frames; });
        scheduler.SetTimer(FrameScheduler::kSimulationTimer,
                           World::SimulationPeriod(c.first, c.second), [&] { ++steps; });
        scheduler.SetTimer(FrameScheduler::kStatsTimer, 1.0f, nullptr);
        const int64_t end = clock.now + 10 * kTicksPerSecond + kTicksPerSecond / 1000;
        while (clock.now < end)
        {
            const double rest = scheduler.SecondsUntilFirstDue({FrameScheduler::kUITimer,
                                                                FrameScheduler::kSimulationTimer,
                                                                FrameScheduler::kStatsTimer});
            clock.now += static_cast<int64_t>(std::ceil(rest * 1000.0)) * 1000000;
            clock.now = std::min(end, clock.now + 300000);
            scheduler.Fire(FrameScheduler::kUITimer);
            scheduler.Fire(FrameScheduler::kSimulationTimer);
            scheduler.Fire(FrameScheduler::kStatsTimer);
            ++passes;
        }
        const int expected[] = {150, 375, 600, 30};
        EXPECT_EQ(steps, c.first ? expected[c.second] : 600) << c.second;
        EXPECT_EQ(frames, 620) << c.second;
        // A pass only when something is due, not thousands spinning.
        EXPECT_LE(passes, frames + steps + 10) << c.second;
    }
}
} // namespace
