// Sprite textures, draw offsets and collision masks.
#include "graphicsengine/Sprite.h"

#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ResourceAccess.h"
#include "util/Log.h"

#include <cmath>

namespace
{
constexpr int64_t kOne = CollisionBitmap::kOne;

// A float given in whole or fractional texels to Q32.32, exactly for the values a float holds.
int64_t ToRaw(float v)
{
    return static_cast<int64_t>(std::ldexp(static_cast<double>(v), 32));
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
    const HitMask& mask = texture->GetHitMask();
    LoadCollisionBitmap(&mask.bits, int64_t(mask.offsetX) * kOne, int64_t(mask.offsetY) * kOne,
                        mask.width, mask.height);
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
    LoadCollisionBitmap(bits, ox * kOne, oy * kOne, right - left, bottom - top);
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
