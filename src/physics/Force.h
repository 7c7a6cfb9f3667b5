// World-wide forces applied to every particle at the end of each physics step.
#pragma once

#include "math/Vector2F.h"

#include <vector>

class Particle;
class PhysicsWorld;

// A world force. Apply runs once per step on the world's particles; ApplyTo gives particles
// that join during a running simulation what the others received in this step. Both act
// through the world that calls them (its force filters).
class Force
{
public:
    virtual ~Force() = default;
    virtual void Apply(PhysicsWorld& world, const std::vector<Particle*>& particles) = 0;
    virtual void ApplyTo(PhysicsWorld& world, const std::vector<Particle*>& particles)
    {
        Apply(world, particles);
    }
};

// Uniform gravity in world units per second squared (positive y is downward).
class GravityForce : public Force
{
public:
    explicit GravityForce(const Vector2F& gravity) : m_gravity(gravity) {}

    // Applied gravity = gravity, then the gravity to each particle.
    void Apply(PhysicsWorld& world, const std::vector<Particle*>& particles) override;
    // The gravity applied in the most recent step ((0, 0) before the first).
    void ApplyTo(PhysicsWorld& world, const std::vector<Particle*>& particles) override;

    const Vector2F& GetGravity() const { return m_gravity; }
    void SetGravity(const Vector2F& g) { m_gravity = g; }
    const Vector2F& GetAppliedGravity() const { return m_appliedGravity; }
    void SetAppliedGravity(const Vector2F& g) { m_appliedGravity = g; }

private:
    Vector2F m_gravity;
    Vector2F m_appliedGravity;
};
