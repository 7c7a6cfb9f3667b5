// What every graphics engine shares: the instance, the projection, the camera offset, the
// cursor picture and the frame counter's home.
#include "graphicsengine/GraphicsEngine.h"

#include "graphicsengine/Image.h"
#include "graphicsengine/RenderGlobals.h"
#include "graphicsengine/ResourceAccess.h"
#include "util/Log.h"

#include <SDL2/SDL.h>

namespace gfx
{
// Holds the frame counter and other shared render variables, with the helpers that do not depend
// on a particular engine. The cursor and icon readers load a picture into the caller's Image and
// fill a record that borrows its pixels. MakeProjection maps virtual screen coordinates to clip
// space, and ApplyCameraOffset shifts a model matrix before it is combined with that projection.
int32_t g_frameCounter = 0;
bool g_forceBlend = false;
GLuint g_streamVertexBuffer = 0;
} // namespace gfx

namespace
{
// The record is reset first, so each failure leaves null pixels and a zero size. A
// block-compressed QOXA file loads but is then refused, because its level is not plain RGBA.
bool ReadWindowImage(const std::string& path, Image& image, WindowImage& record,
                     const char* missing, const char* incompatible)
{
    record = WindowImage();
    std::vector<uint8_t> bytes;
    if (!gfx::GetFile(path, bytes))
    {
        Warning("%s", missing);
        return false;
    }
    if (!image.Load(bytes.data(), bytes.size(), path, gfx::kMaxCursorPixels) ||
        image.GetKind() != Image::Kind_RGBA || !image.GetPixels())
    {
        Warning("%s", incompatible);
        return false;
    }
    record.pixels = image.GetPixels();
    record.width = image.GetWidth();
    record.height = image.GetHeight();
    return true;
}
} // namespace

bool ReadCursorImage(const std::string& path, Image& image, WindowImage& record)
{
    if (!ReadWindowImage(path, image, record, "Window cursor image file not found.",
                         "Incompatible window cursor image file."))
        return false;
    record.hotX = 1;
    record.hotY = 1;
    return true;
}

bool ReadIconImage(const std::string& path, Image& image, WindowImage& record)
{
    return ReadWindowImage(path, image, record, "Window icon image file not found.",
                           "Incompatible window icon image file.");
}

int GetDesktopDisplayMode(int* width, int* height)
{
    SDL_DisplayMode mode;
    const int result = SDL_GetCurrentDisplayMode(0, &mode);
    // On failure *width and *height keep what the caller put there.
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
        // Virtual (1024, 768) gives x' = 768 * 2/768 - 1 = 1 and y' = 1024 * 2/1024 - 1 = 1; (0,
        // 0) gives (-1, -1).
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
    // With a zero offset the caller's own matrix comes back, so the result lives no longer than
    // the model passed in.
    if (offset.x == 0.0f && offset.y == 0.0f)
        return model;
    shifted = model;
    shifted.m[3][0] += offset.x;
    shifted.m[3][1] += offset.y;
    return shifted;
}

bool IsGraphicsEngineCreated()
{
    return IGraphicsEngine::GetInstance() != nullptr;
}
