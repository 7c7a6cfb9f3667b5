// 16.16 fixed-point points and their float-routed conversions used by the terrain probes.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"

#include <cstdint>

// Two int32 coordinates, 65536 per world unit.
struct Fixed16Point
{
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Fixed16Point&, const Fixed16Point&) = default;
};

namespace fixed16
{
inline constexpr int32_t One = 65536;

// float -> 16.16 by truncation, saturated to the int32 range (NaN gives 0).
int32_t FromFloat(float value);
// Fixed -> float (Fixed::ToFloat) -> times 65536 -> truncated, saturated.
int32_t FromFixed(Fixed value);
// 16.16 -> float (value / 65536) -> times 2^32 -> truncated to 64 bits.
Fixed ToFixed(int32_t value);
inline Fixed16Point FromVector(const Vector2F& v)
{
    return {FromFixed(v.x), FromFixed(v.y)};
}
inline Vector2F ToVector(const Fixed16Point& p)
{
    return Vector2F(ToFixed(p.x), ToFixed(p.y));
}
// |(x, y)| of two 16.16 values: single-precision sqrt of the coordinates in units, back to 16.16.
int32_t Length(int64_t x, int64_t y);
// Both components (value << 16) / divisor in 64 bits; (0, 0) for divisor 0.
Fixed16Point Divide(const Fixed16Point& p, int divisor);
} // namespace fixed16
