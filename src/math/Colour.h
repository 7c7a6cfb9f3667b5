// Four-byte colour (red, green, blue, alpha) of sprites, text and effects.
#pragma once

#include <cstdint>

struct Colour
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Colour() = default;
    constexpr Colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha)
    {
    }

    friend constexpr bool operator==(const Colour& x, const Colour& y) = default;

    // Per channel c: v = (to.c / 255 * t + from.c / 255 * (1 - t)) in float, times 256; below 0
    // gives 0, above 255 gives 255, else v truncated. t = 0 gives `from`, t = 1 gives `to`.
    // Writes and returns `out`.
    static Colour& Lerp(Colour& out, const Colour& from, const Colour& to, float t);
};
