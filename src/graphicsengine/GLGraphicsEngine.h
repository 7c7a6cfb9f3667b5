// The graphics engine over an SDL window and an OpenGL 2.1 context.
#pragma once

#include "graphicsengine/DrawList.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/SubBufferPresent.h"

// Made by CreateGraphicsEngine; reached through IGraphicsEngine::GetInstance.
class GLGraphicsEngine final : public IGraphicsEngine
{
public:
    // Opens the window at the size (already brought within the display) and its GL context,
    // placed and windowed as the settings say; IsOpen tells whether both exist.
    GLGraphicsEngine(int width, int height, bool portrait, const DisplaySettings& settings,
                     const WindowImage* icon, const WindowImage* cursor);
    ~GLGraphicsEngine() override;
    bool IsOpen() const { return m_window != nullptr && m_context != nullptr; }

    void SetFullscreen(bool fullscreen) override;
    void OnWindowMoved(int x, int y) override;
    void OnWindowResized() override;
    void UpdateViewport() override;
    bool SetDisplayMode(int width, int height, bool windowed) override;

    void SetRenderCallback(std::function<void()> callback) override
    {
        m_renderCallback = std::move(callback);
    }
    void RenderFrame() override;
    void InvalidateFrame() override { m_redrawWhole = true; }
    std::vector<uint8_t> ReadWindowPixels() const override;
    FrameCounts GetFrameCounts() const override { return m_frameCounts; }
    const Matrix4x3& GetProjection() const override { return m_projection; }
    void SetCameraOffset(const Vector2& offset) override { m_cameraOffset = offset; }
    const Vector2& GetCameraOffset() const override { return m_cameraOffset; }
    bool CaptureThumbnail(const std::function<void()>& callback,
                          std::vector<uint8_t>* file) override;
    void ReadFramebuffer(const std::function<void()>& callback, uint8_t* buffer) override;
    std::vector<uint8_t> ReadViewportPixels() const override;

    bool DrawSpriteUV(const Sprite& sprite, const Vector2& position, const Vector2& scale,
                      const Vector2& gap, const Vector2& scroll, const Colour& colour) override;
    bool DrawSpriteUV(const Sprite& sprite, const Vector2& position, const Colour& colour) override;
    bool DrawSprite(const Vector2& position, const Sprite& sprite, float rotation,
                    const Vector2& scale, float alphaFactor, bool flip,
                    const Colour& colour) override;
    bool DrawSpriteDirected(const Vector2& position, const Sprite& sprite, const Vector2& direction,
                            const Vector2& scale, float alphaFactor, bool flip,
                            const Colour& colour) override;
    bool DrawImage(const Vector2& position, const Sprite& sprite, const Vector2& direction,
                   const Vector2& scale, float alphaFactor, bool flip, bool highlight,
                   const Colour& colour) override;
    void DrawPoint(const Vector2& position, const Colour& colour) override;
    void DrawBitMask(const Vector2& position, const CollisionBitmap& mask, const Colour& colour,
                     const Vector2& direction, const Vector2& offset, const Vector2& scale,
                     bool flip) override;
    bool DrawCircle(const Vector2& centre, float radius, const Colour& colour, bool filled,
                    int segments) override;
    bool DrawLines(const std::vector<Vector2>& points, const Colour& colour, float width) override;
    bool DrawLine(const Vector2& a, const Vector2& b, const Colour& colour, float width) override;
    bool DrawRect(const Vector2& topLeft, const Vector2& bottomRight,
                  const Colour& colour) override;
    void Clear(const Colour& colour) override;
    void ClearStencil() override;
    void EnableTexturing() override;

    void RenderSprite(const Texture& texture, const Colour& colour, const Matrix4x3& model,
                      const Matrix4x3& projection) override;
    void RenderSpriteAt(const Texture& texture, const Colour& colour, const Matrix4x3& model,
                        const Matrix4x3& projection) override;
    void RenderSpriteMultiplied(const Texture& texture, const Colour& colour,
                                const Matrix4x3& model, const Matrix4x3& projection) override;
    void RenderSpriteMultipliedAt(const Texture& texture, const Colour& colour,
                                  const Matrix4x3& model, const Matrix4x3& projection) override;
    void RenderMeshPair(const Texture& texture, const Colour& colour, const Matrix4x3& model,
                        const Matrix4x3& projection, const MeshVertex* translucent,
                        int translucentCount, const MeshVertex* opaque, int opaqueCount) override;
    void RenderMeshPairAt(const Texture& texture, const Colour& colour, const Matrix4x3& model,
                          const Matrix4x3& projection, const MeshVertex* translucent,
                          int translucentCount, const MeshVertex* opaque, int opaqueCount) override;
    void RenderText(const Texture& texture, const Matrix4x3& model, const Matrix4x3& projection,
                    const TextVertex* vertices, int count) override;
    void RenderTextAt(const Texture& texture, const Matrix4x3& model, const Matrix4x3& projection,
                      const TextVertex* vertices, int count) override;

    bool IsWindowed() const override { return m_windowed; }
    bool IsPortrait() const override { return m_portrait; }
    bool IsHighResolution() const override { return m_hires; }
    int GetWindowWidth() const override { return m_windowWidth; }
    int GetWindowHeight() const override { return m_windowHeight; }
    const gfx::ViewportRect& GetViewport() const override { return m_viewport; }
    ViewportRecord GetViewportRecord() const override;
    SDL_Window* GetWindow() const override { return m_window; }
    int32_t GetFrameCounter() const override;
    void SetViewportListener(std::function<void(const ViewportRecord&)> listener) override
    {
        m_viewportListener = std::move(listener);
    }

    // Whether frames may be drawn in the window's back buffer where parts of it can be
    // presented (the default); without, they are drawn off screen and copied whole (tests
    // check both ways). The next frame is drawn whole.
    void AllowDrawingInTheWindow(bool allowed);
    bool IsDrawingInTheWindow() const { return m_drawToWindow; }

    // Flat-coloured triangles (RenderPrimitives).
    void DrawPrimitives(const PrimitiveVertex* vertices, int count, const Matrix4x3& model,
                        const Matrix4x3& projection);

private:
    // A command with the GL state of now (blending, colour mask, viewport) and the matrices.
    gfx::DrawCommand BeginCommand(gfx::DrawCommand::Kind kind, const ShaderProgram* program,
                                  const Matrix4x3& model, const Matrix4x3& projection) const;
    // Records the command while a frame is being recorded, else draws it at once (from the
    // caller's vertices, or from own's vertex buffer when given).
    void Submit(gfx::DrawCommand& command, const void* vertices, MeshList* own,
                const ImagePtr& image);
    // Without an image the command samples `texture` (none: 0).
    void Execute(const gfx::DrawCommand& command, Image* image, const void* vertices, int count,
                 MeshList* own, GLuint texture = 0);
    // A recorded frame's draws: its vertices go to the stream buffer once
    // (BeginStreamedFrame), and each command draws `count` of them from its own first.
    void BeginStreamedFrame(const gfx::DrawList& list);
    void ExecuteStreamed(const gfx::DrawCommand& command, int count);
    void EndStreamedFrame();
    // Sets the command's state (a clear clears): true when it then draws `count` vertices.
    bool Prepare(const gfx::DrawCommand& command, Image* image, GLuint texture, int count);
    // The kind's attributes from the bound vertex buffer, and only those enabled.
    void SetVertexLayout(gfx::DrawCommand::Kind kind, int stride);
    void EndVertexLayout();
    // The retained frame: the off-screen picture of the window, made or remade at the window's
    // size; false (frames are drawn straight to the window) where it cannot be made.
    bool EnsureTarget();
    void DeleteTarget();
    // Draws the recorded frame into the target within the rectangles (all of it when empty),
    // commands of one state in a row as one draw. Where the base holds the frame's first
    // commands, a rectangle starts as a copy of the base and only the rest is drawn.
    void Replay(const std::vector<gfx::PixelRect>& rects);
    // The base: the picture of the first `count` commands of the recorded frame, which the
    // frames before drew alike (backgrounds, the level's ground, what stays), drawn once.
    void DrawBase(size_t count);
    // Copies the base into the rectangles of the bound framebuffer: one draw of the copy
    // program for all of them (a blit per rectangle costs a software rasteriser more, as each
    // saves, sets and restores its whole state); blits where the program is missing.
    void CopyBase(const std::vector<gfx::PixelRect>& rects);
    // Copies the target to the window: only the damaged rectangles where the window can take a
    // part (the rest of it shows the frame before, which matched), else all of it and a swap.
    void PresentTarget(const std::vector<gfx::PixelRect>& damage);
    void DrawMeshList(const Texture& texture, const Colour& colour, const Matrix4x3& model,
                      const Matrix4x3& projection, MeshList* own, const MeshVertex* vertices,
                      int count);
    // DrawSprite with the mesh moved by (shiftX, shiftY) before scale and rotation.
    void DrawSpriteShifted(const Vector2& position, const Sprite& sprite, float rotation,
                           const Vector2& scale, float alphaFactor, bool flip, const Colour& colour,
                           float shiftX, float shiftY);
    void SaveSettings();
    // Switches the window to full screen or back without touching the saved choice.
    void ApplyFullscreen(bool fullscreen);
    // The window's size in pixels now: the X server's where the window is an X11 one, else the
    // GL drawable's as SDL has it. Unchanged when neither can be read.
    void ReadWindowSize();
    // Reads the size, fits the viewport and the input mapping to it and has the next frame
    // drawn and presented whole; after every size event and mode switch.
    void AdoptWindowSize();
    void MakeCursor(const WindowImage& cursor);

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    std::function<void()> m_renderCallback;
    bool m_windowed = true;
    bool m_portrait = false;
    bool m_hires = false;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    gfx::ViewportRect m_viewport;
    Vector2 m_cameraOffset;
    Matrix4x3 m_projection;
    void* m_cursor = nullptr;
    DisplaySettings m_settings;
    std::function<void(const ViewportRecord&)> m_viewportListener;
    MeshVertex m_scrollBuffers[2][24];

    bool m_recording = false;
    gfx::DrawList m_recorded; // the frame being recorded
    gfx::DrawList m_shown;    // the frame on show
    bool m_redrawWhole = true;
    bool m_targetFailed = false;
    GLuint m_targetFramebuffer = 0;
    GLuint m_targetTexture = 0;
    int m_targetWidth = 0, m_targetHeight = 0;
    bool m_drawToWindow = false; // the back buffer keeps the frame on show and is drawn into
    bool m_allowDrawToWindow = true;
    GLuint DrawTarget() const { return m_drawToWindow ? 0 : m_targetFramebuffer; }
    GLuint m_baseFramebuffer = 0;
    GLuint m_baseTexture = 0;
    // The base is drawn upside down in the window's channel order where frames are drawn in the
    // window: its rows then lie as the window's do, and a rectangle of it is copied back as
    // rows (a software rasteriser copies them with memcpy instead of drawing a textured quad).
    bool BaseMirrored() const { return m_drawToWindow; }
    size_t m_baseLength = 0;      // commands drawn into the base; 0: none
    int m_longerPrefixFrames = 0; // frames in a row that began alike past the base
    FrameCounts m_frameCounts;
    gfx::SubBufferPresent m_subBuffer;
    gfx::DamageGrid m_region;         // the rectangles a frame is drawn in, as tiles
    unsigned m_enabledAttributes = 0; // vertex attribute arrays enabled, as bits
    struct StreamLayout
    {
        gfx::DrawCommand::Kind kind = gfx::DrawCommand::kClear;
        int stride = 0;
    } m_streamLayout; // the layout the streamed frame's draws have set
};
