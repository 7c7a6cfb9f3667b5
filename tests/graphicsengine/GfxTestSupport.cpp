// In-memory file source and picture helpers.
#include "GfxTestSupport.h"

namespace gfxtest
{
MemoryFiles::MemoryFiles()
{
    gfx::FileSource source;
    source.getFile = [this](const std::string& path, std::vector<uint8_t>& out)
    {
        auto it = m_files.find(gfx::NormalisePath(path));
        if (it == m_files.end())
            return false;
        out = it->second;
        return true;
    };
    source.unloadLooseFile = [this](const std::string&) { ++unloads; };
    source.reloadLooseFile = [this](const std::string&) { ++reloads; };
    source.listFilesWithExtension = [this](const std::string& pack, const std::string& ext)
    {
        std::vector<gfx::FoundFile> found;
        for (const auto& [path, bytes] : m_files)
            if (path.size() >= ext.size() &&
                path.compare(path.size() - ext.size(), ext.size(), ext) == 0 &&
                (pack.empty() || path.find(pack) != std::string::npos))
                found.push_back({path, bytes});
        return found;
    };
    source.toSystemPath = [](const std::string& path) { return "/mem/" + path; };
    gfx::SetFileSource(source);
}

MemoryFiles::~MemoryFiles()
{
    gfx::ResetFileSource();
}

void MemoryFiles::Add(const std::string& path, std::vector<uint8_t> bytes)
{
    m_files[gfx::NormalisePath(path)] = std::move(bytes);
}

void MemoryFiles::Remove(const std::string& path)
{
    m_files.erase(gfx::NormalisePath(path));
}

gfx::RgbaPicture Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    gfx::RgbaPicture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < p.pixels.size(); i += 4)
    {
        p.pixels[i] = r;
        p.pixels[i + 1] = g;
        p.pixels[i + 2] = b;
        p.pixels[i + 3] = a;
    }
    return p;
}

void SetPixel(gfx::RgbaPicture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* px = &p.pixels[(size_t(y) * p.width + x) * 4];
    px[0] = r;
    px[1] = g;
    px[2] = b;
    px[3] = a;
}
} // namespace gfxtest
