// The reference scene settles and gives bit-identical states run after run and build after build.
#include "physics/MaskQueries.h"
#include "scenes/PlainScene.h"
#include "scenes/TerrainScene.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace
{
// Hash of the 40-body scene after 750 steps, when every body has come to rest. The same
// constant is checked by every compiler and build type (scripts/determinism.sh); a change here
// is a change of the simulation.
constexpr uint64_t GoldenHash = 0x03f58878c9d16867ull;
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
    } cases[] = {{100, 0x10b6b49b97c32b58ull}, {300, 0x089fe8b78047d087ull}};
    for (const auto& c : cases)
        EXPECT_EQ(RunScene(c.bodies, 300), c.hash) << c.bodies << " bodies";
}

TEST(PhysicsScene, PlainSceneKeepsItsPinnedHashAndEveryBody)
{
    // The benchmark's other ground: a floor, walls, a ramp and a filled corner. After 300 steps
    // every body stands between the walls, above the ground and below the terrain's top (none
    // was walked up a wall out of a corner).
    const struct
    {
        int bodies;
        uint64_t hash;
    } cases[] = {{100, 0x288bccee1f65e723ull}, {300, 0x69b6371ee1559feaull}};
    for (const auto& c : cases)
    {
        scenes::TerrainScene scene(c.bodies, scenes::Plain());
        for (int i = 0; i < 300; ++i)
            scene.Step();
        EXPECT_EQ(scene.Hash(), c.hash) << c.bodies << " bodies";
        for (const auto& body : scene.Bodies())
        {
            const Vector2F p = body->GetPosition();
            ASSERT_GE(p.x, Fixed(0)) << c.bodies << " bodies";
            ASSERT_LT(p.x, Fixed(1024)) << c.bodies << " bodies";
            EXPECT_LT(p.y, Fixed(scenes::PlainGroundTop(p.x.ToInt()))) << c.bodies << " bodies";
            EXPECT_GT(p.y, Fixed(-200)) << c.bodies << " bodies";
        }
    }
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

TEST(PhysicsScene, NoBodyEndsAStepBuriedInTheGround)
{
    // A small pile on the floor: its bodies push each other about after their own contacts
    // with the ground, down into it too. No step may end with a body's centre in the ground.
    const std::vector<std::vector<Vector2F>> piles = {
        {Vector2F(300, 584), Vector2F(309, 576), Vector2F(318, 592)},
        {Vector2F(316, 590), Vector2F(316, 592), Vector2F(317, 569)},
        {Vector2F(313, 590), Vector2F(302, 585), Vector2F(305, 590), Vector2F(310, 583)},
    };
    for (size_t k = 0; k < piles.size(); ++k)
    {
        scenes::TerrainScene scene(piles[k]);
        for (int step = 0; step < 40; ++step)
        {
            scene.Step();
            for (const auto& body : scene.Bodies())
                ASSERT_FALSE(scene.Terrain().GetMask() &&
                             MaskBitAtPoint(*scene.Terrain().GetMask(), scene.Terrain().position,
                                            body->GetPosition()))
                    << "pile " << k << ", step " << step;
        }
    }
}
