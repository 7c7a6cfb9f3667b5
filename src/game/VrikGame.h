// The application object: starts every service, runs the frame loop, shuts down.
#pragma once

#include <cstdint>

class VrikGame
{
public:
    VrikGame() = default;

    // Start-up; a failing step ends the process.
    void Initialize();
    // Calls Update until the quit flag is set.
    void Run();
    // One pass of the frame loop.
    void Update();
    void Shutdown();

    bool IsQuitting() const { return m_quit; }
    bool IsMinimized() const { return m_minimized; }

    // The SDL event type of the quit request; push an event of it to end the game.
    static uint32_t GetQuitRequestEventType();

private:
    void HandleQuit();
    void ReleaseInputGrab();

    bool m_quit = false;
    bool m_minimized = false;
};

// Writes message, ": " and SDL's error to stdout, quits SDL and exits with status 1.
[[noreturn]] void SDLFatal(const char* message);
