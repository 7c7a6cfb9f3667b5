// Font list loading and font lookup.
#include "graphicsengine/TextPrinter.h"

#include "graphicsengine/FontList.h"
#include "graphicsengine/ResourceAccess.h"

TextPrinter::TextPrinter()
{
    // Until a list is loaded, GetFont answers every name with this entry.
    m_fonts[std::string()] = std::make_shared<CachedFont>();
}

const char* GetFontListPath(bool highResolution)
{
    return highResolution ? "DATA:fonts/fonts_hires.lua" : "DATA:fonts/fonts.lua";
}

CachedFontPtr TextPrinter::GetFont(const std::string& name) const
{
    auto it = m_fonts.find(name);
    // An entry may hold null, left by an alias whose target was not yet in the map; it is treated
    // like a missing name.
    if (it != m_fonts.end() && it->second)
        return it->second;
    auto fallback = m_fonts.find(std::string());
    return fallback != m_fonts.end() ? fallback->second : std::make_shared<CachedFont>();
}

void TextPrinter::Load(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (gfx::GetFile(path, bytes))
    {
        LoadFromMemory(bytes.data(), bytes.size());
        return;
    }
    // An unreadable file also drops the fonts of the list loaded before.
    m_fonts.clear();
    m_fonts[std::string()] = std::make_shared<CachedFont>();
}

void TextPrinter::LoadFromMemory(const void* data, size_t size)
{
    m_fonts.clear();
    std::vector<FontListEntry> entries;
    // A broken list is warned by ReadFontList and leaves only the default font below.
    if (!ReadFontList(data, size, entries))
        entries.clear();
    // Entries take effect in list order, so an alias finds only fonts named above it. A file path
    // wins over an alias when an entry has both.
    for (const FontListEntry& e : entries)
    {
        // The empty name is reserved for the fallback font.
        if (e.name.empty())
            continue;
        if (!e.filepath.empty())
        {
            // "fonts/a.ttf" becomes "DATA:fonts/a.ttf"; a path that already has a colon is kept.
            const std::string path =
                e.filepath.find(':') == std::string::npos ? "DATA:" + e.filepath : e.filepath;
            AddFont(e.name, path, e.scale);
        }
        else if (!e.alias.empty())
        {
            auto it = m_fonts.find(e.alias);
            // Shares the one CachedFont object. Unlike AddFont, this replaces an entry already
            // under the name.
            m_fonts[e.name] = it != m_fonts.end() ? it->second : nullptr;
        }
    }
    m_fonts[std::string()] = std::make_shared<CachedFont>();
}

void TextPrinter::AddFont(const std::string& name, const std::string& path, float scale)
{
    if (m_fonts.count(name))
        return;
    m_fonts[name] = std::make_shared<CachedFont>(path, scale);
}
