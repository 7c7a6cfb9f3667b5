// Collision response: restitution, spin, friction, settling, support and walkers.
#include "math/FixedMath.h"
#include "physics/Contact.h"
#include "physics/MaskQueries.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "physics/PhysicsConstants.h"
#include "physics/PixelCollision.h"
#include "physics/VectorOps.h"

namespace
{
using physics::Half;

using physics::Dot;
using physics::IsZero;
using physics::LengthSqr;

Fixed Length(const Vector2F& v)
{
    return fixed_math::sqrt(LengthSqr(v));
}
Vector2F Motion(const PixelCollision& c)
{
    return c.position - c.previousPosition;
}

// theta * speed * 0.01 with theta the angle between the motion v (of length vLength) and the
// lever arm p, signed by the side of p.
Fixed Spin(const Vector2F& v, Fixed vLength, const Vector2F& p, Fixed newSpeed)
{
    // theta * 0 is 0 whatever theta is: skip the square root and arc cosine.
    if (!newSpeed.IsNonZero())
        return Fixed();
    const Fixed theta =
        fixed_math::acos(Fixed::Divide(Dot(v, p), Fixed::Multiply(vLength, Length(p))));
    Fixed angle = Fixed::Multiply(Fixed::Multiply(theta, newSpeed), physics::SpinFactor);
    if (Dot(Vector2F(v.y, -v.x), p).IsNegative())
        angle = -angle;
    return angle;
}

// Spin for both bodies of a pair: the same results as Spin(v, vLength, p, Length(vNewA)) and
// Spin(-v, vLength, pB, Length(vNewB)), with each pair of square roots and arc cosines worked
// out side by side. Roots whose results Spin would not use are harmless to compute.
void SpinPair(const Vector2F& v, Fixed vLength, const Vector2F& p, const Vector2F& pB,
              const Vector2F& vNewA, const Vector2F& vNewB, Fixed& angleA, Fixed& angleB)
{
    Fixed speedA, speedB, armA, armB;
    fixed_math::sqrt_pair(LengthSqr(vNewA), LengthSqr(vNewB), speedA, speedB);
    angleA = angleB = Fixed();
    if (!speedA.IsNonZero() && !speedB.IsNonZero())
        return;
    fixed_math::sqrt_pair(LengthSqr(p), LengthSqr(pB), armA, armB);
    const Vector2F w = -v;
    Fixed thetaA, thetaB;
    fixed_math::acos_pair(Fixed::Divide(Dot(v, p), Fixed::Multiply(vLength, armA)),
                          Fixed::Divide(Dot(w, pB), Fixed::Multiply(vLength, armB)), thetaA,
                          thetaB);
    if (speedA.IsNonZero())
    {
        angleA = Fixed::Multiply(Fixed::Multiply(thetaA, speedA), physics::SpinFactor);
        if (Dot(Vector2F(v.y, -v.x), p).IsNegative())
            angleA = -angleA;
    }
    if (speedB.IsNonZero())
    {
        angleB = Fixed::Multiply(Fixed::Multiply(thetaB, speedB), physics::SpinFactor);
        if (Dot(Vector2F(w.y, -w.x), pB).IsNegative())
            angleB = -angleB;
    }
}

// A glancing contact (motion nearly along the surface) spins less.
Fixed Glance(Fixed angle, const Vector2F& n, const Vector2F& v, Fixed vLength)
{
    if (vLength.IsNonZero() && fixed_math::abs(Dot(n, v / vLength)) < physics::GlancingLimit)
        return Fixed::Multiply(angle, physics::GlancingReduction);
    return angle;
}

Fixed ClampFriction(Fixed s, Fixed limit)
{
    return s > Fixed() ? fixed_math::min(s, limit) : fixed_math::max(s, -limit);
}

// The inverse masses of two bodies and each one's share of their sum. Colliding bodies mostly
// have the masses of the pair before, so the last pair's four quotients are kept (per thread).
struct MassShares
{
    Fixed massA, massB;
    Fixed inverseA, inverseB, weightA, weightB;
    bool valid = false;
};

MassShares MassSharesOf(Fixed massA, Fixed massB)
{
    thread_local MassShares last;
    if (!last.valid || !(last.massA == massA) || !(last.massB == massB))
    {
        last.massA = massA, last.massB = massB, last.valid = true;
        last.inverseA = Fixed::Divide(Fixed(1), massA);
        last.inverseB = Fixed::Divide(Fixed(1), massB);
        last.weightA = Fixed::Divide(last.inverseA, last.inverseA + last.inverseB);
        last.weightB = Fixed::Divide(last.inverseB, last.inverseA + last.inverseB);
    }
    return last;
}

Fixed SettleDistance(const Model& m)
{
    return m.GetWakeCooldown() != 0 ? physics::Quarter : physics::SettleDistanceSqr;
}
} // namespace

bool ResolveTerrainCollision(const PixelCollision& s, Model& body, int& count, Vector2F& point,
                             Vector2F& velocity, Fixed dt, int threshold, bool force)
{
    const PixelCollision& shape = body.GetCollision();
    CollisionResponse r{};
    if (!FindContactWithStatic(s, shape, r))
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
        const Fixed vLength = Length(v);
        r.angle = Glance(Spin(v, vLength, p, Length(vrForSpin)), n, v, vLength);
    }
    r.velocity = vr;
    body.HandleCollision(r);
    point = p + body.GetCollision().position;
    return true;
}

bool ResolveModelCollision(Model& A, Model& B, int& count, Vector2F& point,
                           Vector2F& relativeVelocity, Fixed dt, int threshold, bool force)
{
    const PixelCollision& ca = A.GetCollision();
    const PixelCollision& cb = B.GetCollision();
    CollisionResponse ra{}, rb{};
    if (!FindContact(ca, cb, ra, rb))
        return false;
    MaskOverlapCentroid(*ca.GetMask(), *cb.GetMask(), ca.position, cb.position, count, point);
    if (threshold >= 0 && count <= threshold)
        return false;
    const Vector2F vA = Motion(ca), vB = Motion(cb);
    const Vector2F r = vA - vB;
    relativeVelocity = -r;
    const auto involved = [](const Model& m)
    { return m.IsPhysicsEnabled() || m.IsMovableInCollision() || m.IsAtRest(); };
    if (!force && !involved(A) && !involved(B))
    {
        point = point + ca.position;
        return true;
    }

    const MassShares shares = MassSharesOf(A.GetMass(), B.GetMass());
    const Fixed iA = shares.inverseA, iB = shares.inverseB, wA = shares.weightA,
                wB = shares.weightB;
    const Vector2F n = ra.normal;
    const Vector2F rn = n * Dot(r, n);
    Vector2F va = vA - (rn * (Fixed(1) + A.GetRestitution())) * wA;
    Vector2F vb = vB + (rn * (Fixed(1) + B.GetRestitution())) * wB;

    const Vector2F p = point;
    const Vector2F pB = (p + ca.position) - cb.position;
    // Spins use these velocities; they are computed at the end unless settling zeroes them.
    const Vector2F vaForSpin = va, vbForSpin = vb;

    const Fixed muS = Fixed::Multiply(A.GetStaticFriction() + B.GetStaticFriction(), Half);
    const Fixed muK = Fixed::Multiply(A.GetKineticFriction() + B.GetKineticFriction(), Half);
    const Vector2F t(-n.y, n.x);
    const Vector2F a =
        A.GetPositionParticle().GetAcceleration() - B.GetPositionParticle().GetAcceleration();
    const Fixed an = fixed_math::abs(Dot(a, n));
    if (fixed_math::abs(Dot(r, t)) < Half && fixed_math::abs(Dot(a, t)) < Fixed::Multiply(muS, an))
    {
        const Vector2F tangential = t * Dot((vA + vB) * Half, t);
        va = tangential + n * Dot(va, n);
        vb = tangential + n * Dot(vb, n);
    }
    else
    {
        const Fixed limit = Fixed::Multiply(Fixed::Multiply(Fixed::Multiply(muK, an), dt), dt);
        const Fixed sl = ClampFriction(Fixed::Multiply(Dot(va - vb, t), Half), limit);
        va = va - t * sl;
        vb = vb + t * sl;
    }

    // A body resting on more bodies holds its place; the other takes its correction.
    if (A.GetSupportDepth() != B.GetSupportDepth())
    {
        const bool aHolds = A.GetSupportDepth() > B.GetSupportDepth();
        CollisionResponse& holder = aHolds ? ra : rb;
        CollisionResponse& other = aHolds ? rb : ra;
        const Vector2F& holderPos = aHolds ? ca.position : cb.position;
        const Vector2F correction = holder.position - holderPos;
        holder.position = holderPos;
        other.position = other.position + correction;
    }

    // Walkers (physics off but movable) do not give way: the other body takes the push.
    const bool walkerA = !A.IsPhysicsEnabled() && A.IsMovableInCollision();
    const bool walkerB = !B.IsPhysicsEnabled() && B.IsMovableInCollision();
    if (walkerA != walkerB)
    {
        Model& W = walkerA ? A : B;
        Model& O = walkerA ? B : A;
        CollisionResponse& rw = walkerA ? ra : rb;
        CollisionResponse& ro = walkerA ? rb : ra;
        Vector2F& vo = walkerA ? vb : va;
        const Vector2F& wPos = W.GetCollision().position;
        Vector2F m = wPos - rw.position;
        if (!IsZero(m))
        {
            const Fixed lengthM = Length(m);
            Vector2F I = m / lengthM;
            const Vector2F F = W.GetFacing();
            if (Dot(m, Vector2F(-F.y, F.x)) > Fixed())
            {
                I = F;
                const Fixed mf = Dot(m, F);
                if (mf.IsNegative() ||
                    (!mf.IsNonZero() &&
                     Dot(W.GetLastPosition() - O.GetLastPosition(), F).IsNegative()))
                    I = -I;
                m = I * lengthM;
            }
            ro.position = ro.position + m;
            rw.position = wPos;
            if (IsZero(Motion(W.GetCollision())))
            {
                const Vector2F q(-I.y, I.x);
                vo = q * Dot(q, vo) + I * fixed_math::min(lengthM + Dot(I, vo), lengthM);
            }
        }
    }

    const auto near = [](const Model& m, const CollisionResponse& rr)
    { return LengthSqr(rr.position - m.GetLastPosition()) < SettleDistance(m); };
    const auto candidate = [](const Model& m, const Vector2F& vNew, const Vector2F& vOld)
    {
        return m.GetWakeCooldown() == 0 && LengthSqr(vNew) < physics::SettleSpeedSqr &&
               !(Dot(vNew, vOld) > Fixed());
    };
    const bool candA = candidate(A, va, vA), candB = candidate(B, vb, vB);
    const bool settleA = near(A, ra) && (candA || A.GetWakeCooldown() != 0);
    const bool settleB = near(B, rb) && (candB || B.GetWakeCooldown() != 0);
    bool zeroA = false, zeroB = false; // the spin is settled to 0
    if (settleA && settleB)
    {
        ra.position = A.GetLastPosition(), rb.position = B.GetLastPosition();
        zeroA = zeroB = true;
        if (candA)
            va = Vector2F();
        if (candB)
            vb = Vector2F();
    }
    else
    {
        // One body settles; the other follows it when it can move.
        const auto settleOne = [&](Model& S, CollisionResponse& rs, Vector2F& vs, bool candS,
                                   bool& zs, Model& O, CollisionResponse& ro, Vector2F& vo,
                                   bool candO, bool& zo)
        {
            ro.position = ro.position + (S.GetLastPosition() - rs.position);
            const auto finishBoth = [&]()
            {
                rs.position = S.GetLastPosition(), ro.position = O.GetLastPosition();
                zs = zo = true;
                if (candS)
                    vs = Vector2F();
                vo = Vector2F();
            };
            if (candO && near(O, ro))
            {
                finishBoth();
                return;
            }
            rs.position = S.GetLastPosition();
            if (candO && S.GetLastPosition() == S.GetCollision().previousPosition)
            {
                finishBoth();
                return;
            }
            zs = true;
            if (candS)
                vs = Vector2F();
        };
        if (settleA && (B.IsPhysicsEnabled() || B.IsAtRest()))
            settleOne(A, ra, va, candA, zeroA, B, rb, vb, candB, zeroB);
        else if (settleB && (A.IsPhysicsEnabled() || A.IsAtRest()))
            settleOne(B, rb, vb, candB, zeroB, A, ra, va, candA, zeroA);
    }

    // |-r| is |r| exactly: the squares of x and -x are the same product.
    const Fixed rLength = zeroA && zeroB ? Fixed() : Length(r);
    if (!zeroA && !zeroB)
        SpinPair(r, rLength, p, pB, vaForSpin, vbForSpin, ra.angle, rb.angle);
    else if (!zeroA)
        ra.angle = Spin(r, rLength, p, Length(vaForSpin));
    else if (!zeroB)
        rb.angle = Spin(-r, rLength, pB, Length(vbForSpin));
    if (!zeroA && !iB.IsNonZero())
        ra.angle = Glance(ra.angle, n, r, rLength);
    if (!zeroB && !iA.IsNonZero())
        rb.angle = Glance(rb.angle, n, -r, rLength);
    ra.velocity = va;
    rb.velocity = vb;
    Model::HandleCollisionPair(A, ra, B, rb);
    point = pB + B.GetCollision().position;
    return true;
}
