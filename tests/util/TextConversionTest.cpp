// UTF-16 / UTF-32 conversion: plain text, surrogates in both directions and the honest count of
// units written.
#include "util/TextConversion.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
TEST(TextConversion, PlainTextConvertsUnitForUnit)
{
    const std::uint16_t abc16[] = {'a', 'b', 'c'};
    std::uint32_t abc32[3] = {};
    EXPECT_EQ(Utf16ToUtf32(abc32, abc16, 3), 3);
    EXPECT_EQ(abc32[0], 'a');
    EXPECT_EQ(abc32[2], 'c');
    std::uint16_t back[3] = {};
    EXPECT_EQ(Utf32ToUtf16(back, abc32, 3), 3);
    EXPECT_EQ(back[1], 'b');
}

TEST(TextConversion, Utf16Surrogates)
{
    std::uint32_t out[4] = {};
    const std::uint16_t pair[] = {0xD83D, 0xDE00, 'x'};
    EXPECT_EQ(Utf16ToUtf32(out, pair, 3), 2);
    EXPECT_EQ(out[0], 0x1F600u);
    EXPECT_EQ(out[1], std::uint32_t('x'));
    // Unpaired halves are copied through; a high half at the very end is not converted.
    const std::uint16_t loneLow[] = {0xDC00, 'y'};
    EXPECT_EQ(Utf16ToUtf32(out, loneLow, 2), 2);
    EXPECT_EQ(out[0], 0xDC00u);
    const std::uint16_t loneHigh[] = {0xD800, 'z', 0xD801};
    EXPECT_EQ(Utf16ToUtf32(out, loneHigh, 3), 2);
    EXPECT_EQ(out[0], 0xD800u);
    EXPECT_EQ(out[1], std::uint32_t('z'));
}

TEST(TextConversion, Utf32ReplacementsAndPairs)
{
    const std::uint32_t illegal[] = {0xD800, 0x110000, 'q'};
    std::uint16_t out[4] = {};
    EXPECT_EQ(Utf32ToUtf16(out, illegal, 3), 3);
    EXPECT_EQ(out[0], 0xFFFD);
    EXPECT_EQ(out[1], 0xFFFD);
    EXPECT_EQ(out[2], 'q');
    // A pair needs two target units; the target has as many units as the source.
    const std::uint32_t astral[] = {0x1F600, 'a', 'b'};
    EXPECT_EQ(Utf32ToUtf16(out, astral, 3), 3);
    EXPECT_EQ(out[0], 0xD83D);
    EXPECT_EQ(out[1], 0xDE00);
    EXPECT_EQ(out[2], 'a');
}

// The count reports what was written, never more: the caller builds its string from it.
TEST(TextConversion, NeverReportsMoreThanWritten)
{
    std::vector<std::uint16_t> out(2, 0x7777);
    const std::uint32_t astralOnly[] = {0x10000};
    EXPECT_EQ(Utf32ToUtf16(out.data(), astralOnly, 1), 0);
    EXPECT_EQ(out[0], 0x7777); // nothing written past the target's single unit
    const std::uint32_t mixed[] = {'a', 0x10400};
    EXPECT_EQ(Utf32ToUtf16(out.data(), mixed, 2), 1);
    EXPECT_EQ(Utf32ToUtf16(out.data(), mixed, 0), 0);
    EXPECT_EQ(Utf32ToUtf16(out.data(), mixed, -4), 0);
    EXPECT_EQ(Utf16ToUtf32(nullptr, nullptr, 5), 0);
}
} // namespace
