// The fonts by name, read from the font list of the current resolution.
#pragma once

#include "graphicsengine/CachedFont.h"
#include "util/Singleton.h"

#include <map>
#include <string>

// Made by the graphics engine with the fallback font only. The font lists and fonts live in the
// common resource pack, so the World loads them (Load(GetFontListPath(...))) once that pack and
// its resolution variant are loaded, and again after a change of art set.
class TextPrinter : public Singleton<TextPrinter>
{
public:
    virtual ~TextPrinter() = default;

    // The named font, else the empty fallback font (never null after Load).
    CachedFontPtr GetFont(const std::string& name) const;
    // Replaces the fonts by those of the list file; an entry with only an alias shares the
    // aliased font. Always ends with the empty fallback under the empty name.
    void Load(const std::string& path);
    // Loads from list bytes (tests); same rules.
    void LoadFromMemory(const void* data, size_t size);
    // A name already present keeps its first font.
    void AddFont(const std::string& name, const std::string& path, float scale);
    size_t GetFontCount() const { return m_fonts.size(); }

private:
    friend class Singleton<TextPrinter>;
    friend class TextPrinterTestAccess;
    TextPrinter();

    std::map<std::string, CachedFontPtr> m_fonts;
};

// "DATA:fonts/fonts_hires.lua" for high-resolution art, else "DATA:fonts/fonts.lua".
const char* GetFontListPath(bool highResolution);
