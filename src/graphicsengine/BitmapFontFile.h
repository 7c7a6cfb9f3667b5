// The BMFont XML description of a bitmap font as its file gives it: metrics, page files, glyph
// rectangles and kerning pairs, in the page's pixels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gfx
{
struct BitmapFontChar
{
    int id = 0;
    float x = 0, y = 0, width = 0, height = 0;
    float xOffset = 0, yOffset = 0, xAdvance = 0;
};

struct BitmapFontKerning
{
    int first = 0, second = 0;
    float amount = 0;
};

struct BitmapFontFile
{
    float lineHeight = 0, base = 0, extraAdvance = 0;
    // The page files named, in order (pages without a file name left out).
    std::vector<std::string> pages;
    std::vector<BitmapFontChar> chars;
    std::vector<BitmapFontKerning> kernings;
};

// Reads a description. False with a warning naming `where` for a file nested too deep or not
// well-formed XML; false without one for a file that has no "font" element.
[[nodiscard]] bool ParseBitmapFont(const void* data, size_t size, const std::string& where,
                                   BitmapFontFile& out);
} // namespace gfx
