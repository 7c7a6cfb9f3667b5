// The cache of textures and images by path hash, with the default texture and atlas images.
#pragma once

#include "graphicsengine/Image.h"
#include "graphicsengine/Texture.h"
#include "util/Singleton.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class TextureManager : public Singleton<TextureManager>
{
public:
    using Progress = std::function<void()>;
    // The game's is made by its graphics module; a bench or a test may make its own and hand
    // it to a SpriteManager.
    TextureManager() = default;
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
    static constexpr const char* kDefaultPath = "DATA:Images/default.png";

    // The cached texture, else loaded from the file: an image, else a "QOXT" container. A
    // missing or unreadable file gives the default texture (null only when that is missing).
    TexturePtr GetTexture(const std::string& path);
    // As GetTexture, but a file that is neither an image nor a container gives null and
    // leaves no cache entry.
    TexturePtr GetTextureOrContainer(const std::string& path);
    // The cached texture, else the default one (with a warning for a non-empty path).
    TexturePtr FindTexture(const std::string& path);
    TexturePtr CreateTextureFromMemory(const std::string& path, const void* data, size_t size,
                                       bool highResolution);
    // A region texture of an image, cached under the path and the region: every frame of one
    // atlas file gets its own texture.
    TexturePtr CreateSubTexture(const std::string& path, const ImagePtr& image, int left, int right,
                                int bottom, int top, float x, float y);

    ImagePtr AddImageFromMemory(const void* data, size_t size, const std::string& path);
    // The cached image, else the file's (the default image's bytes when it is missing).
    ImagePtr GetImage(const std::string& path);
    ImagePtr FindImage(const std::string& path);
    void RemoveTexture(const std::string& path);
    void RemoveImage(const std::string& path);

    // ".atlas" files: a 32-bit length L at bytes 4..7 and an image in bytes 12..L-1.
    void LoadAtlases(const Progress& progress);
    void LoadArchiveAtlases(const std::string& pack, const Progress& progress);
    // False (nothing cached) when the length does not fit the bytes or the image fails.
    [[nodiscard]] bool LoadAtlasImage(const void* data, size_t size, const std::string& path);
    void UnloadArchiveAtlases(const std::string& pack, const Progress& progress);
    void UnloadAtlases(const Progress& progress);
    size_t GetAtlasCount() const { return m_atlases.size(); }

    // Deletes the GL textures of every image (the pixels stay) and marks each evictable; the
    // images drawn in the frame on show keep theirs until they are idle.
    void UnloadAllTextures();
    void ReleaseIdleImages();
    void PurgeUnsharedTextures();
    // Erases every entry.
    void Clear(const Progress& progress);

    size_t GetTextureCount() const { return m_textures.size() + m_subTextures.size(); }
    size_t GetImageCount() const { return m_images.size(); }

private:
    TexturePtr LoadTexture(const std::string& path, bool containersOnlyByMagic);

    using SubKey = std::array<int64_t, 8>;
    std::unordered_map<uint32_t, TexturePtr> m_textures;
    std::map<SubKey, TexturePtr> m_subTextures;
    std::unordered_map<uint32_t, ImagePtr> m_images;
    std::vector<uint32_t> m_atlases;
};
