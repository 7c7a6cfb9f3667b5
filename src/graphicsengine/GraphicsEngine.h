// The graphics engine interface: the game window, the letter-boxed virtual screen, the
// presentation of frames, thumbnails and the draw operations; and the functions that make it.
#pragma once

#include "graphicsengine/CollisionBitmap.h"
#include "graphicsengine/RenderMath.h"
#include "graphicsengine/TextureMesh.h"
#include "graphicsengine/Viewport.h"
#include "util/Singleton.h"

#include <GL/gl.h>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;
class Sprite;
class Texture;

// A cursor or icon picture: 32-bit RGBA pixels (bytes in memory order r, g, b, a), copied by
// the engine; the hot spot is read for the cursor only.
struct WindowImage
{
    const unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int hotX = 1;
    int hotY = 1;
};

// The settings the engine reads at start and writes back: the windowed flag, the window
// position (INT_MIN: not set, the window is centred) and the client size.
struct DisplaySettings
{
    bool windowed = true;
    int screenX = INT_MIN;
    int screenY = INT_MIN;
    int screenWidth = 1024;
    int screenHeight = 768;
};

// What the input manager maps mouse positions with.
struct ViewportRecord
{
    int virtualWidth = gfx::kVirtualWidth;
    int virtualHeight = gfx::kVirtualHeight;
    int windowWidth = 0, windowHeight = 0;
    int viewportWidth = 0, viewportHeight = 0;
    int viewportX = 0, viewportY = 0;
    bool portrait = false;
};

// Vertex layouts of the streamed draw paths.
struct TextVertex
{
    float x, y, u, v;
    uint8_t r, g, b, a;
};
struct PrimitiveVertex
{
    float x, y;
    uint8_t r, g, b, a;
};

// The graphics engine as the game sees it. The one implementation is GLGraphicsEngine (an SDL
// window with an OpenGL 2.1 context); CreateGraphicsEngine makes it and GetInstance serves it.
// Positions and sizes are in virtual screen units unless they say otherwise; every call is for
// the main thread.
class IGraphicsEngine : public Singleton<IGraphicsEngine>
{
public:
    // Null before the module "Graphics Engine" started and after it stopped.
    virtual ~IGraphicsEngine() = default;

    // ---- Window and display ----
    // Fullscreen takes the desktop mode of the window's display; the settings' windowed flag
    // is written back and saved.
    virtual void SetFullscreen(bool fullscreen) = 0;
    void ToggleFullscreen() { SetFullscreen(IsWindowed()); }
    // Windowed only: the position / size become the settings' and are saved.
    virtual void OnWindowMoved(int x, int y) = 0;
    virtual void OnWindowResized() = 0;
    virtual void UpdateViewport() = 0;
    virtual bool SetDisplayMode(int width, int height, bool windowed) = 0;

    // ---- Frame ----
    virtual void SetRenderCallback(std::function<void()> callback) = 0;
    // Clears to black, runs the callback, swaps, releases idle images. Without a callback
    // nothing happens (the frame counter does not move). Where the context has framebuffer
    // objects the frame is retained: the callback's draws are recorded, not drawn, and compared
    // with the frame on show. A frame that draws what is on show is neither drawn nor swapped
    // (the window keeps its picture); otherwise only the regions where the two differ are drawn
    // again, into an off-screen picture of the window that is then copied to it and swapped.
    // So a callback must not read pixels itself: ReadWindowPixels reads what was presented.
    virtual void RenderFrame() = 0;
    // The window lost its picture, or its size or mode changed: the next frame is drawn whole
    // and presented even when it draws what the last one drew.
    virtual void InvalidateFrame() = 0;
    // The window's pixels as last presented (RGBA, bottom row first, window width x height).
    virtual std::vector<uint8_t> ReadWindowPixels() const = 0;
    // What became of the frames: recorded (every RenderFrame with a callback), skipped (the
    // same as the one on show), drawn in part (only where they differed) and drawn whole; and
    // the window pixels drawn in part.
    struct FrameCounts
    {
        uint64_t recorded = 0, skipped = 0, partial = 0, whole = 0;
        uint64_t partialPixels = 0;
    };
    virtual FrameCounts GetFrameCounts() const = 0;
    void GetProjectionMatrix(Matrix4x3& out) const { out = GetProjection(); }
    virtual const Matrix4x3& GetProjection() const = 0;
    // Added to every sprite, mesh and text draw (not to primitives).
    virtual void SetCameraOffset(const Vector2& offset) = 0;
    virtual const Vector2& GetCameraOffset() const = 0;
    // Renders the callback once and writes a raw "VRIK" thumbnail (107,376 bytes) to *file.
    // False, drawing nothing, for a null file.
    virtual bool CaptureThumbnail(const std::function<void()>& callback,
                                  std::vector<uint8_t>* file) = 0;
    // Renders the callback three times (layer passes) and reads viewport width x height RGBA
    // pixels into buffer (bottom row first); the buffer must hold that many bytes. Drawn at
    // once, also when called while a frame is being recorded.
    virtual void ReadFramebuffer(const std::function<void()>& callback, uint8_t* buffer) = 0;
    // Reads the viewport's pixels as last presented (RGBA, bottom row first) without drawing.
    virtual std::vector<uint8_t> ReadViewportPixels() const = 0;

    // ---- Draw operations ----
    // The sprite's quad with its texture scrolled cyclically (scroll in texture periods).
    virtual bool DrawSpriteUV(const Sprite& sprite, const Vector2& position, const Vector2& scale,
                              const Vector2& gap, const Vector2& scroll, const Colour& colour) = 0;
    // The sprite with its first vertex at the position, multiply-blended.
    virtual bool DrawSpriteUV(const Sprite& sprite, const Vector2& position,
                              const Colour& colour) = 0;
    // Scaled (zero scale: natural size), rotated (radians) and translated; alpha factors
    // multiply the colour's alpha, saturating at 255.
    virtual bool DrawSprite(const Vector2& position, const Sprite& sprite, float rotation,
                            const Vector2& scale, float alphaFactor, bool flip,
                            const Colour& colour) = 0;
    virtual bool DrawSpriteDirected(const Vector2& position, const Sprite& sprite,
                                    const Vector2& direction, const Vector2& scale,
                                    float alphaFactor, bool flip, const Colour& colour) = 0;
    // A sprite placed by its origin, as objects draw their frames: DrawSpriteDirected with the
    // sprite's picture shift applied first, so the picture covers the sprite's collision mask
    // placed at the position (mask offset scaled, mirrored and turned like the picture). A
    // highlighted image is tinted by gfx::Highlight() on top of its colour.
    virtual bool DrawImage(const Vector2& position, const Sprite& sprite, const Vector2& direction,
                           const Vector2& scale, float alphaFactor, bool flip, bool highlight,
                           const Colour& colour) = 0;
    virtual void DrawPoint(const Vector2& position, const Colour& colour) = 0;
    virtual void DrawBitMask(const Vector2& position, const CollisionBitmap& mask,
                             const Colour& colour, const Vector2& direction, const Vector2& offset,
                             const Vector2& scale, bool flip) = 0;
    virtual bool DrawCircle(const Vector2& centre, float radius, const Colour& colour, bool filled,
                            int segments) = 0;
    virtual bool DrawLines(const std::vector<Vector2>& points, const Colour& colour,
                           float width) = 0;
    virtual bool DrawLine(const Vector2& a, const Vector2& b, const Colour& colour,
                          float width) = 0;
    virtual bool DrawRect(const Vector2& topLeft, const Vector2& bottomRight,
                          const Colour& colour) = 0;
    virtual void Clear(const Colour& colour) = 0;
    virtual void ClearStencil() = 0;
    virtual void EnableTexturing() = 0;

    // ---- Draw paths (caller matrices; the "At" forms add the camera offset) ----
    virtual void RenderSprite(const Texture& texture, const Colour& colour, const Matrix4x3& model,
                              const Matrix4x3& projection) = 0;
    virtual void RenderSpriteAt(const Texture& texture, const Colour& colour,
                                const Matrix4x3& model, const Matrix4x3& projection) = 0;
    virtual void RenderSpriteMultiplied(const Texture& texture, const Colour& colour,
                                        const Matrix4x3& model, const Matrix4x3& projection) = 0;
    virtual void RenderSpriteMultipliedAt(const Texture& texture, const Colour& colour,
                                          const Matrix4x3& model, const Matrix4x3& projection) = 0;
    // Caller vertex lists (each may be null), each drawn with its own count.
    virtual void RenderMeshPair(const Texture& texture, const Colour& colour,
                                const Matrix4x3& model, const Matrix4x3& projection,
                                const MeshVertex* translucent, int translucentCount,
                                const MeshVertex* opaque, int opaqueCount) = 0;
    virtual void RenderMeshPairAt(const Texture& texture, const Colour& colour,
                                  const Matrix4x3& model, const Matrix4x3& projection,
                                  const MeshVertex* translucent, int translucentCount,
                                  const MeshVertex* opaque, int opaqueCount) = 0;
    virtual void RenderText(const Texture& texture, const Matrix4x3& model,
                            const Matrix4x3& projection, const TextVertex* vertices, int count) = 0;
    virtual void RenderTextAt(const Texture& texture, const Matrix4x3& model,
                              const Matrix4x3& projection, const TextVertex* vertices,
                              int count) = 0;

    // ---- State ----
    // Clears the colour buffer now (the start-up loading screen's orange).
    void SetClearColour(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
    {
        Clear(Colour(r, g, b, a));
    }
    virtual bool IsWindowed() const = 0;
    virtual bool IsPortrait() const = 0;
    virtual bool IsHighResolution() const = 0;
    // The window's client size in pixels.
    virtual int GetWindowWidth() const = 0;
    virtual int GetWindowHeight() const = 0;
    virtual const gfx::ViewportRect& GetViewport() const = 0;
    virtual ViewportRecord GetViewportRecord() const = 0;
    virtual SDL_Window* GetWindow() const = 0;
    virtual int32_t GetFrameCounter() const = 0;
    // Receives the mapping record on every resize (the input manager's SetViewport).
    virtual void SetViewportListener(std::function<void(const ViewportRecord&)> listener) = 0;

protected:
    IGraphicsEngine() = default;

private:
};

class Image;
// Reads a cursor picture (the module passes "ROOT:cursor.png") into image and fills record
// with its RGBA pixels and hot spot (1, 1). False, with the warning "Window cursor image file
// not found." or "Incompatible window cursor image file.", when the file is missing or is not a
// plain RGBA picture. The record points into image, which must outlive its use.
[[nodiscard]] bool ReadCursorImage(const std::string& path, Image& image, WindowImage& record);
// The same for the window icon ("ROOT:icon.png"), with the warnings "Window icon image file not
// found." and "Incompatible window icon image file."
[[nodiscard]] bool ReadIconImage(const std::string& path, Image& image, WindowImage& record);

// The game window's title, the one windows get unless told otherwise.
constexpr const char* kGameWindowTitle = "Vrik Snorbles";
// The title of windows created from now on (tests give theirs another title than the game's).
void SetGraphicsWindowTitle(const std::string& title);

// Where the engine reads the display settings at creation and saves them back (the global
// settings). Without a store the defaults above are used and nothing is saved.
void SetDisplaySettingsStore(std::function<DisplaySettings()> load,
                             std::function<void(const DisplaySettings&)> save);

// Opens the window and creates the singleton with its texture manager and text printer. The
// size is first brought within what the display allows; when no window or GL context can be
// made at that size, the default size is tried once more. Leaves no instance when that fails
// too (logged).
void CreateGraphicsEngine(int width, int height, bool portrait, const WindowImage* icon,
                          const WindowImage* cursor);
bool IsGraphicsEngineCreated();
// Destroys the text printer, the texture manager, then the engine.
void DestroyGraphicsEngine();
// The current display mode of display 0: 0 and the size, or SDL's error code.
int GetDesktopDisplayMode(int* width, int* height);

// The model with the camera offset added to its translation; the model itself when the
// offset is exactly (0, 0). The copy lives in one static matrix the next call overwrites.
const Matrix4x3& ApplyCameraOffset(const Matrix4x3& model, const Vector2& offset);
// The virtual screen's projection (rows exchanged in portrait).
Matrix4x3 MakeProjection(bool portrait);
// Flat-coloured triangles; the vertices are consumed. No camera offset.
void RenderPrimitives(std::vector<PrimitiveVertex>&& vertices, const Matrix4x3& model,
                      const Matrix4x3& projection);

// The pieces a scrolled quad is cut into (6, 12 or 24 vertices) for one 6-vertex list.
int CutScrolledQuad(const MeshVertex* quad, float gapX, float gapY, float fx, float fy,
                    MeshVertex out[24]);
// The rotation DrawSpriteDirected takes from a unit direction.
float DirectionToRotation(const Vector2& direction);
