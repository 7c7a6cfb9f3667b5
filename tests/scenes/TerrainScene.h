// Reference scene shared by the physics tests and benchmarks: round bodies dropped onto a
// ground, stepped the way the game's simulation steps them (the physics world's step, the
// bodies' shapes, the physics library's collision sweep), until they come to rest. The ground is
// the terrain bowl below unless a scene is handed another (scenes/PlainScene.h: a floor, two walls
// and a ramp).
#pragma once

#include "physics/BodySweep.h"
#include "physics/Constraint.h"
#include "physics/Force.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "physics/PhysicsWorld.h"
#include "physics/PixelCollision.h"
#include "physics/SweepRules.h"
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

// A corner of a convex piece of solid ground, in world units (y grows downward).
struct GroundPoint
{
    int x;
    int y;
};
using GroundPiece = std::vector<GroundPoint>;

// What bodies fall on: how the terrain mask is filled; the surface's height at each column
// between the walls (a body whose centre lies lower, or outside the walls at 0 and 1024, has left
// the scene); the same solid as convex pieces down to the mask's bottom, for an engine that takes
// polygons; and the bodies' restitution and frictions.
struct Ground
{
    const char* name;
    void (*build)(PixelCollision& terrain);
    int (*top)(int x);
    std::vector<GroundPiece> pieces;
    Fixed restitution, staticFriction, kineticFriction;
};

// The bowl: the ground above, as it steps in twos on its slopes, and the same slopes as straight
// pieces that reach a body's width under the flat ground beside them (where two pieces only met,
// a circle that sank past their seam without a continuous pass was pushed out sideways and fell
// through); its walls stand from y 0 down.
inline const Ground& Bowl()
{
    static const Ground bowl{"terrain",
                             BuildTerrain,
                             GroundTop,
                             {{{-50, 0}, {0, 0}, {0, 818}, {-50, 818}},
                              {{0, 500}, {200, 600}, {216, 600}, {216, 818}, {0, 818}},
                              {{200, 600}, {600, 600}, {600, 818}, {200, 818}},
                              {{600, 560}, {616, 560}, {616, 818}, {600, 818}},
                              {{616, 600}, {824, 600}, {824, 818}, {616, 818}},
                              {{808, 600}, {824, 600}, {1024, 500}, {1024, 818}, {808, 818}},
                              {{1024, 0}, {1074, 0}, {1074, 818}, {1024, 818}}},
                             Fixed(0.25),
                             Fixed(0.5),
                             Fixed(0.3)};
    return bowl;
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

    explicit TerrainScene(int bodyCount, const Ground& ground = Bowl())
        : TerrainScene(GridPositions(bodyCount), ground)
    {
    }

    // The scene seeds and draws from the deterministic generator over a physics world of its
    // own; its end puts back the generator.
    explicit TerrainScene(const std::vector<Vector2F>& positions, const Ground& ground = Bowl())
        : m_ground(ground), m_gravity(Vector2F(0, 500)), m_savedMode(Random::GetMode())
    {
        {
            RandomModeScope deterministic(true);
            m_savedState = Random::GetSeed("");
        }
        m_terrain = PixelCollision::CreateLevelMask();
        ground.build(*m_terrain);
        FillCircleMask(m_source, BodyRadius);
        m_world.AddForce(&m_gravity);
        m_gravity.SetAppliedGravity(m_gravity.GetGravity());
        RandomModeScope scope(true);
        Random::SetSeed("SET RANDOM SEED scene :", Random::kInitialSeed);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const Vector2F at = positions[i];
            auto body = std::make_unique<Model>(static_cast<int>(i) + 1, at);
            body->SetRestitution(ground.restitution);
            body->SetStaticFriction(ground.staticFriction);
            body->SetKineticFriction(ground.kineticFriction);
            body->ForcePosition(at);
            body->EnablePhysics();
            m_world.AddConstraint(&body->GetConstraint());
            for (Particle* p : body->GetParticles())
                m_world.AddParticle(p);
            m_source.RotateInto(Fixed(1), Fixed(), false, body->GetCollision());
            m_facings.push_back(body->GetFacing());
            m_bodies.push_back(std::move(body));
        }
        m_world.ApplyForces();
    }

    ~TerrainScene()
    {
        for (auto& body : m_bodies)
        {
            m_world.RemoveConstraint(&body->GetConstraint());
            for (Particle* p : body->GetParticles())
                m_world.RemoveParticle(p);
        }
        m_world.RemoveForce(&m_gravity);
        m_bodies.clear();
        Random::SetMode(1);
        Random::SetSeed("", m_savedState);
        Random::SetMode(m_savedMode);
    }

    // One simulation step: physics, body synchronisation and shape rebuild, collisions, rest.
    void Step()
    {
        RandomModeScope scope(true);
        m_world.Step(StepLength);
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
    const Ground& GetGround() const { return m_ground; }
    int Steps() const { return m_steps; }

private:
    // The physics library's sweep against gravity with the rules of bodies alone.
    void ResolveCollisions()
    {
        m_sweep.Begin(m_gravity.GetAppliedGravity().y > Fixed());
        for (auto& body : m_bodies)
            m_sweep.Add(*body);
        PlainSweepRules rules{{}, *m_terrain, StepLength};
        m_sweep.Run(*m_terrain, StepLength, rules);
    }

    const Ground& m_ground;
    GravityForce m_gravity;
    PhysicsWorld m_world;
    std::unique_ptr<PixelCollision> m_terrain;
    PixelCollision m_source;
    std::vector<std::unique_ptr<Model>> m_bodies;
    std::vector<Vector2F> m_facings;
    BodySweep m_sweep;
    int m_steps = 0;
    std::uint8_t m_savedMode;
    unsigned m_savedState = 0;
};
} // namespace scenes
