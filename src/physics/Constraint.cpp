// Constraint relaxation and the stick solve.
#include "physics/Constraint.h"

#include "math/FixedMath.h"
#include "physics/Particle.h"
#include "physics/PhysicsConstants.h"
#include "physics/PhysicsWorld.h"
#include "util/Log.h"
#include "util/Random.h"

#include <algorithm>

namespace
{
const char* const StickDrawTag = "GET RANDOM INT RANGE src/physics/constraint(54) :";
}

Constraint::~Constraint()
{
    // Must come before the particles are detached below: the world also holds this constraint, and
    // its relaxation loop would otherwise reach a destroyed object.
    if (m_worldRegistrations > 0)
    {
        Warning("constraint deleted while registered with the physics world");
        if (m_world)
            m_world->RemoveConstraint(this);
    }
    for (Particle* p : m_particles)
        p->DetachConstraint(this);
}

bool Constraint::Relax()
{
    if (!BeginRelax())
        return false;
    Solve();
    return true;
}

bool Constraint::BeginRelax()
{
    if (!enabled)
        return false;
    // Counts down even when the answer is false. With remaining at 1, the first call leaves 0 and
    // allows a solve; the next leaves -1 and refuses, as do later ones until remaining is set
    // again.
    remaining = remaining - 1;
    return remaining >= 0;
}

void Constraint::ForgetParticle(Particle* p)
{
    // Drops every occurrence and keeps the order of the rest, which matters because the sticks
    // pick their ends by place in the list.
    m_particles.erase(std::remove(m_particles.begin(), m_particles.end(), p), m_particles.end());
}

void Constraint::AddParticle(Particle* p)
{
    p->AttachConstraint(this);
    m_particles.push_back(p);
}

namespace
{
Fixed LengthSqrOf(const Vector2F& d)
{
    return Fixed::Multiply(d.y, d.y) + Fixed::Multiply(d.x, d.x);
}

// The stick solve once the particles' distance d and its length are known.
void MoveToRestLength(Particle& p1, Particle& p2, Fixed restLength, const Vector2F& d, Fixed length)
{
    // Both draws happen on every solve: the simulation's random sequence depends on it.
    const int jx = Random::GetIntRange(StickDrawTag, -5, 5);
    const int jy = Random::GetIntRange(StickDrawTag, -5, 5);
    // Each end takes half the error. At rest length 10 and d = (14, 0), the correction is (7, 0) *
    // 4 / 14 = (2, 0), and the opposite moves close the gap to 10. A stick that is too short gets
    // a negative factor and is pushed apart. Coincident particles give no direction and a zero
    // divisor, so the draws supply the offset: 4 and -3 halve as integers to (2, -1), giving (10,
    // -5).
    Vector2F correction;
    if (length.IsNonZero())
        correction = ((d * physics::Half) * (length - restLength)) / length;
    else
        correction = (Vector2F(jx / 2, jy / 2) * restLength) / Fixed(2);
    p1.Move(correction);
    p2.Move(-correction);
}
} // namespace

void StickConstraint::SolveStick(Particle& p1, Particle& p2, Fixed restLength)
{
    const Vector2F d = p2.GetPosition() - p1.GetPosition();
    MoveToRestLength(p1, p2, restLength, d, fixed_math::sqrt(LengthSqrOf(d)));
}

void StickConstraint::SolveStickPair(Particle& a1, Particle& a2, Fixed restA, Particle& b1,
                                     Particle& b2, Fixed restB)
{
    // B's particles are not A's, so A's moves leave B's distance as it is.
    const Vector2F da = a2.GetPosition() - a1.GetPosition();
    const Vector2F db = b2.GetPosition() - b1.GetPosition();
    Fixed lengthA, lengthB;
    fixed_math::sqrt_pair(LengthSqrOf(da), LengthSqrOf(db), lengthA, lengthB);
    // A goes first so that its two draws precede B's, as in two separate solves.
    MoveToRestLength(a1, a2, restA, da, lengthA);
    MoveToRestLength(b1, b2, restB, db, lengthB);
}

void StickConstraint::Solve()
{
    Particle *first, *last;
    Fixed restLength;
    // The qualified call bypasses virtual dispatch, so an override of StickOf alone doesn't change
    // this solve.
    if (StickConstraint::StickOf(first, last, restLength))
        SolveStick(*first, *last, restLength);
}

bool StickConstraint::StickOf(Particle*& p1, Particle*& p2, Fixed& restLength) const
{
    // The empty test guards front() and back(). An inactive end skips the solve, and with it both
    // random draws.
    if (m_particles.empty() || !m_particles.front()->IsActive() || !m_particles.back()->IsActive())
        return false;
    p1 = m_particles.front(), p2 = m_particles.back(), restLength = m_restLength;
    return true;
}

RigidBodyConstraint::RigidBodyConstraint(const std::vector<Particle*>& particles, Fixed restLength)
    : StickConstraint(restLength)
{
    // A shorter vector is accepted; StickOf then returns false and nothing is solved.
    for (size_t i = 0; i < particles.size() && i < 2; ++i)
        AddParticle(particles[i]);
}

void RigidBodyConstraint::Solve()
{
    Particle *first, *second;
    Fixed restLength;
    if (RigidBodyConstraint::StickOf(first, second, restLength))
        SolveStick(*first, *second, restLength);
}

bool RigidBodyConstraint::StickOf(Particle*& p1, Particle*& p2, Fixed& restLength) const
{
    if (m_particles.size() < 2 || !m_particles[0]->IsActive() || !m_particles[1]->IsActive())
        return false;
    p1 = m_particles[0], p2 = m_particles[1], restLength = m_restLength;
    return true;
}
