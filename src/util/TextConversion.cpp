// Lenient UTF-16 / UTF-32 conversion in the manner of the Unicode reference routines.
#include "util/TextConversion.h"

namespace
{
// Converts between UTF-16 and UTF-32 in caller-supplied arrays, returning the number of units
// written and adding no terminator. Surrogate pairs become one code point and back again. The
// directions treat unpaired surrogates differently: Utf16ToUtf32 mostly passes them through, while
// Utf32ToUtf16 writes the replacement character.
constexpr std::uint32_t kHighFirst = 0xD800;
constexpr std::uint32_t kHighLast = 0xDBFF;
constexpr std::uint32_t kLowFirst = 0xDC00;
constexpr std::uint32_t kLowLast = 0xDFFF;
constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kMaxBmp = 0xFFFF;
constexpr std::uint32_t kMaxLegal = 0x10FFFF;
} // namespace

int Utf16ToUtf32(std::uint32_t* target, const std::uint16_t* source, int count)
{
    if (count <= 0 || !target || !source)
        return 0;
    const std::uint16_t* end = source + count;
    int written = 0;
    while (source < end)
    {
        std::uint32_t ch = *source++;
        if (ch >= kHighFirst && ch <= kHighLast)
        {
            // A high surrogate in the last position is dropped, not copied.
            if (source == end)
                break; // the pair's second half is missing: source exhausted
            const std::uint32_t low = *source;
            if (low >= kLowFirst && low <= kLowLast)
            {
                // D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600. Without a low
                // surrogate next, ch stays as it is and the next unit is read on its own.
                ch = ((ch - kHighFirst) << 10) + (low - kLowFirst) + 0x10000;
                ++source;
            }
        }
        target[written++] = ch;
    }
    return written;
}

int Utf32ToUtf16(std::uint16_t* target, const std::uint32_t* source, int count)
{
    if (count <= 0 || !target || !source)
        return 0;
    int written = 0;
    // count is both the source length and the target's capacity in 16-bit units, so pairs can fill
    // the target before the source ends.
    for (int i = 0; i < count && written < count; ++i)
    {
        std::uint32_t ch = source[i];
        if (ch <= kMaxBmp)
        {
            target[written++] =
                static_cast<std::uint16_t>(ch >= kHighFirst && ch <= kLowLast ? kReplacement : ch);
        }
        else if (ch > kMaxLegal)
        {
            target[written++] = static_cast<std::uint16_t>(kReplacement);
        }
        else
        {
            if (written + 1 >= count)
                break; // no room for the pair: target exhausted
            // 0x1F600 becomes 0xF600; its upper bits, 0x3D, give D83D and its low ten, 0x200, give
            // DE00.
            ch -= 0x10000;
            target[written++] = static_cast<std::uint16_t>((ch >> 10) + kHighFirst);
            target[written++] = static_cast<std::uint16_t>((ch & 0x3FF) + kLowFirst);
        }
    }
    return written;
}
