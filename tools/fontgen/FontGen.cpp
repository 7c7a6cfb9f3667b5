// vrik_fontgen: renders a TrueType font into a bitmap font the engine prints with. The page
// packs four alpha masks into its colour channels: glyph coordinates run over twice the page
// size, the quarter they lie in selecting the channel (red top left, green top right, blue
// bottom left, alpha bottom right).
#include "graphicsengine/ImageWriter.h"
#include "util/AtomicFile.h"
#include "util/BoundedRead.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace
{
// One glyph between packing and output. The packing loop in main fills it, then the list is read
// twice: once to copy the coverage into the page, once to write the char entries. Both passes
// derive from the same x and y, so the picture and the description agree.
struct Placed
{
    int codepoint;
    // w and h are in page texels and can be 0, as for a space; only x and y run up to twice the
    // page size.
    int x, y, w, h; // in the doubled coordinate space
    int xoffset, yoffset, xadvance;
    // One byte per texel, w * h of them, row by row without padding.
    std::vector<uint8_t> coverage;
};

// Makes a string fit for a double-quoted XML attribute. Working through the input once, character
// by character, keeps the ampersand of an inserted &quot; from being escaped again.
std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '"'   ? std::string("&quot;")
               : c == '&' ? std::string("&amp;")
                          : std::string(1, c);
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr,
                     "usage: vrik_fontgen FONT.ttf PIXEL-HEIGHT PAGE-SIZE OUT-BASE [RANGES]\n"
                     "  writes OUT-BASE.fnt and OUT-BASE_0.font.png; RANGES lists the code\n"
                     "  points as A-B,C,... (default: Latin-1 and a few quotation marks)\n");
        return 2;
    }
    // stb_truetype keeps a pointer into this buffer instead of copying it, so the buffer has to
    // stay alive and unchanged as long as font is used.
    std::vector<uint8_t> ttf;
    if (!Util::ReadWholeFile(argv[1], ttf))
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const float pixelHeight = float(std::atof(argv[2]));
    const int page = std::atoi(argv[3]);
    const std::string base = argv[4];
    stbtt_fontinfo font;
    // atof and atoi give 0 for text that is no number, so such arguments end here too.
    if (pixelHeight <= 0 || page <= 0 ||
        !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
    {
        std::fprintf(stderr, "bad arguments or font\n");
        return 1;
    }
    const float scale = stbtt_ScaleForPixelHeight(&font, pixelHeight);
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    // Descent is negative below the baseline, so subtracting it adds to the line height. With
    // ascent 1500, descent -500, no line gap and a pixel height of 32, the scale is 0.016, the
    // baseline 24 and the line height 32.
    const int baseline = int(ascent * scale + 0.5f);
    const int lineHeight = int((ascent - descent + lineGap) * scale + 0.5f);

    std::vector<int> codepoints;
    if (argc >= 6)
    {
        // "A-B,C,...": decimal code points and inclusive ranges.
        for (const char* p = argv[5]; *p;)
        {
            char* end = nullptr;
            const long first = std::strtol(p, &end, 10);
            long last = first;
            if (*end == '-')
                last = std::strtol(end + 1, &end, 10);
            // Also catches stray characters: in "65x" the first round stops at the x, and the next
            // one converts nothing, leaving end at p.
            if (end == p || first < 32 || last < first || last > 0x10FFFF)
            {
                std::fprintf(stderr, "bad code point ranges: %s\n", argv[5]);
                return 1;
            }
            for (long c = first; c <= last; ++c)
                codepoints.push_back(int(c));
            p = *end == ',' ? end + 1 : end;
        }
    }
    else
    {
        for (int c = 32; c < 127; ++c)
            codepoints.push_back(c);
        for (int c = 160; c < 256; ++c)
            codepoints.push_back(c);
        for (int c : {0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x20AC})
            codepoints.push_back(c);
    }

    // Shelf packing, one quarter after the other, two texels apart for the shader's filter.
    const int pad = 2;
    std::vector<Placed> glyphs;
    int quarter = 0, penX = pad, penY = pad, shelf = 0;
    for (int cp : codepoints)
    {
        // Glyph index 0 means the font lacks the character, which is then left out; the space
        // stays because text needs its advance.
        if (!stbtt_FindGlyphIndex(&font, cp) && cp != 32)
            continue;
        Placed g{};
        g.codepoint = cp;
        int advance, lsb, x0, y0, x1, y1;
        stbtt_GetCodepointHMetrics(&font, cp, &advance, &lsb);
        stbtt_GetCodepointBitmapBox(&font, cp, scale, scale, &x0, &y0, &x1, &y1);
        g.w = x1 - x0;
        g.h = y1 - y0;
        g.xoffset = x0;
        // y0 counts from the baseline and is negative above it; the sum is the distance from the
        // top of the line. A baseline of 24 and y0 of -18 give 6.
        g.yoffset = baseline + y0;
        g.xadvance = int(advance * scale + 0.5f);
        // The row check comes before the height check, since starting a new shelf moves penY down.
        // On a page of 256, a glyph 15 wide still fits at penX 239 (239 + 15 + 2 = 256) but wraps
        // at 240.
        if (penX + g.w + pad > page)
        {
            penX = pad;
            penY += shelf + pad;
            shelf = 0;
        }
        if (penY + g.h + pad > page)
        {
            // Each quarter is one colour channel, so there is no fifth to move to.
            if (++quarter == 4)
            {
                std::fprintf(stderr, "the glyphs do not fit a page of %d\n", page);
                return 1;
            }
            penX = pad;
            penY = pad;
            shelf = 0;
        }
        // In quarter 3 of a 256 page, pen position (10, 20) becomes (266, 276).
        g.x = penX + (quarter % 2) * page;
        g.y = penY + (quarter / 2) * page;
        g.coverage.assign(size_t(std::max(0, g.w)) * std::max(0, g.h), 0);
        if (g.w > 0 && g.h > 0)
            stbtt_MakeCodepointBitmap(&font, g.coverage.data(), g.w, g.h, g.w, scale, scale, cp);
        penX += g.w + pad;
        shelf = std::max(shelf, g.h);
        glyphs.push_back(std::move(g));
    }

    gfx::RgbaPicture picture;
    picture.width = picture.height = page;
    picture.pixels.assign(size_t(page) * page * 4, 0);
    for (const Placed& g : glyphs)
    {
        // Undoes the quarter offset: with a page of 256, x 300 and y 10 give channel 1 and column
        // 44.
        const int channel = (g.x / page) + 2 * (g.y / page);
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
            {
                const int px = g.x % page + x, py = g.y % page + y;
                picture.pixels[(size_t(py) * page + px) * 4 + channel] =
                    g.coverage[size_t(y) * g.w + x];
            }
    }
    // Without a slash find_last_of returns npos, and adding 1 wraps to 0, keeping the whole name.
    // The description names the page without its folder, so "out/ui" gives "ui_0.font.png".
    const std::string pageName = base.substr(base.find_last_of('/') + 1) + "_0.font.png";
    const std::vector<uint8_t> png = gfx::EncodePng(picture);
    // The page goes out first; if that fails, the description is not written.
    if (!Util::WriteFileAtomically(base + "_0.font.png", png.data(), png.size()))
        return 1;

    std::string xml = "<?xml version=\"1.0\"?>\n<font>\n";
    char line[512];
    std::snprintf(line, sizeof line,
                  "  <info face=\"%s\" size=\"%d\"/>\n  <common lineHeight=\"%d\" base=\"%d\" "
                  "scaleW=\"%d\" scaleH=\"%d\" pages=\"1\" packed=\"1\"/>\n",
                  Escape(base.substr(base.find_last_of('/') + 1)).c_str(), int(pixelHeight),
                  lineHeight, baseline, page, page);
    xml += line;
    xml += "  <pages>\n    <page id=\"0\" file=\"" + Escape(pageName) + "\"/>\n  </pages>\n";
    // Counts the glyphs packed, which can be fewer than the code points requested.
    std::snprintf(line, sizeof line, "  <chars count=\"%zu\">\n", glyphs.size());
    xml += line;
    for (const Placed& g : glyphs)
    {
        std::snprintf(line, sizeof line,
                      "    <char id=\"%d\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" "
                      "xoffset=\"%d\" yoffset=\"%d\" xadvance=\"%d\" page=\"0\"/>\n",
                      g.codepoint, g.x, g.y, g.w, g.h, g.xoffset, g.yoffset, g.xadvance);
        xml += line;
    }
    xml += "  </chars>\n";
    // No kerning pairs: the printer shifts only the second glyph of a pair, not the pen, so a
    // tightening pair such as "Te" would open a gap after the "e". The advances carry the spacing.
    xml += "  <kernings count=\"0\">\n  </kernings>\n</font>\n";
    if (!Util::WriteFileAtomically(base + ".fnt", xml.data(), xml.size()))
        return 1;
    std::printf("%s: %zu glyphs, %d quarter(s) of a %d page\n", base.c_str(), glyphs.size(),
                quarter + 1, page);
    return 0;
}
