// The engine's window, GL context, viewport, frames, thumbnails and layer read-back.
#include "graphicsengine/GraphicsEngine.h"

#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/RenderGlobals.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/ShaderPrograms.h"
#include "graphicsengine/StateManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "graphicsengine/Thumbnail.h"
#include "util/CommandLine.h"
#include "util/Log.h"

#include <SDL2/SDL.h>

namespace gfx
{
int32_t g_frameCounter = 0;
bool g_forceBlend = false;
GLuint g_streamVertexBuffer = 0;
} // namespace gfx

IGraphicsEngine* IGraphicsEngine::s_instance = nullptr;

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

bool ReadCursorImage(const std::string& path, Image& image, WindowImage& record)
{
    record = WindowImage();
    std::vector<uint8_t> bytes;
    if (!gfx::GetFile(path, bytes))
    {
        Warning("Window cursor image file not found.");
        return false;
    }
    if (!image.Load(bytes.data(), bytes.size(), path) || image.GetKind() != Image::Kind_RGBA ||
        !image.GetPixels())
    {
        Warning("Incompatible window cursor image file.");
        return false;
    }
    record.pixels = image.GetPixels();
    record.width = image.GetWidth();
    record.height = image.GetHeight();
    record.hotX = 1;
    record.hotY = 1;
    return true;
}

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

int GetDesktopDisplayMode(int* width, int* height)
{
    SDL_DisplayMode mode;
    const int result = SDL_GetCurrentDisplayMode(0, &mode);
    if (result != 0)
        return result;
    *width = mode.w;
    *height = mode.h;
    return 0;
}

Matrix4x3 MakeProjection(bool portrait)
{
    Matrix4x3 p = gfx::Orthographic(0, gfx::kVirtualWidth, gfx::kVirtualHeight, 0, -10, 10);
    if (portrait)
    {
        // x' = y * 2/768 - 1, y' = x * 2/1024 - 1.
        p.m[0][0] = 0.0f;
        p.m[0][1] = 2.0f / gfx::kVirtualWidth;
        p.m[1][0] = 2.0f / gfx::kVirtualHeight;
        p.m[1][1] = 0.0f;
        p.m[3][0] = -1.0f;
        p.m[3][1] = -1.0f;
    }
    return p;
}

const Matrix4x3& ApplyCameraOffset(const Matrix4x3& model, const Vector2& offset)
{
    static Matrix4x3 shifted;
    if (offset.x == 0.0f && offset.y == 0.0f)
        return model;
    shifted = model;
    shifted.m[3][0] += offset.x;
    shifted.m[3][1] += offset.y;
    return shifted;
}

IGraphicsEngine::IGraphicsEngine(int width, int height, bool portrait, const WindowImage* icon,
                                 const WindowImage* cursor)
    : m_portrait(portrait), m_windowWidth(width), m_windowHeight(height)
{
    m_projection = MakeProjection(portrait);
    if (SettingsLoader())
        m_settings = SettingsLoader()();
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
    LoadGLEntryPoints();
    StateManager::Reset();
    BuildShaderPrograms();
    if (HaveGLEntryPoints())
        glfn::GenBuffers(1, &gfx::g_streamVertexBuffer);
}

void IGraphicsEngine::MakeCursor(const WindowImage& cursor)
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

IGraphicsEngine::~IGraphicsEngine()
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

void IGraphicsEngine::SaveSettings()
{
    if (SettingsSaver())
        SettingsSaver()(m_settings);
}

void IGraphicsEngine::SetFullscreen(bool fullscreen)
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

void IGraphicsEngine::OnWindowMoved(int x, int y)
{
    if (!m_windowed)
        return;
    m_settings.screenX = x;
    m_settings.screenY = y;
    SaveSettings();
}

void IGraphicsEngine::OnWindowResized()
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

void IGraphicsEngine::UpdateViewport()
{
    m_viewport = gfx::ComputeViewport(m_windowWidth, m_windowHeight, m_portrait, HasOption("hires"),
                                      HasOption("lores"));
    m_hires = m_viewport.hires;
}

ViewportRecord IGraphicsEngine::GetViewportRecord() const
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

int32_t IGraphicsEngine::GetFrameCounter() const
{
    return gfx::g_frameCounter;
}

void IGraphicsEngine::RenderFrame()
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

bool IGraphicsEngine::CaptureThumbnail(const std::function<void()>& callback,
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

void IGraphicsEngine::ReadFramebuffer(const std::function<void()>& callback, uint8_t* buffer)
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

std::vector<uint8_t> IGraphicsEngine::ReadViewportPixels() const
{
    std::vector<uint8_t> pixels(size_t(m_viewport.width) * size_t(m_viewport.height) * 4);
    if (!IsOpen())
        return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void IGraphicsEngine::Clear(const Colour& colour)
{
    if (!IsOpen())
        return;
    CheckGLError(nullptr, GFX_TAG);
    StateManager::SetClearColour(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f,
                                 colour.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void IGraphicsEngine::ClearStencil()
{
    if (!IsOpen())
        return;
    CheckGLError(nullptr, GFX_TAG);
    StateManager::SetClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
}

bool IGraphicsEngine::SetDisplayMode(int width, int height, bool windowed)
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

void IGraphicsEngine::EnableTexturing()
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
    auto* engine = new IGraphicsEngine(width, height, portrait, icon, cursor);
    if (!engine->IsOpen())
    {
        delete engine;
        return;
    }
    IGraphicsEngine::s_instance = engine;
    CreateTextureManager();
    CreateTextPrinter();
}

bool IsGraphicsEngineCreated()
{
    return IGraphicsEngine::GetInstance() != nullptr;
}

void DestroyGraphicsEngine()
{
    DestroyTextPrinter();
    DestroyTextureManager();
    delete IGraphicsEngine::s_instance;
    IGraphicsEngine::s_instance = nullptr;
}
