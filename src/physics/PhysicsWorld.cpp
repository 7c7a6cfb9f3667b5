// The physics world's step and registration lists.
#include "physics/PhysicsWorld.h"

#include "physics/Constraint.h"
#include "physics/Force.h"
#include "physics/Particle.h"

#include <algorithm>
#include <iterator>

PhysicsWorld* PhysicsWorld::s_instance = nullptr;

bool CreatePhysicsWorld()
{
    if (!PhysicsWorld::s_instance)
        PhysicsWorld::s_instance = new PhysicsWorld;
    return true;
}

bool DestroyPhysicsWorld()
{
    PhysicsWorld* world = PhysicsWorld::s_instance;
    PhysicsWorld::s_instance = nullptr;
    delete world;
    return true;
}

PhysicsWorld::PhysicsWorld()
{
    m_particles.reserve(256);
}

PhysicsWorld::~PhysicsWorld()
{
    // Whatever is still registered outlives the world: forget the registrations.
    for (Particle* p : m_particles)
        p->m_worldRegistrations = 0;
    for (Constraint* c : m_constraints)
        c->m_worldRegistrations = 0;
}

void PhysicsWorld::AddParticle(Particle* p)
{
    m_particles.push_back(p);
    ++p->m_worldRegistrations;
}

bool PhysicsWorld::RemoveParticle(Particle* p)
{
    auto it = std::find(m_particles.begin(), m_particles.end(), p);
    if (it == m_particles.end())
        return false;
    m_particles.erase(it);
    --p->m_worldRegistrations;
    return true;
}

void PhysicsWorld::AddConstraint(Constraint* c)
{
    m_constraints.push_back(c);
    ++c->m_worldRegistrations;
}

void PhysicsWorld::RemoveConstraint(Constraint* c)
{
    const auto removed = m_constraints.remove(c);
    c->m_worldRegistrations -= static_cast<int>(removed);
}

void PhysicsWorld::AddForce(Force* f)
{
    m_forces.push_back(f);
}

void PhysicsWorld::RemoveForce(Force* f)
{
    m_forces.remove(f);
}

void PhysicsWorld::Step(Fixed dt)
{
    IntegrateParticles(dt);
    RelaxConstraints();
    ApplyForces();
}

void PhysicsWorld::IntegrateParticles(Fixed dt)
{
    for (Particle* p : m_particles)
        p->Integrate(dt);
}

void PhysicsWorld::RelaxConstraints()
{
    // Each pass relaxes the constraints in order. A stick whose next constraint is a stick on
    // other particles is solved together with it: neither sees the other's moves, and the
    // draws keep their order.
    bool solvedAny;
    do
    {
        solvedAny = false;
        for (auto it = m_constraints.begin(); it != m_constraints.end(); ++it)
        {
            Constraint* c = *it;
            if (!c->BeginRelax())
                continue;
            solvedAny = true;
            Particle *a1, *a2, *b1, *b2;
            Fixed restA, restB;
            if (std::next(it) == m_constraints.end() || !c->StickOf(a1, a2, restA))
            {
                c->Solve();
                continue;
            }
            Constraint* next = *++it;
            if (!next->BeginRelax())
                c->Solve();
            else if (next->StickOf(b1, b2, restB) && a1 != b1 && a1 != b2 && a2 != b1 && a2 != b2)
                StickConstraint::SolveStickPair(*a1, *a2, restA, *b1, *b2, restB);
            else
                c->Solve(), next->Solve();
        }
    } while (solvedAny);
    for (Constraint* c : m_constraints)
        c->remaining = c->iterations;
}

void PhysicsWorld::ApplyForces()
{
    for (Force* f : m_forces)
        f->Apply(m_particles);
}

void PhysicsWorld::ApplyForcesTo(const std::vector<Particle*>& particles)
{
    for (Force* f : m_forces)
        f->ApplyTo(particles);
}

void PhysicsWorld::ApplyForce(const std::vector<Particle*>& particles, const Vector2F& force)
{
    for (Particle* p : particles)
    {
        bool apply = true;
        for (const ForceFilter& filter : m_filters)
            if (filter(p, force)) // an empty filter throws std::bad_function_call
                apply = false;
        if (apply)
            p->AddForce(force);
    }
}

void PhysicsWorld::ClearForces(const std::vector<Particle*>& particles)
{
    for (Particle* p : particles)
        p->SetAcceleration(Vector2F());
}
