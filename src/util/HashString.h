// The engine's string hash: keys archive entries, paths, blueprints and achievements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// h = h * 31 + c over the bytes of the text taken as signed chars, starting at 0 and wrapping
// at 32 bits; case-sensitive. The empty text hashes to 0, "a" to 97, "ab" to 3105.
inline uint32_t HashBuffer(const void* data, size_t size, uint32_t seed = 0)
{
    const signed char* bytes = static_cast<const signed char*>(data);
    uint32_t h = seed;
    for (size_t i = 0; i < size; ++i)
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(bytes[i]));
    return h;
}

inline uint32_t HashString(std::string_view text)
{
    return HashBuffer(text.data(), text.size());
}

inline uint32_t HashString(const char* text)
{
    return text ? HashString(std::string_view(text)) : 0u;
}
