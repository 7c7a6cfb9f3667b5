// Fixed-step timer over the monotonic performance counter, and the counter itself.
#pragma once

#include <cstdint>

// The monotonic performance counter, in ticks of 1 / GetTicksPerSecond() seconds.
std::int64_t GetPerformanceCounter();
std::int64_t GetTicksPerSecond();
// The counter in seconds.
double GetTimeSeconds();
// The processor time the calling thread has used, in seconds: what a piece of work cost, however
// busy the machine is.
double GetThreadProcessorSeconds();

// Hands out whole steps of a fixed length and keeps the rest pending, so no time is lost
// between calls; the leftover fraction of a step is the interpolation factor.
class Timer
{
public:
    // Starts now, or at the given counter value.
    Timer();
    explicit Timer(std::int64_t startCounter);

    void Reset();
    void Reset(std::int64_t startCounter);
    // Counter minus start, as unsigned.
    std::uint64_t GetElapsedTicks() const;
    // The whole steps of stepSeconds elapsed since start; start advances by them. A step shorter
    // than one tick (also 0, negative or NaN) counts as one tick.
    std::uint64_t ConsumeSteps(double stepSeconds);
    // The same against a counter value read by the caller (one read for several timers).
    std::uint64_t ConsumeStepsAt(std::int64_t counter, double stepSeconds);
    // The part of a step left over by the last ConsumeSteps, in [0, 1).
    double GetFraction() const { return fraction_; }

private:
    std::int64_t start_;
    double fraction_ = 0.0;
};
