// Elementary functions on Fixed, exact to the raw bit (the script table fixed_math).
#pragma once

#include "math/Fixed.h"
#include "math/FixedConstants.h"

// Every function is defined by its integer algorithm, not as an approximation of the real
// function: results are identical on every machine. The random functions live with the
// generator (util/FixedRandom.h).
namespace fixed_math
{
// -x when x <= 0, else x; the most negative value stays itself.
constexpr Fixed abs(Fixed x)
{
    return x.GetRaw() <= 0 ? -x : x;
}

// For x > 0 the integer part; an integral x is returned unchanged; a negative x with a
// fraction gives one raw unit below its integer part (floor(-1.5) is -2 - 2^-32).
constexpr Fixed floor(Fixed x)
{
    const Fixed::Raw raw = x.GetRaw();
    const Fixed::Raw whole =
        static_cast<Fixed::Raw>(static_cast<std::uint64_t>(raw) & ~std::uint64_t(0xFFFFFFFFu));
    if (raw > 0 || whole == raw)
        return Fixed::FromRaw(whole);
    return Fixed::FromRaw(static_cast<Fixed::Raw>(static_cast<std::uint64_t>(whole) - 1));
}

// For x <= 0 the integer part (ceil(-1.5) is -2); for positive x with a fraction the next
// integer above.
constexpr Fixed ceil(Fixed x)
{
    const Fixed::Raw raw = x.GetRaw();
    const Fixed::Raw whole =
        static_cast<Fixed::Raw>(static_cast<std::uint64_t>(raw) & ~std::uint64_t(0xFFFFFFFFu));
    if (raw <= 0 || whole == raw)
        return Fixed::FromRaw(whole);
    return Fixed::FromRaw(
        static_cast<Fixed::Raw>(static_cast<std::uint64_t>(whole) + (std::uint64_t(1) << 32)));
}

constexpr Fixed min(Fixed a, Fixed b)
{
    return b < a ? b : a;
}
constexpr Fixed max(Fixed a, Fixed b)
{
    return a < b ? b : a;
}
constexpr Fixed maxflt()
{
    return FixedMaxValue;
}
// 2147483647.0, the largest integral Fixed.
constexpr Fixed maxint()
{
    return Fixed::FromRaw(0x7FFFFFFF'00000000);
}

// Square root by fixed Newton iterations; 0 for x <= 0. Exact integer algorithm in three
// ranges (x <= 1, x < 32768, larger), defined for the whole positive range.
Fixed sqrt(Fixed x);
// sqrt and acos of two values at once, the same results as one at a time: the two roots' Newton
// steps run side by side, so their divisions overlap. For the physics, which needs lengths in
// pairs (one per body of a colliding pair); not in the script table.
void sqrt_pair(Fixed a, Fixed b, Fixed& rootA, Fixed& rootB);
void acos_pair(Fixed a, Fixed b, Fixed& angleA, Fixed& angleB);
// Sine and cosine of an angle in radians by a quadrant-folded polynomial; sin(pi/2) is
// slightly above 1.
Fixed sin(Fixed x);
Fixed cos(Fixed x);
// Angle of the point (x, y) in -pi..pi by a rational approximation; atan2(0, 0) is 0.
Fixed atan2(Fixed y, Fixed x);
Fixed atan(Fixed x);
// |x| > 1 makes the square root 0: asin(2) equals asin(1), acos(2) is 0.
Fixed asin(Fixed x);
Fixed acos(Fixed x);
// x - y * floor(x / y) with the floor above; y = 0 gives x.
Fixed mod(Fixed x, Fixed y);
} // namespace fixed_math

// True when |a| < b.
constexpr bool FixedAbsLess(Fixed a, Fixed b)
{
    return fixed_math::abs(a) < b;
}
