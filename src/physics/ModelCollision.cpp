// Collision response between two bodies, in the order the steps apply: rebound, friction, the
// supported body's hold, the walker's push, settling, and the spin each body takes away.
#include "physics/ModelCollision.h"

#include "physics/CollisionMath.h"
#include "physics/Contact.h"
#include "physics/MaskQueries.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "physics/PhysicsConstants.h"
#include "physics/PixelCollision.h"

namespace
{
using namespace physics::response;
using physics::Half;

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

// One colliding pair as the steps work on it.
struct Pair
{
    Pair(Model& a, Model& b) : A(a), B(b), ca(a.GetCollision()), cb(b.GetCollision()) {}

    Model& A;
    Model& B;
    const PixelCollision& ca;
    const PixelCollision& cb;
    CollisionResponse ra{}, rb{};
    Vector2F vA, vB;                   // each body's motion this step
    Vector2F r;                        // vA - vB
    Vector2F n;                        // the contact normal, from A toward B
    Vector2F va, vb;                   // the new velocities
    bool zeroA = false, zeroB = false; // the spin is settled to 0
    MotionLength rLength;              // |r| when the contact search took it
};

// Whether a body takes part in the response at all.
bool IsInvolved(const Model& m)
{
    return m.IsPhysicsEnabled() || m.IsMovableInCollision() || m.IsAtRest();
}

// Each body gives back its restitution's share of the normal motion, weighted by the other's
// inverse mass.
void Rebound(Pair& pair, const MassShares& shares)
{
    pair.n = pair.ra.normal;
    const Vector2F rn = pair.n * Dot(pair.r, pair.n);
    pair.va = pair.vA - (rn * (Fixed(1) + pair.A.GetRestitution())) * shares.weightA;
    pair.vb = pair.vB + (rn * (Fixed(1) + pair.B.GetRestitution())) * shares.weightB;
}

// Static friction makes the pair slide together; kinetic friction brakes their sliding, at most
// by what the pressing acceleration allows this step.
void ApplyFriction(Pair& pair, Fixed dt)
{
    const Model& A = pair.A;
    const Model& B = pair.B;
    const Vector2F& n = pair.n;
    const Fixed muS = Fixed::Multiply(A.GetStaticFriction() + B.GetStaticFriction(), Half);
    const Fixed muK = Fixed::Multiply(A.GetKineticFriction() + B.GetKineticFriction(), Half);
    const Vector2F t(-n.y, n.x);
    const Vector2F a =
        A.GetPositionParticle().GetAcceleration() - B.GetPositionParticle().GetAcceleration();
    const Fixed an = fixed_math::abs(Dot(a, n));
    if (fixed_math::abs(Dot(pair.r, t)) < Half &&
        fixed_math::abs(Dot(a, t)) < Fixed::Multiply(muS, an))
    {
        const Vector2F tangential = t * Dot((pair.vA + pair.vB) * Half, t);
        pair.va = tangential + n * Dot(pair.va, n);
        pair.vb = tangential + n * Dot(pair.vb, n);
    }
    else
    {
        const Fixed limit = Fixed::Multiply(Fixed::Multiply(Fixed::Multiply(muK, an), dt), dt);
        const Fixed sl = ClampFriction(Fixed::Multiply(Dot(pair.va - pair.vb, t), Half), limit);
        pair.va = pair.va - t * sl;
        pair.vb = pair.vb + t * sl;
    }
}

// A body resting on more bodies holds its place; the other takes its correction.
void HoldSupportedBody(Pair& pair)
{
    if (pair.A.GetSupportDepth() == pair.B.GetSupportDepth())
        return;
    const bool aHolds = pair.A.GetSupportDepth() > pair.B.GetSupportDepth();
    CollisionResponse& holder = aHolds ? pair.ra : pair.rb;
    CollisionResponse& other = aHolds ? pair.rb : pair.ra;
    const Vector2F& holderPos = aHolds ? pair.ca.position : pair.cb.position;
    const Vector2F correction = holder.position - holderPos;
    holder.position = holderPos;
    other.position = other.position + correction;
}

// Walkers (physics off but movable) do not give way: the other body takes the push, along the
// walker's facing when it comes from the walker's front side.
void PushFromWalker(Pair& pair)
{
    const bool walkerA = !pair.A.IsPhysicsEnabled() && pair.A.IsMovableInCollision();
    const bool walkerB = !pair.B.IsPhysicsEnabled() && pair.B.IsMovableInCollision();
    if (walkerA == walkerB)
        return;
    Model& W = walkerA ? pair.A : pair.B;
    Model& O = walkerA ? pair.B : pair.A;
    CollisionResponse& rw = walkerA ? pair.ra : pair.rb;
    CollisionResponse& ro = walkerA ? pair.rb : pair.ra;
    Vector2F& vo = walkerA ? pair.vb : pair.va;
    const Vector2F& wPos = W.GetCollision().position;
    Vector2F m = wPos - rw.position;
    if (IsZero(m))
        return;
    const Fixed lengthM = Length(m);
    Vector2F I = m / lengthM;
    const Vector2F F = W.GetFacing();
    if (Dot(m, Vector2F(-F.y, F.x)) > Fixed())
    {
        I = F;
        const Fixed mf = Dot(m, F);
        if (mf.IsNegative() ||
            (!mf.IsNonZero() && Dot(W.GetLastPosition() - O.GetLastPosition(), F).IsNegative()))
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

// Slow bodies near their last position settle there, their spin zeroed; when only one
// settles, the other follows it if it can move.
void Settle(Pair& pair)
{
    Model& A = pair.A;
    Model& B = pair.B;
    const auto near = [](const Model& m, const CollisionResponse& rr)
    { return LengthSqr(rr.position - m.GetLastPosition()) < SettleDistance(m); };
    const auto candidate = [](const Model& m, const Vector2F& vNew, const Vector2F& vOld)
    {
        return m.GetWakeCooldown() == 0 && LengthSqr(vNew) < physics::SettleSpeedSqr &&
               !(Dot(vNew, vOld) > Fixed());
    };
    const bool candA = candidate(A, pair.va, pair.vA), candB = candidate(B, pair.vb, pair.vB);
    const bool settleA = near(A, pair.ra) && (candA || A.GetWakeCooldown() != 0);
    const bool settleB = near(B, pair.rb) && (candB || B.GetWakeCooldown() != 0);
    if (settleA && settleB)
    {
        pair.ra.position = A.GetLastPosition(), pair.rb.position = B.GetLastPosition();
        pair.zeroA = pair.zeroB = true;
        if (candA)
            pair.va = Vector2F();
        if (candB)
            pair.vb = Vector2F();
        return;
    }
    const auto settleOne = [&](Model& S, CollisionResponse& rs, Vector2F& vs, bool candS, bool& zs,
                               Model& O, CollisionResponse& ro, Vector2F& vo, bool candO, bool& zo)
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
        settleOne(A, pair.ra, pair.va, candA, pair.zeroA, B, pair.rb, pair.vb, candB, pair.zeroB);
    else if (settleB && (A.IsPhysicsEnabled() || A.IsAtRest()))
        settleOne(B, pair.rb, pair.vb, candB, pair.zeroB, A, pair.ra, pair.va, candA, pair.zeroA);
}

// The spin each unsettled body takes from the contact, from its velocity after the rebound;
// against an immovable body a glancing contact spins less.
void SetSpins(Pair& pair, const Vector2F& p, const Vector2F& pB, const Vector2F& vaForSpin,
              const Vector2F& vbForSpin, const MassShares& shares)
{
    const Vector2F& r = pair.r;
    // |-r| is |r| exactly: the squares of x and -x are the same product.
    const Fixed rLength = pair.zeroA && pair.zeroB ? Fixed()
                          : pair.rLength.known     ? pair.rLength.value
                                                   : Length(r);
    if (!pair.zeroA && !pair.zeroB)
        SpinPair(r, rLength, p, pB, vaForSpin, vbForSpin, pair.ra.angle, pair.rb.angle);
    else if (!pair.zeroA)
        pair.ra.angle = physics::response::Spin(r, rLength, p, Length(vaForSpin));
    else if (!pair.zeroB)
        pair.rb.angle = physics::response::Spin(-r, rLength, pB, Length(vbForSpin));
    if (!pair.zeroA && !shares.inverseB.IsNonZero())
        pair.ra.angle = Glance(pair.ra.angle, pair.n, r, rLength);
    if (!pair.zeroB && !shares.inverseA.IsNonZero())
        pair.rb.angle = Glance(pair.rb.angle, pair.n, -r, rLength);
}
} // namespace

bool ResolveModelCollision(Model& A, Model& B, int& count, Vector2F& point,
                           Vector2F& relativeVelocity, Fixed dt, int threshold, bool force)
{
    Pair pair(A, B);
    if (!FindContact(pair.ca, pair.cb, pair.ra, pair.rb, &pair.rLength))
        return false;
    MaskOverlapCentroid(*pair.ca.GetMask(), *pair.cb.GetMask(), pair.ca.position, pair.cb.position,
                        count, point);
    if (threshold >= 0 && count <= threshold)
        return false;
    pair.vA = Motion(pair.ca), pair.vB = Motion(pair.cb);
    pair.r = pair.vA - pair.vB;
    relativeVelocity = -pair.r;
    if (!force && !IsInvolved(A) && !IsInvolved(B))
    {
        point = point + pair.ca.position;
        return true;
    }

    const MassShares shares = MassSharesOf(A.GetMass(), B.GetMass());
    Rebound(pair, shares);
    const Vector2F p = point;
    const Vector2F pB = (p + pair.ca.position) - pair.cb.position;
    // Spins use these velocities; they are computed at the end unless settling zeroes them.
    const Vector2F vaForSpin = pair.va, vbForSpin = pair.vb;
    ApplyFriction(pair, dt);
    HoldSupportedBody(pair);
    PushFromWalker(pair);
    Settle(pair);
    SetSpins(pair, p, pB, vaForSpin, vbForSpin, shares);
    pair.ra.velocity = pair.va;
    pair.rb.velocity = pair.vb;
    Model::HandleCollisionPair(A, pair.ra, B, pair.rb);
    point = pB + B.GetCollision().position;
    return true;
}
