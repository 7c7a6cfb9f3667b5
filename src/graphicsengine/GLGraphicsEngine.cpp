// The engine's window, GL context, viewport, frames, thumbnails and layer read-back.
#include "graphicsengine/GLGraphicsEngine.h"

#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/RenderGlobals.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/ShaderPrograms.h"
#include "graphicsengine/StateManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "graphicsengine/Thumbnail.h"
#include "platform/WindowSizing.h"
#include "util/CommandLine.h"
#include "util/Log.h"

#include <SDL2/SDL.h>
#include <memory>
#include <utility>

namespace
{
// The end-to-end tests find the game's window by this title.
std::string& WindowTitle()
{
    static std::string title = "Vrik2";
    return title;
}

std::function<DisplaySettings()>& SettingsLoader()
{
    static std::function<DisplaySettings()> load;
    return load;
}

std::function<void(const DisplaySettings&)>& SettingsSaver()
{
    static std::function<void(const DisplaySettings&)> save;
    return save;
}

void RequestAttributes(bool accelerated, int alpha)
{
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, alpha ? 32 : 24);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, accelerated ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

SDL_Surface* MakeSurface(const WindowImage& image)
{
    if (!image.pixels || image.width <= 0 || image.height <= 0)
        return nullptr;
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(image.pixels), image.width,
                                              image.height, 32, image.width * 4,
                                              SDL_PIXELFORMAT_ABGR8888);
}
} // namespace

void SetGraphicsWindowTitle(const std::string& title)
{
    WindowTitle() = title;
}

void SetDisplaySettingsStore(std::function<DisplaySettings()> load,
                             std::function<void(const DisplaySettings&)> save)
{
    SettingsLoader() = std::move(load);
    SettingsSaver() = std::move(save);
}

GLGraphicsEngine::GLGraphicsEngine(int width, int height, bool portrait,
                                   const DisplaySettings& settings, const WindowImage* icon,
                                   const WindowImage* cursor)
    : m_portrait(portrait), m_windowWidth(width), m_windowHeight(height), m_settings(settings)
{
    m_projection = MakeProjection(portrait);
    SDL_SetHint("SDL_IOS_ORIENTATIONS", "LandscapeLeft LandscapeRight");
    m_windowed = m_settings.windowed && !HasOption("fullscreen");
    const bool positioned = m_settings.screenX != INT_MIN && m_settings.screenY != INT_MIN;
    const int x = positioned ? m_settings.screenX : int(SDL_WINDOWPOS_CENTERED);
    const int y = positioned ? m_settings.screenY : int(SDL_WINDOWPOS_CENTERED);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    // Some software visuals have no alpha or are rated slow: fall back step by step.
    const struct
    {
        bool accelerated;
        int alpha;
    } attempts[] = {{true, 8}, {false, 8}, {false, 0}};
    for (const auto& attempt : attempts)
    {
        RequestAttributes(attempt.accelerated, attempt.alpha);
        m_window = SDL_CreateWindow(WindowTitle().c_str(), x, y, width, height, flags);
        if (m_window)
            break;
    }
    if (!m_window)
    {
        Warning("Could not create the window: %s", SDL_GetError());
        return;
    }
    if (m_windowed)
    {
        UpdateViewport();
    }
    else
    {
        SetFullscreen(true);
        int w, h;
        if (GetDesktopDisplayMode(&w, &h) == 0)
        {
            m_windowWidth = w;
            m_windowHeight = h;
            UpdateViewport();
            const bool hires = m_hires;
            m_windowWidth = width;
            m_windowHeight = height;
            UpdateViewport();
            m_hires = hires;
        }
        else
        {
            UpdateViewport();
        }
    }
    if (icon && icon->pixels)
    {
        if (SDL_Surface* surface = MakeSurface(*icon))
        {
            SDL_SetWindowIcon(m_window, surface);
            SDL_FreeSurface(surface);
        }
        else
        {
            Warning("Failed to set window icon.");
        }
    }
    if (cursor && cursor->pixels)
        MakeCursor(*cursor);
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context)
    {
        Warning("Could not create the OpenGL context: %s", SDL_GetError());
        return;
    }
    // Frames wait for the display where the driver offers it: adaptive first (a late frame is
    // shown at once), else plain. Without either the main loop's rests pace the frames alone.
    if (SDL_GL_SetSwapInterval(-1) == 0)
        Printf("Graphics: adaptive vsync\n");
    else if (SDL_GL_SetSwapInterval(1) == 0)
        Printf("Graphics: vsync\n");
    else
        Printf("Graphics: no vsync (%s)\n", SDL_GetError());
    LoadGLEntryPoints();
    StateManager::Reset();
    BuildShaderPrograms();
    if (HaveGLEntryPoints())
        glfn::GenBuffers(1, &gfx::g_streamVertexBuffer);
}

void GLGraphicsEngine::MakeCursor(const WindowImage& cursor)
{
    SDL_Surface* surface = MakeSurface(cursor);
    SDL_Cursor* made = surface ? SDL_CreateColorCursor(surface, cursor.hotX, cursor.hotY) : nullptr;
    if (surface)
        SDL_FreeSurface(surface);
    if (!made)
    {
        Warning("Failed to set window cursor.");
        return;
    }
    SDL_SetCursor(made);
    m_cursor = made;
}

GLGraphicsEngine::~GLGraphicsEngine()
{
    if (m_context)
    {
        DeleteShaderPrograms();
        if (gfx::g_streamVertexBuffer && HaveGLEntryPoints())
            glfn::DeleteBuffers(1, &gfx::g_streamVertexBuffer);
        gfx::g_streamVertexBuffer = 0;
        SDL_GL_DeleteContext(m_context);
    }
    if (m_cursor)
        SDL_FreeCursor(static_cast<SDL_Cursor*>(m_cursor));
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_renderCallback = nullptr;
}

void GLGraphicsEngine::SaveSettings()
{
    if (SettingsSaver())
        SettingsSaver()(m_settings);
}

void GLGraphicsEngine::SetFullscreen(bool fullscreen)
{
    if (!m_window)
        return;
    if (fullscreen)
    {
        m_windowed = false;
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(m_window);
        if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0)
            SDL_SetWindowDisplayMode(m_window, &mode);
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN);
    }
    else
    {
        m_windowed = true;
        SDL_SetWindowFullscreen(m_window, 0);
    }
    m_settings.windowed = m_windowed;
    SaveSettings();
}

void GLGraphicsEngine::OnWindowMoved(int x, int y)
{
    if (!m_windowed)
        return;
    m_settings.screenX = x;
    m_settings.screenY = y;
    SaveSettings();
}

void GLGraphicsEngine::OnWindowResized()
{
    if (m_window)
        SDL_GetWindowSize(m_window, &m_windowWidth, &m_windowHeight);
    UpdateViewport();
    if (m_viewportListener)
        m_viewportListener(GetViewportRecord());
    if (m_windowed)
    {
        m_settings.screenWidth = m_windowWidth;
        m_settings.screenHeight = m_windowHeight;
        SaveSettings();
    }
}

void GLGraphicsEngine::UpdateViewport()
{
    m_viewport = gfx::ComputeViewport(m_windowWidth, m_windowHeight, m_portrait, HasOption("hires"),
                                      HasOption("lores"));
    m_hires = m_viewport.hires;
}

ViewportRecord GLGraphicsEngine::GetViewportRecord() const
{
    ViewportRecord r;
    r.windowWidth = m_windowWidth;
    r.windowHeight = m_windowHeight;
    r.viewportWidth = m_viewport.width;
    r.viewportHeight = m_viewport.height;
    r.viewportX = m_viewport.x;
    r.viewportY = m_viewport.y;
    r.portrait = m_portrait;
    return r;
}

int32_t GLGraphicsEngine::GetFrameCounter() const
{
    return gfx::g_frameCounter;
}

void GLGraphicsEngine::RenderFrame()
{
    if (!m_renderCallback || !IsOpen())
        return;
    ++gfx::g_frameCounter;
    StateManager::SetBlendEnabled(true, true);
    StateManager::SetViewport(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);
    Clear(Colour(0, 0, 0, 255));
    m_renderCallback();
    SDL_GL_SwapWindow(m_window);
    if (TextureManager* textures = TextureManager::GetInstance())
        textures->ReleaseIdleImages();
}

bool GLGraphicsEngine::CaptureThumbnail(const std::function<void()>& callback,
                                        std::vector<uint8_t>* file)
{
    if (!file || !IsOpen())
        return false;
    StateManager::SetBlendEnabled(true, true);
    StateManager::SetViewport(0, 0, m_viewport.width, m_viewport.height);
    Clear(Colour(0, 0, 0, 255));
    if (callback)
        callback();
    std::vector<uint8_t> pixels(size_t(m_viewport.width) * size_t(m_viewport.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_viewport.width, m_viewport.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    CheckGLError("glReadPixels", GFX_TAG);
    *file = gfx::MakeThumbnailFile(
        gfx::BoxFilterThumbnail(pixels.data(), m_viewport.width, m_viewport.height, m_portrait));
    StateManager::SetViewport(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);
    return true;
}

void GLGraphicsEngine::ReadFramebuffer(const std::function<void()>& callback, uint8_t* buffer)
{
    if (!IsOpen() || !buffer)
        return;
    StateManager::SetViewport(0, 0, m_viewport.width, m_viewport.height);
    const bool forceBlend = gfx::g_forceBlend;
    gfx::g_forceBlend = true;
    StateManager::SetColourMask(true, true, true, true);
    Clear(Colour(255, 0, 255, 0));
    StateManager::SetBlendEnabled(true);
    StateManager::SetBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA);
    if (callback)
        callback();
    StateManager::SetBlendFunc(GL_ONE, GL_ONE);
    StateManager::SetColourMask(false, false, false, true);
    Clear(Colour(255, 0, 255, 0));
    if (callback)
        callback();
    StateManager::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    StateManager::SetColourMask(true, true, true, false);
    if (callback)
        callback();
    gfx::g_forceBlend = forceBlend;
    StateManager::SetColourMask(true, true, true, true);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_viewport.width, m_viewport.height, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    CheckGLError("glReadPixels", GFX_TAG);
    StateManager::SetViewport(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);
}

std::vector<uint8_t> GLGraphicsEngine::ReadViewportPixels() const
{
    std::vector<uint8_t> pixels(size_t(m_viewport.width) * size_t(m_viewport.height) * 4);
    if (!IsOpen())
        return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void GLGraphicsEngine::Clear(const Colour& colour)
{
    if (!IsOpen())
        return;
    CheckGLError(nullptr, GFX_TAG);
    StateManager::SetClearColour(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f,
                                 colour.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLGraphicsEngine::ClearStencil()
{
    if (!IsOpen())
        return;
    CheckGLError(nullptr, GFX_TAG);
    StateManager::SetClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
}

bool GLGraphicsEngine::SetDisplayMode(int width, int height, bool windowed)
{
    if (!m_window)
        return false;
    bool ok = true;
    SDL_DisplayMode current;
    const int display = SDL_GetWindowDisplayIndex(m_window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &current) != 0)
        return false;
    if (current.w != width || current.h != height)
    {
        SDL_DisplayMode wanted = current, closest;
        wanted.w = width;
        wanted.h = height;
        if (SDL_GetClosestDisplayMode(display, &wanted, &closest) == nullptr)
            ok = false;
        else if (SDL_SetWindowDisplayMode(m_window, &closest) != 0)
            ok = false;
    }
    if (windowed != m_windowed)
    {
        if (SDL_SetWindowFullscreen(m_window, windowed ? 0 : SDL_WINDOW_FULLSCREEN) != 0)
            ok = false;
    }
    return ok;
}

void GLGraphicsEngine::EnableTexturing()
{
    if (!IsOpen())
        return;
    glEnable(GL_TEXTURE_2D);
    CheckGLError("glEnable", GFX_TAG);
}

void CreateGraphicsEngine(int width, int height, bool portrait, const WindowImage* icon,
                          const WindowImage* cursor)
{
    if (IGraphicsEngine::s_instance)
        return;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        Warning("Could not start SDL video: %s", SDL_GetError());
        return;
    }
    // The size comes from the settings file, which anyone can edit: keep it to what the
    // display can show, so a wrong number cannot stop every later start.
    int displayWidth = 0, displayHeight = 0;
    GetDesktopDisplayMode(&displayWidth, &displayHeight);
    int fittedWidth = width, fittedHeight = height;
    FitWindowToDisplay(fittedWidth, fittedHeight, displayWidth, displayHeight, portrait);
    if (fittedWidth != width || fittedHeight != height)
        Printf("Window size %dx%d does not fit the display; using %dx%d\n", width, height,
               fittedWidth, fittedHeight);
    const DisplaySettings settings = SettingsLoader() ? SettingsLoader()() : DisplaySettings();
    auto engine = std::make_unique<GLGraphicsEngine>(fittedWidth, fittedHeight, portrait, settings,
                                                     icon, cursor);
    if (!engine->IsOpen())
    {
        // Once more as on a first start: default size, centred, windowed.
        engine.reset();
        DisplaySettings defaults;
        if (portrait)
            std::swap(defaults.screenWidth, defaults.screenHeight);
        Printf("Trying the default window size %dx%d\n", defaults.screenWidth,
               defaults.screenHeight);
        engine = std::make_unique<GLGraphicsEngine>(defaults.screenWidth, defaults.screenHeight,
                                                    portrait, defaults, icon, cursor);
        if (!engine->IsOpen())
            return;
    }
    IGraphicsEngine::s_instance = engine.release();
    CreateTextureManager();
    CreateTextPrinter();
}

void DestroyGraphicsEngine()
{
    DestroyTextPrinter();
    DestroyTextureManager();
    delete IGraphicsEngine::s_instance;
    IGraphicsEngine::s_instance = nullptr;
}
