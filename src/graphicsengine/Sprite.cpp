// Sprite textures, draw offsets and collision masks.
#include "graphicsengine/Sprite.h"

#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ResourceAccess.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int64_t kOne = CollisionBitmap::kOne;

// A float given in whole or fractional texels to Q32.32, exactly for the values a float holds.
int64_t ToRaw(float v)
{
    return static_cast<int64_t>(std::ldexp(static_cast<double>(v), 32));
}
// Whole units to Q32.32, held inside the Fixed range (file origins can be any int).
int64_t UnitsToRaw(int64_t units)
{
    constexpr int64_t kLimit = (int64_t(1) << 31) - 1;
    return std::clamp(units, -kLimit, kLimit) * kOne;
}
} // namespace

Sprite::~Sprite() = default;

Vector2 Sprite::GetOffset() const
{
    return {static_cast<float>(double(m_offsetXRaw) / double(kOne)),
            static_cast<float>(double(m_offsetYRaw) / double(kOne))};
}

void Sprite::Draw(const Vector2& position, const Colour& colour)
{
    if (IGraphicsEngine* engine = IGraphicsEngine::GetInstance())
        engine->DrawSprite(position, *this, 0.0f, Vector2(0, 0), 1.0f, false, colour);
}

void Sprite::SetTexture(const TexturePtr& texture, const SpriteRect* region)
{
    m_texture = texture;
    m_pictureShift = Vector2(0.0f, 0.0f);
    const int w = texture ? texture->GetWidth() : 0;
    const int h = texture ? texture->GetHeight() : 0;
    if (region)
    {
        m_offsetXRaw = ToRaw(region->centre.x - region->topLeft.x);
        m_offsetYRaw = ToRaw(region->centre.y - region->topLeft.y);
    }
    else
    {
        m_offsetXRaw = int64_t(w / 2) * kOne;
        m_offsetYRaw = int64_t(h / 2) * kOne;
    }
    LoadCollisionBitmap(nullptr, 0, 0, w, h);
}

void Sprite::SetTextureWithOrigin(const TexturePtr& texture, int x, int y)
{
    m_texture = texture;
    m_offsetXRaw = int64_t(x) * kOne;
    m_offsetYRaw = int64_t(y) * kOne;
    if (!texture)
    {
        LoadCollisionBitmap(nullptr, 0, 0, 0, 0);
        return;
    }
    // The picture is drawn with its origin on the position, so its top-left sits at -(x, y);
    // the mask, taken from that top-left, goes with it (a plain image's mask offset is 0).
    const HitMask& mask = texture->GetHitMask();
    LoadCollisionBitmap(&mask.bits, UnitsToRaw(int64_t(mask.offsetX) - x),
                        UnitsToRaw(int64_t(mask.offsetY) - y), mask.width, mask.height);
    ShiftPictureOntoMask();
}

void Sprite::ShiftPictureOntoMask()
{
    m_pictureShift = Vector2(0.0f, 0.0f);
    if (!m_texture || !m_collision)
        return;
    m_pictureShift = Vector2(float(m_collision->OffsetX() - m_texture->GetPictureCornerX()),
                             float(m_collision->OffsetY() - m_texture->GetPictureCornerY()));
}

void Sprite::SetTextureAtlas(const TexturePtr& texture, const std::vector<uint32_t>* bits, int left,
                             int right, int bottom, int top, int offsetX, int offsetY, int originX,
                             int originY, int width, int height)
{
    m_texture = texture;
    m_offsetXRaw = int64_t(originX) * kOne;
    m_offsetYRaw = int64_t(originY) * kOne;
    const int64_t ox = int64_t(offsetX) - width / 2 - originX;
    const int64_t oy = int64_t(offsetY) - height / 2 - originY;
    LoadCollisionBitmap(bits, UnitsToRaw(ox), UnitsToRaw(oy), right - left, bottom - top);
    // The frame's quad is placed at +origin and its mask at -origin; the picture follows the
    // mask, which physics collides with.
    ShiftPictureOntoMask();
}

void Sprite::LoadCollisionBitmap(const std::vector<uint32_t>* bits, int64_t offsetXRaw,
                                 int64_t offsetYRaw, int width, int height)
{
    if (m_collision)
        return;
    auto mask = std::make_unique<CollisionBitmap>();
    mask->width = width > 0 ? width : 0;
    mask->height = height > 0 ? height : 0;
    const size_t words = size_t((int64_t(mask->width) * mask->height + 31) / 32);
    mask->bits.assign(words, 0u);
    const std::vector<uint32_t>* source = bits;
    if (bits)
    {
        mask->offsetXRaw = offsetXRaw;
        mask->offsetYRaw = offsetYRaw;
    }
    else
    {
        VerboseWarning("Old LoadCollisionBitmap code still being called on texture %s",
                       m_texture ? m_texture->GetName().c_str() : "");
        // (-width, -height) / 2 exactly: half units are representable in Q32.32.
        mask->offsetXRaw = -(int64_t(mask->width) * kOne) / 2;
        mask->offsetYRaw = -(int64_t(mask->height) * kOne) / 2;
        source = m_texture ? &m_texture->GetHitMask().bits : nullptr;
    }
    if (source)
    {
        // A mask of another size than the bits' own is copied word by word as far as both go.
        const size_t n = std::min(words, source->size());
        std::copy(source->begin(), source->begin() + static_cast<std::ptrdiff_t>(n),
                  mask->bits.begin());
        const uint64_t total = uint64_t(mask->width) * uint64_t(mask->height);
        if (total % 32 != 0 && !mask->bits.empty())
            mask->bits.back() &= (1u << (total % 32)) - 1u;
    }
    m_collision = std::move(mask);
}

void Sprite::Reload()
{
    gfx::TickLoadingScreen();
    if (!m_texture)
        return;
    m_texture->Reload();
    if (TextureMeshPtr mesh = m_texture->GetMesh())
    {
        if (MeshList* list = mesh->Opaque())
            list->BindOrCreate();
        if (MeshList* list = mesh->Translucent())
            list->BindOrCreate();
    }
}

void Sprite::Unload()
{
    if (!m_texture)
        return;
    m_texture->Unload();
    if (TextureMeshPtr mesh = m_texture->GetMesh())
        mesh->DeleteBuffers();
}
