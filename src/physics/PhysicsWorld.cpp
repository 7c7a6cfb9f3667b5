// The physics world's step and registration lists.
#include "physics/PhysicsWorld.h"

#include "physics/Constraint.h"
#include "physics/Force.h"
#include "physics/Particle.h"
#include "util/CachePrefetch.h"
#include "util/Log.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

PhysicsWorld::PhysicsWorld()
{
    m_particles.reserve(256);
}

PhysicsWorld::~PhysicsWorld()
{
    // Whatever is still registered outlives the world: forget the registrations.
    for (Particle* p : m_particles)
        if (p)
            p->m_worldRegistrations = 0, p->m_world = nullptr;
    for (Constraint* c : m_constraints)
        if (c)
            c->m_worldRegistrations = 0, c->m_world = nullptr;
}

namespace
{
// The place of the first entry equal to `entry` (registered several times, or being searched).
template <class T> size_t FindEntry(const std::vector<T*>& list, const T* entry)
{
    return static_cast<size_t>(std::find(list.begin(), list.end(), entry) - list.begin());
}

// A particle or constraint is in one world at a time: another world's registration is refused.
template <class T> bool RegisteredElsewhere(const T* entry, const PhysicsWorld* world)
{
    if (!entry->GetWorld() || entry->GetWorld() == world)
        return false;
    Warning("a physics world was given a %s of another world; it stays in its own",
            std::is_same_v<T, Particle> ? "particle" : "constraint");
    return true;
}
} // namespace

void PhysicsWorld::CloseHoles() const
{
    // Each list in order, each entry told its new place.
    const auto close = [](auto& list, size_t& holes)
    {
        if (holes == 0)
            return;
        size_t kept = 0;
        for (auto* entry : list)
            if (entry)
            {
                entry->m_worldSlot = kept;
                list[kept++] = entry;
            }
        list.resize(kept);
        holes = 0;
    };
    close(m_particles, m_particleHoles);
    close(m_constraints, m_constraintHoles);
}

void PhysicsWorld::AddParticle(Particle* p)
{
    if (RegisteredElsewhere(p, this))
        return;
    if (p->m_worldRegistrations == 0)
        p->m_worldSlot = m_particles.size();
    p->m_world = this;
    m_particles.push_back(p);
    ++p->m_worldRegistrations;
}

bool PhysicsWorld::RemoveParticle(Particle* p)
{
    // A particle registered once knows its place; one registered more often (or not at all) is
    // searched for, the first entry going.
    size_t slot = p->m_worldSlot;
    if (p->m_worldRegistrations != 1 || slot >= m_particles.size() || m_particles[slot] != p)
        slot = FindEntry(m_particles, p);
    if (slot == m_particles.size())
        return false;
    m_particles[slot] = nullptr;
    ++m_particleHoles;
    if (--p->m_worldRegistrations == 1)
        p->m_worldSlot = FindEntry(m_particles, p);
    else if (p->m_worldRegistrations == 0)
        p->m_world = nullptr;
    return true;
}

void PhysicsWorld::AddConstraint(Constraint* c)
{
    if (RegisteredElsewhere(c, this))
        return;
    if (c->m_worldRegistrations == 0)
        c->m_worldSlot = m_constraints.size();
    c->m_world = this;
    m_constraints.push_back(c);
    ++c->m_worldRegistrations;
}

void PhysicsWorld::RemoveConstraint(Constraint* c)
{
    const size_t slot = c->m_worldSlot;
    if (c->m_worldRegistrations == 1 && slot < m_constraints.size() && m_constraints[slot] == c)
    {
        m_constraints[slot] = nullptr;
        ++m_constraintHoles;
        c->m_worldRegistrations = 0;
        c->m_world = nullptr;
        return;
    }
    for (Constraint*& entry : m_constraints)
        if (entry == c)
        {
            entry = nullptr;
            ++m_constraintHoles;
            --c->m_worldRegistrations;
        }
    if (c->m_worldRegistrations == 0)
        c->m_world = nullptr;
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
    CloseHoles();
    // The particles are separate blocks, cold at the step's start: each is asked for a few
    // places ahead.
    constexpr size_t kAhead = 4;
    const size_t count = m_particles.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kAhead < count)
            PrefetchBytes(m_particles[i + kAhead], sizeof(Particle));
        m_particles[i]->Integrate(dt);
    }
}

void PhysicsWorld::RelaxConstraints()
{
    // Each pass relaxes the constraints in order. A stick whose next constraint is a stick on
    // other particles is solved together with it: neither sees the other's moves, and the
    // draws keep their order.
    CloseHoles();
    bool solvedAny;
    do
    {
        solvedAny = false;
        const size_t count = m_constraints.size();
        for (size_t i = 0; i < count; ++i)
        {
            Constraint* c = m_constraints[i];
            if (!c->BeginRelax())
                continue;
            solvedAny = true;
            Particle *a1, *a2, *b1, *b2;
            Fixed restA, restB;
            if (i + 1 == count || !c->StickOf(a1, a2, restA))
            {
                c->Solve();
                continue;
            }
            Constraint* next = m_constraints[++i];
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
    CloseHoles();
    for (Force* f : m_forces)
        f->Apply(*this, m_particles);
}

void PhysicsWorld::ApplyForcesTo(const std::vector<Particle*>& particles)
{
    CloseHoles();
    for (Force* f : m_forces)
        f->ApplyTo(*this, particles);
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
