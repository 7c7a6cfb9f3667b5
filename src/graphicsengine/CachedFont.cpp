// BMFont description reading, text measuring and quad layout.
#include "graphicsengine/CachedFont.h"

#include "graphicsengine/BitmapFontFile.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/TextEncoding.h"
#include "graphicsengine/TextureManager.h"
#include "util/Log.h"

#include <cmath>

// Turns a bitmap font description into scaled metrics, glyphs and kerning, and lays text out from
// them. The page texture is fetched before the glyphs are filled, because their texture
// coordinates need its size. Measuring and layout split text with the same line reader and add up
// the same glyph advances, so centring agrees with what is laid out. Printing builds quads around
// the origin and hands them to the engine with a matrix that carries scale and position. Looking
// up a glyph for layout can add an entry to the font, so measuring is not const.
CachedFont::CachedFont(const std::string& path, float scale)
{
    std::vector<uint8_t> bytes;
    if (!gfx::GetFile(path, bytes))
        return;
    // A constructor has no result: a broken description is warned and leaves the font empty,
    // as a missing file does.
    (void)LoadFromMemory(bytes.data(), bytes.size(), gfx::FolderOf(path), scale);
}

bool CachedFont::LoadFromMemory(const void* data, size_t size, const std::string& folder,
                                float scale)
{
    gfx::BitmapFontFile file;
    // A description that does not parse returns before any member is written. A page that cannot
    // be had is no failure: metrics and glyphs are still filled, and Print then has nothing to
    // draw with.
    if (!gfx::ParseBitmapFont(data, size, folder, file))
        return false;
    m_base = file.base * scale;
    m_lineHeight = file.lineHeight * scale;
    m_extraAdvance = file.extraAdvance * scale;
    // The page first, so texture coordinates know its size; of several pages the last is drawn.
    TextureManager* textures = TextureManager::GetInstance();
    if (!file.pages.empty() && textures)
        m_page = textures->GetTexture(folder + file.pages.back());
    const float pageWidth = m_page ? float(m_page->GetWidth()) : 0.0f;
    const float pageHeight = m_page ? float(m_page->GetHeight()) : 0.0f;
    for (const gfx::BitmapFontChar& c : file.chars)
    {
        Glyph g;
        // Without a page size the coordinates stay at Glyph's zeros instead of dividing by zero.
        // They use the unscaled values, as scale does not change the page: x 64 on a page 256 wide
        // gives leftU 0.25.
        if (pageWidth > 0 && pageHeight > 0)
        {
            g.leftU = c.x / pageWidth;
            g.topV = c.y / pageHeight;
            g.rightU = (c.x + c.width) / pageWidth;
            g.bottomV = (c.y + c.height) / pageHeight;
        }
        g.advance = c.xAdvance * scale + m_extraAdvance;
        g.xOffset = c.xOffset * scale;
        g.yOffset = c.yOffset * scale;
        g.width = c.width * scale;
        g.height = c.height * scale;
        // A repeated id overwrites the earlier glyph, whereas emplace below keeps the first amount
        // of a repeated kerning pair.
        m_glyphs[c.id] = g;
    }
    for (const gfx::BitmapFontKerning& k : file.kernings)
        m_kerning.emplace(std::make_pair(k.first, k.second),
                          std::make_pair(k.amount * scale, 0.0f));
    return true;
}

Glyph& CachedFont::GlyphFor(int id)
{
    // An id the font lacks gets an all-zero glyph, so an unknown character takes no width and
    // gives a quad of no size. The entry stays, and FindGlyph and GetGlyphCount see it from then
    // on.
    return m_glyphs[id];
}

const Glyph* CachedFont::FindGlyph(int id) const
{
    auto it = m_glyphs.find(id);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

std::pair<float, float> CachedFont::GetKerning(int first, int second) const
{
    auto it = m_kerning.find({first, second});
    return it == m_kerning.end() ? std::make_pair(0.0f, 0.0f) : it->second;
}

bool CachedFont::ReadLine(std::u16string_view text, size_t& pos, std::u16string& line)
{
    // A break returns true even for an empty line, but running out of text returns true only if
    // characters were collected. So a text of a, two newlines and b has three lines, while a and
    // one newline is a single line.
    line.clear();
    while (pos < text.size())
    {
        const char16_t c = text[pos];
        if (c == u'\n')
        {
            ++pos;
            return true;
        }
        // The length test leaves a backslash at the very end of the text as an ordinary character.
        if (c == u'\\' && pos + 1 < text.size() && text[pos + 1] == u'n')
        {
            pos += 2;
            return true;
        }
        if (c != u'\r')
            line.push_back(c);
        ++pos;
    }
    return !line.empty();
}

void CachedFont::MeasureText(std::u16string_view text, float* width, float* height)
{
    float widest = 0;
    int lines = 0;
    size_t pos = 0;
    std::u16string line;
    while (ReadLine(text, pos, line))
    {
        ++lines;
        float sum = 0;
        // NextCodePoint moves i on, so the loop has no step of its own. Kerning is not part of the
        // width.
        for (size_t i = 0; i < line.size();)
            sum += GlyphFor(int(gfx::NextCodePoint(line, i))).advance;
        widest = std::max(widest, sum);
    }
    if (width)
        *width = widest;
    if (height)
        *height = float(lines) * m_lineHeight;
}

float CachedFont::GetTextWidth(std::u16string_view text)
{
    float w = 0;
    MeasureText(text, &w, nullptr);
    return w;
}

float CachedFont::GetTextHeight(std::u16string_view text)
{
    float h = 0;
    MeasureText(text, nullptr, &h);
    return h;
}

int CachedFont::GetCentreOffset(int n) const
{
    if (n == 0)
        return 0;
    // With base 20 and line height 24, one line gives -4 - 10 - 0 = -14 and two give -4 - 10 - 12
    // = -26. The floor goes towards the negative, so -13.5 also becomes -14.
    const float v = (m_base - m_lineHeight) - m_base * 0.5f - m_lineHeight * float(n - 1) * 0.5f;
    return int(std::floor(v));
}

std::vector<TextVertex> CachedFont::BuildQuads(std::u16string_view text, const Colour& colour,
                                               bool centreLines, const Vector2& direction,
                                               int* lineCount)
{
    std::vector<TextVertex> out;
    int lines = 0;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // A direction without length cannot be normalised, so it gives no quads and a count of 0.
    if (length == 0.0f || std::isnan(length))
    {
        if (lineCount)
            *lineCount = 0;
        return out;
    }
    const Vector2 d(direction.x / length, direction.y / length);
    // The direction turned by a quarter: (1, 0) gives (0, 1), so later lines go towards larger y.
    const Vector2 p(-d.y, d.x);
    int previous = 0;
    size_t pos = 0;
    std::u16string line;
    while (ReadLine(text, pos, line))
    {
        Vector2 pen = p * (float(lines) * m_lineHeight);
        if (centreLines)
        {
            float w = 0;
            MeasureText(line, &w, nullptr);
            // Half the width is rounded to a whole number, so a width of 25 moves the pen back by
            // 13 rather than 12.5.
            pen = pen - d * std::floor(w * 0.5f + 0.5f);
        }
        for (size_t i = 0; i < line.size();)
        {
            const int c = int(gfx::NextCodePoint(line, i));
            const Glyph g = GlyphFor(c);
            const std::pair<float, float> k = GetKerning(previous, c);
            const Vector2 tl = pen + d * (g.xOffset + k.first) + p * (g.yOffset + k.second);
            const Vector2 tr = tl + d * g.width;
            const Vector2 bl = tl + p * g.height;
            const Vector2 br = bl + d * g.width;
            auto vertex = [&](const Vector2& at, float u, float v)
            { return TextVertex{at.x, at.y, u, v, colour.r, colour.g, colour.b, colour.a}; };
            // Two triangles sharing the edge from bl to tr, six vertices for each glyph, as no
            // index list goes with them.
            out.push_back(vertex(tl, g.leftU, g.topV));
            out.push_back(vertex(tr, g.rightU, g.topV));
            out.push_back(vertex(bl, g.leftU, g.bottomV));
            out.push_back(vertex(bl, g.leftU, g.bottomV));
            out.push_back(vertex(tr, g.rightU, g.topV));
            out.push_back(vertex(br, g.rightU, g.bottomV));
            pen = pen + d * g.advance;
            previous = c;
        }
        ++lines;
    }
    if (lineCount)
        *lineCount = lines;
    return out;
}

void CachedFont::Print(std::u16string_view text, const Colour& colour, const Vector2& position,
                       bool centreLines, bool centreVertically, const Vector2& direction,
                       const Vector2& scale)
{
    if (!m_page || text.empty())
        return;
    int lines = 0;
    const std::vector<TextVertex> quads = BuildQuads(text, colour, centreLines, direction, &lines);
    IGraphicsEngine* engine = IGraphicsEngine::GetInstance();
    if (quads.empty() || !engine)
        return;
    float y = position.y;
    // The offset is in the font's own units while the quads are scaled by the matrix below, so it
    // has to be scaled here.
    if (centreVertically)
        y += float(GetCentreOffset(lines)) * scale.y;
    Matrix4x3 model = gfx::Scale(scale.x, scale.y);
    model.m[3][0] = position.x;
    model.m[3][1] = y;
    engine->RenderTextAt(*m_page, model, engine->GetProjection(), quads.data(),
                         static_cast<int>(quads.size()));
}

void CachedFont::PrintString(std::string_view utf8, const Colour& colour, const Vector2& position,
                             bool centreLines, bool centreVertically, const Vector2& direction,
                             const Vector2& scale)
{
    Print(gfx::Utf8ToUtf16(utf8), colour, position, centreLines, centreVertically, direction,
          scale);
}

void CachedFont::ReloadTexture()
{
    gfx::TickLoadingScreen();
    if (m_page)
        m_page->Reload();
}
