// UTF-8 decoding and UTF-16 iteration without platform wide-character assumptions.
#include "graphicsengine/TextEncoding.h"

namespace gfx
{
// Reads the lead byte for its payload and the number of bytes that follow, folds those in six bits
// at a time, then checks the value before writing one or two UTF-16 units. Every pass moves i
// forward by at least one byte, so bad input cannot stall the loop.
std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input: n bytes give at most n units, since four bytes make two and a rejected
    // byte makes one.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        int extra;
        if (c < 0x80)
            cp = c, extra = 0;
        else if ((c & 0xE0) == 0xC0)
            cp = c & 0x1F, extra = 1;
        else if ((c & 0xF0) == 0xE0)
            cp = c & 0x0F, extra = 2;
        else if ((c & 0xF8) == 0xF0)
            cp = c & 0x07, extra = 3;
        else
        {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // Tests the index of the last byte needed, so the loop below cannot read past the end.
        bool ok = i + size_t(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k)
        {
            const unsigned char d = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((d & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (d & 0x3F);
        }
        // Smallest value allowed for each sequence length. C0 80 decodes to 0, which is below
        // 0x80, so that overlong form is rejected.
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        {
            out.push_back(u'\uFFFD');
            // Skips the lead byte alone, so the bytes after it are decoded afresh: E2 41 gives
            // U+FFFD and then 'A'.
            ++i;
            continue;
        }
        i += size_t(extra) + 1;
        if (cp >= 0x10000)
        {
            // U+1F600 leaves 0xF600 here; its upper bits 0x3D give D83D and its low ten bits 0x200
            // give DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        }
        else
        {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

char32_t NextCodePoint(std::u16string_view text, size_t& i)
{
    // The caller must pass i below text.size(); only the second unit's index is checked here.
    const char16_t c = text[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
    {
        const char16_t low = text[i++];
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
    }
    return c;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    // NextCodePoint moves i, so the loop has no step of its own.
    for (size_t i = 0; i < text.size();)
    {
        const char32_t c = NextCodePoint(text, i);
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)),
                out += char(0x80 | (c & 0x3F));
        else
            out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F)),
                out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
    return out;
}
} // namespace gfx
