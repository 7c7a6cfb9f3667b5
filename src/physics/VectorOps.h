// Vector helpers of the collision code, each product rounded as Fixed::Multiply rounds it.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"

namespace physics
{
inline Fixed LengthSqr(const Vector2F& v)
{
    return Fixed::Multiply(v.x, v.x) + Fixed::Multiply(v.y, v.y);
}
inline Fixed Dot(const Vector2F& a, const Vector2F& b)
{
    return Fixed::Multiply(a.x, b.x) + Fixed::Multiply(a.y, b.y);
}
inline bool IsZero(const Vector2F& v)
{
    return !v.x.IsNonZero() && !v.y.IsNonZero();
}
} // namespace physics
