// The X11 side of the game window, reached through SDL: the size the X server gives the window,
// and X errors logged instead of ending the game.
#pragma once

struct SDL_Window;

namespace gfx
{
// The window's size in pixels as the X server has it now. SDL's own may be stale: a switch to
// full screen that no window manager carries out leaves the window as it was while SDL takes it
// for the size of the display. False where the window is not an X11 one.
bool GetX11WindowSize(SDL_Window* window, int* width, int* height);

// Where the window is an X11 one, replaces the X error handler (SDL's, which ends the process
// on any error) with one that logs the error and lets the game go on, and the handler of a lost
// connection with one that logs it before the process ends with ExitStatus::kDisplayFailed.
// Called again after SDL restarted, it installs them again.
void InstallX11ErrorLog(SDL_Window* window);

// True once after an X error was logged: what is on show may not be what was drawn, so the
// caller draws the next frame whole.
bool TakeX11ErrorSeen();
} // namespace gfx
