// Constraints between particles: the stick and the rigid body's stick.
#pragma once

#include "math/Fixed.h"

#include <vector>

class Particle;
class PhysicsWorld;

// Keeps particles in a relation by moving their positions. Created disabled with one iteration;
// the owning body switches enabled and sets iterations. Particles are not owned; the destructor
// detaches the constraint from each of them.
class Constraint
{
public:
    Constraint() = default;
    virtual ~Constraint();
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;

    // False when disabled (remaining untouched) or when this step's solves are used up;
    // otherwise solves once and returns true. Only the world's relaxation loop calls it.
    bool Relax();

    bool enabled = false;
    int iterations = 1;
    int remaining = 1;

    const std::vector<Particle*>& GetParticles() const { return m_particles; }
    // The world it is registered with; null while it is in none.
    PhysicsWorld* GetWorld() const { return m_world; }

protected:
    virtual void Solve() = 0;
    // When the next Solve would be exactly one stick solve, its particles and rest length.
    virtual bool StickOf(Particle*& /*p1*/, Particle*& /*p2*/, Fixed& /*restLength*/) const
    {
        return false;
    }
    void AddParticle(Particle* p);

    std::vector<Particle*> m_particles;

private:
    friend class PhysicsWorld;
    friend class Particle;
    // A particle deleted before the constraint leaves its list, so no solve reaches it.
    void ForgetParticle(Particle* p);
    // Relax without the solve: whether the solve is due (counted as done).
    bool BeginRelax();
    int m_worldRegistrations = 0;
    PhysicsWorld* m_world = nullptr;
    // Its place in the world's list while registered once.
    size_t m_worldSlot = 0;
};

// Keeps its first and last particle at the rest length. Every solve draws two integers from
// the deterministic generator, used only when the particles coincide.
class StickConstraint : public Constraint
{
public:
    explicit StickConstraint(Fixed restLength) : m_restLength(restLength) {}
    Fixed GetRestLength() const { return m_restLength; }

    // The stick solve on (p1, p2); exposed for the body and for tests.
    static void SolveStick(Particle& p1, Particle& p2, Fixed restLength);
    // SolveStick(a1, a2, restA) then SolveStick(b1, b2, restB), for sticks that share no
    // particle: the same draws and moves, with the two lengths' square roots taken side by side.
    static void SolveStickPair(Particle& a1, Particle& a2, Fixed restA, Particle& b1, Particle& b2,
                               Fixed restB);

protected:
    void Solve() override;
    bool StickOf(Particle*& p1, Particle*& p2, Fixed& restLength) const override;

    Fixed m_restLength;
};

// The stick of a physics body between particles [0] and [1].
class RigidBodyConstraint : public StickConstraint
{
public:
    // Attaches itself to the first two particles of the vector, first element first.
    RigidBodyConstraint(const std::vector<Particle*>& particles, Fixed restLength);

protected:
    void Solve() override;
    bool StickOf(Particle*& p1, Particle*& p2, Fixed& restLength) const override;
};
