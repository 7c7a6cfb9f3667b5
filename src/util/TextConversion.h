// Conversion between UTF-16 and UTF-32 for the engine's wide strings.
#pragma once

#include <cstdint>

// Both convert `count` source units into a target of `count` units, leniently: an unpaired
// surrogate in UTF-16 is copied through; a UTF-32 surrogate value or a value above U+10FFFF
// becomes U+FFFD; a value above U+FFFF becomes a surrogate pair while it fits. A high
// surrogate at the very end of the source is not converted. They return the number of target
// units written (equal to count for text of the Basic Multilingual Plane), never more; 0 for
// count <= 0.
int Utf16ToUtf32(std::uint32_t* target, const std::uint16_t* source, int count);
int Utf32ToUtf16(std::uint16_t* target, const std::uint32_t* source, int count);
