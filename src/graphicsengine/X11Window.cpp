// The X11 side of the game window: its size from the X server and the X error handlers.
#include "graphicsengine/X11Window.h"

#include "util/ExitStatus.h"
#include "util/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <atomic>
#include <unistd.h>

namespace
{
std::atomic<bool> g_errorSeen{false};

bool GetX11Window(SDL_Window* window, Display** display, Window* x11Window)
{
    if (!window)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display || !info.info.x11.window)
        return false;
    *display = info.info.x11.display;
    *x11Window = info.info.x11.window;
    return true;
}

// Xlib calls it on the thread that made the failed request, the main thread: SDL's windows and
// the GL context are used nowhere else.
int LogXError(Display* display, XErrorEvent* error)
{
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    Warning("X error: %s (request %u.%u, resource 0x%lx); the game goes on and draws the next "
            "frame whole",
            text, unsigned(error->request_code), unsigned(error->minor_code),
            static_cast<unsigned long>(error->resourceid));
    g_errorSeen.store(true, std::memory_order_relaxed);
    return 0;
}

// Xlib ends the process when this returns; it ends it here, logged, without the static
// destructors exit() would run.
int LogLostConnection(Display* /*display*/)
{
    Printf("Error: the connection to the X server was lost; the game ends\n");
    _exit(ExitStatus::kDisplayFailed);
}
} // namespace

namespace gfx
{
bool GetX11WindowSize(SDL_Window* window, int* width, int* height)
{
    Display* display = nullptr;
    Window x11Window = 0;
    if (!GetX11Window(window, &display, &x11Window))
        return false;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, x11Window, &root, &x, &y, &w, &h, &border, &depth) || w == 0 ||
        h == 0)
        return false;
    *width = int(w);
    *height = int(h);
    return true;
}

void InstallX11ErrorLog(SDL_Window* window)
{
    Display* display = nullptr;
    Window x11Window = 0;
    if (!GetX11Window(window, &display, &x11Window))
        return;
    XSetErrorHandler(&LogXError);
    XSetIOErrorHandler(&LogLostConnection);
}

bool TakeX11ErrorSeen()
{
    return g_errorSeen.exchange(false, std::memory_order_relaxed);
}
} // namespace gfx
