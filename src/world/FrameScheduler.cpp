// Fixed-step timers over one clock; each fires at most once per pass and keeps its grid.
#include "world/FrameScheduler.h"

#include "util/Timer.h"

#include <algorithm>
#include <cmath>

// Turns a running tick counter into periodic callbacks. Fire asks ConsumeSteps how many whole
// periods have passed and runs the callback once for all of them; the leftover time stays in the
// timer's start and fraction. TicksUntilDue and SecondsUntilFirstDue use the same step length but
// change no timer, so a caller can rest until work is due. Starts are kept in ticks of the current
// clock, which is why SetClock restarts every timer.
FrameClock FrameClock::System()
{
    FrameClock clock;
    clock.now = [] { return GetPerformanceCounter(); };
    clock.ticksPerSecond = GetTicksPerSecond();
    return clock;
}

FrameScheduler::FrameScheduler(FrameClock clock)
{
    SetClock(std::move(clock));
}

void FrameScheduler::SetClock(FrameClock clock)
{
    m_clock = std::move(clock);
    if (!m_clock.now)
        m_clock = FrameClock::System();
    if (m_clock.ticksPerSecond < 1)
        m_clock.ticksPerSecond = 1;
    const int64_t now = Now();
    // A start read from the old clock means nothing on the new one, so each timer begins afresh;
    // the next presented frame likewise records 0 seconds.
    for (TimerEntry& timer : m_timers)
    {
        timer.start = now;
        timer.fraction = 0.0;
    }
    m_presentedBefore = false;
}

void FrameScheduler::SetTimer(int index, float periodSeconds, Callback callback)
{
    if (!IsValid(index))
        return;
    m_timers[index].period = periodSeconds;
    m_timers[index].callback = std::move(callback);
}

void FrameScheduler::SetPeriod(int index, float periodSeconds)
{
    if (IsValid(index))
        m_timers[index].period = periodSeconds;
}

float FrameScheduler::GetPeriod(int index) const
{
    return IsValid(index) ? m_timers[index].period : 0.0f;
}

uint64_t FrameScheduler::TicksPerStep(float periodSeconds) const
{
    const double ticks =
        static_cast<double>(periodSeconds) * static_cast<double>(m_clock.ticksPerSecond);
    // Below one tick, and NaN, would divide by zero; a step of one tick fires on every pass.
    if (!(ticks >= 1.0))
        return 1;
    // Capped so that the cast, and TicksUntilDue's signed result, stay in range.
    if (ticks >= 9.0e18)
        return UINT64_C(9000000000000000000);
    // The fraction of a tick is cut: 1/62 s at 10,000,000 ticks per second is about 161290.3 and
    // gives 161290.
    return static_cast<uint64_t>(ticks);
}

uint64_t FrameScheduler::ConsumeSteps(int index)
{
    if (!IsValid(index))
        return 0;
    TimerEntry& timer = m_timers[index];
    const int64_t now = Now();
    if (now < timer.start)
    {
        timer.start = now;
        timer.fraction = 0.0;
        return 0;
    }
    const uint64_t elapsed = static_cast<uint64_t>(now) - static_cast<uint64_t>(timer.start);
    const uint64_t ticksPerStep = TicksPerStep(timer.period);
    const uint64_t steps = elapsed / ticksPerStep;
    const uint64_t rest = elapsed % ticksPerStep;
    // With start 1000, now 1250 and a step of 100 ticks, 2 steps are due and 50 ticks are left:
    // start becomes 1200 and the fraction 0.5.
    timer.start = now - static_cast<int64_t>(rest);
    timer.fraction = static_cast<double>(rest) / static_cast<double>(ticksPerStep);
    return steps;
}

bool FrameScheduler::Fire(int index)
{
    if (ConsumeSteps(index) == 0)
        return false;
    // The timer is already advanced here, so a callback may reset it or change its period without
    // that being overwritten.
    if (m_timers[index].callback)
        m_timers[index].callback();
    return true;
}

void FrameScheduler::Reset(int index)
{
    if (!IsValid(index))
        return;
    m_timers[index].start = Now();
    m_timers[index].fraction = 0.0;
}

double FrameScheduler::GetFraction(int index) const
{
    return IsValid(index) ? m_timers[index].fraction : 0.0;
}

int64_t FrameScheduler::TicksUntilDue(int index) const
{
    if (!IsValid(index))
        return 0;
    const TimerEntry& timer = m_timers[index];
    const uint64_t ticksPerStep = TicksPerStep(timer.period);
    const int64_t now = Now();
    if (now < timer.start)
        return static_cast<int64_t>(std::min<uint64_t>(ticksPerStep, INT64_MAX));
    const uint64_t elapsed = static_cast<uint64_t>(now) - static_cast<uint64_t>(timer.start);
    return elapsed >= ticksPerStep ? 0 : static_cast<int64_t>(ticksPerStep - elapsed);
}

double FrameScheduler::SecondsUntilFirstDue(std::initializer_list<int> indices) const
{
    // -1 stands for no valid timer yet; when none is found the result is 0, the same as due now.
    int64_t first = -1;
    for (int index : indices)
    {
        if (!IsValid(index))
            continue;
        const int64_t ticks = TicksUntilDue(index);
        if (first < 0 || ticks < first)
            first = ticks;
    }
    if (first <= 0)
        return 0.0;
    return static_cast<double>(first) / static_cast<double>(m_clock.ticksPerSecond);
}

void FrameScheduler::RecordPresentedFrame()
{
    const int64_t now = Now();
    if (!m_presentedBefore)
    {
        // The first frame has no predecessor, so it adds a time of 0.
        m_lastPresented = now;
        m_presentedBefore = true;
    }
    const double seconds =
        static_cast<double>(now - m_lastPresented) / static_cast<double>(m_clock.ticksPerSecond);
    m_frameTimes.push_back(static_cast<float>(seconds));
    while (m_frameTimes.size() > static_cast<size_t>(kFrameHistoryLength))
        m_frameTimes.pop_front();
    m_lastPresented = now;
}
