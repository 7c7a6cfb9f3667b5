// The engine's window, GL context, viewport, frames, thumbnails and layer read-back.
#include "graphicsengine/GLGraphicsEngine.h"

#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/RenderGlobals.h"
#include "graphicsengine/RenderMath.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/ShaderPrograms.h"
#include "graphicsengine/StateManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "graphicsengine/Thumbnail.h"
#include "graphicsengine/X11Window.h"
#include "platform/WindowSizing.h"
#include "util/CommandLine.h"
#include "util/Log.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace
{
// The end-to-end tests find the game's window by this title (tests/e2e/lib.sh).
std::string& WindowTitle()
{
    static std::string title = kGameWindowTitle;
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
    // The command line chooses for this run: --fullscreen leaves the saved choice as it is,
    // --windowed (which wins over --fullscreen) also saves it, so a saved full screen that does
    // not work on this display can be undone from a terminal.
    if (HasOption("windowed"))
    {
        m_windowed = true;
        if (!m_settings.windowed)
        {
            m_settings.windowed = true;
            SaveSettings();
        }
    }
    else
    {
        m_windowed = m_settings.windowed && !HasOption("fullscreen");
    }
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
        ApplyFullscreen(true);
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
    Printf("Window: %s, %dx%d%s\n", m_windowed ? "windowed" : "full screen", m_windowWidth,
           m_windowHeight,
           HasOption("windowed") || HasOption("fullscreen") ? " (from the command line)" : "");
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
    // From here on an X error (a copy to a window whose size changed under it, say) is logged
    // and the game goes on, instead of SDL's handler ending the process.
    gfx::InstallX11ErrorLog(m_window);
    // Frames wait for the display where the driver offers it: adaptive first (a late frame is
    // shown at once), else plain. Without either the main loop's rests pace the frames alone.
    if (SDL_GL_SetSwapInterval(-1) == 0)
        Printf("Graphics: adaptive vsync\n");
    else if (SDL_GL_SetSwapInterval(1) == 0)
        Printf("Graphics: vsync\n");
    else
        Printf("Graphics: no vsync (%s)\n", SDL_GetError());
    LoadGLEntryPoints();
    LoadFramebufferEntryPoints();
    // A software rasteriser, or a display without vsync, shows the changed parts of a frame on
    // their own; with a GPU and vsync frames are swapped whole, in step with the display.
    const bool software =
        gfx::IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if ((software || SDL_GL_GetSwapInterval() == 0) && m_subBuffer.Init())
        Printf("Graphics: changed parts of frames are presented on their own\n");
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
        m_recorded.Clear();
        m_shown.Clear();
        DeleteTarget();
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
    ApplyFullscreen(fullscreen);
    // The frame after the switch fits the window as it is now, before SDL's events about it
    // (which may name a size the window never took) are read.
    AdoptWindowSize();
    Printf("Window: %s, %dx%d\n", m_windowed ? "windowed" : "full screen", m_windowWidth,
           m_windowHeight);
    m_settings.windowed = m_windowed;
    SaveSettings();
}

void GLGraphicsEngine::ReadWindowSize()
{
    if (!m_window)
        return;
    int width = 0, height = 0;
    if (!gfx::GetX11WindowSize(m_window, &width, &height))
        SDL_GL_GetDrawableSize(m_window, &width, &height);
    if (width > 0 && height > 0)
    {
        m_windowWidth = width;
        m_windowHeight = height;
    }
}

void GLGraphicsEngine::AdoptWindowSize()
{
    ReadWindowSize();
    UpdateViewport();
    // The retained frame and its rectangles are of the old size: drawn and presented whole.
    InvalidateFrame();
    if (m_viewportListener)
        m_viewportListener(GetViewportRecord());
}

void GLGraphicsEngine::ApplyFullscreen(bool fullscreen)
{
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
    InvalidateFrame();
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
    AdoptWindowSize();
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

namespace
{
// A window-sized RGBA picture to draw into (no mipmaps, read texel for pixel); in the window's
// channel order (blue first) when it is copied to the window as it lies.
GLuint MakeFrameTexture(int width, int height, bool windowOrder)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    ActiveTU(0);
    SetTU_Enable();
    SetTU_Texture(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // An unsized format with the data's order lets the driver keep the texels in that order.
    if (windowOrder)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    SetTU_Texture(0);
    return texture;
}

void DeleteFrameTexture(GLuint& framebuffer, GLuint& texture)
{
    if (framebuffer)
        glfn::DeleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
    DeleteTexture(texture);
}
} // namespace

void GLGraphicsEngine::RenderFrame()
{
    // A frame asked for while one is being recorded (drawing that reports progress) is not
    // started: the one being recorded is presented when it ends.
    if (!m_renderCallback || !IsOpen() || m_recording)
        return;
    // An X error may have left the window showing something else than what was presented, or
    // mean its size changed under it: the size is read again and the frame drawn whole.
    if (gfx::TakeX11ErrorSeen())
        AdoptWindowSize();
    ++gfx::g_frameCounter;
    ++m_frameCounts.recorded;
    StateManager::SetBlendEnabled(true, true);
    StateManager::SetColourMask(true, true, true, true, true);
    StateManager::SetViewport(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);
    if (!EnsureTarget())
    {
        Clear(Colour(0, 0, 0, 255));
        m_renderCallback();
        SDL_GL_SwapWindow(m_window);
        ++m_frameCounts.whole;
    }
    else
    {
        m_recorded.Clear();
        m_recording = true;
        Clear(Colour(0, 0, 0, 255));
        m_renderCallback();
        m_recording = false;
        if (m_redrawWhole)
        {
            Replay({});
            PresentTarget({});
            m_redrawWhole = false;
            // The base may hold what this frame no longer begins with.
            m_baseLength = 0;
            ++m_frameCounts.whole;
        }
        else
        {
            // A handful of rectangles: each is drawn as a pass of its own over the commands.
            constexpr size_t kMaxDamageRects = 24;
            size_t prefix = 0;
            const std::vector<gfx::PixelRect> damage =
                gfx::FindDamage(m_shown, m_recorded, {0, 0, m_targetWidth, m_targetHeight},
                                kMaxDamageRects, &prefix);
            if (damage.empty())
            {
                ++m_frameCounts.skipped;
            }
            else
            {
                // The base serves while the frames begin with what it holds. It is drawn again
                // when they no longer do, or have begun alike past it for a second.
                constexpr int kBaseGrowFrames = 60;
                if (m_baseLength > prefix)
                    m_baseLength = 0;
                m_longerPrefixFrames = prefix > m_baseLength ? m_longerPrefixFrames + 1 : 0;
                if (prefix >= 2 && (m_baseLength == 0 || m_longerPrefixFrames >= kBaseGrowFrames))
                    DrawBase(prefix);
                Replay(damage);
                PresentTarget(damage);
                ++m_frameCounts.partial;
                for (const gfx::PixelRect& rect : damage)
                    m_frameCounts.partialPixels += uint64_t(rect.Area());
            }
        }
        m_shown.Swap(m_recorded);
        m_recorded.Clear();
    }
    if (TextureManager* textures = TextureManager::GetInstance())
        textures->ReleaseIdleImages();
}

bool GLGraphicsEngine::EnsureTarget()
{
    if (m_targetFailed || !HaveFramebufferEntryPoints() || m_windowWidth <= 0 ||
        m_windowHeight <= 0)
        return false;
    // Where parts of the back buffer can be presented the back buffer is never swapped, so it
    // keeps the frame on show and is drawn into itself; otherwise an off-screen picture is. Only
    // a window presents its parts: a full screen's drawable may be changed under it by the mode
    // switch, and a copy to it then fails with an X error that SDL's handler cannot survive.
    const bool toWindow = m_subBuffer.IsAvailable() && m_allowDrawToWindow && m_windowed;
    if (m_baseFramebuffer && m_targetWidth == m_windowWidth && m_targetHeight == m_windowHeight &&
        m_drawToWindow == toWindow)
        return true;
    DeleteTarget();
    CheckGLError(nullptr, GFX_TAG);
    m_drawToWindow = toWindow;
    GLenum status = GL_FRAMEBUFFER_COMPLETE;
    std::vector<std::pair<GLuint*, GLuint*>> pictures{{&m_baseFramebuffer, &m_baseTexture}};
    if (!m_drawToWindow)
        pictures.emplace_back(&m_targetFramebuffer, &m_targetTexture);
    for (auto [framebuffer, texture] : pictures)
    {
        *texture = MakeFrameTexture(m_windowWidth, m_windowHeight,
                                    texture == &m_baseTexture && BaseMirrored());
        glfn::GenFramebuffers(1, framebuffer);
        glfn::BindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
        glfn::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture,
                                   0);
        if (status == GL_FRAMEBUFFER_COMPLETE)
            status = glfn::CheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    glfn::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR)
    {
        Printf("Graphics: no off-screen frame (status 0x%x); frames are drawn to the window\n",
               unsigned(status));
        DeleteTarget();
        m_targetFailed = true;
        return false;
    }
    if (m_targetWidth == 0)
        Printf("Graphics: frames are drawn where they change, %s\n",
               m_drawToWindow ? "in the window's back buffer" : "off screen");
    m_targetWidth = m_windowWidth;
    m_targetHeight = m_windowHeight;
    m_shown.Clear();
    m_redrawWhole = true;
    m_baseLength = 0;
    return true;
}

void GLGraphicsEngine::DeleteTarget()
{
    DeleteFrameTexture(m_targetFramebuffer, m_targetTexture);
    DeleteFrameTexture(m_baseFramebuffer, m_baseTexture);
    m_baseLength = 0;
}

void GLGraphicsEngine::AllowDrawingInTheWindow(bool allowed)
{
    m_allowDrawToWindow = allowed;
    // Made again, the chosen way, by the next frame.
    DeleteTarget();
    m_drawToWindow = false;
    m_redrawWhole = true;
}

void GLGraphicsEngine::DrawBase(size_t count)
{
    count = std::min(count, m_recorded.Size());
    glfn::BindFramebuffer(GL_FRAMEBUFFER, m_baseFramebuffer);
    for (size_t i = 0; i < count;)
    {
        const gfx::DrawCommand& c = m_recorded[i];
        int vertices = c.count;
        size_t next = i + 1;
        if (c.kind != gfx::DrawCommand::kClear)
            for (; next < count && m_recorded[next].SameStateAs(c); ++next)
                vertices += m_recorded[next].count;
        gfx::DrawCommand drawn = c;
        if (BaseMirrored())
        {
            // Upside down: the viewport and the projection's y turned about the middle.
            drawn.viewport[1] = m_targetHeight - c.viewport[1] - c.viewport[3];
            for (int k : {1, 5, 9, 13})
                drawn.projection[k] = -c.projection[k];
        }
        Execute(drawn, c.image, m_recorded.Vertices(c), vertices, nullptr);
        i = next;
    }
    glfn::BindFramebuffer(GL_FRAMEBUFFER, 0);
    m_baseLength = count;
    m_longerPrefixFrames = 0;
}

void GLGraphicsEngine::CopyBase(const std::vector<gfx::PixelRect>& rects)
{
    StateManager::SetColourMask(true, true, true, true);
    const bool mirrored = BaseMirrored();
    if (mirrored || !g_copyProgram.program)
    {
        // A mirrored base lies as the window's rows do, so each rectangle is a copy of rows:
        // asked for upside down from a picture upside down, which the driver sees as no turn.
        glfn::BindFramebuffer(GL_READ_FRAMEBUFFER, m_baseFramebuffer);
        const int h = m_targetHeight;
        for (const gfx::PixelRect& r : rects)
            glfn::BlitFramebuffer(r.x0, mirrored ? h - r.y0 : r.y0, r.x1,
                                  mirrored ? h - r.y1 : r.y1, r.x0, r.y0, r.x1, r.y1,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glfn::BindFramebuffer(GL_FRAMEBUFFER, DrawTarget());
        return;
    }
    // Framebuffer pixels, texel for pixel: the base texture samples nearest.
    const float w = float(m_targetWidth), h = float(m_targetHeight);
    std::vector<MeshVertex> quads;
    quads.reserve(rects.size() * 6);
    for (const gfx::PixelRect& r : rects)
    {
        const float x0 = float(r.x0), x1 = float(r.x1), y0 = float(r.y0), y1 = float(r.y1);
        for (const MeshVertex& v :
             {MeshVertex{x0, y0, x0 / w, y0 / h}, MeshVertex{x1, y0, x1 / w, y0 / h},
              MeshVertex{x1, y1, x1 / w, y1 / h}, MeshVertex{x1, y1, x1 / w, y1 / h},
              MeshVertex{x0, y1, x0 / w, y1 / h}, MeshVertex{x0, y0, x0 / w, y0 / h}})
            quads.push_back(v);
    }
    gfx::DrawCommand c;
    c.kind = gfx::DrawCommand::kMesh;
    c.program = &g_copyProgram;
    c.blend = false;
    c.viewport[2] = m_targetWidth;
    c.viewport[3] = m_targetHeight;
    // Pixels to clip space: x and y from 0..size to -1..1.
    const float projection[16] = {2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    std::copy(std::begin(projection), std::end(projection), c.projection);
    gfx::ToGL(gfx::kIdentity, c.model);
    c.count = int(quads.size());
    c.stride = sizeof(MeshVertex);
    Execute(c, nullptr, quads.data(), c.count, nullptr, m_baseTexture);
}

void GLGraphicsEngine::Replay(const std::vector<gfx::PixelRect>& rects)
{
    const gfx::PixelRect whole{0, 0, m_targetWidth, m_targetHeight};
    const size_t n = m_recorded.Size();
    std::vector<gfx::PixelRect> bounds;
    if (!rects.empty())
    {
        bounds.resize(n);
        for (size_t i = 0; i < n; ++i)
            bounds[i] = m_recorded.Bounds(i, whole);
    }
    glfn::BindFramebuffer(GL_FRAMEBUFFER, DrawTarget());
    const std::vector<gfx::PixelRect> passes = rects.empty() ? std::vector{whole} : rects;
    const size_t first = rects.empty() ? 0 : std::min(m_baseLength, n);
    std::vector<float> positions;
    if (first > 0)
        CopyBase(passes);
    for (const gfx::PixelRect& pass : passes)
    {
        auto touches = [&](size_t i)
        { return rects.empty() || m_recorded.Touches(i, pass, bounds[i], positions); };
        if (!rects.empty())
        {
            glEnable(GL_SCISSOR_TEST);
            glScissor(pass.x0, pass.y0, pass.x1 - pass.x0, pass.y1 - pass.y0);
        }
        for (size_t i = first; i < n;)
        {
            if (!touches(i))
            {
                ++i;
                continue;
            }
            // Commands of one state in a row have their vertices side by side: one draw.
            const gfx::DrawCommand& c = m_recorded[i];
            int count = c.count;
            size_t next = i + 1;
            if (c.kind != gfx::DrawCommand::kClear)
                for (; next < n && touches(next) && m_recorded[next].SameStateAs(c); ++next)
                    count += m_recorded[next].count;
            Execute(c, c.image, m_recorded.Vertices(c), count, nullptr);
            i = next;
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glfn::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GLGraphicsEngine::PresentTarget(const std::vector<gfx::PixelRect>& damage)
{
    const std::vector<gfx::PixelRect> whole{{0, 0, m_targetWidth, m_targetHeight}};
    if (m_drawToWindow)
    {
        m_subBuffer.Copy(damage.empty() ? whole : damage);
        return;
    }
    StateManager::SetColourMask(true, true, true, true);
    glfn::BindFramebuffer(GL_READ_FRAMEBUFFER, m_targetFramebuffer);
    glfn::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    int64_t area = 0;
    for (const gfx::PixelRect& r : damage)
        area += r.Area();
    // Past half the window a swap of all of it costs no more.
    const bool part = !damage.empty() && m_subBuffer.IsAvailable() && m_windowed &&
                      area * 2 < int64_t(m_targetWidth) * m_targetHeight;
    for (const gfx::PixelRect& r : part ? damage : whole)
        glfn::BlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
    CheckGLError("glBlitFramebuffer", GFX_TAG);
    glfn::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (part)
        m_subBuffer.Copy(damage);
    else
        SDL_GL_SwapWindow(m_window);
}

bool GLGraphicsEngine::CaptureThumbnail(const std::function<void()>& callback,
                                        std::vector<uint8_t>* file)
{
    if (!file || !IsOpen())
        return false;
    // Drawn at once into the window's buffer, also in the middle of a recorded frame; where
    // that buffer holds the frame on show, the next frame is drawn whole.
    const bool recording = m_recording;
    m_recording = false;
    if (m_drawToWindow)
        m_redrawWhole = true;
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
    m_recording = recording;
    return true;
}

void GLGraphicsEngine::ReadFramebuffer(const std::function<void()>& callback, uint8_t* buffer)
{
    if (!IsOpen() || !buffer)
        return;
    // Drawn at once into the window's buffer, also in the middle of a recorded frame; where
    // that buffer holds the frame on show, the next frame is drawn whole.
    const bool recording = m_recording;
    m_recording = false;
    if (m_drawToWindow)
        m_redrawWhole = true;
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
    m_recording = recording;
}

std::vector<uint8_t> GLGraphicsEngine::ReadWindowPixels() const
{
    const int w = m_baseFramebuffer ? m_targetWidth : m_windowWidth;
    const int h = m_baseFramebuffer ? m_targetHeight : m_windowHeight;
    std::vector<uint8_t> pixels(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4);
    if (!IsOpen() || pixels.empty())
        return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (DrawTarget())
        glfn::BindFramebuffer(GL_READ_FRAMEBUFFER, DrawTarget());
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (DrawTarget())
        glfn::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

std::vector<uint8_t> GLGraphicsEngine::ReadViewportPixels() const
{
    std::vector<uint8_t> pixels(size_t(m_viewport.width) * size_t(m_viewport.height) * 4);
    if (!IsOpen())
        return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (DrawTarget())
        glfn::BindFramebuffer(GL_READ_FRAMEBUFFER, DrawTarget());
    glReadPixels(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    if (DrawTarget())
        glfn::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

void GLGraphicsEngine::Clear(const Colour& colour)
{
    if (!IsOpen())
        return;
    gfx::DrawCommand c =
        BeginCommand(gfx::DrawCommand::kClear, nullptr, gfx::kIdentity, gfx::kIdentity);
    c.values[0] = colour.r / 255.0f;
    c.values[1] = colour.g / 255.0f;
    c.values[2] = colour.b / 255.0f;
    c.values[3] = colour.a / 255.0f;
    Submit(c, nullptr, nullptr, nullptr);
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
    AdoptWindowSize();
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
    if (IGraphicsEngine::Exists())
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
    IGraphicsEngine::Install(std::move(engine));
    TextureManager::Create();
    TextPrinter::Create();
}

void DestroyGraphicsEngine()
{
    TextPrinter::Destroy();
    TextureManager::Destroy();
    IGraphicsEngine::Destroy();
}
