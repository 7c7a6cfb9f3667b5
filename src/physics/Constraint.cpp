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
    if (m_worldRegistrations > 0)
    {
        Warning("constraint deleted while registered with the physics world");
        if (PhysicsWorld* world = PhysicsWorld::GetInstance())
            world->RemoveConstraint(this);
    }
    for (Particle* p : m_particles)
        p->DetachConstraint(this);
}

bool Constraint::Relax()
{
    if (!enabled)
        return false;
    remaining = remaining - 1;
    if (remaining < 0)
        return false;
    Solve();
    return true;
}

void Constraint::ForgetParticle(Particle* p)
{
    m_particles.erase(std::remove(m_particles.begin(), m_particles.end(), p), m_particles.end());
}

void Constraint::AddParticle(Particle* p)
{
    p->AttachConstraint(this);
    m_particles.push_back(p);
}

void StickConstraint::SolveStick(Particle& p1, Particle& p2, Fixed restLength)
{
    const Vector2F d = p2.GetPosition() - p1.GetPosition();
    const Fixed length = fixed_math::sqrt(Fixed::Multiply(d.y, d.y) + Fixed::Multiply(d.x, d.x));
    // Both draws happen on every solve: the simulation's random sequence depends on it.
    const int jx = Random::GetIntRange(StickDrawTag, -5, 5);
    const int jy = Random::GetIntRange(StickDrawTag, -5, 5);
    Vector2F correction;
    if (length.IsNonZero())
        correction = ((d * physics::Half) * (length - restLength)) / length;
    else
        correction = (Vector2F(jx / 2, jy / 2) * restLength) / Fixed(2);
    p1.Move(correction);
    p2.Move(-correction);
}

void StickConstraint::Solve()
{
    if (m_particles.empty())
        return;
    Particle* first = m_particles.front();
    Particle* last = m_particles.back();
    if (first->IsActive() && last->IsActive())
        SolveStick(*first, *last, m_restLength);
}

RigidBodyConstraint::RigidBodyConstraint(const std::vector<Particle*>& particles, Fixed restLength)
    : StickConstraint(restLength)
{
    for (size_t i = 0; i < particles.size() && i < 2; ++i)
        AddParticle(particles[i]);
}

void RigidBodyConstraint::Solve()
{
    if (m_particles.size() < 2)
        return;
    if (m_particles[0]->IsActive() && m_particles[1]->IsActive())
        SolveStick(*m_particles[0], *m_particles[1], m_restLength);
}
