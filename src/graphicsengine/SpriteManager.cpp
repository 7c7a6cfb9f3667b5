// Sprite cache: keys, creation on a miss, release, reload and purge.
#include "graphicsengine/SpriteManager.h"

#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/TextureManager.h"

#include <cstdio>

// The commas keep neighbouring numbers apart: 1 then 23 and 12 then 3 give different texts. The
// longest text is 10 digits of hash plus ten times a comma and up to 11 characters, 130 in all, so
// it fits the buffer with its terminator.
std::string SpriteManager::KeyText(uint32_t pathHash, const std::array<int32_t, 10>& v)
{
    char text[256];
    std::snprintf(text, sizeof text, "%lu,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d",
                  static_cast<unsigned long>(pathHash), v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                  v[7], v[8], v[9]);
    return text;
}

// The fallback is looked up at each call rather than stored, and it too may be null, so callers
// test the result before using it.
TextureManager* SpriteManager::GetTextures() const
{
    return m_textures ? m_textures : TextureManager::GetInstance();
}

// The hash goes into the sprite's key field only; lookups compare the full Key. Once this returns,
// the map and the caller each hold a reference, which is what keeps ReleaseSprite and
// PurgeUnshared away from a sprite in use.
SpritePtr SpriteManager::Cache(const Key& key, SpritePtr sprite)
{
    sprite->SetKey(static_cast<int32_t>(gfx::HashString(KeyText(key.pathHash, key.values))));
    m_sprites[key] = sprite;
    return sprite;
}

SpritePtr SpriteManager::GetSprite(const std::string& path)
{
    // Ten zeros stand for the whole texture. The sprite is cached even when there is no texture
    // manager and it was given a null texture, so later calls return that same sprite.
    const Key key{gfx::PathHash(path), {}};
    auto it = m_sprites.find(key);
    if (it != m_sprites.end())
        return it->second;
    auto sprite = std::make_shared<Sprite>();
    TextureManager* textures = GetTextures();
    sprite->SetTexture(textures ? textures->GetTexture(path) : nullptr, nullptr);
    return Cache(key, sprite);
}

SpritePtr SpriteManager::GetSpriteWithOrigin(const std::string& path, int x, int y)
{
    // The same key as in GetSprite, so whichever of the two runs first for a path decides the draw
    // offset that both return.
    const Key key{gfx::PathHash(path), {}};
    auto it = m_sprites.find(key);
    if (it != m_sprites.end())
        return it->second;
    auto sprite = std::make_shared<Sprite>();
    TextureManager* textures = GetTextures();
    sprite->SetTextureWithOrigin(textures ? textures->GetTexture(path) : nullptr, x, y);
    return Cache(key, sprite);
}

namespace
{
// Fills the slots in the order of the atlas key: left, right, bottom, top, offset, origin, size,
// with offset and size left 0. Top left (1.9, 2), bottom right (33, 34) and centre (16.5, 16) give
// 1, 33, 34, 2, 0, 0, 16, 16, 0, 0, so regions that differ only in their fractions share one
// sprite.
std::array<int32_t, 10> RegionValues(const SpriteRect& r)
{
    return {int32_t(r.topLeft.x),
            int32_t(r.bottomRight.x),
            int32_t(r.bottomRight.y),
            int32_t(r.topLeft.y),
            0,
            0,
            int32_t(r.centre.x),
            int32_t(r.centre.y),
            0,
            0};
}
} // namespace

SpritePtr SpriteManager::GetSpriteRect(const std::string& path, const TexturePtr& texture,
                                       const SpriteRect& region)
{
    // The texture is not part of the key: on a hit the sprite keeps the texture it was created
    // with and the argument is ignored.
    const Key key{gfx::PathHash(path), RegionValues(region)};
    auto it = m_sprites.find(key);
    if (it != m_sprites.end())
        return it->second;
    auto sprite = std::make_shared<Sprite>();
    sprite->SetTexture(texture, &region);
    return Cache(key, sprite);
}

SpritePtr SpriteManager::GetAtlasSprite(const std::string& path, const std::vector<uint32_t>* bits,
                                        int left, int right, int bottom, int top, int offsetX,
                                        int offsetY, int originX, int originY, int width,
                                        int height)
{
    // The mask bits are not part of the key, so the first call for a frame decides its mask.
    const Key key{gfx::PathHash(path),
                  {left, right, bottom, top, offsetX, offsetY, originX, originY, width, height}};
    auto it = m_sprites.find(key);
    if (it != m_sprites.end())
        return it->second;
    TextureManager* textures = GetTextures();
    // Returns before anything is cached, so a later call can still create the frame once a texture
    // manager exists.
    if (!textures)
        return nullptr;
    ImagePtr image = textures->FindImage(path);
    // The halving is integer division, done before the conversion to float: offset 4, origin 10
    // and width 33 give 4 + 10 - 16 = -2.
    const float x = static_cast<float>(offsetX + originX - width / 2);
    const float y = static_cast<float>(offsetY + originY - height / 2);
    TexturePtr texture = textures->CreateSubTexture(path, image, left, right, bottom, top, x, y);
    auto sprite = std::make_shared<Sprite>();
    sprite->SetTextureAtlas(texture, bits, left, right, bottom, top, offsetX, offsetY, originX,
                            originY, width, height);
    return Cache(key, sprite);
}

SpritePtr SpriteManager::FindSprite(const std::string& path, const SpriteRect* region)
{
    // The key must be built exactly as the creating methods build it; a null region means the
    // whole-texture sprite. A miss loads nothing.
    const Key key{gfx::PathHash(path), region ? RegionValues(*region) : std::array<int32_t, 10>{}};
    auto it = m_sprites.find(key);
    return it == m_sprites.end() ? nullptr : it->second;
}

void SpriteManager::ReleaseSprite(const std::string& path)
{
    const Key key{gfx::PathHash(path), {}};
    auto it = m_sprites.find(key);
    // A count of 1 means the map holds the only reference. Copying the pointer out before this
    // test would raise the count and block the release. Region and atlas sprites of the path have
    // other keys and stay cached.
    if (it == m_sprites.end() || it->second.use_count() != 1)
        return;
    // Unload needs the sprite alive, and the erase then destroys it. Its hold on the texture is
    // thus gone before the texture manager is told to remove the texture.
    it->second->Unload();
    m_sprites.erase(it);
    if (TextureManager* textures = GetTextures())
    {
        textures->RemoveTexture(path);
        textures->RemoveImage(path);
    }
    gfx::GetFileSource().unloadLooseFile(gfx::NormalisePath(path));
}

bool SpriteManager::ReloadSprite(const std::string& path)
{
    const Key key{gfx::PathHash(path), {}};
    auto it = m_sprites.find(key);
    TextureManager* textures = GetTextures();
    if (it == m_sprites.end() || !textures)
        return false;
    // The cached texture, image and loose file are renewed in this order before GetTexture runs,
    // so that it cannot hand back the old picture.
    textures->RemoveTexture(path);
    textures->RemoveImage(path);
    gfx::GetFileSource().reloadLooseFile(gfx::NormalisePath(path));
    textures->GetTexture(path);
    // The existing sprite object is changed in place, so everyone who holds a pointer to it gets
    // the new texture.
    it->second->SetTexture(textures->FindTexture(path), nullptr);
    return true;
}

void SpriteManager::PurgeUnshared()
{
    gfx::TickLoadingScreen();
    // Erasing returns the next valid iterator, so the loop must not advance it again. Sprites go
    // before textures because a texture held by a dropped sprite only then becomes unshared.
    for (auto it = m_sprites.begin(); it != m_sprites.end();)
        it = it->second.use_count() == 1 ? m_sprites.erase(it) : std::next(it);
    if (TextureManager* textures = GetTextures())
        textures->PurgeUnsharedTextures();
}
