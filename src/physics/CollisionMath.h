// Vector arithmetic and response rules shared by the terrain and the body-pair collision
// response. Internal to the physics sources.
#pragma once

#include "math/FixedMath.h"
#include "physics/Model.h"
#include "physics/PhysicsConstants.h"
#include "physics/PixelCollision.h"
#include "physics/VectorOps.h"

namespace physics::response
{
using physics::Dot;
using physics::IsZero;
using physics::LengthSqr;

inline Fixed Length(const Vector2F& v)
{
    return fixed_math::sqrt(LengthSqr(v));
}
inline Vector2F Motion(const PixelCollision& c)
{
    return c.position - c.previousPosition;
}

// theta * speed * 0.01 with theta the angle between the motion v (of length vLength) and the
// lever arm p (of length arm), signed by the side of p.
inline Fixed SpinWithArm(const Vector2F& v, Fixed vLength, const Vector2F& p, Fixed arm,
                         Fixed newSpeed)
{
    if (!newSpeed.IsNonZero())
        return Fixed();
    const Fixed theta = fixed_math::acos(Fixed::Divide(Dot(v, p), Fixed::Multiply(vLength, arm)));
    Fixed angle = Fixed::Multiply(Fixed::Multiply(theta, newSpeed), physics::SpinFactor);
    if (Dot(Vector2F(v.y, -v.x), p).IsNegative())
        angle = -angle;
    return angle;
}

// The same, taking the arm's length itself.
inline Fixed Spin(const Vector2F& v, Fixed vLength, const Vector2F& p, Fixed newSpeed)
{
    // theta * 0 is 0 whatever theta is: skip the square root and arc cosine.
    if (!newSpeed.IsNonZero())
        return Fixed();
    return SpinWithArm(v, vLength, p, Length(p), newSpeed);
}

// A glancing contact (motion nearly along the surface) spins less.
inline Fixed Glance(Fixed angle, const Vector2F& n, const Vector2F& v, Fixed vLength)
{
    if (vLength.IsNonZero() && fixed_math::abs(Dot(n, v / vLength)) < physics::GlancingLimit)
        return Fixed::Multiply(angle, physics::GlancingReduction);
    return angle;
}

inline Fixed ClampFriction(Fixed s, Fixed limit)
{
    return s > Fixed() ? fixed_math::min(s, limit) : fixed_math::max(s, -limit);
}

// How close to its last position a body must come to settle there.
inline Fixed SettleDistance(const Model& m)
{
    return m.GetWakeCooldown() != 0 ? physics::Quarter : physics::SettleDistanceSqr;
}
} // namespace physics::response
