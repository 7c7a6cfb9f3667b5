// Gravity, the one world force.
#include "physics/Force.h"

#include "physics/PhysicsWorld.h"

void GravityForce::Apply(PhysicsWorld& world, const std::vector<Particle*>& particles)
{
    // Recorded so that ApplyTo can repeat this step's value even if SetGravity changes m_gravity
    // before the next step.
    m_appliedGravity = m_gravity;
    world.ApplyForce(particles, m_gravity);
}

void GravityForce::ApplyTo(PhysicsWorld& world, const std::vector<Particle*>& particles)
{
    world.ApplyForce(particles, m_appliedGravity);
}
