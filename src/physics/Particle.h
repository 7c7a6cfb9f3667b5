// One Verlet point mass of the deterministic physics.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"

#include <cstdint>
#include <vector>

class Constraint;
class PhysicsWorld;

// A point mass in world units (y grows downward). Velocity is implicit: position minus previous
// position, per step. Acceleration accumulates in units per second squared and is consumed by
// the next Integrate. Owned by its Model; a PhysicsWorld only refers to it while registered.
class Particle
{
public:
    Particle(int ownerId, const Vector2F& position);
    // A particle still registered with its world removes itself (with a warning) so the world
    // never holds a dangling pointer.
    ~Particle();
    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;

    const Vector2F& GetPosition() const { return m_position; }
    const Vector2F& GetPreviousPosition() const { return m_previous; }
    const Vector2F& GetAcceleration() const { return m_acceleration; }
    void SetPosition(const Vector2F& p) { m_position = p; }
    void SetPreviousPosition(const Vector2F& p) { m_previous = p; }
    void SetAcceleration(const Vector2F& a) { m_acceleration = a; }
    void Move(const Vector2F& delta) { m_position = m_position + delta; }
    // Forces are accelerations here: no mass is involved.
    void AddForce(const Vector2F& a) { m_acceleration = m_acceleration + a; }
    void SetOwner(int ownerId) { m_ownerId = ownerId; }
    int GetOwner() const { return m_ownerId; }

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    // Saved copy of active flag, position, previous position and acceleration (not the
    // constraint list nor the owner).
    void SaveState();
    void RestoreState();

    // One Verlet step of dt seconds with the speed clamp of 6000 units per second.
    void Integrate(Fixed dt);

    void AttachConstraint(Constraint* c) { m_constraints.push_back(c); }
    // Removes every entry equal to c.
    void DetachConstraint(Constraint* c);
    const std::vector<Constraint*>& GetConstraints() const { return m_constraints; }
    // The world it is registered with; null while it is in none.
    PhysicsWorld* GetWorld() const { return m_world; }

private:
    friend class PhysicsWorld;

    bool m_savedActive = true;
    Vector2F m_savedPosition;
    Vector2F m_savedPrevious;
    Vector2F m_savedAcceleration;
    bool m_active = true;
    Vector2F m_position;
    Vector2F m_previous;
    Vector2F m_acceleration;
    int m_ownerId = 0;
    int m_worldRegistrations = 0;
    std::vector<Constraint*> m_constraints;
    PhysicsWorld* m_world = nullptr;
    // Its place in the world's list while registered once.
    size_t m_worldSlot = 0;
};
