// Exact rotations of simulation vectors, as the fixed rotation matrix applies them.
#pragma once

#include "math/Fixed.h"
#include "math/FixedMath.h"
#include "math/Vector2F.h"

namespace physics
{
// (x, y, 0) times the rows (cos, -sin, 0), (sin, cos, 0), (0, 0, 1): each product a
// Fixed::Multiply, so x * -sin is not folded into -(x * sin).
inline Vector2F Rotate(const Vector2F& v, Fixed angle)
{
    const Fixed c = fixed_math::cos(angle), s = fixed_math::sin(angle);
    return Vector2F(Fixed::Multiply(v.x, c) + Fixed::Multiply(v.y, s),
                    Fixed::Multiply(v.x, -s) + Fixed::Multiply(v.y, c));
}

// Rotates v by the signed angle from unit direction a to unit direction b: acos of the dot
// product (not normalised), negated when a.x * b.y - a.y * b.x is negative.
inline Vector2F RotateByAngleBetween(const Vector2F& a, Fixed bx, Fixed by, const Vector2F& v)
{
    Fixed angle = fixed_math::acos(Fixed::Multiply(a.x, bx) + Fixed::Multiply(a.y, by));
    if ((Fixed::Multiply(a.x, by) - Fixed::Multiply(a.y, bx)).IsNegative())
        angle = -angle;
    return Rotate(v, angle);
}
} // namespace physics
