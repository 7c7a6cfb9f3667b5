// UTF-8 text from files to the UTF-16 text fonts print, UTF-16 to code points and back to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace gfx
{
// Invalid or truncated sequences become U+FFFD; code points above U+FFFF become surrogate pairs.
std::u16string Utf8ToUtf16(std::string_view text);
// The code point starting at index i (a lone surrogate is returned as it is); i moves past it.
char32_t NextCodePoint(std::u16string_view text, size_t& i);
// UTF-16 back to UTF-8 (a lone surrogate is written as its own three bytes).
std::string Utf16ToUtf8(std::u16string_view text);
} // namespace gfx
