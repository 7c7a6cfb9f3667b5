// The application object: starts every service, runs the frame loop, shuts down.
#pragma once

#include "platform/SaveRootLock.h"

#include <cstdint>

struct ModuleServices;
union SDL_Event;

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
    void HandleEvent(const SDL_Event& event);
    // How long the pass may wait for an event before the World has work due, in milliseconds.
    int RestMilliseconds() const;
    void HandleQuit();
    void ReleaseInputGrab();
    // Keeps the window at the virtual screen's aspect after the user resized it.
    void KeepAspect(int width, int height);

    bool m_quit = false;
    bool m_minimized = false;
    bool m_focused = true;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    // Held from start-up to shutdown: one game per save root.
    SaveRootLock m_saveRootLock;
    // The module tables' references, from their start to their stop.
    const ModuleServices* m_services = nullptr;
};

// Writes message, ": " and SDL's error to stdout, quits SDL and exits with status 1.
[[noreturn]] void SDLFatal(const char* message);
