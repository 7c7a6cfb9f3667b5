// The window's X11 side: the size the X server gives the window when SDL's has gone stale, and
// an X error logged while the process goes on. Compiled on its own: Xlib's macros would reach
// the other sources of a batch.
#include "graphicsengine/X11Window.h"

#include "support/TestSupport.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

// Xlib's headers come last: they define None and Bool as macros, which would meet names of
// GoogleTest's own.
// clang-format off
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
// clang-format on

namespace
{
class X11WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_window = SDL_CreateWindow("x11 window test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(m_window, &info) || info.subsystem != SDL_SYSWM_X11)
            GTEST_SKIP() << "the window is not an X11 one";
        m_display = info.info.x11.display;
        m_x11Window = info.info.x11.window;
    }
    void TearDown() override
    {
        if (m_window)
            SDL_DestroyWindow(m_window);
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* m_window = nullptr;
    Display* m_display = nullptr;
    Window m_x11Window = 0;
};

TEST_F(X11WindowTest, SizeIsTheServersWhereSdlsIsStale)
{
    int width = 0, height = 0;
    ASSERT_TRUE(gfx::GetX11WindowSize(m_window, &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // Changed behind SDL's back, as a mode switch no window manager carried out leaves it.
    XResizeWindow(m_display, m_x11Window, 500, 400);
    XSync(m_display, False);
    ASSERT_TRUE(gfx::GetX11WindowSize(m_window, &width, &height));
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 400);
    int sdlWidth = 0, sdlHeight = 0;
    SDL_GetWindowSize(m_window, &sdlWidth, &sdlHeight);
    EXPECT_EQ(sdlWidth, 640) << "SDL has not read the change yet";
    EXPECT_FALSE(gfx::GetX11WindowSize(nullptr, &width, &height));
}

TEST_F(X11WindowTest, AnXErrorIsLoggedAndTheProcessGoesOn)
{
    gfx::InstallX11ErrorLog(m_window);
    gfx::TakeX11ErrorSeen();
    TestSupport::LogCapture log;
    // A request on a window that does not exist (an id of this client's range that it never
    // made): SDL's own handler would end the process.
    const Window missing = (m_x11Window & ~Window(0x1fffff)) | 0x1ffffe;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(m_display, missing, &root, &x, &y, &w, &h, &border, &depth);
    XSync(m_display, False);
    EXPECT_TRUE(log.Contains("X error: ")) << "no line for the error";
    EXPECT_TRUE(log.Contains("the game goes on"));
    EXPECT_TRUE(gfx::TakeX11ErrorSeen());
    EXPECT_FALSE(gfx::TakeX11ErrorSeen()) << "the flag is taken once";
    // The window still answers.
    int width = 0, height = 0;
    EXPECT_TRUE(gfx::GetX11WindowSize(m_window, &width, &height));
}
} // namespace
