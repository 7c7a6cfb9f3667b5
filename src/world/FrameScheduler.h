// The World's frame scheduler: five fixed-step timers over one clock that turn the free-running
// main loop into the screen, interface, simulation, statistics and loading-animation ticks.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>

// The clock the scheduler reads: a monotonic counter and its ticks per second. The game uses
// the performance counter; tests pass a clock they move by hand.
struct FrameClock
{
    std::function<int64_t()> now;
    int64_t ticksPerSecond = 1;

    static FrameClock System();
};

class FrameScheduler
{
public:
    enum TimerIndex
    {
        kScreenTimer = 0,      // 1/62 s: the main menu or the puzzle map
        kUITimer = 1,          // 1/62 s: the interface, paused effects and the frame itself
        kSimulationTimer = 2,  // set from the game speed: the Creator and the simulation step
        kStatsTimer = 3,       // 1 s: the frame statistics
        kLoadingAnimTimer = 4, // 4/15 s: the loading screen's dance
        kTimerCount = 5,
    };
    static constexpr int kFrameHistoryLength = 30;

    using Callback = std::function<void()>;

    // Every timer starts at the clock's current value, with no period and no callback.
    explicit FrameScheduler(FrameClock clock = FrameClock::System());

    // A period is a float number of seconds, as the World's table gives it (1/62 s is
    // 0.016129032); the steps are counted from it converted to double.
    void SetTimer(int index, float periodSeconds, Callback callback);
    void SetPeriod(int index, float periodSeconds);
    float GetPeriod(int index) const;

    // The whole periods elapsed since the timer's start; the start advances by exactly those
    // periods, so the timer stays on its own grid. A period shorter than one tick (also 0,
    // negative or NaN) counts as one tick. A clock that went back behind the start restarts
    // the timer at the current value and hands out nothing.
    uint64_t ConsumeSteps(int index);
    // ConsumeSteps; when one or more steps were due the callback runs once (the others are
    // dropped, never caught up) and true is returned.
    bool Fire(int index);
    // The timer starts again at the clock's current value.
    void Reset(int index);
    // The part of a period left over by the last ConsumeSteps, in [0, 1).
    double GetFraction(int index) const;
    // Clock ticks until ConsumeSteps on the timer hands out a step: 0 when one is due now. A
    // clock that went back behind the start counts a whole period, as ConsumeSteps restarts it.
    int64_t TicksUntilDue(int index) const;
    // Seconds until the first of the timers is due (0 when one is due now); the main loop rests
    // that long.
    double SecondsUntilFirstDue(std::initializer_list<int> indices) const;

    // Moves every timer onto another clock, each starting afresh at its current value (a test
    // drives the running game's frames by hand).
    void SetClock(FrameClock clock);

    int64_t Now() const { return m_clock.now(); }
    int64_t GetTicksPerSecond() const { return m_clock.ticksPerSecond; }

    // Appends the time since the previous presented frame to the history (at most 30 kept;
    // the first call counts from itself).
    void RecordPresentedFrame();
    const std::deque<float>& GetFrameTimes() const { return m_frameTimes; }
    // Diagnostic values; the statistics tick sets both to -1.
    float frameStatistics[2] = {0.0f, 0.0f};

private:
    struct TimerEntry
    {
        int64_t start = 0;
        double fraction = 0.0;
        float period = 0.0f;
        Callback callback;
    };
    uint64_t TicksPerStep(float periodSeconds) const;
    bool IsValid(int index) const { return index >= 0 && index < kTimerCount; }

    FrameClock m_clock;
    TimerEntry m_timers[kTimerCount];
    std::deque<float> m_frameTimes;
    int64_t m_lastPresented = 0;
    bool m_presentedBefore = false;
};
