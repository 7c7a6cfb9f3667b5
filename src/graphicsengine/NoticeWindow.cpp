// The game's own notice window: the font read from the archive, the text laid out and drawn
// into a picture of the window's size, which is copied onto the window's surface.
#include "graphicsengine/NoticeWindow.h"

#include "graphicsengine/FontList.h"
#include "graphicsengine/StbDecoder.h"
#include "graphicsengine/TextEncoding.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <map>

namespace gfx
{
namespace
{
// Shows a message with an OK button in a window of its own, drawn on the CPU and put up through
// SDL's window surface. ShowNoticeWindow loads the font, LayOut wraps the text and sizes the
// window, and Draw renders it once into a Picture. Present copies that Picture again whenever the
// window needs it, while the event loop blocks until the notice is answered. Glyphs serves both
// measuring and drawing, so the widths used for wrapping match what is drawn. SDL's video part
// must be running beforehand.
constexpr int kMargin = 24;
// The width at which lines wrap, in pixels. A single longer word is not broken and widens the
// window beyond it.
constexpr int kTextWidth = 640;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 32;
constexpr int kButtonGap = 20;
// A font page is far smaller; anything larger is not a page of ours.
constexpr uint64_t kMaxPagePixels = 4096 * 4096;

// Components must lie in 0..255: Pack shifts them into place without masking, so a larger value
// would spill into its neighbour.
struct Colour3
{
    int r, g, b;
};
constexpr Colour3 kBackground{28, 40, 72};
constexpr Colour3 kText{240, 240, 240};
constexpr Colour3 kButton{74, 110, 180};
constexpr Colour3 kButtonEdge{150, 180, 230};

bool ReadEntry(RepoBrowser& repo, const std::string& name, std::vector<uint8_t>& out)
{
    const char* data = nullptr;
    uint32_t size = 0;
    if (!repo.GetFile(Filepath::Path("DATA", name), &data, &size))
        return false;
    // The bytes are copied out, so the result does not depend on how long the archive reader keeps
    // its buffer.
    out.assign(data, data + size);
    return true;
}

// The default font's description file named by the font list (an alias followed once).
std::string DefaultFontFile(const std::vector<FontListEntry>& list)
{
    // An entry's own path wins over its alias. The alias target's path is returned as it is, even
    // when empty, and LoadNoticeFont treats an empty name as a failure.
    for (const FontListEntry& entry : list)
        if (entry.name == "default")
        {
            if (!entry.filepath.empty())
                return entry.filepath;
            for (const FontListEntry& target : list)
                if (target.name == entry.alias)
                    return target.filepath;
        }
    return "";
}

// The font's glyphs by code point, and the measures of a text.
class Glyphs
{
public:
    // The map points into font.file.chars and the font is held by reference, so the font must
    // outlive this object and its chars must not change meanwhile. When two chars share an id, the
    // later one is kept.
    explicit Glyphs(const NoticeFont& font) : m_font(font)
    {
        for (const BitmapFontChar& c : font.file.chars)
            m_byId[c.id] = &c;
    }
    // The glyph of the code point; a character the font lacks shows as "?".
    const BitmapFontChar* Find(char32_t code) const
    {
        auto it = m_byId.find(static_cast<int>(code));
        if (it == m_byId.end())
            it = m_byId.find('?');
        // Null comes back only when the font has neither the character nor "?"; Advance and
        // DrawLine both accept that.
        return it == m_byId.end() ? nullptr : it->second;
    }
    float Advance(const BitmapFontChar* glyph) const
    {
        return glyph ? glyph->xAdvance + m_font.file.extraAdvance : 0.0f;
    }
    int Width(std::u16string_view text) const
    {
        // Advances add up as floats and are rounded up once at the end: three of 7.4 make 22.2 and
        // give 23, where rounding each would give 24. NextCodePoint moves i along.
        float width = 0;
        for (size_t i = 0; i < text.size();)
            width += Advance(Find(NextCodePoint(text, i)));
        return static_cast<int>(std::ceil(width));
    }

private:
    const NoticeFont& m_font;
    std::map<int, const BitmapFontChar*> m_byId;
};

// A picture of the window's size, drawn into in the window's own pixels.
class Picture
{
public:
    Picture(int width, int height, Colour3 fill)
        : m_width(width), m_height(height),
          m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height), Pack(fill))
    {
    }
    void Fill(int x, int y, int w, int h, Colour3 colour)
    {
        // The ranges are clipped to the picture first, so a rectangle partly or wholly outside it
        // is fine.
        for (int py = std::max(0, y); py < std::min(m_height, y + h); ++py)
            for (int px = std::max(0, x); px < std::min(m_width, x + w); ++px)
                m_pixels[Index(px, py)] = Pack(colour);
    }
    // Lays `colour` over the pixel with the coverage (0..255).
    void Blend(int x, int y, Colour3 colour, int coverage)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0)
            return;
        const uint32_t under = m_pixels[Index(x, y)];
        // Adding 127 rounds to the nearest value. Laying 240 over 40 with coverage 128 gives (5080
        // + 30720 + 127) / 255 = 140, and coverage 255 gives the new colour exactly.
        const auto mix = [coverage](int below, int over)
        { return (below * (255 - coverage) + over * coverage + 127) / 255; };
        m_pixels[Index(x, y)] =
            Pack({mix(int(under >> 16 & 0xff), colour.r), mix(int(under >> 8 & 0xff), colour.g),
                  mix(int(under & 0xff), colour.b)});
    }
    uint32_t* Data() { return m_pixels.data(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    static uint32_t Pack(Colour3 c)
    {
        // Alpha is in the top byte, then red, green and blue. The shifts in Blend and the ARGB8888
        // format named in Present must agree with this order.
        return 0xff000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
    }
    size_t Index(int x, int y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x);
    }
    int m_width, m_height;
    std::vector<uint32_t> m_pixels;
};

// Draws one line with its top at y.
void DrawLine(Picture& picture, const NoticeFont& font, const Glyphs& glyphs,
              std::u16string_view line, int x, int y, Colour3 colour)
{
    const int size = font.pageSize;
    // The pen stays a float and only each glyph's position is rounded, so fractional advances do
    // not build up an error along the line.
    float pen = static_cast<float>(x);
    for (size_t i = 0; i < line.size();)
    {
        const BitmapFontChar* glyph = glyphs.Find(NextCodePoint(line, i));
        if (!glyph)
            continue;
        const int left = static_cast<int>(glyph->x), top = static_cast<int>(glyph->y);
        const int width = static_cast<int>(glyph->width), height = static_cast<int>(glyph->height);
        const int toX = static_cast<int>(std::lround(pen + glyph->xOffset));
        const int toY = y + static_cast<int>(std::lround(glyph->yOffset));
        for (int gy = 0; gy < height; ++gy)
            for (int gx = 0; gx < width; ++gx)
            {
                // Glyph coordinates run over twice the page: the quarter picks the channel.
                const int sx = left + gx, sy = top + gy;
                // Texels outside the doubled page are skipped, which keeps the index below within
                // one page.
                if (sx < 0 || sy < 0 || sx >= 2 * size || sy >= 2 * size)
                    continue;
                // The right half adds 1 and the lower half adds 2. With a page size of 256, the
                // point (300, 10) is channel 1 of page pixel (44, 10).
                const int channel = (sx >= size ? 1 : 0) + (sy >= size ? 2 : 0);
                const size_t at = (static_cast<size_t>(sy % size) * static_cast<size_t>(size) +
                                   static_cast<size_t>(sx % size)) *
                                      4 +
                                  static_cast<size_t>(channel);
                // The channel's value serves as coverage, so glyph edges mix with whatever is
                // already drawn beneath them.
                picture.Blend(toX + gx, toY + gy, colour, font.page[at]);
            }
        pen += glyphs.Advance(glyph);
    }
}

// The measures shared by drawing and input, in window pixels: the button rectangle that Draw
// paints is the one clicks are tested against.
struct Layout
{
    std::vector<std::u16string> lines;
    int lineHeight = 0;
    int width = 0, height = 0;
    SDL_Rect button{};
};

Layout LayOut(const NoticeFont& font, const std::string& text)
{
    Layout layout;
    layout.lines = LayOutNoticeText(font, text, kTextWidth);
    layout.lineHeight = std::max(1, static_cast<int>(std::ceil(font.file.lineHeight)));
    const Glyphs glyphs(font);
    int textWidth = 0;
    for (const std::u16string& line : layout.lines)
        textWidth = std::max(textWidth, glyphs.Width(line));
    const int textHeight = static_cast<int>(layout.lines.size()) * layout.lineHeight;
    // Room for three button widths is the least: text 100 wide gives 288 + 48 = 336, and text 500
    // wide gives 548.
    layout.width = std::max(textWidth, 3 * kButtonWidth) + 2 * kMargin;
    // Three lines of 20 give 24 + 60 + 20 + 32 + 24 = 160, which puts the button's top at 104, one
    // gap below the text.
    layout.height = kMargin + textHeight + kButtonGap + kButtonHeight + kMargin;
    layout.button = {layout.width - kMargin - kButtonWidth, layout.height - kMargin - kButtonHeight,
                     kButtonWidth, kButtonHeight};
    return layout;
}

Picture Draw(const NoticeFont& font, const Layout& layout)
{
    Picture picture(layout.width, layout.height, kBackground);
    const Glyphs glyphs(font);
    int y = kMargin;
    for (const std::u16string& line : layout.lines)
    {
        DrawLine(picture, font, glyphs, line, kMargin, y, kText);
        y += layout.lineHeight;
    }
    const SDL_Rect& b = layout.button;
    // The edge colour fills the whole button first; the smaller fill after it leaves a border one
    // pixel wide.
    picture.Fill(b.x, b.y, b.w, b.h, kButtonEdge);
    picture.Fill(b.x + 1, b.y + 1, b.w - 2, b.h - 2, kButton);
    const std::u16string ok = u"OK";
    DrawLine(picture, font, glyphs, ok, b.x + (b.w - glyphs.Width(ok)) / 2,
             b.y + (b.h - layout.lineHeight) / 2, kText);
    return picture;
}

bool Present(SDL_Window* window, Picture& picture)
{
    // Fetched anew on each call because SDL invalidates a window's surface when the window is
    // resized. It belongs to the window and must not be freed here.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    // This surface wraps the picture's pixels without copying them. Freeing it leaves them alone,
    // so the same picture can be presented again.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(picture.Data(), picture.Width(), picture.Height(), 32,
                                           picture.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    const bool shown = target && source && SDL_BlitSurface(source, nullptr, target, nullptr) == 0 &&
                       SDL_UpdateWindowSurface(window) == 0;
    SDL_FreeSurface(source);
    return shown;
}

bool Inside(const SDL_Rect& rect, int x, int y)
{
    // The right and bottom edges are outside, so a rectangle of width 96 covers exactly 96
    // columns.
    return x >= rect.x && y >= rect.y && x < rect.x + rect.w && y < rect.y + rect.h;
}

// Sets an SDL hint while it lives and gives it back its earlier value after.
class ScopedHint
{
public:
    ScopedHint(const char* name, const char* value) : m_name(name)
    {
        // The earlier value is copied before the hint is set, since SDL may free the old string
        // then. m_had tells a hint that was unset from one that was set to an empty string.
        const char* before = SDL_GetHint(name);
        m_had = before != nullptr;
        if (m_had)
            m_before = before;
        SDL_SetHint(name, value);
    }
    ~ScopedHint()
    {
        if (m_had)
            SDL_SetHint(m_name, m_before.c_str());
        else
            SDL_ResetHint(m_name);
    }
    ScopedHint(const ScopedHint&) = delete;
    ScopedHint& operator=(const ScopedHint&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* m_name;
    bool m_had = false;
    std::string m_before;
};

bool AnswersNotice(SDL_Keycode key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
}
} // namespace

bool LoadNoticeFont(const std::string& archive, NoticeFont& out)
{
    // Clears whatever an earlier load left. After a false return the font may be partly filled and
    // is not fit for use.
    out = NoticeFont();
    RepoBrowser repo;
    std::vector<uint8_t> list, description, png;
    std::vector<FontListEntry> fonts;
    if (!repo.LoadArchive(archive.c_str()) || !ReadEntry(repo, "fonts/fonts.lua", list) ||
        !ReadFontList(list.data(), list.size(), fonts))
    {
        Warning("Notice: no font list in %s", archive.c_str());
        return false;
    }
    const std::string file = DefaultFontFile(fonts);
    // Page names are taken relative to the description file: "fonts/a/b.fnt" gives "fonts/a/".
    // Without a slash, npos + 1 wraps to 0 and the folder is empty.
    const std::string folder = file.substr(0, file.find_last_of('/') + 1);
    int width = 0, height = 0;
    // The order matters: the page list is checked for being empty before front() is used, and each
    // read must succeed before its bytes are parsed. Only the first page is loaded, and it must be
    // square because pageSize stands for both sides.
    if (file.empty() || !ReadEntry(repo, file, description) ||
        !ParseBitmapFont(description.data(), description.size(), file, out.file) ||
        out.file.pages.empty() || !ReadEntry(repo, folder + out.file.pages.front(), png) ||
        !DecodeStb(png.data(), png.size(), width, height, out.page, kMaxPagePixels) ||
        width != height)
    {
        Warning("Notice: the default font \"%s\" of %s could not be read", file.c_str(),
                archive.c_str());
        return false;
    }
    out.pageSize = width;
    return true;
}

std::vector<std::u16string> LayOutNoticeText(const NoticeFont& font, const std::string& utf8,
                                             int maxWidth)
{
    const Glyphs glyphs(font);
    const std::u16string text = Utf8ToUtf16(utf8);
    std::vector<std::u16string> lines;
    size_t start = 0;
    // The comparison includes the end of the text so that a last empty line counts: "a\n" gives
    // "a" and "", and an empty text gives one empty line.
    while (start <= text.size())
    {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string line;
        size_t word = start;
        while (word < end)
        {
            // A space found beyond the newline belongs to a later line, so the word is cut at end
            // instead.
            size_t after = text.find(u' ', word);
            if (after == std::u16string::npos || after > end)
                after = end;
            const std::u16string_view next(text.data() + word, after - word);
            const std::u16string joined =
                line.empty() ? std::u16string(next) : line + u' ' + std::u16string(next);
            // An empty line takes the word whatever its width, so an overlong word stands on a
            // line of its own. Spaces at the start of a line vanish for the same reason, while
            // double spaces between words are kept.
            if (line.empty() || glyphs.Width(joined) <= maxWidth)
                line = joined;
            else
            {
                lines.push_back(line);
                line = std::u16string(next);
            }
            word = after + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool ShowNoticeWindow(const std::string& title, const std::string& text, const std::string& archive)
{
    NoticeFont font;
    // Without the video part of SDL or a readable font there is nothing to draw with, so false is
    // returned before any window opens.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !LoadNoticeFont(archive, font))
        return false;
    const Layout layout = LayOut(font, text);
    Picture picture = Draw(font, layout);
    // The picture goes straight to the window: a surface kept by a renderer would make SDL
    // destroy the window it just showed and open it again. The hint is the process's: it is
    // given back when the notice is answered.
    const ScopedHint direct(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Above other windows: the copy that is running may fill the screen.
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         layout.width, layout.height, SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window)
    {
        Warning("Notice: no window (%s)", SDL_GetError());
        return false;
    }
    SDL_RaiseWindow(window);
    const Uint32 id = SDL_GetWindowID(window);
    bool shown = Present(window, picture);
    bool pressed = false, answered = false;
    while (!answered)
    {
        SDL_Event event;
        // A return of 0 is an SDL error; leaving the loop here avoids spinning on it forever.
        if (SDL_WaitEvent(&event) == 0)
            break;
        switch (event.type)
        {
        case SDL_QUIT:
            answered = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != id)
                break;
            // Present stands on the left of the || so that it runs at each of these events, while
            // one earlier success keeps shown true.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                answered = true;
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     event.window.event == SDL_WINDOWEVENT_SHOWN ||
                     event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                shown = Present(window, picture) || shown;
            break;
        case SDL_KEYDOWN:
            answered = AnswersNotice(event.key.keysym.sym);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Every press sets this anew, so a press outside the button or with another button
            // cancels an earlier one.
            pressed = event.button.button == SDL_BUTTON_LEFT &&
                      Inside(layout.button, event.button.x, event.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            // The click counts only if it both began and ended on the button; sliding off before
            // letting go leaves the notice open.
            answered = pressed && event.button.button == SDL_BUTTON_LEFT &&
                       Inside(layout.button, event.button.x, event.button.y);
            pressed = false;
            break;
        default:
            break;
        }
    }
    SDL_DestroyWindow(window);
    // True once the picture has reached the window at least once, whichever way the notice was
    // closed.
    return shown;
}
} // namespace gfx
