// The Verlet physics world: the registered particles, constraints and world forces.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"
#include "util/WeakHandle.h"

#include <functional>
#include <list>
#include <vector>

class Constraint;
class Force;
class Particle;

// The physics simulation of one running level, which owns it (each level has its own world; a
// physics scene may make one alone). It owns nothing it holds: the bodies of the objects that
// join the level register their particles and constraint, the Simulator its gravity.
// Particles and constraints are kept in registration order in arrays; each remembers its place,
// so a removal leaves a hole in constant time and the holes are closed, in order, before the
// next use of the list. Main thread only.
class PhysicsWorld
{
public:
    // Returns true to veto applying the force to that particle (the remaining filters still run).
    using ForceFilter = std::function<bool(Particle*, const Vector2F&)>;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Appends (no duplicate check).
    void AddParticle(Particle* p);
    // Erases the first equal entry keeping the order; false when absent.
    bool RemoveParticle(Particle* p);
    void AddConstraint(Constraint* c);
    // Removes every equal entry.
    void RemoveConstraint(Constraint* c);
    void AddForce(Force* f);
    void RemoveForce(Force* f);
    void AddForceFilter(ForceFilter filter) { m_filters.push_back(std::move(filter)); }

    // One step of dt seconds: integrate, relax constraints, apply world forces (which act in
    // the next step's integration).
    void Step(Fixed dt);
    void IntegrateParticles(Fixed dt);
    void RelaxConstraints();
    void ApplyForces();
    // Each force's ApplyTo on particles that joined a running simulation.
    void ApplyForcesTo(const std::vector<Particle*>& particles);
    // Adds the acceleration to each particle that no filter vetoes.
    void ApplyForce(const std::vector<Particle*>& particles, const Vector2F& force);
    // Zeroes each particle's accumulated acceleration.
    void ClearForces(const std::vector<Particle*>& particles);

    const std::vector<Particle*>& GetParticles() const
    {
        CloseHoles();
        return m_particles;
    }
    const std::vector<Constraint*>& GetConstraints() const
    {
        CloseHoles();
        return m_constraints;
    }
    const std::list<Force*>& GetForces() const { return m_forces; }

    // A checked reference for what may outlive the world (the objects that play in it).
    Util::WeakHandle<PhysicsWorld> GetHandle() { return {this, m_life}; }

private:
    // Removes the holes that removals left, keeping the order (and each entry's place).
    void CloseHoles() const;

    mutable std::vector<Particle*> m_particles;
    mutable std::vector<Constraint*> m_constraints;
    mutable size_t m_particleHoles = 0, m_constraintHoles = 0;
    std::list<Force*> m_forces;
    std::list<ForceFilter> m_filters;
    Util::LifeToken m_life;
};
