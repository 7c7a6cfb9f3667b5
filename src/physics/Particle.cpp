// Verlet integration of one particle.
#include "physics/Particle.h"

#include "math/FixedMath.h"
#include "physics/Constraint.h"
#include "physics/PhysicsConstants.h"
#include "physics/PhysicsWorld.h"
#include "util/Log.h"

#include <algorithm>

// Moves a particle by the gap between its two stored positions plus the gathered acceleration.
// Both start equal, so it begins at rest. On destruction it leaves its constraints first, then its
// world.
Particle::Particle(int ownerId, const Vector2F& position)
    : m_savedPosition(position), m_savedPrevious(position), m_position(position),
      m_previous(position), m_ownerId(ownerId)
{
}

Particle::~Particle()
{
    for (Constraint* c : m_constraints)
        c->ForgetParticle(this);
    if (m_worldRegistrations > 0)
    {
        Warning("particle of object %d deleted while registered with the physics world", m_ownerId);
        // Each call drops one registration, so a particle added twice needs two passes.
        while (m_worldRegistrations > 0 && m_world && m_world->RemoveParticle(this))
            ;
    }
}

void Particle::SaveState()
{
    m_savedActive = m_active;
    m_savedPosition = m_position;
    m_savedPrevious = m_previous;
    m_savedAcceleration = m_acceleration;
}

// Without an earlier SaveState this returns to the construction position, at rest.
void Particle::RestoreState()
{
    m_active = m_savedActive;
    m_position = m_savedPosition;
    m_previous = m_savedPrevious;
    m_acceleration = m_savedAcceleration;
}

void Particle::Integrate(Fixed dt)
{
    if (!m_active)
    {
        // Drops forces gathered while inactive, so they cannot burst out on reactivation.
        m_acceleration = Vector2F();
        return;
    }
    const Vector2F a = (m_acceleration * dt) * dt;
    Vector2F d = (m_position - m_previous) + a;
    // Must precede the move: the next step reads its velocity from this gap, clamp included.
    m_previous = m_position;
    const Fixed limit = Fixed::Multiply(dt, Fixed(physics::MaxSpeed));
    // A component this large would wrap the squared length; such speeds only come from broken
    // script input, so shrink the step to the clamp's scale first. Ordinary steps never get here.
    const Fixed big = Fixed(46340);
    const Fixed largest = std::max(fixed_math::abs(d.x), fixed_math::abs(d.y));
    if (largest > big)
        d = d * Fixed::Divide(limit, largest);
    const Fixed lengthSqr = Fixed::Multiply(d.x, d.x) + Fixed::Multiply(d.y, d.y);
    // With limit 120, a step of (300, 400) has length 500 and shrinks by 0.24 to (72, 96).
    if (lengthSqr > Fixed::Multiply(limit, limit))
    {
        const Fixed length = fixed_math::sqrt(lengthSqr);
        d = d * Fixed::Divide(limit, length);
    }
    m_position = m_position + d;
    m_acceleration = Vector2F();
}

void Particle::DetachConstraint(Constraint* c)
{
    // The remaining constraints keep their order; an absent c changes nothing.
    m_constraints.erase(std::remove(m_constraints.begin(), m_constraints.end(), c),
                        m_constraints.end());
}
