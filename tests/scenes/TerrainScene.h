// Reference scene shared by the physics tests and benchmarks: round bodies dropped into a
// terrain bowl, stepped the way the game's simulation steps them, until they come to rest.
#pragma once

#include "physics/Constraint.h"
#include "physics/Contact.h"
#include "physics/Force.h"
#include "physics/MaskQueries.h"
#include "physics/Model.h"
#include "physics/ModelCollision.h"
#include "physics/Particle.h"
#include "physics/PhysicsWorld.h"
#include "physics/PixelCollision.h"
#include "util/Random.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace scenes
{
// Scene constants: body radius and the bowl, in world units; the step is the game's 1/30 s.
inline constexpr int BodyRadius = 8;
inline const Fixed StepLength = Fixed(1.0 / 30.0);

// Ground top at world column x: flat at 600 between 200 and 824, rising to 500 at the walls.
inline int GroundTop(int x)
{
    const int fromMiddle = x > 512 ? x - 512 : 512 - x;
    return 600 - (fromMiddle > 312 ? fromMiddle - 312 : 0) / 2;
}

// A circle of the body radius, centred on its shape's position.
inline void FillCircleMask(PixelCollision& shape, int radius)
{
    const int size = radius * 2;
    shape.SetOffset(Vector2F(-radius, -radius));
    shape.SetSize(size, size);
    BitMask& m = *shape.GetMask();
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col)
        {
            const int dx = 2 * col + 1 - size, dy = 2 * row + 1 - size;
            m.Put(col, row, dx * dx + dy * dy <= size * size);
        }
}

// The level terrain: the bowl, side walls, and a ledge that bodies pile against.
inline void BuildTerrain(PixelCollision& terrain)
{
    terrain.ResetLevelMask();
    BitMask& m = *terrain.GetMask();
    for (int col = 0; col < m.GetWidth(); ++col)
    {
        const int x = col - 50;
        const bool wall = x < 0 || x >= 1024;
        const bool ledge = x >= 600 && x < 616;
        const int top = wall ? 0 : ledge ? GroundTop(x) - 40 : GroundTop(x);
        for (int row = std::max(top + 200, 0); row < m.GetHeight(); ++row)
            m.Put(col, row, true);
    }
}

class TerrainScene
{
public:
    // Rows of 40 bodies from y = 100 upward, each row shifted a little.
    static std::vector<Vector2F> GridPositions(int bodyCount)
    {
        std::vector<Vector2F> positions;
        for (int i = 0; i < bodyCount; ++i)
        {
            const int row = i / 40, col = i % 40;
            positions.push_back(Vector2F(110 + col * 20 + (row * 7) % 11, 100 - row * 20));
        }
        return positions;
    }

    explicit TerrainScene(int bodyCount) : TerrainScene(GridPositions(bodyCount)) {}

    // The scene seeds and draws from the deterministic generator and makes the physics world
    // if there is none; its end puts back the generator and removes a world it made.
    explicit TerrainScene(const std::vector<Vector2F>& positions)
        : m_gravity(Vector2F(0, 500)), m_savedMode(Random::GetMode()),
          m_ownsWorld(PhysicsWorld::GetInstance() == nullptr)
    {
        {
            RandomModeScope deterministic(true);
            m_savedState = Random::GetSeed("");
        }
        CreatePhysicsWorld();
        m_world = PhysicsWorld::GetInstance();
        m_terrain = PixelCollision::CreateLevelMask();
        BuildTerrain(*m_terrain);
        FillCircleMask(m_source, BodyRadius);
        m_world->AddForce(&m_gravity);
        m_gravity.SetAppliedGravity(m_gravity.GetGravity());
        RandomModeScope scope(true);
        Random::SetSeed("SET RANDOM SEED scene :", Random::kInitialSeed);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const Vector2F at = positions[i];
            auto body = std::make_unique<Model>(static_cast<int>(i) + 1, at);
            body->SetRestitution(Fixed(0.25));
            body->SetStaticFriction(Fixed(0.5));
            body->SetKineticFriction(Fixed(0.3));
            body->ForcePosition(at);
            body->EnablePhysics();
            m_world->AddConstraint(&body->GetConstraint());
            for (Particle* p : body->GetParticles())
                m_world->AddParticle(p);
            m_source.RotateInto(Fixed(1), Fixed(), false, body->GetCollision());
            m_facings.push_back(body->GetFacing());
            m_bodies.push_back(std::move(body));
        }
        m_world->ApplyForces();
    }

    ~TerrainScene()
    {
        for (auto& body : m_bodies)
        {
            m_world->RemoveConstraint(&body->GetConstraint());
            for (Particle* p : body->GetParticles())
                m_world->RemoveParticle(p);
        }
        m_world->RemoveForce(&m_gravity);
        m_bodies.clear();
        if (m_ownsWorld)
            DestroyPhysicsWorld();
        Random::SetMode(1);
        Random::SetSeed("", m_savedState);
        Random::SetMode(m_savedMode);
    }

    // One simulation step: physics, body synchronisation and shape rebuild, collisions, rest.
    void Step()
    {
        RandomModeScope scope(true);
        m_world->Step(StepLength);
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            Model& body = *m_bodies[i];
            body.SyncCollision();
            const Vector2F facing = body.GetFacing();
            if (!(facing == m_facings[i]))
            {
                m_facings[i] = facing;
                m_source.RotateInto(facing.x, facing.y, false, body.GetCollision());
            }
        }
        ResolveCollisions();
        for (auto& body : m_bodies)
            body->UpdateRestState();
        ++m_steps;
    }

    // FNV-1a over every raw coordinate and rest counter.
    uint64_t Hash() const
    {
        uint64_t h = 1469598103934665603ull;
        const auto mix = [&h](uint64_t v)
        {
            for (int i = 0; i < 8; ++i)
            {
                h ^= (v >> (8 * i)) & 0xff;
                h *= 1099511628211ull;
            }
        };
        for (const auto& body : m_bodies)
        {
            for (const Particle* p : body->GetParticles())
            {
                mix(p->GetPosition().x.GetRaw()), mix(p->GetPosition().y.GetRaw());
                mix(p->GetPreviousPosition().x.GetRaw()), mix(p->GetPreviousPosition().y.GetRaw());
            }
            mix(static_cast<uint64_t>(body->GetRestCounter()));
        }
        return h;
    }

    int CountAtRest() const
    {
        return static_cast<int>(std::count_if(m_bodies.begin(), m_bodies.end(),
                                              [](const auto& b) { return b->IsAtRest(); }));
    }
    const std::vector<std::unique_ptr<Model>>& Bodies() const { return m_bodies; }
    const PixelCollision& Terrain() const { return *m_terrain; }
    int Steps() const { return m_steps; }

private:
    struct Endpoint
    {
        int id;
        bool isStart;
        Fixed value;
    };

    void CollideWithTerrain(Model& body)
    {
        if (!body.IsPhysicsEnabled())
            return;
        int count;
        Vector2F point, velocity;
        const bool hit =
            ResolveTerrainCollision(*m_terrain, body, count, point, velocity, StepLength, 0, false);
        body.SetMovableInCollision(false);
        if (hit)
            body.SetSupportDepth(99);
    }

    void CollidePair(Model& a, Model& b)
    {
        const bool movableA = a.IsPhysicsEnabled(), movableB = b.IsPhysicsEnabled();
        if (!movableA && !movableB)
            return;
        if (!movableA && a.GetSupportDepth() < 99)
            a.SetSupportDepth(99);
        if (!movableB && b.GetSupportDepth() < 99)
            b.SetSupportDepth(99);
        const bool awakeA = movableA || a.IsAtRest(), awakeB = movableB || b.IsAtRest();
        int count;
        Vector2F point, velocity;
        bool hit;
        if (!awakeA)
            hit = ResolveTerrainCollision(a.GetCollision(), b, count, point, velocity, StepLength,
                                          0, false);
        else if (awakeB)
            hit = ResolveModelCollision(a, b, count, point, velocity, StepLength, 0, false);
        else
            hit = ResolveTerrainCollision(b.GetCollision(), a, count, point, velocity, StepLength,
                                          0, false);
        a.SetMovableInCollision(false);
        b.SetMovableInCollision(false);
        if (hit)
        {
            if (awakeA && awakeB)
                a.AddContact(b), b.AddContact(a);
            const int da = a.GetSupportDepth(), db = b.GetSupportDepth();
            a.SetSupportDepth(std::min(99, std::max(da + 1, db)));
            b.SetSupportDepth(std::min(99, std::max(db + 1, da)));
        }
        else if (awakeA && awakeB && ModelsOverlapBounds(a, b))
            a.AddContact(b), b.AddContact(a);
    }

    // The sweep against gravity over the bodies' vertical extents.
    void ResolveCollisions()
    {
        const bool negate = m_gravity.GetAppliedGravity().y > Fixed();
        BuildEndpoints(negate);
        m_open.clear();
        for (const Endpoint& e : m_endpoints)
        {
            if (!e.isStart)
            {
                m_open.Remove(e.id);
                continue;
            }
            Model& body = *m_bodies[e.id];
            CollideWithTerrain(body);
            Fixed l1, r1;
            Extent(body, l1, r1);
            // Only the pair being resolved moves, so the open bodies not yet tested keep their
            // extents during the walk: the overlapping ones can be picked out first.
            m_candidates.resize(m_open.ids.size());
            size_t found = 0;
            for (size_t k = 0; k < m_open.ids.size(); ++k)
            {
                m_candidates[found] = k;
                found += size_t(r1 >= m_open.left[k]) & size_t(m_open.right[k] >= l1);
            }
            m_candidates.resize(found);
            for (size_t k : m_candidates)
            {
                const int other = m_open.ids[k];
                CollidePair(*m_bodies[std::min(e.id, other)], *m_bodies[std::max(e.id, other)]);
                Extent(*m_bodies[other], m_open.left[k], m_open.right[k]);
            }
            m_open.ids.push_back(e.id);
            m_open.left.push_back(Fixed());
            m_open.right.push_back(Fixed());
            Extent(body, m_open.left.back(), m_open.right.back());
            if (body.GetSupportDepth() != 0)
                body.SetSupportDepth(100);
        }
    }

    static void Extent(const Model& m, Fixed& left, Fixed& right)
    {
        const BitMask& mask = *m.GetCollision().GetMask();
        left = m.GetCollision().position.x + mask.origin.x;
        right = left + Fixed(mask.GetWidth());
    }

    // Start and end of every body's vertical extent (negated under downward gravity), sorted
    // by value, starts before ends, then by id. Bodies move little between steps, so last
    // step's order is updated in place and insertion-sorted; the order is total, so the result
    // is the one a full sort gives.
    void BuildEndpoints(bool negate)
    {
        const size_t before = m_endpoints.size();
        m_extentTop.assign(m_bodies.size(), Fixed());
        m_extentBottom.assign(m_bodies.size(), Fixed());
        size_t swept = 0;
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            Model& body = *m_bodies[i];
            const BitMask& mask = *body.GetCollision().GetMask();
            const Fixed top = body.GetCollision().position.y + mask.origin.y;
            const Fixed bottom = top + Fixed(mask.GetHeight());
            m_extentTop[i] = top;
            m_extentBottom[i] = bottom;
            if (!(bottom > top))
                continue;
            ++swept;
            body.SetSupportDepth(0);
        }
        const auto valueOf = [&](int id, bool isStart)
        {
            if (negate)
                return isStart ? -m_extentBottom[id] : -m_extentTop[id];
            return isStart ? m_extentTop[id] : m_extentBottom[id];
        };
        bool reuse = before == 2 * swept;
        for (size_t k = 0; reuse && k < m_endpoints.size(); ++k)
            reuse = m_endpoints[k].id < static_cast<int>(m_bodies.size()) &&
                    m_extentBottom[m_endpoints[k].id] > m_extentTop[m_endpoints[k].id];
        if (reuse)
            for (Endpoint& e : m_endpoints)
                e.value = valueOf(e.id, e.isStart);
        else
        {
            m_endpoints.clear();
            for (size_t i = 0; i < m_bodies.size(); ++i)
            {
                const int id = static_cast<int>(i);
                if (!(m_extentBottom[i] > m_extentTop[i]))
                    continue;
                m_endpoints.push_back({id, true, valueOf(id, true)});
                m_endpoints.push_back({id, false, valueOf(id, false)});
            }
        }
        const auto precedes = [](const Endpoint& a, const Endpoint& b)
        {
            if (a.value != b.value)
                return a.value < b.value;
            if (a.isStart != b.isStart)
                return a.isStart;
            return a.id < b.id;
        };
        if (!reuse)
        {
            std::sort(m_endpoints.begin(), m_endpoints.end(), precedes);
            return;
        }
        for (size_t k = 1; k < m_endpoints.size(); ++k)
        {
            const Endpoint e = m_endpoints[k];
            size_t j = k;
            for (; j > 0 && precedes(e, m_endpoints[j - 1]); --j)
                m_endpoints[j] = m_endpoints[j - 1];
            m_endpoints[j] = e;
        }
    }

    GravityForce m_gravity;
    PhysicsWorld* m_world = nullptr;
    std::unique_ptr<PixelCollision> m_terrain;
    PixelCollision m_source;
    std::vector<std::unique_ptr<Model>> m_bodies;
    std::vector<Vector2F> m_facings;
    // The open bodies in the order they were opened, with their horizontal extents as they are
    // now (a body's extent changes only when one of its collisions moves it).
    struct OpenList
    {
        std::vector<int> ids;
        std::vector<Fixed> left, right;
        void clear() { ids.clear(), left.clear(), right.clear(); }
        void Remove(int id)
        {
            const auto k = std::find(ids.begin(), ids.end(), id) - ids.begin();
            ids.erase(ids.begin() + k), left.erase(left.begin() + k),
                right.erase(right.begin() + k);
        }
    };

    std::vector<Endpoint> m_endpoints;
    OpenList m_open;
    std::vector<size_t> m_candidates;
    std::vector<Fixed> m_extentTop, m_extentBottom;
    int m_steps = 0;
    std::uint8_t m_savedMode;
    unsigned m_savedState = 0;
    bool m_ownsWorld;
};
} // namespace scenes
