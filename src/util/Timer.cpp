// Fixed-step timing over std::chrono::steady_clock (nanosecond ticks).
#include "util/Timer.h"

#include <chrono>
#include <ctime>

namespace
{
constexpr std::int64_t kTicksPerSecond = 1000000000;

// Turns a step length into whole ticks, dropping any part of a tick: 1/60 s gives 16666666. The
// result is at least 1, so callers can divide by it.
std::uint64_t TicksPerStep(double stepSeconds)
{
    const double ticks = static_cast<double>(kTicksPerSecond) * stepSeconds;
    // Also catches NaN: a zero step would divide by zero below.
    if (!(ticks >= 1.0))
        return 1;
    // The bound is 2^64, the first double past the uint64_t range. Converting it or anything
    // larger, infinity included, would be undefined, so the result saturates.
    if (ticks >= 18446744073709551616.0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(ticks);
}
} // namespace

std::int64_t GetPerformanceCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t GetTicksPerSecond()
{
    return kTicksPerSecond;
}

double GetTimeSeconds()
{
    return static_cast<double>(static_cast<std::uint64_t>(GetPerformanceCounter())) /
           static_cast<double>(static_cast<std::uint64_t>(kTicksPerSecond));
}

double GetThreadProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Timer::Timer() : start_(GetPerformanceCounter()) {}

Timer::Timer(std::int64_t startCounter) : start_(startCounter) {}

void Timer::Reset()
{
    start_ = GetPerformanceCounter();
}

void Timer::Reset(std::int64_t startCounter)
{
    start_ = startCounter;
}

std::uint64_t Timer::GetElapsedTicks() const
{
    // Both sides are unsigned so the difference stays defined for whatever start value a caller
    // supplied; a start later than the counter wraps to a huge count.
    return static_cast<std::uint64_t>(GetPerformanceCounter()) - static_cast<std::uint64_t>(start_);
}

std::uint64_t Timer::ConsumeSteps(double stepSeconds)
{
    return ConsumeStepsAt(GetPerformanceCounter(), stepSeconds);
}

std::uint64_t Timer::ConsumeStepsAt(std::int64_t counter, double stepSeconds)
{
    const std::uint64_t elapsed =
        static_cast<std::uint64_t>(counter) - static_cast<std::uint64_t>(start_);
    const std::uint64_t ticksPerStep = TicksPerStep(stepSeconds);
    const std::uint64_t steps = elapsed / ticksPerStep;
    const std::uint64_t rest = elapsed % ticksPerStep;
    // Only whole steps move the start, so the rest is counted again next time. With steps of 0.25
    // s and 600000000 ticks elapsed, steps is 2, start moves by 500000000 and the fraction becomes
    // 0.4.
    if (steps != 0)
        start_ =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(start_) + steps * ticksPerStep);
    fraction_ = static_cast<double>(rest) / static_cast<double>(ticksPerStep);
    return steps;
}
