// What sprites and text are drawn with: an image, its geometry and its hit mask.
#pragma once

#include "graphicsengine/HitMask.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/TextureMesh.h"

#include <memory>
#include <string>

class TextureManager;
class Texture
{
public:
    // A whole image; half its size when high-resolution. The hit mask covers the texture's
    // size from the image's top-left pixel.
    Texture(const ImagePtr& image, bool highResolution);
    // A texel region [left, right) x [top, bottom) of an image (bottom > top), its quad
    // placed at (x, y).
    Texture(const ImagePtr& image, int left, int right, int bottom, int top, float x, float y);

    // The "QOXT" container reader. Null, with a warning, when a header value does not fit
    // the bytes or the embedded image does not decode; the container's bytes are not kept. An
    // image it names is taken from `images` (null: the process's texture manager).
    static std::shared_ptr<Texture> FromContainer(const void* data, size_t size,
                                                  TextureManager* images = nullptr);

    // Keeps the image resident (not evictable), uploads it, then lets the repository drop
    // the loose-file copy of the texture's file.
    void Reload();
    // Lets the image be evicted and deletes its GL texture now.
    void Unload();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    ImagePtr GetImage() const { return m_image; }
    TextureMeshPtr GetMesh() const { return m_mesh; }
    // Other geometry for the same picture (a trimmed mesh); null is ignored.
    void SetMesh(TextureMeshPtr mesh)
    {
        if (mesh)
            m_mesh = std::move(mesh);
    }
    // For a large, mostly clear whole-image picture that is drawn turned or scaled: its quad
    // becomes triangles around only the texels that show something (gfx::BuildShapedMesh),
    // the same pixels for fewer drawn. Kept as it is when the shape would not save a quarter
    // of the quad, or the picture's pixels are not at hand. True when changed.
    bool FitMeshToPicture();
    const HitMask& GetHitMask() const { return m_hitMask; }
    // Where the mesh draws the top-left corner of the texture's picture (the corner its hit
    // mask is taken from), in mesh units: (-(width / 2), -(height / 2)) for a whole image
    // (integer halves, as the centred quad has them), the quad position for an image region,
    // and the hit mask's own offsets for a container (its mesh and mask share one frame).
    float GetPictureCornerX() const { return m_cornerX; }
    float GetPictureCornerY() const { return m_cornerY; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // The aliased path the texture was loaded from (its loose-file copy is dropped on Reload).
    const std::string& GetSourcePath() const { return m_sourcePath; }
    void SetSourcePath(const std::string& path) { m_sourcePath = path; }
    bool IsHighResolution() const { return m_highResolution; }
    void SetHighResolution(bool on) { m_highResolution = on; }
    bool UsesAlphaThreshold() const { return m_alphaThreshold; }
    void SetAlphaThreshold(bool on) { m_alphaThreshold = on; }

private:
    Texture() = default;
    void BuildHitMask(int left, int top, int width, int height);

    int32_t m_width = 0;
    int32_t m_height = 0;
    float m_cornerX = 0.0f;
    float m_cornerY = 0.0f;
    ImagePtr m_image;
    TextureMeshPtr m_mesh;
    HitMask m_hitMask;
    std::string m_name;
    std::string m_sourcePath;
    bool m_highResolution = false;
    bool m_alphaThreshold = false;
};

using TexturePtr = std::shared_ptr<Texture>;

// Builds "QOXT" container bytes (tools and tests): an embedded image or an image file name
// (relative to DATA), an optional mesh and an optional hit mask.
std::vector<uint8_t> WriteTextureContainer(const std::vector<uint8_t>& embeddedImage,
                                           const std::string& imageName, const TextureMesh* mesh,
                                           const HitMask* mask);
