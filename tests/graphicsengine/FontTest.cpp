// Bitmap fonts: description reading, lines, measuring, layout and the font list.
#include "GfxTestSupport.h"
#include "graphicsengine/FontList.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/TextEncoding.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "graphicsengine/XmlDepth.h"
#include "util/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
const char* kFont = R"(<?xml version="1.0"?>
<font>
  <info face="Test" size="16"/>
  <common lineHeight="20" base="16" extraAdvance="1"/>
  <chars count="3">
    <char id="65" x="0" y="0" width="8" height="10" xoffset="1" yoffset="2" xadvance="9"/>
    <char id="66" x="8" y="0" width="8" height="10" xoffset="0" yoffset="2" xadvance="10"/>
    <char id="128512" x="16" y="0" width="16" height="16" xoffset="0" yoffset="0" xadvance="16"/>
  </chars>
  <pages><page id="0" file="test_0.font.png"/></pages>
  <kernings><kerning first="65" second="66" amount="-2"/><kerning first="65" second="66" amount="5"/></kernings>
</font>)";

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextureManager::Create();
        files.Add("DATA:fonts/test_0.font.png",
                  gfx::EncodePng(gfxtest::Solid(64, 32, 255, 0, 0, 0)));
        files.Add("DATA:fonts/test.fnt", std::vector<uint8_t>(kFont, kFont + strlen(kFont)));
        font = std::make_shared<CachedFont>("DATA:fonts/test.fnt", 1.0f);
    }
    void TearDown() override
    {
        font.reset();
        TextureManager::Destroy();
    }
    gfxtest::MemoryFiles files;
    CachedFontPtr font;
};

std::vector<std::u16string> Lines(std::u16string_view text)
{
    std::vector<std::u16string> out;
    size_t pos = 0;
    std::u16string line;
    while (CachedFont::ReadLine(text, pos, line))
        out.push_back(line);
    return out;
}

TEST(FontLines, NewlinesBackslashNAndCarriageReturns)
{
    using V = std::vector<std::u16string>;
    EXPECT_EQ(Lines(u"A\nB"), (V{u"A", u"B"}));
    EXPECT_EQ(Lines(u"A\\nB"), (V{u"A", u"B"}));
    EXPECT_EQ(Lines(u"A\r\nB"), (V{u"A", u"B"}));
    EXPECT_EQ(Lines(u""), V{});
    EXPECT_EQ(Lines(u"A\n"), (V{u"A"}));
    EXPECT_EQ(Lines(u"A\n\nB"), (V{u"A", u"", u"B"}));
    EXPECT_EQ(Lines(u"A\\"), (V{u"A\\"}));
}

TEST(FontText, Utf8DecodesToUtf16)
{
    EXPECT_EQ(gfx::Utf8ToUtf16("A\xC3\xA9"), u"A\u00E9");
    EXPECT_EQ(gfx::Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(gfx::Utf8ToUtf16("\xC3"), u"\uFFFD");
    EXPECT_EQ(gfx::Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
    const std::u16string s = u"\U0001F600x";
    size_t i = 0;
    EXPECT_EQ(gfx::NextCodePoint(s, i), char32_t(0x1F600));
    EXPECT_EQ(gfx::NextCodePoint(s, i), char32_t('x'));
}

TEST_F(FontTest, DescriptionIsRead)
{
    ASSERT_TRUE(font->GetPage());
    EXPECT_FLOAT_EQ(font->GetLineHeight(), 20);
    EXPECT_FLOAT_EQ(font->GetBase(), 16);
    const Glyph* b = font->FindGlyph('B');
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->leftU, 8.0f / 64);
    EXPECT_FLOAT_EQ(b->bottomV, 10.0f / 32);
    EXPECT_FLOAT_EQ(b->advance, 11); // xadvance + extra advance
    // The first kerning of a pair stays.
    EXPECT_FLOAT_EQ(font->GetKerning('A', 'B').first, -2);
    EXPECT_TRUE(font->GetPage()->GetImage()->IsFontPage());
}

TEST_F(FontTest, MeasureAndCentreOffset)
{
    float w = -1, h = -1;
    font->MeasureText(u"", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    font->MeasureText(u"AB\nA", &w, &h);
    EXPECT_FLOAT_EQ(w, 10 + 11);
    EXPECT_FLOAT_EQ(h, 40);
    EXPECT_EQ(font->GetCentreOffset(0), 0);
    EXPECT_EQ(font->GetCentreOffset(1), -12);
    EXPECT_EQ(font->GetCentreOffset(2), -22);
    // A character outside the font counts 0 and is remembered as an empty glyph.
    const size_t glyphs = font->GetGlyphCount();
    EXPECT_FLOAT_EQ(font->GetTextWidth(u"A\u4E2D"), 10);
    EXPECT_EQ(font->GetGlyphCount(), glyphs + 1);
    // Characters beyond the first plane are one glyph.
    EXPECT_FLOAT_EQ(font->GetTextWidth(u"\U0001F600"), 17);
}

TEST_F(FontTest, LayoutKerningCentringAndDirection)
{
    int lines = 0;
    std::vector<TextVertex> q = font->BuildQuads(u"AB", Colour(1, 2, 3, 4), false, {1, 0}, &lines);
    ASSERT_EQ(q.size(), 12u);
    EXPECT_EQ(lines, 1);
    EXPECT_FLOAT_EQ(q[0].x, 1); // A's x offset
    EXPECT_FLOAT_EQ(q[0].y, 2);
    EXPECT_FLOAT_EQ(q[6].x, 10 - 2); // after A's advance, kerned
    EXPECT_EQ(q[0].a, 4);
    // Centring a line moves it back by floor(width / 2 + 0.5) along the direction.
    q = font->BuildQuads(u"AB\nA", Colour(), true, {1, 0}, &lines);
    EXPECT_EQ(lines, 2);
    EXPECT_FLOAT_EQ(q[0].x, 1 - 11);  // width 21 -> 11
    EXPECT_FLOAT_EQ(q[12].x, 1 - 5);  // width 10 -> 5
    EXPECT_FLOAT_EQ(q[12].y, 20 + 2); // second line one line height down
    // Direction (0, 1): characters go down, lines to the left.
    q = font->BuildQuads(u"A\nB", Colour(), false, {0, 1}, &lines);
    EXPECT_FLOAT_EQ(q[0].x, -2);      // p = (-1, 0) times the y offset 2
    EXPECT_FLOAT_EQ(q[0].y, 1);       // d = (0, 1) times the x offset 1
    EXPECT_FLOAT_EQ(q[6].x, -20 - 2); // the second line is to the left
}

TEST_F(FontTest, LongTextsBuildEveryQuad)
{
    const std::u16string text(5000, u'A');
    int lines = 0;
    const std::vector<TextVertex> q = font->BuildQuads(text, Colour(), true, {1, 0}, &lines);
    EXPECT_EQ(q.size(), 30000u);
    EXPECT_FLOAT_EQ(q.back().x, 4999 * 10 + 1 + 8 - 25000);
}

TEST_F(FontTest, BrokenFontsStayEmpty)
{
    const std::vector<std::string> bad = {
        "", "<font", "<nofont/>",
        "<font><chars><char id=\"65\" width=\"4\" xadvance=\"3\"/></chars></font>",
        "<font><pages><page/></pages><common lineHeight=\"abc\"/></font>"};
    for (const std::string& text : bad)
    {
        CachedFont f;
        // Some of these are refused, some read as far as they go: either way what follows
        // must hold.
        (void)f.LoadFromMemory(text.data(), text.size(), "DATA:fonts/", 1.0f);
        // No page: measuring works, printing draws nothing and nothing crashes.
        EXPECT_EQ(f.GetPage(), nullptr);
        f.GetTextWidth(u"AAA\U0001F600");
        f.PrintString("hello", Colour(), {0, 0}, true, true, {1, 0}, {1, 1});
    }
    CachedFont empty;
    EXPECT_EQ(empty.GetTextWidth(u"xyz"), 0);
    EXPECT_EQ(empty.GetTextHeight(u"x\ny"), 0);
    int lines = 0;
    EXPECT_TRUE(empty.BuildQuads(u"abc", Colour(), false, {0, 0}, &lines).empty());
}

TEST_F(FontTest, FontListNamesAliasesAndFallback)
{
    const std::string list = R"(fonts = {
        { name = "body", filepath = "fonts/test.fnt", scale = 2 },
        { name = "body", filepath = "fonts/other.fnt" },
        { name = "title", alias = "body" },
        { name = "ghost", alias = "nothing" },
        { filepath = "fonts/test.fnt" },
    })";
    TextPrinter::Create();
    TextPrinter* printer = TextPrinter::GetInstance();
    ASSERT_TRUE(printer);
    printer->LoadFromMemory(list.data(), list.size());
    CachedFontPtr body = printer->GetFont("body");
    EXPECT_FLOAT_EQ(body->GetLineHeight(), 40);
    EXPECT_EQ(printer->GetFont("title"), body);
    EXPECT_EQ(printer->GetFont("ghost"), printer->GetFont(""));
    EXPECT_EQ(printer->GetFont("unknown"), printer->GetFont(""));
    EXPECT_TRUE(printer->GetFont(""));
    // Lists that are not plain data end with the fallback alone.
    for (const std::string& bad :
         {std::string("\x1bLua"), std::string("while true do end"), std::string("x = os.exit()"),
          std::string("fonts = 5"), std::string("t = {} for i = 1, 1e9 do t[i] = i end")})
    {
        printer->LoadFromMemory(bad.data(), bad.size());
        EXPECT_EQ(printer->GetFontCount(), 1u) << bad;
    }
    TextPrinter::Destroy();
}
TEST(XmlDepth, CountsNestingWithoutParsing)
{
    const struct
    {
        const char* text;
        int limit;
        bool within;
    } cases[] = {
        {"<a><b><c/></b></a>", 2, true},
        {"<a><b><c></c></b></a>", 2, false},
        {"<a></a><a></a><a></a>", 1, true},
        // Comments, declarations, CDATA and quoted '>' do not count.
        {"<?xml version=\"1.0\"?><!-- <a><a><a> --><a x=\"<b>\" y='>'><![CDATA[<b><b>]]></a>", 1,
         true},
        {"<!DOCTYPE font><font><common base=\"1\"/></font>", 1, true},
        // Unclosed tags count all the way down; stray end tags never go below zero.
        {"</a></a></a><a><a>", 1, false},
        {"<a><b", 2, true},
        {"<a><b", 1, false},
        {"", 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gfx::XmlDepthWithin(c.text, c.limit), c.within) << c.text;
}

TEST(FontDeathTest, DeeplyNestedDescriptionIsRefusedBeforeParsing)
{
    // 100,000 nested elements would overflow the parser's stack; the font stays empty.
    std::string text = "<font>";
    for (int i = 0; i < 100000; ++i)
        text += "<a>";
    EXPECT_EXIT(
        {
            SetDebugOutputEnabled(false);
            CachedFont font;
            const bool loaded = font.LoadFromMemory(text.data(), text.size(), "DATA:fonts/", 1);
            std::exit(!loaded && font.GetGlyphCount() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A list of `count` fonts named by numbers: reading each name makes a new string.
std::string NumberedList(int count)
{
    std::string text = "fonts = {\n";
    char line[64];
    for (int i = 0; i < count; ++i)
    {
        std::snprintf(line, sizeof line, "{ name = %d },\n", i);
        text += line;
    }
    return text + "}\n";
}

TEST(FontList, AListThatFillsItsMemoryEndsInAWarningNeverInAnExit)
{
    // The largest list that runs within the memory cap leaves almost nothing free; reading it
    // must neither hit the cap nor end the process, and one more font fails with a warning.
    SetDebugOutputEnabled(false);
    std::vector<FontListEntry> entries;
    auto runs = [&](int count)
    {
        const std::string text = NumberedList(count);
        return ReadFontList(text.data(), text.size(), entries);
    };
    int low = 100, high = 60000;
    ASSERT_TRUE(runs(low));
    ASSERT_FALSE(runs(high));
    while (high - low > 1)
    {
        const int middle = (low + high) / 2;
        (runs(middle) ? low : high) = middle;
    }
    ASSERT_TRUE(runs(low));
    ASSERT_EQ(entries.size(), size_t(low));
    EXPECT_EQ(entries.back().name, std::to_string(low - 1));
    EXPECT_FALSE(runs(low + 1));
    EXPECT_TRUE(entries.empty());
    SetDebugOutputEnabled(true);
}
} // namespace
