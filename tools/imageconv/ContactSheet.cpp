// The items' contact sheet.
#include "ContactSheet.h"

#include "util/BoundedRead.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace
{
// A cell holds two panels 108 wide, each centred in its 120-wide half. A 100-unit picture box
// leaves 4 units free at either side of a panel. The offsets inside a cell are literals in
// DrawContactSheet, so a change to these sizes has to be matched there.
constexpr int kCellWidth = 240;
constexpr int kCellHeight = 170;
constexpr int kPictureBox = 100;
constexpr int kTitleHeight = 40;

// Clips to the sheet, so Fill, Place and Text can draw past its edges without checks of their own.
// Only the first three bytes of `rgba` are read: the weight comes from `alpha`, which must not
// exceed 1, and a plain RGB colour is enough.
void Blend(gfx::RgbaPicture& sheet, int x, int y, const uint8_t* rgba, float alpha)
{
    if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height || alpha <= 0.0f)
        return;
    uint8_t* px = &sheet.pixels[(size_t(y) * sheet.width + x) * 4];
    for (int i = 0; i < 3; ++i)
        px[i] = uint8_t(std::lround(px[i] * (1.0f - alpha) + rgba[i] * alpha));
    px[3] = 255;
}

void Fill(gfx::RgbaPicture& sheet, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    const uint8_t colour[4] = {r, g, b, 255};
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            Blend(sheet, x, y, colour, 1.0f);
}

// The picture centred in a box of `box` units at (cx, cy): shrunk to fit, or grown by whole
// steps (up to 3) while it stays inside, so small items are seen as large as they read.
void Place(gfx::RgbaPicture& sheet, const gfx::RgbaPicture& picture, int cx, int cy, int box)
{
    if (picture.width <= 0 || picture.height <= 0)
        return;
    const int longest = std::max(picture.width, picture.height);
    float scale = longest > box ? float(box) / float(longest) : 1.0f;
    // Growth is tried only at scale 1, largest step first. With a box of 100, a longest side of 30
    // gives 3 (90), 45 gives 2 (90), 60 stays at 1, and 200 has already been shrunk to 0.5.
    for (int grow = 3; grow >= 2 && scale == 1.0f; --grow)
        if (longest * grow <= box)
            scale = float(grow);
    // Truncation could lose a thin side altogether: 400 x 2 at scale 0.25 gives a height of 0,
    // raised here to 1.
    const int w = std::max(1, int(picture.width * scale));
    const int h = std::max(1, int(picture.height * scale));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Nearest source pixel; the clamp keeps float rounding from stepping past the last
            // column.
            const int sx = std::min(picture.width - 1, int(x / scale));
            const int sy = std::min(picture.height - 1, int(y / scale));
            const uint8_t* px = &picture.pixels[(size_t(sy) * picture.width + sx) * 4];
            Blend(sheet, cx - w / 2 + x, cy - h / 2 + y, px, px[3] / 255.0f);
        }
}

void Text(gfx::RgbaPicture& sheet, const stbtt_fontinfo& font, const std::string& text, int cx,
          int baseline, float pixels, const uint8_t* colour)
{
    const float scale = stbtt_ScaleForPixelHeight(&font, pixels);
    int width = 0;
    // Measures first so the line can be centred. Each byte is looked up as its own codepoint,
    // unsigned so that values above 127 do not turn negative.
    for (unsigned char c : text)
    {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
        // Rounded per letter exactly as the pen moves below, so the measured and drawn widths
        // agree.
        width += int(std::lround(advance * scale));
    }
    int pen = cx - width / 2;
    for (unsigned char c : text)
    {
        int advance = 0, bearing = 0, w = 0, h = 0, ox = 0, oy = 0;
        stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
        // The bitmap is null for a glyph with no pixels, such as a space; the pen still advances.
        // `ox` and `oy` place its top left corner relative to the pen and the baseline.
        uint8_t* glyph = stbtt_GetCodepointBitmap(&font, scale, scale, c, &w, &h, &ox, &oy);
        for (int y = 0; glyph && y < h; ++y)
            for (int x = 0; x < w; ++x)
                Blend(sheet, pen + ox + x, baseline + oy + y, colour, glyph[y * w + x] / 255.0f);
        stbtt_FreeBitmap(glyph, nullptr);
        pen += int(std::lround(advance * scale));
    }
}
// Reads the TrueType font at `path` into `bytes` (which `font` then reads from); false with a
// message when it cannot be read.
bool LoadFont(const std::string& path, std::vector<uint8_t>& bytes, stbtt_fontinfo& font)
{
    // stb_truetype keeps a pointer into `bytes`, so the buffer must outlive `font` and stay
    // unresized. Index 0 selects the first font of a collection.
    if (Util::ReadWholeFile(path, bytes) &&
        stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)))
        return true;
    std::fprintf(stderr, "cannot read the font %s\n", path.c_str());
    return false;
}
} // namespace

// The font is loaded before anything is drawn, so a failure leaves the picture untouched. For a
// height of 60 and 18-pixel text the baseline is 30 + 6 = 36.
bool DrawLabel(gfx::RgbaPicture& picture, const std::string& fontPath, const std::string& text,
               float pixels, const uint8_t* colour)
{
    std::vector<uint8_t> fontBytes;
    stbtt_fontinfo font;
    if (!LoadFont(fontPath, fontBytes, font))
        return false;
    // Centred on the picture: the baseline sits a third of the letters' height below the middle.
    const int baseline = int(std::lround(picture.height / 2.0f + pixels / 3.0f));
    Text(picture, font, text, picture.width / 2, baseline, pixels, colour);
    return true;
}

bool DrawContactSheet(const std::vector<SheetEntry>& entries, int columns,
                      const std::string& fontPath, gfx::RgbaPicture& sheet)
{
    std::vector<uint8_t> fontBytes;
    stbtt_fontinfo font;
    if (!LoadFont(fontPath, fontBytes, font))
        return false;
    // At least one column, since the count divides below.
    columns = std::max(1, columns);
    // Rounds up: 7 entries in 3 columns take 3 rows. No entries give 0 rows, leaving just the
    // title strip.
    const int rows = int((entries.size() + columns - 1) / columns);
    sheet.width = columns * kCellWidth;
    sheet.height = kTitleHeight + rows * kCellHeight;
    sheet.pixels.assign(size_t(sheet.width) * sheet.height * 4, 255);
    Fill(sheet, 0, 0, sheet.width, sheet.height, 40, 44, 52);
    const uint8_t white[4] = {240, 240, 240, 255};
    const uint8_t grey[4] = {170, 175, 185, 255};
    Text(sheet, font,
         "Every placeable item: its toolbar picture (left) and its look in the level "
         "(right)",
         sheet.width / 2, 27, 20.0f, white);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // Entry 7 in 3 columns is column 1, row 2: x0 = 240, y0 = 40 + 340 = 380.
        const int x0 = int(i % columns) * kCellWidth;
        const int y0 = kTitleHeight + int(i / columns) * kCellHeight;
        // The toolbar's light panel, then a sky-and-earth patch like a level behind the look.
        Fill(sheet, x0 + 6, y0 + 6, 108, 120, 214, 206, 186);
        Fill(sheet, x0 + 126, y0 + 6, 108, 120, 120, 170, 210);
        // Covers the lowest 20 rows of the sky patch, so it must come after it.
        Fill(sheet, x0 + 126, y0 + 106, 108, 20, 150, 110, 60);
        // The centres 60 and 180 are the panels' middles (6 + 54 and 126 + 54). Pictures follow
        // the fills, which would otherwise paint over them.
        Place(sheet, entries[i].toolbar, x0 + 60, y0 + 66, kPictureBox);
        Place(sheet, entries[i].level, x0 + 180, y0 + 66, kPictureBox);
        Text(sheet, font, entries[i].name, x0 + kCellWidth / 2, y0 + 150, 15.0f, white);
        Text(sheet, font, "toolbar", x0 + 60, y0 + 166, 11.0f, grey);
        Text(sheet, font, "level", x0 + 180, y0 + 166, 11.0f, grey);
    }
    return true;
}
