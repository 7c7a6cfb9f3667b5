// Gravity, the one world force.
#include "physics/Force.h"

#include "physics/Particle.h"
#include "physics/PhysicsWorld.h"

namespace
{
void ApplyThroughWorld(const std::vector<Particle*>& particles, const Vector2F& force)
{
    if (PhysicsWorld* world = PhysicsWorld::GetInstance())
        world->ApplyForce(particles, force);
    else
        for (Particle* p : particles)
            p->AddForce(force);
}
} // namespace

void GravityForce::Apply(const std::vector<Particle*>& particles)
{
    m_appliedGravity = m_gravity;
    ApplyThroughWorld(particles, m_gravity);
}

void GravityForce::ApplyTo(const std::vector<Particle*>& particles)
{
    ApplyThroughWorld(particles, m_appliedGravity);
}
