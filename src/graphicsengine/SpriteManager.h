// The cache of sprites: one per file path and frame description, shared by pointer.
#pragma once

#include "graphicsengine/Sprite.h"
#include "util/Singleton.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TextureManager;

// Over the texture manager its sprites' textures come from (null: the process's).
class SpriteManager : public Singleton<SpriteManager>
{
public:
    explicit SpriteManager(TextureManager* textures = nullptr) : m_textures(textures) {}
    // The textures its sprites are made of (null when there are none).
    TextureManager* GetTextures() const;

    // The whole-texture sprite of a path (loaded on first use).
    SpritePtr GetSprite(const std::string& path);
    // The whole-texture sprite with draw offset (x, y) on creation; a sprite already cached for
    // the path is returned unchanged (the origin is not part of the key).
    SpritePtr GetSpriteWithOrigin(const std::string& path, int x, int y);
    // The region sprite of a texture (region values truncated to integers for the key).
    SpritePtr GetSpriteRect(const std::string& path, const TexturePtr& texture,
                            const SpriteRect& region);
    // An atlas frame: its own region texture and its own mask bits.
    SpritePtr GetAtlasSprite(const std::string& path, const std::vector<uint32_t>* bits, int left,
                             int right, int bottom, int top, int offsetX, int offsetY, int originX,
                             int originY, int width, int height);
    SpritePtr FindSprite(const std::string& path, const SpriteRect* region);

    // Unloads and forgets the whole-texture sprite of a path held by the cache alone, with its
    // texture, image and loose-file copy; otherwise nothing.
    void ReleaseSprite(const std::string& path);
    // Re-reads the file of a cached whole-texture sprite and gives the sprite the new texture;
    // false when none is cached.
    bool ReloadSprite(const std::string& path);
    // Forgets every sprite held by the cache alone, then the unshared textures.
    void PurgeUnshared();
    void PurgeUnused() { PurgeUnshared(); }
    size_t GetCount() const { return m_sprites.size(); }

    // The key text of a path hash and ten frame numbers, each number separated, and its hash
    // (the sprite's key field).
    static std::string KeyText(uint32_t pathHash, const std::array<int32_t, 10>& values);

private:
    struct Key
    {
        uint32_t pathHash;
        std::array<int32_t, 10> values;
        bool operator<(const Key& o) const
        {
            return pathHash != o.pathHash ? pathHash < o.pathHash : values < o.values;
        }
    };
    SpritePtr Cache(const Key& key, SpritePtr sprite);

    // Keyed by the exact numbers, so two frames never share an entry by a hash collision.
    std::map<Key, SpritePtr> m_sprites;
    TextureManager* m_textures;
};
