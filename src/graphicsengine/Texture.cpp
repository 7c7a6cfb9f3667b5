// Texture construction from images, image regions and "QOXT" containers.
#include "graphicsengine/Texture.h"

#include "graphicsengine/ByteReader.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/TextureManager.h"
#include "util/Log.h"

#include <cmath>
#include <cstring>

namespace
{
// True when every texel of the region [left, left + width) x [top, top + height) of an RGBA
// image is fully opaque. Such a picture is drawn without blending: the same pixels for less
// work, and a software rasterizer can drop what it covers.
bool IsOpaqueRegion(const ImagePtr& image, int left, int top, int width, int height)
{
    // The bounds are checked before any pixel is read. An empty region counts as not opaque, so
    // its mesh keeps its blending.
    if (!image || image->GetKind() != Image::Kind_RGBA || !image->GetPixels() || width <= 0 ||
        height <= 0 || left < 0 || top < 0 || left + width > image->GetWidth() ||
        top + height > image->GetHeight())
        return false;
    const uint8_t* pixels = image->GetPixels();
    for (int y = top; y < top + height; ++y)
    {
        // The + 3 lands on the alpha byte of the row's first texel. In an image 10 wide with left
        // 2 and y 1, that is byte (10 + 2) * 4 + 3 = 51.
        const uint8_t* texel = pixels + (size_t(y) * size_t(image->GetWidth()) + left) * 4 + 3;
        for (int x = 0; x < width; ++x, texel += 4)
            if (*texel != 255)
                return false;
    }
    return true;
}
} // namespace

// The mesh must exist before it can be made opaque, and the hit mask is built last because it
// reads m_image and the final size.
Texture::Texture(const ImagePtr& image, bool highResolution)
    : m_image(image), m_highResolution(highResolution)
{
    if (image)
    {
        m_width = image->GetWidth();
        m_height = image->GetHeight();
        if (highResolution)
        {
            // Sizes are kept in texture units, two image pixels to one, so a 101 pixel wide image
            // is 50 wide.
            m_width /= 2;
            m_height /= 2;
        }
    }
    m_mesh = std::make_shared<TextureMesh>(m_width, m_height);
    // Opacity is judged over the image's full pixel size, not the halved one, because the quad
    // shows the whole picture.
    if (image && IsOpaqueRegion(image, 0, 0, image->GetWidth(), image->GetHeight()))
        m_mesh->MakeOpaque();
    // The halving is done in integers before the sign is applied: a width of 5 gives -2, not -2.5.
    m_cornerX = float(-(m_width / 2));
    m_cornerY = float(-(m_height / 2));
    BuildHitMask(0, 0, m_width, m_height);
}

Texture::Texture(const ImagePtr& image, int left, int right, int bottom, int top, float x, float y)
    : m_width(right - left), m_height(bottom - top), m_cornerX(x), m_cornerY(y), m_image(image)
{
    // One texel's share of the image in texture coordinates. A missing or zero-sized image gives 0
    // instead of a division by zero.
    const float su = image && image->GetWidth() > 0 ? 1.0f / image->GetWidth() : 0.0f;
    const float sv = image && image->GetHeight() > 0 ? 1.0f / image->GetHeight() : 0.0f;
    m_mesh = std::make_shared<TextureMesh>(left, right, bottom, top, x, y, su, sv);
    if (IsOpaqueRegion(image, left, top, m_width, m_height))
        m_mesh->MakeOpaque();
    // The mask is cut from the same region as the quad, so its first texel is the one at (left,
    // top).
    BuildHitMask(left, top, m_width, m_height);
}

bool Texture::FitMeshToPicture()
{
    // Only the whole-image quad: one translucent list of two triangles.
    if (!m_image || m_image->GetKind() != Image::Kind_RGBA || !m_image->GetPixels() || !m_mesh ||
        m_mesh->Opaque() || !m_mesh->Translucent() || m_mesh->Translucent()->Count() != 6)
        return false;
    const int w = m_image->GetWidth(), h = m_image->GetHeight();
    // Passes the integer halves that the constructor used for the picture's corner, so the new
    // triangles are centred as the quad was.
    std::vector<MeshVertex> shaped =
        gfx::BuildShapedMesh(m_image->GetPixels(), w, h, float(m_width / 2), float(m_height / 2));
    // The share of the picture's texels the triangles cover.
    double covered = 0.0;
    for (size_t i = 0; i + 2 < shaped.size(); i += 3)
    {
        const MeshVertex &a = shaped[i], &b = shaped[i + 1], &c = shaped[i + 2];
        // Half the cross product of two edges is the triangle's area in texture coordinates, where
        // the whole picture has area 1. The plain quad would add up to 0.5 + 0.5 = 1.0.
        covered += std::fabs((b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u)) / 2.0;
    }
    // A shape covering 0.6 of the picture replaces the quad; one covering 0.8 is dropped and the
    // quad stays.
    if (shaped.empty() || covered > 0.75)
        return false;
    // Builds a separate mesh and swaps the pointer instead of editing the old one, because GetMesh
    // hands out shared pointers and their holders keep a consistent quad.
    auto mesh = std::make_shared<TextureMesh>();
    mesh->SetSize(m_mesh->GetWidth(), m_mesh->GetHeight());
    mesh->SetTranslucent(std::move(shaped));
    m_mesh = std::move(mesh);
    return true;
}

// Reads m_image, so that must be set first. Pixels are needed to tell solid from clear; without
// RGBA pixels the mask only gets its size.
void Texture::BuildHitMask(int left, int top, int width, int height)
{
    if (m_image && m_image->GetKind() == Image::Kind_RGBA && m_image->GetPixels())
    {
        m_hitMask =
            HitMask::FromPixels(m_image->GetPixels(), m_image->GetWidth(), m_image->GetHeight(),
                                left, left + width, top, top + height, 0, 0);
    }
    else
    {
        m_hitMask = HitMask();
        // A region whose right lies left of its left has a negative width, which becomes 0 here.
        m_hitMask.Resize(width > 0 ? width : 0, height > 0 ? height : 0);
    }
}

std::shared_ptr<Texture> Texture::FromContainer(const void* data, size_t size,
                                                TextureManager* images)
{
    const gfx::ByteReader r(data, size);
    int32_t imageOffset, imageSize, meshOffset, meshSize, maskOffset, maskSize;
    // The header takes 28 bytes: the magic, then an offset and a size each for the image, the mesh
    // and the hit mask. When no image is embedded, its file name starts at byte 28.
    if (!r.HasMagic("QOXT") || !r.I32(4, imageOffset) || !r.I32(8, imageSize) ||
        !r.I32(12, meshOffset) || !r.I32(16, meshSize) || !r.I32(20, maskOffset) ||
        !r.I32(24, maskSize))
    {
        Warning("Texture container is too short or has no QOXT magic.");
        return nullptr;
    }
    // A size of 0 means the block is absent, so its offset is not checked. The others must fit
    // before their pointers are formed below.
    if ((imageSize != 0 && !r.Fits(imageOffset, imageSize)) ||
        (meshSize != 0 && !r.Fits(meshOffset, meshSize)) ||
        (maskSize != 0 && !r.Fits(maskOffset, maskSize)))
    {
        Warning("Texture container block lies outside its %zu bytes.", size);
        return nullptr;
    }
    // The default constructor is private, so make_shared cannot call it.
    std::shared_ptr<Texture> texture(new Texture());
    if (imageSize != 0)
    {
        auto image = std::make_shared<Image>();
        if (!image->Load(r.Data() + imageOffset, size_t(imageSize), "DEBUG_NAME"))
        {
            Warning("Texture container holds an image that does not decode.");
            return nullptr;
        }
        texture->m_image = image;
    }
    else
    {
        const uint8_t* name = r.Data() + 28;
        // Fits(28, 1) guarantees a byte after the header, so size - 28 cannot wrap around. The
        // search stops at the end of the data, and a name without its closing zero is refused.
        const void* end = r.Fits(28, 1) ? std::memchr(name, 0, size - 28) : nullptr;
        if (!end)
        {
            Warning("Texture container names no image file.");
            return nullptr;
        }
        const std::string file(reinterpret_cast<const char*>(name),
                               static_cast<const uint8_t*>(end) - name);
        if (TextureManager* manager = images ? images : TextureManager::GetInstance())
            texture->m_image = manager->GetImage("DATA:" + file);
        if (!texture->m_image)
        {
            Warning("Texture container image %s is missing.", file.c_str());
            return nullptr;
        }
    }
    if (meshSize != 0)
    {
        std::unique_ptr<TextureMesh> mesh = TextureMesh::FromBlock(r.Data() + meshOffset, meshSize);
        if (!mesh)
        {
            Warning("Texture container mesh block does not fit its size.");
            return nullptr;
        }
        // Both failure paths above return before this, so a half-read mesh never reaches the
        // texture.
        texture->m_mesh = std::move(mesh);
    }
    if (maskSize != 0)
    {
        if (!texture->m_hitMask.ReadBlock(r.Data() + maskOffset, size_t(maskSize)))
        {
            Warning("Texture container hit-mask block does not fit its size.");
            return nullptr;
        }
        // The mask sets the texture's size and corner, even where the image measures differently.
        texture->m_width = texture->m_hitMask.width;
        texture->m_height = texture->m_hitMask.height;
        texture->m_cornerX = float(texture->m_hitMask.offsetX);
        texture->m_cornerY = float(texture->m_hitMask.offsetY);
    }
    else
    {
        // Both image branches above return when they end without an image, so m_image is set here.
        // The corner keeps its default of (0, 0).
        texture->m_width = texture->m_image->GetWidth();
        texture->m_height = texture->m_image->GetHeight();
        texture->BuildHitMask(0, 0, texture->m_width, texture->m_height);
    }
    return texture;
}

void Texture::Reload()
{
    if (m_image)
    {
        // Cleared before the upload, so the image is already protected from eviction when Bind
        // makes it resident.
        m_image->SetEvictable(false);
        m_image->Bind();
    }
    // Empty unless SetSourcePath was called, which TextureManager does only for textures it loads
    // from a file.
    if (!m_sourcePath.empty())
        gfx::GetFileSource().unloadLooseFile(m_sourcePath);
}

void Texture::Unload()
{
    if (m_image)
    {
        m_image->SetEvictable(true);
        m_image->DeleteGLTexture();
    }
}

std::vector<uint8_t> WriteTextureContainer(const std::vector<uint8_t>& embeddedImage,
                                           const std::string& imageName, const TextureMesh* mesh,
                                           const HitMask* mask)
{
    // Starting from zeros leaves the header fields of an absent block at offset 0 and size 0,
    // which FromContainer reads as no block.
    std::vector<uint8_t> out(28, 0);
    std::memcpy(out.data(), "QOXT", 4);
    if (embeddedImage.empty())
    {
        for (char c : imageName)
            out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    // Starts the first block on a multiple of four: the name "a.png" with its zero ends at 28 + 6
    // = 34, so two more bytes bring it to 36.
    while (out.size() % 4)
        out.push_back(0);
    auto append = [&](const std::vector<uint8_t>& block, int offsetField)
    {
        // The offset is taken before the bytes are added, so it marks the block's start. The
        // header is addressed by index each time because out may move as it grows.
        gfx::PutI32(&out[offsetField], block.empty() ? 0 : static_cast<int32_t>(out.size()));
        gfx::PutI32(&out[offsetField + 4], static_cast<int32_t>(block.size()));
        for (uint8_t b : block)
            out.push_back(b);
    };
    append(embeddedImage, 4);
    append(mesh ? mesh->WriteBlock() : std::vector<uint8_t>(), 12);
    append(mask ? mask->WriteBlock() : std::vector<uint8_t>(), 20);
    return out;
}
