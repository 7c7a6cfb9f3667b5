// The platforms layer: the static platforms drawn once into an image of the render size, which
// the level then draws as one sprite, and into which explosions carve their holes.
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/Sprite.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "simulator/LevelRenderer.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorObjectKinds.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kScreenWidth = 1024.0f, kScreenHeight = 768.0f;
// The cells, in layer pixels, of the layer's trimmed geometry.
constexpr int kLayerCellSize = 32;

void PutU32(uint8_t* at, uint32_t value)
{
    std::memcpy(at, &value, 4);
}

// The render size the layer follows; false without a graphics engine or with an empty one.
bool RenderSize(int& width, int& height)
{
    const IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!graphics)
        return false;
    width = graphics->GetViewport().width;
    height = graphics->GetViewport().height;
    return width > 0 && height > 0;
}

// Clears the span [x0, x1] of row y to transparent, clipped to the image.
void ClearSpan(uint8_t* pixels, int width, int height, int x0, int x1, int y)
{
    if (y < 0 || y >= height)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    if (x1 < x0)
        return;
    std::memset(pixels + (size_t(y) * size_t(width) + size_t(x0)) * 4, 0, size_t(x1 - x0 + 1) * 4);
}
} // namespace

void Simulator::CreatePlatformsLayer()
{
    int width = 0, height = 0;
    if (m_layer || !RenderSize(width, height))
        return;
    auto layer = std::make_unique<PlatformsLayer>();
    layer->width = width;
    layer->height = height;
    const size_t pixelBytes = size_t(width) * size_t(height) * 4;
    layer->image.assign(kLayerHeadSize + pixelBytes, 0);
    uint8_t* head = layer->image.data();
    std::memcpy(head, "QOXA", 4);
    PutU32(head + 4, 0);
    PutU32(head + 8, 1);
    PutU32(head + 12, static_cast<uint32_t>(width));
    PutU32(head + 16, static_cast<uint32_t>(height));
    PutU32(head + 20, static_cast<uint32_t>(pixelBytes));
    m_layer = std::move(layer);
    RenewLayerTexture();
}

void Simulator::DestroyPlatformsLayer()
{
    if (!m_layer)
        return;
    m_layer->sprite.reset();
    if (SpriteManager* sprites = SpriteManager::GetInstance())
        sprites->ReleaseSprite(kPlatformsLayerName);
    if (TextureManager* textures = TextureManager::GetInstance())
    {
        textures->RemoveTexture(kPlatformsLayerName);
        textures->RemoveImage(kPlatformsLayerName);
    }
    m_layer.reset();
}

bool Simulator::ResizePlatformsLayer()
{
    int width = 0, height = 0;
    if (!RenderSize(width, height))
        return false;
    if (m_layer && m_layer->width == width && m_layer->height == height)
        return false;
    if (m_layer)
        Printf("Resizing platforms layer from %dx%d to %dx%d.\n", m_layer->width, m_layer->height,
               width, height);
    DestroyPlatformsLayer();
    CreatePlatformsLayer();
    return m_layer != nullptr;
}

void Simulator::RedrawPlatformsLayer()
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (!m_layer || !graphics)
        return;
    ++m_layerRedraws;
    const int width = m_layer->width, height = m_layer->height;
    const size_t rowBytes = size_t(width) * 4;
    // The pixels are read straight into the image, which is kept from one level to the next:
    // fresh megabytes cost page faults on every redraw. The engine reads the viewport bottom
    // row first; the image keeps rows from the top, so the rows are swapped in place.
    const bool editorView = m_simulating;
    uint8_t* pixels = m_layer->Pixels();
    // An engine that reads nothing leaves the layer empty, not the last level's.
    std::memset(pixels, 0, rowBytes * size_t(height));
    graphics->ReadFramebuffer(
        [this, editorView] { LevelRenderer(*this).RenderPlatforms(editorView, 1.0f); }, pixels);
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < height / 2; ++y)
    {
        uint8_t* top = pixels + size_t(y) * rowBytes;
        uint8_t* bottom = pixels + size_t(height - 1 - y) * rowBytes;
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
    for (const TerrainHole& hole : m_holes)
        CarveLayerHole(hole);
    for (const CarvedBox& region : m_regions)
        ClearLayerRegion(region);
    UpdateLayerTexture();
}

void Simulator::SetUsePlatformsLayer(bool use)
{
    m_usePlatformsLayer = use;
    if (!use)
        return;
    ResizePlatformsLayer();
    RedrawPlatformsLayer();
}

void Simulator::UpdatePlatformsLayer()
{
    if ((m_usePlatformsLayer || m_simulating) && ResizePlatformsLayer())
        RedrawPlatformsLayer();
}

void Simulator::CarveLayerHole(const TerrainHole& hole)
{
    if (!m_layer)
        return;
    const float sx = m_layer->width / kScreenWidth, sy = m_layer->height / kScreenHeight;
    const float scale = sx == sy ? sx : (sx + sy) * 0.5f;
    const int radius = static_cast<int>(hole.radius.ToFloat() * scale);
    const int cx = static_cast<int>(hole.position.x.ToFloat() * sx);
    const int cy = static_cast<int>(hole.position.y.ToFloat() * sy);
    uint8_t* pixels = m_layer->Pixels();
    const int w = m_layer->width, h = m_layer->height;
    // Midpoint circle walk; each step clears the four spans it reaches.
    int x = radius, y = 0, error = 1 - radius;
    while (x >= y)
    {
        ClearSpan(pixels, w, h, cx - x, cx + x, cy + y);
        ClearSpan(pixels, w, h, cx - x, cx + x, cy - y);
        ClearSpan(pixels, w, h, cx - y, cx + y, cy + x);
        ClearSpan(pixels, w, h, cx - y, cx + y, cy - x);
        ++y;
        if (error < 0)
            error += 2 * y + 1;
        else
        {
            --x;
            error += 2 * (y - x) + 1;
        }
    }
}

void Simulator::ClearLayerRegion(const CarvedBox& region)
{
    if (!m_layer)
        return;
    const float sx = m_layer->width / kScreenWidth, sy = m_layer->height / kScreenHeight;
    const int x0 = static_cast<int>(std::floor(region.first.x.ToFloat() * sx));
    const int x1 = static_cast<int>(std::ceil(region.last.x.ToFloat() * sx));
    const int y0 = static_cast<int>(std::floor(region.first.y.ToFloat() * sy));
    const int y1 = static_cast<int>(std::ceil(region.last.y.ToFloat() * sy));
    for (int y = y0; y <= y1; ++y)
        ClearSpan(m_layer->Pixels(), m_layer->width, m_layer->height, x0, x1, y);
}

void Simulator::UpdateLayerTexture()
{
    if (!m_layer)
        return;
    const TexturePtr texture = m_layer->sprite ? m_layer->sprite->GetTexture() : nullptr;
    const ImagePtr image = texture ? texture->GetImage() : nullptr;
    if (!image || !image->ReplacePixels(m_layer->Pixels(), m_layer->image.size() - kLayerHeadSize))
    {
        RenewLayerTexture();
        return;
    }
    auto mesh = std::make_shared<TextureMesh>();
    gfx::BuildTrimmedMesh(m_layer->Pixels(), m_layer->width, m_layer->height, kLayerCellSize,
                          *mesh);
    texture->SetMesh(std::move(mesh));
}

// The texture keeps its own copy of the pixels, made here from the image; the layer's sprite is
// only drawn, never picked, so its hit mask stays the one of this first copy.
void Simulator::RenewLayerTexture()
{
    if (!m_layer)
        return;
    m_layer->sprite.reset();
    SpriteManager* sprites = SpriteManager::GetInstance();
    TextureManager* textures = TextureManager::GetInstance();
    if (sprites)
        sprites->ReleaseSprite(kPlatformsLayerName);
    if (!textures || !sprites)
        return;
    textures->RemoveTexture(kPlatformsLayerName);
    textures->RemoveImage(kPlatformsLayerName);
    TexturePtr texture = textures->CreateTextureFromMemory(
        kPlatformsLayerName, m_layer->image.data(), m_layer->image.size(), false);
    if (!texture)
    {
        Warning("The platforms layer's image could not be registered");
        return;
    }
    // Most of the layer is empty: only its cells that hold platforms are drawn, the solid ones
    // without blending.
    auto mesh = std::make_shared<TextureMesh>();
    gfx::BuildTrimmedMesh(m_layer->Pixels(), m_layer->width, m_layer->height, kLayerCellSize,
                          *mesh);
    texture->SetMesh(std::move(mesh));
    m_layer->sprite = sprites->GetSprite(kPlatformsLayerName);
}
