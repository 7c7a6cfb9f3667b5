// The game's own notice window: its font read from a resource archive, its text laid out.
#include "graphicsengine/NoticeWindow.h"

#include "graphicsengine/ImageWriter.h"
#include "support/TestSupport.h"
#include "util/ArchiveWriter.h"
#include "util/Log.h"

#include <SDL2/SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A font of four glyphs: "a" and "b" 10 pixels wide, the space 5, "?" 7.
const char* kDescription = R"(<?xml version="1.0"?>
<font>
  <common lineHeight="18" base="14" scaleW="8" scaleH="8" pages="1" packed="1"/>
  <pages><page id="0" file="body_0.font.png"/></pages>
  <chars count="4">
    <char id="97" x="0" y="0" width="4" height="4" xoffset="0" yoffset="2" xadvance="10"/>
    <char id="98" x="8" y="0" width="4" height="4" xoffset="0" yoffset="2" xadvance="10"/>
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="5"/>
    <char id="63" x="0" y="8" width="4" height="4" xoffset="0" yoffset="2" xadvance="7"/>
  </chars>
</font>)";

gfx::NoticeFont TestFont()
{
    gfx::NoticeFont font;
    EXPECT_TRUE(gfx::ParseBitmapFont(kDescription, strlen(kDescription), "test", font.file));
    font.pageSize = 8;
    font.page.assign(8 * 8 * 4, 255);
    return font;
}

// The lines break at the text's line ends, and between words where the line would be wider
// than allowed; a word wider than a whole line keeps a line of its own.
TEST(NoticeWindowTest, LinesBreakAtLineEndsAndBetweenWordsThatWouldNotFit)
{
    struct Case
    {
        const char* text;
        int width;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"ab ab", 100, {u"ab ab"}},
        {"ab ab", 45, {u"ab ab"}}, // 20 + 5 + 20: exactly as wide as allowed
        {"ab ab", 44, {u"ab", u"ab"}},
        {"ab\nab ab", 100, {u"ab", u"ab ab"}},
        {"a\n\nb", 100, {u"a", u"", u"b"}},
        {"aaaaaaaaaa b", 30, {u"aaaaaaaaaa", u"b"}},
        {"", 100, {u""}},
    };
    const gfx::NoticeFont font = TestFont();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gfx::LayOutNoticeText(font, c.text, c.width), c.lines);
    }
    // A character the font lacks is measured as the "?" it is drawn as.
    EXPECT_EQ(gfx::LayOutNoticeText(font, "a \xc3\xa9", 21),
              (std::vector<std::u16string>{u"a", u"\u00e9"}));
    EXPECT_EQ(gfx::LayOutNoticeText(font, "a \xc3\xa9", 22),
              (std::vector<std::u16string>{u"a \u00e9"}));
}

// The notice draws with the default font of the archive's font list, followed through an
// alias; an archive without a readable font gives none, with a warning.
// An archive's font list, the description of its default font and the font's page.
std::vector<Util::ArchiveFile> FontArchiveFiles()
{
    gfx::RgbaPicture page;
    page.width = page.height = 8;
    page.pixels.assign(8 * 8 * 4, 0);
    page.pixels[1] = 200; // the green channel: the top right quarter of the glyph coordinates
    return {
        {"fonts/fonts.lua", Bytes("fonts = { { name = 'body', filepath = 'fonts/body.fnt' },\n"
                                  "          { name = 'default', alias = 'body' } }")},
        {"fonts/body.fnt", Bytes(kDescription)},
        {"fonts/body_0.font.png", gfx::EncodePng(page)},
    };
}

TEST(NoticeWindowTest, TheDefaultFontComesFromTheArchive)
{
    const std::string dir = TestSupport::MakeScratchDir("NoticeWindowFont");
    const std::vector<Util::ArchiveFile> whole = FontArchiveFiles();
    struct Case
    {
        const char* name;
        std::vector<Util::ArchiveFile> files;
        bool loads;
    };
    const Case cases[] = {
        {"whole", whole, true},
        {"without the page", {whole[0], whole[1]}, false},
        {"without the list", {whole[1], whole[2]}, false},
        {"a broken description", {whole[0], {"fonts/body.fnt", Bytes("<font")}, whole[2]}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string archive = dir + "common.zelp";
        std::string error;
        ASSERT_TRUE(Util::WriteArchive(archive, c.files, error)) << error;
        TestSupport::LogCapture log;
        gfx::NoticeFont font;
        EXPECT_EQ(gfx::LoadNoticeFont(archive, font), c.loads);
        EXPECT_EQ(log.Contains("Warning: Notice:"), !c.loads);
        if (!c.loads)
            continue;
        EXPECT_EQ(font.pageSize, 8);
        EXPECT_EQ(font.file.lineHeight, 18.0f);
        EXPECT_EQ(font.file.chars.size(), 4u);
        EXPECT_EQ(font.page[1], 200);
    }
    TestSupport::LogCapture log;
    gfx::NoticeFont font;
    EXPECT_FALSE(gfx::LoadNoticeFont(dir + "missing.zelp", font));
}

// The notice draws straight into its window, which takes an SDL hint; the hint is the
// process's, and answering the notice gives it back as it was, set or not.
TEST(NoticeWindowTest, AnsweringTheNoticeLeavesSdlsHintAsItWas)
{
    const std::string archive = TestSupport::MakeScratchDir("NoticeWindowHint") + "common.zelp";
    std::string error;
    ASSERT_TRUE(Util::WriteArchive(archive, FontArchiveFiles(), error)) << error;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const char* hint = SDL_HINT_FRAMEBUFFER_ACCELERATION;
    for (const char* before : {"1", static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(before ? before : "not set");
        if (before)
            SDL_SetHint(hint, before);
        else
            SDL_ResetHint(hint);
        const char* was = SDL_GetHint(hint);
        const std::string wasText = was ? was : "";
        // The player answers with Return.
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_RETURN;
        ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
        EXPECT_TRUE(gfx::ShowNoticeWindow("Notice", "a b", archive));
        const char* after = SDL_GetHint(hint);
        EXPECT_EQ(after != nullptr, was != nullptr);
        if (after && was)
        {
            EXPECT_EQ(after, wasText);
        }
    }
    SDL_ResetHint(hint);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
} // namespace
