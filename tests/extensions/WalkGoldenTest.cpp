// The golden trace of a hero's walk: 300 steps over the floor, up the 20-degree ramp, along
// the plateau, a jump at the cliff and a landing below. The same raw positions come out of
// every compiler and build type (scripts/determinism.sh); a change here is a change of the
// simulation.
#include "ExtensionTestSupport.h"
#include "WalkingScenes.h"
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "physics/Particle.h"
#include "scenes/ExtensionScene.h"

#include <cstdio>

using namespace ExtensionTest;

namespace
{
constexpr uint64_t GoldenTrace = 0x3b3f1d7d51de6a4aull;
constexpr int GoldenSteps = 300;

class WalkGolden : public ExtensionFixture
{
protected:
    // FNV-1a over the hero's raw particle positions and its state after every step; the states
    // it went through, in order, without repeats.
    uint64_t Walk(std::vector<int>& states)
    {
        scenes::ExtensionScene scene;
        walking::AddCourse(scene);
        Object* hero = scene.Add("hero", Vector2F(460, 560));
        scene.Start();
        const auto& walker = *hero->GetExtension<WalkingExtension>();
        uint64_t h = 1469598103934665603ull;
        const auto mix = [&h](uint64_t v)
        {
            for (int i = 0; i < 8; ++i)
            {
                h ^= (v >> (8 * i)) & 0xff;
                h *= 1099511628211ull;
            }
        };
        for (int step = 0; step < GoldenSteps; ++step)
        {
            scene.Step();
            for (const Particle* p : hero->GetModel()->GetParticles())
                mix(p->GetPosition().x.GetRaw()), mix(p->GetPosition().y.GetRaw());
            mix(static_cast<uint64_t>(walker.GetState()));
            if (states.empty() || states.back() != walker.GetState())
                states.push_back(walker.GetState());
        }
        return h;
    }
};
} // namespace

TEST_F(WalkGolden, ThreeHundredStepsOverSlopesACliffAndALanding)
{
    std::vector<int> states;
    const uint64_t trace = Walk(states);
    std::printf("walk trace hash 0x%016llx\n", static_cast<unsigned long long>(trace));
    // Falls in, rises, walks up and along, jumps at the cliff, falls, lands, rises, walks.
    const std::vector<int> expected = {WES_Falling, WES_Rise, WES_Walking, WES_Jumping,
                                       WES_Falling, WES_Rise, WES_Walking};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(trace, GoldenTrace);
}

TEST_F(WalkGolden, TwoRunsGiveTheSameTrace)
{
    std::vector<int> first, second;
    EXPECT_EQ(Walk(first), Walk(second));
}
