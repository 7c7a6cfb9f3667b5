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

uint64_t RunScene(int bodies, int steps, int* atRest = nullptr,
                  const scenes::Ground& ground = scenes::Bowl())
{
    scenes::TerrainScene scene(bodies, ground);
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
    // and keep each other moving (the benchmark's scenes), on the bowl and on the plain ground.
    // The hash after 300 steps pins every contact, separation and wake decision along the way.
    const struct
    {
        const scenes::Ground& ground;
        int bodies;
        uint64_t hash;
    } cases[] = {{scenes::Bowl(), 100, 0x10b6b49b97c32b58ull},
                 {scenes::Bowl(), 300, 0x089fe8b78047d087ull},
                 {scenes::Plain(), 100, 0x288bccee1f65e723ull},
                 {scenes::Plain(), 300, 0x69b6371ee1559feaull}};
    for (const auto& c : cases)
        EXPECT_EQ(RunScene(c.bodies, 300, nullptr, c.ground), c.hash)
            << c.ground.name << ", " << c.bodies << " bodies";
}

TEST(PhysicsScene, PlainGroundKeepsEveryBodyOutOfItsCorners)
{
    // The plain ground's filled corner: once 500 bodies are down (none higher than the ramp's
    // top, y 440) no step lifts one above y 400, as the contact search's way out of a
    // floor-and-wall corner would walk it up the wall (without the fill one goes at step 201); at
    // the end each stands between the walls and above the ground.
    scenes::TerrainScene scene(500, scenes::Plain());
    for (int step = 0; step < 300; ++step)
    {
        scene.Step();
        if (step < 100)
            continue;
        for (const auto& body : scene.Bodies())
            ASSERT_GT(body->GetPosition().y, Fixed(400)) << "step " << step;
    }
    for (const auto& body : scene.Bodies())
    {
        const Vector2F p = body->GetPosition();
        ASSERT_GE(p.x, Fixed(0));
        ASSERT_LT(p.x, Fixed(1024));
        EXPECT_LT(p.y, Fixed(scenes::PlainGroundTop(p.x.ToInt())));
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
