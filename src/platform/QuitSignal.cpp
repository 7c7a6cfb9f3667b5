// Quit signals: ended at once during start-up, handed to the frame loop afterwards.
#include "platform/QuitSignal.h"

#include "platform/CrashHandler.h"
#include "util/ExitStatus.h"
#include "util/FolderAccess.h"
#include "util/Log.h"
#include "util/Timer.h"

#include <SDL2/SDL.h>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <unistd.h>

namespace
{
volatile std::sig_atomic_t g_installed = 0;
volatile std::sig_atomic_t g_starting = 0;
volatile std::sig_atomic_t g_received = 0;
bool g_requested = false;
// Requested's looks into SDL's queue: the clock is read once in this many calls.
constexpr unsigned kCallsPerClockRead = 256;
unsigned g_calls = 0;
double g_lastLook = 0.0;

// Async-signal-safe: only the crash handler's line writer and _exit.
void OnQuitSignal(int sig)
{
    if (g_starting)
    {
        WriteSignalLine(sig == SIGTERM  ? "Quit signal (SIGTERM) during start-up: the game ends\n"
                        : sig == SIGINT ? "Quit signal (SIGINT) during start-up: the game ends\n"
                                        : "Quit signal (SIGHUP) during start-up: the game ends\n");
        _exit(ExitStatus::kSuccess);
    }
    g_received = 1;
}

// Whether SDL holds a quit or a close of a window, without taking it from the queue.
bool CloseWaiting()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    SDL_PumpEvents();
    SDL_Event events[16];
    if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0)
        return true;
    const int count = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i)
        if (events[i].window.event == SDL_WINDOWEVENT_CLOSE)
            return true;
    return false;
}
} // namespace

void QuitSignal::Install()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action
    {
    };
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // A second signal finds the default action again: it ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    g_starting = 1;
    g_installed = 1;
    // A game that starts has no quit asked of it yet (a process may run more than one).
    g_requested = false;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
    // A listing of a folder others can fill stops for a quit request too.
    Util::SetListingInterrupt(&QuitSignal::Requested);
}

void QuitSignal::StartupEnded()
{
    g_starting = 0;
}

bool QuitSignal::Received()
{
    return g_received != 0;
}

void QuitSignal::Request()
{
    g_requested = true;
}

bool QuitSignal::Requested()
{
    if (g_received || g_requested)
        return true;
    if (++g_calls % kCallsPerClockRead != 0)
        return false;
    const double now = GetTimeSeconds();
    if (now - g_lastLook < kCloseLookSeconds)
        return false;
    g_lastLook = now;
    g_requested = CloseWaiting();
    return g_requested;
}

void QuitSignal::CheckDuringStartup(const char* step)
{
    if (!g_installed || !g_starting || !CloseWaiting())
        return;
    Printf("The window was closed during start-up (after %s): the game ends\n", step ? step : "?");
    std::fflush(stderr);
    _exit(ExitStatus::kSuccess);
}
