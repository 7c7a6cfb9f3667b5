// One bitmap font (BMFont XML): metrics, glyphs, kerning, its page texture, measuring and printing.
#pragma once

#include "graphicsengine/RenderMath.h"
#include "graphicsengine/Texture.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TextVertex;

struct Glyph
{
    float leftU = 0, topV = 0, rightU = 0, bottomV = 0;
    float width = 0, height = 0; // quad size, scaled
    float advance = 0;           // scaled x advance plus the extra advance
    float zero = 0;
    float xOffset = 0, yOffset = 0;
};

class CachedFont
{
public:
    // The empty font: measures every text 0 wide and prints nothing.
    CachedFont() = default;
    // Reads the description at the aliased path; a file that cannot be read gives an empty font.
    CachedFont(const std::string& path, float scale);
    // Parses a description from bytes; pages are looked up relative to folder ("DATA:fonts/").
    [[nodiscard]] bool LoadFromMemory(const void* data, size_t size, const std::string& folder,
                                      float scale);

    void MeasureText(std::u16string_view text, float* width, float* height);
    float GetTextWidth(std::u16string_view text);
    float GetTextHeight(std::u16string_view text);
    // The vertical shift that centres n lines.
    int GetCentreOffset(int lineCount) const;

    // Draws the text along direction (lines go down to its right-hand normal), scaled, with
    // the camera offset. Texts of any length are drawn in one call.
    void Print(std::u16string_view text, const Colour& colour, const Vector2& position,
               bool centreLines, bool centreVertically, const Vector2& direction,
               const Vector2& scale);
    // The same for UTF-8 text.
    void PrintString(std::string_view utf8, const Colour& colour, const Vector2& position,
                     bool centreLines, bool centreVertically, const Vector2& direction,
                     const Vector2& scale);
    // The quads Print would draw (before scale and position), and the line count.
    std::vector<TextVertex> BuildQuads(std::u16string_view text, const Colour& colour,
                                       bool centreLines, const Vector2& direction, int* lineCount);
    void ReloadTexture();

    // The next line of a text from pos: ends at the text's end, a newline or backslash-n;
    // carriage returns are dropped. False only when the text ended and the line is empty.
    static bool ReadLine(std::u16string_view text, size_t& pos, std::u16string& line);

    float GetLineHeight() const { return m_lineHeight; }
    float GetBase() const { return m_base; }
    const TexturePtr& GetPage() const { return m_page; }
    const Glyph* FindGlyph(int id) const;
    size_t GetGlyphCount() const { return m_glyphs.size(); }
    std::pair<float, float> GetKerning(int first, int second) const;
    // For fonts built in code (tests).
    void SetMetrics(float lineHeight, float base)
    {
        m_lineHeight = lineHeight;
        m_base = base;
    }

private:
    Glyph& GlyphFor(int id);

    float m_lineHeight = 0;
    float m_base = 0;
    float m_extraAdvance = 0;
    TexturePtr m_page;
    std::map<std::pair<int, int>, std::pair<float, float>> m_kerning;
    std::map<int, Glyph> m_glyphs;
};

using CachedFontPtr = std::shared_ptr<CachedFont>;
