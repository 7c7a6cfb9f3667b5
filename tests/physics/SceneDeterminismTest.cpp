// The reference scene settles and gives bit-identical states run after run and build after build.
#include "scenes/TerrainScene.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace
{
// Hash of the 40-body scene after 750 steps, when every body has come to rest. The same
// constant is checked by every compiler and build type (scripts/determinism.sh); a change here
// is a change of the simulation.
constexpr uint64_t GoldenHash = 0x3f49636e28ec8dc3ull;
constexpr int GoldenBodies = 40;
constexpr int GoldenSteps = 750;

uint64_t RunScene(int bodies, int steps, int* atRest = nullptr)
{
    scenes::TerrainScene scene(bodies);
    for (int i = 0; i < steps; ++i)
        scene.Step();
    if (atRest)
        *atRest = scene.CountAtRest();
    return scene.Hash();
}
} // namespace

TEST(PhysicsScene, CrowdedSceneKeepsItsPinnedHash)
{
    // 100 bodies piled two or three deep never settle completely; 300 pile up against the ledge
    // and keep each other moving (the benchmark's scenes). The hash after 300 steps pins every
    // contact, separation and wake decision along the way.
    const struct
    {
        int bodies;
        uint64_t hash;
    } cases[] = {{100, 0xe1d90fe39b25bbbdull}, {300, 0xa14665ea89884074ull}};
    for (const auto& c : cases)
        EXPECT_EQ(RunScene(c.bodies, 300), c.hash) << c.bodies << " bodies";
}

TEST(PhysicsScene, TwoRunsGiveIdenticalRawState)
{
    // A crowded scene that never fully settles exercises stacking and waking.
    EXPECT_EQ(RunScene(100, 200), RunScene(100, 200));
}

TEST(PhysicsScene, GoldenHashAfterSettling)
{
    int atRest = 0;
    const uint64_t hash = RunScene(GoldenBodies, GoldenSteps, &atRest);
    std::printf("scene hash 0x%016llx, %d of %d at rest\n", static_cast<unsigned long long>(hash),
                atRest, GoldenBodies);
    EXPECT_EQ(hash, GoldenHash);
}

TEST(PhysicsScene, BodiesComeToRestOnTheTerrain)
{
    scenes::TerrainScene scene(GoldenBodies);
    for (int i = 0; i < GoldenSteps; ++i)
        scene.Step();
    EXPECT_EQ(scene.CountAtRest(), GoldenBodies);
    // Every body stays inside the bowl, above the ground.
    for (const auto& body : scene.Bodies())
    {
        const Vector2F p = body->GetPosition();
        EXPECT_GE(p.x, Fixed(0));
        EXPECT_LT(p.x, Fixed(1024));
        EXPECT_LT(p.y, Fixed(scenes::GroundTop(p.x.ToInt())));
    }
}
