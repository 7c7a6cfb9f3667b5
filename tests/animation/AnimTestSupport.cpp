// In-memory files and fixtures for the animation tests.
#include "AnimTestSupport.h"

#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"

namespace animtest
{
// Stands in for the disk: the constructor creates the texture and sprite managers and installs a
// file source that reads from m_files, and the destructor undoes both. Solid, Png and Bytes make
// the contents, and AddNumberedFrames combines them into an animation whose frames can be told
// apart. An Environment must therefore exist before a test loads anything and outlive what it
// loads.
Environment::Environment()
{
    TextureManager::Create();
    SpriteManager::Create();
    gfx::FileSource source;
    // The lambda captures this, so the source must not stay installed after the Environment is
    // gone.
    source.getFile = [this](const std::string& path, std::vector<uint8_t>& out)
    {
        // Counts failed lookups too, so an unchanged count means that no read was even tried.
        ++reads;
        auto it = m_files.find(gfx::NormalisePath(path));
        if (it == m_files.end())
            return false;
        out = it->second;
        return true;
    };
    source.unloadLooseFile = [](const std::string&) {};
    source.reloadLooseFile = [](const std::string&) {};
    source.listFilesWithExtension = [](const std::string&, const std::string&)
    { return std::vector<gfx::FoundFile>(); };
    source.toSystemPath = [](const std::string& path) { return "/mem/" + path; };
    gfx::SetFileSource(source);
    Add(TextureManager::kDefaultPath, Png(2, 2));
}

Environment::~Environment()
{
    // The source goes first because it points into this object; the managers follow in the reverse
    // order of their creation.
    gfx::ResetFileSource();
    SpriteManager::Destroy();
    TextureManager::Destroy();
}

void Environment::Add(const std::string& path, std::vector<uint8_t> bytes)
{
    // Stored under the same normalised form the lookup uses; adding a path again replaces its
    // bytes.
    m_files[gfx::NormalisePath(path)] = std::move(bytes);
}

void Environment::Add(const std::string& path, const std::string& text)
{
    Add(path, Bytes(text));
}

gfx::RgbaPicture Solid(int width, int height, uint8_t alpha)
{
    gfx::RgbaPicture p;
    p.width = width;
    p.height = height;
    // Four bytes per pixel, all 200 at first; the loop then overwrites every fourth byte with
    // alpha. A 2 by 2 picture has 16 bytes, with alpha at 3, 7, 11 and 15.
    p.pixels.assign(size_t(width) * height * 4, 200);
    for (size_t i = 3; i < p.pixels.size(); i += 4)
        p.pixels[i] = alpha;
    return p;
}

std::vector<uint8_t> Png(int width, int height, uint8_t alpha)
{
    return gfx::EncodePng(Solid(width, height, alpha));
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Adds the pictures only: the caller must add the returned bytes under a path of its own. A second
// call on the same Environment overwrites the frames they share.
std::vector<uint8_t> AddNumberedFrames(Environment& env, int count)
{
    Anim::AnimFileLayout layout;
    for (int i = 0; i < count; ++i)
    {
        const std::string name = "frames/f" + std::to_string(i) + ".png";
        env.Add("DATA:" + name, Png(i + 1, 4));
        layout.standard.push_back({0, 0, name});
    }
    return Anim::WriteAnimFile(layout);
}
} // namespace animtest
