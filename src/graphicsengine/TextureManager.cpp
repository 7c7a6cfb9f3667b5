// Texture and image caches, default fallbacks, atlases, purges and the leak report.
#include "graphicsengine/TextureManager.h"

#include "graphicsengine/ByteReader.h"
#include "graphicsengine/ResourceAccess.h"
#include "util/Log.h"

#include <cstring>

using gfx::PathHash;

// Reports textures still held elsewhere before the caches go. The map itself holds one reference,
// so a count of 3 means two outside holders. Only m_textures is checked, not the region textures.
TextureManager::~TextureManager()
{
    for (const auto& [hash, texture] : m_textures)
    {
        const long uses = texture.use_count();
        if (uses != 1)
            Warning("Texture %s not properly released. It had %d references left.",
                    texture && texture->GetImage() ? texture->GetImage()->GetName().c_str() : "",
                    static_cast<int>(uses));
    }
    // Textures still held elsewhere live on, and they keep their images alive through their own
    // pointers.
    m_textures.clear();
    m_subTextures.clear();
    m_images.clear();
    m_atlases.clear();
}

// Shared by GetTexture and GetTextureOrContainer. It tries the cache, then the file as an image,
// then as a container; the flag decides how a file that is neither ends.
TexturePtr TextureManager::LoadTexture(const std::string& path, bool containersOnlyByMagic)
{
    const uint32_t hash = PathHash(path);
    auto it = m_textures.find(hash);
    if (it != m_textures.end())
        return it->second;
    const std::string normal = gfx::NormalisePath(path);
    std::vector<uint8_t> bytes;
    const bool found = gfx::GetFile(normal, bytes);
    TexturePtr texture;
    // Decoding also caches the image under this path, so the texture and its image have separate
    // entries that are removed separately.
    if (ImagePtr image = found ? AddImageFromMemory(bytes.data(), bytes.size(), normal) : nullptr)
        texture = std::make_shared<Texture>(image, false);
    else if (found && (!containersOnlyByMagic ||
                       gfx::ByteReader(bytes.data(), bytes.size()).HasMagic("QOXT")))
        texture = Texture::FromContainer(bytes.data(), bytes.size(), this);
    if (!texture)
    {
        if (containersOnlyByMagic)
        {
            // Nothing will use these bytes, so the loose-file copy is dropped at once; a texture
            // that loads keeps its copy until Reload.
            gfx::GetFileSource().unloadLooseFile(normal);
            return nullptr;
        }
        // The default texture cannot stand in for itself, so a failure here ends in null.
        if (hash == PathHash(kDefaultPath))
            return nullptr;
        Warning("Texture %s is missing or unreadable; using the default texture.", normal.c_str());
        // GetImage puts the default picture under this path. The texture made from it is cached
        // below too, so later calls return it without another read or warning until the entry is
        // removed.
        ImagePtr fallback = GetImage(normal);
        if (!fallback)
            return nullptr;
        texture = std::make_shared<Texture>(fallback, false);
    }
    texture->SetName(gfx::GetFileSource().toSystemPath(normal));
    texture->SetSourcePath(normal);
    m_textures[hash] = texture;
    return texture;
}

TexturePtr TextureManager::GetTexture(const std::string& path)
{
    return LoadTexture(path, false);
}

TexturePtr TextureManager::GetTextureOrContainer(const std::string& path)
{
    return LoadTexture(path, true);
}

TexturePtr TextureManager::FindTexture(const std::string& path)
{
    // Looks only in the cache: a path not loaded yet gives the default texture, even when its file
    // exists.
    auto it = m_textures.find(PathHash(path));
    if (it != m_textures.end())
        return it->second;
    if (!path.empty())
        Warning("Unable to find texture %s. Referencing default texture.", path.c_str());
    return GetTexture(kDefaultPath);
}

TexturePtr TextureManager::CreateTextureFromMemory(const std::string& path, const void* data,
                                                   size_t size, bool highResolution)
{
    const uint32_t hash = PathHash(path);
    auto it = m_textures.find(hash);
    // A path already cached returns its first texture, and the new bytes and highResolution are
    // ignored.
    if (it != m_textures.end())
        return it->second;
    TexturePtr texture;
    if (ImagePtr image = AddImageFromMemory(data, size, path))
        texture = std::make_shared<Texture>(image, highResolution);
    else
        texture = Texture::FromContainer(data, size, this);
    if (!texture)
        return nullptr;
    texture->SetName(gfx::GetFileSource().toSystemPath(gfx::NormalisePath(path)));
    m_textures[hash] = texture;
    return texture;
}

TexturePtr TextureManager::CreateSubTexture(const std::string& path, const ImagePtr& image,
                                            int left, int right, int bottom, int top, float x,
                                            float y)
{
    int32_t xi, yi;
    // The position enters the key as the floats' raw bits, so entries match only on identical
    // values: 1.0f is stored as 0x3F800000, and 0.0f and -0.0f give two entries.
    std::memcpy(&xi, &x, 4);
    std::memcpy(&yi, &y, 4);
    const SubKey key{PathHash(path), left, right, bottom, top, xi, yi, 0};
    // The image is not part of the key. The same path, region and position return the first
    // texture even when another image is passed.
    auto it = m_subTextures.find(key);
    if (it != m_subTextures.end())
        return it->second;
    auto texture = std::make_shared<Texture>(image, left, right, bottom, top, x, y);
    texture->SetName(gfx::GetFileSource().toSystemPath(gfx::NormalisePath(path)));
    m_subTextures[key] = texture;
    return texture;
}

ImagePtr TextureManager::AddImageFromMemory(const void* data, size_t size, const std::string& path)
{
    const uint32_t hash = PathHash(path);
    auto it = m_images.find(hash);
    // The first image stored under a path wins; new bytes are not decoded until RemoveImage or an
    // unload drops the entry.
    if (it != m_images.end())
        return it->second;
    auto image = std::make_shared<Image>();
    // A failed load returns before the map is touched, so a later call with good bytes can still
    // succeed.
    if (!image->Load(data, size, gfx::GetFileSource().toSystemPath(gfx::NormalisePath(path))))
        return nullptr;
    image->SetFallback(hash == PathHash(kDefaultPath));
    m_images[hash] = image;
    return image;
}

ImagePtr TextureManager::GetImage(const std::string& path)
{
    auto it = m_images.find(PathHash(path));
    if (it != m_images.end())
        return it->second;
    std::vector<uint8_t> bytes;
    if (gfx::GetFile(path, bytes))
    {
        if (ImagePtr image = AddImageFromMemory(bytes.data(), bytes.size(), path))
            return image;
    }
    Warning("Image %s is missing or unreadable; using the default image.", path.c_str());
    if (!gfx::GetFile(kDefaultPath, bytes))
        return nullptr;
    // Stored under the requested path, so the next request finds it without reading files.
    ImagePtr fallback = AddImageFromMemory(bytes.data(), bytes.size(), path);
    if (fallback)
        fallback->SetFallback(true);
    return fallback;
}

ImagePtr TextureManager::FindImage(const std::string& path)
{
    auto it = m_images.find(PathHash(path));
    if (it != m_images.end())
        return it->second;
    if (!path.empty())
        Warning("Unable to find image %s. Referencing default image.", path.c_str());
    return GetImage(kDefaultPath);
}

void TextureManager::RemoveTexture(const std::string& path)
{
    // Drops only the cache's reference. Holders keep their texture, the image entry stays, and the
    // next GetTexture makes a new object.
    m_textures.erase(PathHash(path));
}

void TextureManager::RemoveImage(const std::string& path)
{
    m_images.erase(PathHash(path));
}

bool TextureManager::LoadAtlasImage(const void* data, size_t size, const std::string& path)
{
    const gfx::ByteReader r(data, size);
    int32_t length;
    // A length of at least 12 keeps the subtraction below from going negative, and Fits keeps the
    // picture inside the data. A length of 112 leaves 100 bytes of picture.
    if (!r.I32(4, length) || length < 12 || !r.Fits(0, length))
    {
        Warning("Atlas %s has a length that does not fit its %zu bytes.", path.c_str(), size);
        return false;
    }
    if (!AddImageFromMemory(r.Data() + 12, size_t(length) - 12, path))
    {
        Warning("Atlas %s holds no picture the game can read.", path.c_str());
        return false;
    }
    // Recorded only once the picture is cached, so that the unload methods can find it by hash.
    m_atlases.push_back(PathHash(path));
    return true;
}

void TextureManager::LoadAtlases(const Progress& progress)
{
    LoadArchiveAtlases(std::string(), progress);
}

void TextureManager::LoadArchiveAtlases(const std::string& pack, const Progress& progress)
{
    for (const gfx::FoundFile& file : gfx::GetFileSource().listFilesWithExtension(pack, ".atlas"))
    {
        if (progress)
            progress();
        // A broken atlas is warned and left out; the pack's other atlases still load.
        (void)LoadAtlasImage(file.bytes.data(), file.bytes.size(), file.path);
    }
}

void TextureManager::UnloadArchiveAtlases(const std::string& pack, const Progress& progress)
{
    // Lists the pack's atlases again to learn their paths, so the pack must still be mounted in
    // the file source when this is called.
    for (const gfx::FoundFile& file : gfx::GetFileSource().listFilesWithExtension(pack, ".atlas"))
    {
        if (progress)
            progress();
        const uint32_t hash = PathHash(file.path);
        m_images.erase(hash);
        // Walks the whole list, because loading the same atlas twice records its hash twice. After
        // an erase, the returned iterator already points at the next entry.
        for (auto it = m_atlases.begin(); it != m_atlases.end();)
        {
            if (progress)
                progress();
            it = *it == hash ? m_atlases.erase(it) : it + 1;
        }
    }
}

void TextureManager::UnloadAtlases(const Progress& progress)
{
    // The images go first, since m_atlases is the only record of which cached images are atlases.
    for (uint32_t hash : m_atlases)
    {
        if (progress)
            progress();
        m_images.erase(hash);
    }
    if (progress)
        progress();
    m_atlases.clear();
}

void TextureManager::UnloadAllTextures()
{
    gfx::TickLoadingScreen();
    // The entries stay in the map with their images, so pointers held elsewhere remain valid.
    for (auto& [hash, image] : m_images)
    {
        image->SetEvictable(true);
        // What the frame on show drew (the loading screen, while packs change) is drawn again
        // on the next one; it stays uploaded and goes once idle.
        if (!image->WasBoundThisFrame())
            image->DeleteGLTexture();
    }
}

void TextureManager::ReleaseIdleImages()
{
    for (auto& [hash, image] : m_images)
        image->ReleaseIfIdle();
}

// A count of 1 means that only the map holds the texture. Images are left alone and stay cached
// even when their last texture goes.
void TextureManager::PurgeUnsharedTextures()
{
    gfx::TickLoadingScreen();
    for (auto it = m_textures.begin(); it != m_textures.end();)
        it = it->second.use_count() == 1 ? m_textures.erase(it) : std::next(it);
    for (auto it = m_subTextures.begin(); it != m_subTextures.end();)
        it = it->second.use_count() == 1 ? m_subTextures.erase(it) : std::next(it);
}

void TextureManager::Clear(const Progress& progress)
{
    if (progress)
        progress();
    // Anything still held elsewhere survives with its holder, but later lookups no longer find it.
    // No leak is reported here, unlike in the destructor.
    m_textures.clear();
    m_subTextures.clear();
    m_images.clear();
    m_atlases.clear();
}
