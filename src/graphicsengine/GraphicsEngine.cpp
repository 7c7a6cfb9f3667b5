// SDL window with an OpenGL 2.1 context.
#include "graphicsengine/GraphicsEngine.h"

#include "platform/WindowSizing.h"
#include "util/CommandLine.h"
#include "util/Log.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <vector>

IGraphicsEngine* IGraphicsEngine::s_instance = nullptr;

namespace
{
constexpr const char* kWindowTitle = "Vrik2";

class SDLGraphicsEngine final : public IGraphicsEngine
{
public:
    bool Open(int width, int height, const WindowImage* icon, const WindowImage* cursor)
    {
        m_windowed = !HasOption("fullscreen");
        int minWidth, minHeight;
        GetMinimumClientSize(false, minWidth, minHeight);
        if (width < minWidth || height < minHeight)
        {
            width = 1024;
            height = 768;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
        if (!m_windowed)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        m_window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, flags);
        if (m_window == nullptr)
        {
            Warning("Could not create the window: %s", SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(m_window, minWidth, minHeight);
        m_context = SDL_GL_CreateContext(m_window);
        if (m_context == nullptr)
        {
            Warning("Could not create the OpenGL context: %s", SDL_GetError());
            return false;
        }
        SDL_GL_SetSwapInterval(1);
        if (icon && icon->pixels)
            SetIcon(*icon);
        if (cursor && cursor->pixels)
            SetCursor(*cursor);
        SDL_GetWindowSize(m_window, &m_width, &m_height);
        return true;
    }

    ~SDLGraphicsEngine() override
    {
        if (m_cursor)
            SDL_FreeCursor(m_cursor);
        if (m_context)
            SDL_GL_DeleteContext(m_context);
        if (m_window)
            SDL_DestroyWindow(m_window);
    }

    void RenderFrame() override
    {
        glViewport(0, 0, m_width, m_height);
        glClearColor(m_clear[0], m_clear[1], m_clear[2], m_clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        if (m_render)
            m_render();
        SDL_GL_SwapWindow(m_window);
    }

    void SetRenderCallback(std::function<void()> callback) override
    {
        m_render = std::move(callback);
    }

    void OnWindowMoved(int, int) override {}

    void OnWindowResized() override
    {
        int width, height;
        SDL_GetWindowSize(m_window, &width, &height);
        if (m_windowed)
        {
            CorrectWindowSize(m_width, m_height, width, height, false);
            SDL_SetWindowSize(m_window, width, height);
        }
        m_width = width;
        m_height = height;
    }

    void SetClearColour(unsigned char r, unsigned char g, unsigned char b,
                        unsigned char a) override
    {
        m_clear[0] = r / 255.0f;
        m_clear[1] = g / 255.0f;
        m_clear[2] = b / 255.0f;
        m_clear[3] = a / 255.0f;
    }

    bool IsWindowed() const override { return m_windowed; }
    bool IsPortrait() const override { return false; }
    bool IsHighResolution() const override { return false; }
    int GetWindowWidth() const override { return m_width; }
    int GetWindowHeight() const override { return m_height; }
    SDL_Window* GetWindow() const override { return m_window; }

private:
    SDL_Surface* MakeSurface(const WindowImage& image)
    {
        return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(image.pixels),
                                                  image.width, image.height, 32,
                                                  image.width * 4, SDL_PIXELFORMAT_ABGR8888);
    }
    void SetIcon(const WindowImage& icon)
    {
        if (SDL_Surface* surface = MakeSurface(icon))
        {
            SDL_SetWindowIcon(m_window, surface);
            SDL_FreeSurface(surface);
        }
    }
    void SetCursor(const WindowImage& cursor)
    {
        if (SDL_Surface* surface = MakeSurface(cursor))
        {
            m_cursor = SDL_CreateColorCursor(surface, 1, 1);
            if (m_cursor)
                SDL_SetCursor(m_cursor);
            SDL_FreeSurface(surface);
        }
    }

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    SDL_Cursor* m_cursor = nullptr;
    std::function<void()> m_render;
    float m_clear[4] = {0, 0, 0, 1};
    bool m_windowed = true;
    int m_width = 0;
    int m_height = 0;
};
} // namespace

void CreateGraphicsEngine(int width, int height, bool /*phonePlatform*/, const WindowImage* icon,
                          const WindowImage* cursor)
{
    if (IGraphicsEngine::s_instance)
        return;
    auto* engine = new SDLGraphicsEngine;
    if (!engine->Open(width, height, icon, cursor))
    {
        delete engine;
        return;
    }
    IGraphicsEngine::s_instance = engine;
}

bool IsGraphicsEngineCreated()
{
    return IGraphicsEngine::GetInstance() != nullptr;
}

void DestroyGraphicsEngine()
{
    delete IGraphicsEngine::s_instance;
    IGraphicsEngine::s_instance = nullptr;
}

void CreateSpriteManager() {}
void DestroySpriteManager() {}
