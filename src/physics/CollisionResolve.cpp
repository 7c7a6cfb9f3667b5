// Collision response of a body against a static shape: restitution, friction, settling and spin.
#include "physics/CollisionMath.h"
#include "physics/Contact.h"
#include "physics/MaskQueries.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "physics/PhysicsConstants.h"
#include "physics/PixelCollision.h"
#include "physics/VectorOps.h"

using namespace physics::response;
using physics::Half;

bool ResolveTerrainCollision(const PixelCollision& s, Model& body, int& count, Vector2F& point,
                             Vector2F& velocity, Fixed dt, int threshold, bool force)
{
    const PixelCollision& shape = body.GetCollision();
    CollisionResponse r{};
    // The search's length of the motion backwards is the motion's length: the squares of x and
    // -x are the same product.
    MotionLength motionLength;
    if (!FindContactWithStatic(s, shape, r, &motionLength))
        return false;
    MaskOverlapCentroid(*s.GetMask(), *shape.GetMask(), s.position, shape.position, count, point);
    if (threshold >= 0 && count <= threshold)
        return false;
    const Vector2F v = Motion(shape);
    velocity = v;
    if (!force && !body.IsPhysicsEnabled())
    {
        point = point + s.position;
        return true;
    }
    const Vector2F n = r.normal;
    const Vector2F vn = n * Dot(v, n);
    Vector2F vr = v - vn * (Fixed(1) + body.GetRestitution());

    const Vector2F p = (point + s.position) - shape.position;
    // The spin uses the velocity as it is now; it is computed at the end, and only when the
    // settling below does not zero it.
    const Vector2F vrForSpin = vr;
    bool spinZeroed = false;

    const Vector2F a = body.GetPositionParticle().GetAcceleration();
    const Vector2F t(-n.y, n.x);
    const Fixed muS = Fixed::Multiply(body.GetStaticFriction(), Half);
    const Fixed muK = Fixed::Multiply(body.GetKineticFriction(), Half);
    const Fixed an = fixed_math::abs(Dot(a, n));
    if (fixed_math::abs(Dot(v, t)) < Half && fixed_math::abs(Dot(a, t)) < Fixed::Multiply(muS, an))
        vr = t * Dot(v * Half, t) + n * Dot(vr, n);
    else
    {
        const Fixed sl = Fixed::Multiply(Dot(t, -vr), Half);
        const Fixed limit = Fixed::Multiply(Fixed::Multiply(Fixed::Multiply(muK, an), dt), dt);
        vr = vr + t * ClampFriction(sl, limit);
    }

    const bool cooling = body.GetWakeCooldown() != 0;
    if (cooling || (LengthSqr(vr) < physics::SettleSpeedSqr && !(Dot(vr, v) > Fixed())))
    {
        if (LengthSqr(r.position - body.GetLastPosition()) < SettleDistance(body))
        {
            r.position = body.GetLastPosition();
            spinZeroed = true;
            if (!cooling)
                vr = Vector2F();
        }
    }
    if (!spinZeroed)
    {
        // Two of the spin's roots at a time (the arm's is harmless when the spin is zero).
        Fixed vLength, speed, arm;
        if (motionLength.known)
        {
            vLength = motionLength.value;
            fixed_math::sqrt_pair(LengthSqr(vrForSpin), LengthSqr(p), speed, arm);
        }
        else
        {
            fixed_math::sqrt_pair(LengthSqr(v), LengthSqr(vrForSpin), vLength, speed);
            if (speed.IsNonZero())
                arm = Length(p);
        }
        r.angle = Glance(SpinWithArm(v, vLength, p, arm, speed), n, v, vLength);
    }
    r.velocity = vr;
    body.HandleCollision(r);
    point = p + body.GetCollision().position;
    return true;
}

bool ResolveBuriedBody(const PixelCollision& s, Model& body, Fixed dt)
{
    const BitMask* mask = s.GetMask();
    if (!mask || !body.IsPhysicsEnabled() ||
        !MaskRowBitAtPoint(*mask, s.position, body.GetCollision().position))
        return false;
    int count;
    Vector2F point, velocity;
    return ResolveTerrainCollision(s, body, count, point, velocity, dt, 0, false);
}
