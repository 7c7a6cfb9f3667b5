// The emitting spawn policies and the emission point: Root bursts, jitter and autoflip, the
// Static particle, fading after Stop, Telekenesis, and offsets turned with the owner.
#include "FXTestSupport.h"
#include "fxengine/FXTypes.h"
#include "object/Object.h"

#include <cmath>

using namespace FXTest;

namespace
{
// Checks when, where and how many particles the spawn policies emit, and how an effect ends. Each
// test writes an effect, spawns it and counts or reads particles after a known number of steps, by
// default 1/30 s long. Spawning only creates the effect; its particles come with the steps. They
// are kept in order of birth, so index 0 is the oldest, and several tests use this to tell
// particles born before and after a change.
class SpawnPolicyTest : public FXFixture
{
};
} // namespace

TEST_F(SpawnPolicyTest, EmissionOffsetsTurnWithTheOwner)
{
    WriteEffect("mark", EffectText("Static", "offset = { 10, 0 }, Particles = " + Particle()));
    struct Case
    {
        int fx, fy;
        bool flipped;
        Vector2 expected;
    };
    // The offset (10, 0) is first turned to the owner's facing and then mirrored in x if the owner
    // is flipped. Facing (0, -1) gives (0, -10) and so (100, 90); facing (-1, 0) and flipped gives
    // -10, mirrored to +10, and so (110, 100).
    const Case cases[] = {
        {1, 0, false, {110, 100}}, {0, -1, false, {100, 90}}, {0, 1, false, {100, 110}},
        {1, 0, true, {90, 100}},   {-1, 0, false, {90, 100}}, {-1, 0, true, {110, 100}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fx << "," << c.fy << (c.flipped ? " flipped" : ""));
        Object* owner = MakeObject(100, 100);
        owner->ForceFacing(Vector2F(c.fx, c.fy));
        owner->SetFlipped(c.flipped);
        FXHandle h = SpawnOn("mark", owner);
        Steps(1);
        ASSERT_EQ(ParticleCount(h), 1u);
        EXPECT_NEAR(ParticleOf(h).GetPosition().x, c.expected.x, 1e-4);
        EXPECT_NEAR(ParticleOf(h).GetPosition().y, c.expected.y, 1e-4);
        // Flipping mirrors the offset but not the facing: the flipped cases expect the owner's
        // facing unchanged.
        EXPECT_NEAR(ParticleOf(h).GetFacing().x, float(c.fx), 1e-6) << "the owner's facing";
        RemoveObject(owner);
    }
    // A free effect: position + offset, its own facing.
    FXHandle free = Spawn("mark", Vector2(5, 5));
    Steps(1);
    EXPECT_EQ(ParticleOf(free).GetPosition(), Vector2(15, 5));
}

TEST_F(SpawnPolicyTest, RootBurstTiming)
{
    struct Case
    {
        const char* name;
        const char* keys;
        float dt;
        int steps;
        size_t particles;
    };
    // Without a rate there is a single burst. In every_other, 8 steps of 0.25 s make 2 s: the
    // first burst and 2 / 0.5 = 4 more. A rate shorter than the step fires once per step and does
    // not catch up, so faster_than_steps gives 4 * 2 = 8. Without spawn_number nothing comes out,
    // and a huge number is cut to 1024.
    const Case cases[] = {
        {"once", "spawn_number = 5", 1.0f / 30.0f, 10, 5},
        {"every_other", "spawn_number = 1, spawn_rate = 0.5", 0.25f, 8, 5},
        {"faster_than_steps", "spawn_number = 2, spawn_rate = 0.1", 0.5f, 4, 8},
        {"no_number", "spawn_rate = 0.1", 0.25f, 4, 0},
        {"capped", "spawn_number = 100000", 0.25f, 1, 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteEffect(c.name,
                    EffectText("Spark", std::string(c.keys) + ", Particles = " + Particle()));
        FXHandle h = Spawn(c.name);
        Steps(c.steps, c.dt);
        EXPECT_EQ(ParticleCount(h), c.particles);
        h.Stop(false);
    }
}

TEST_F(SpawnPolicyTest, JitterKeepsParticlesInItsSquare)
{
    WriteEffect("exact", EffectText("Spark", "spawn_number = 20, Particles = " + Particle()));
    WriteEffect("jitter",
                EffectText("Spark", "spawn_number = 200, jitter = 10, Particles = " + Particle()));
    FXHandle exact = Spawn("exact", Vector2(50, 60));
    FXHandle jitter = Spawn("jitter", Vector2(50, 60));
    Steps(1);
    for (const ParticlePtr& p : exact.Get()->GetParticles())
        EXPECT_EQ(p->GetPosition(), Vector2(50, 60));
    float spread = 0;
    for (const ParticlePtr& p : jitter.Get()->GetParticles())
    {
        // The jitter applies to each axis by itself, so the area is a square: x from 40 to 60 and
        // y from 50 to 70.
        EXPECT_LE(std::fabs(p->GetPosition().x - 50), 10.0f);
        EXPECT_LE(std::fabs(p->GetPosition().y - 60), 10.0f);
        spread = std::max(spread, std::fabs(p->GetPosition().x - 50));
    }
    // Shows that the jitter really uses its range. If the draws are spread evenly, the chance that
    // all 200 stay within 8 of 10 is 0.8 to the power of 200, practically nil.
    EXPECT_GT(spread, 8.0f);
}

TEST_F(SpawnPolicyTest, AutoflipMirrorsNewParticlesOfAFlippedOwner)
{
    // A rate shorter than a step gives one new particle each step, so the flip below falls exactly
    // between particle 0 and particle 1.
    WriteEffect("flip", EffectText("Spark", "spawn_number = 1, spawn_rate = 0.01, Particles = " +
                                                Particle("scale = { 2, 3 }")));
    WriteEffect("noflip", EffectText("Spark", "autoflip = false, spawn_number = 1, "
                                              "spawn_rate = 0.01, Particles = " +
                                                  Particle("scale = { 2, 3 }")));
    Object* owner = MakeObject();
    FXHandle flip = SpawnOn("flip", owner);
    FXHandle noflip = SpawnOn("noflip", owner);
    Steps(1);
    owner->SetFlipped(true);
    Steps(1);
    EXPECT_EQ(ParticleOf(flip, 0).GetScale(), Vector2(2, 3)) << "spawned before the flip";
    EXPECT_EQ(ParticleOf(flip, 1).GetScale(), Vector2(-2, 3));
    EXPECT_EQ(ParticleOf(noflip, 1).GetScale(), Vector2(2, 3));
}

TEST_F(SpawnPolicyTest, StaticPlacesItsOneParticleAtTheFirstStep)
{
    WriteEffect("static", EffectText("Static", "Particles = " + Particle("life = 1.0")));
    FXHandle before = Spawn("static", Vector2(3, 4));
    FXHandle after = Spawn("static", Vector2(3, 4));
    // The policy keeps this colour until it makes its particle, so it has to be set before the
    // first step. Set afterwards, as for the other handle, it does not reach the particle, which
    // stays white.
    before.GetSpawnPolicy<StaticSpawnPolicy>()->SetParticleModulate(Colour(10, 20, 30, 40));
    EXPECT_EQ(ParticleCount(before), 0u);
    Steps(1);
    after.GetSpawnPolicy<StaticSpawnPolicy>()->SetParticleModulate(Colour(10, 20, 30, 40));
    ASSERT_EQ(ParticleCount(before), 1u);
    EXPECT_EQ(ParticleOf(before).GetModulate(), Colour(10, 20, 30, 40));
    EXPECT_EQ(ParticleOf(after).GetModulate(), Colour(255, 255, 255, 255));
    EXPECT_EQ(ParticleOf(before).GetPosition(), Vector2(3, 4));
    Steps(30);
    EXPECT_EQ(ParticleCount(before), 0u) << "the particle lived 1 s";
    EXPECT_TRUE(before.IsValid()) << "the effect lives on";
    // The effect does not replace its expired particle, even though it is still alive.
    Steps(10);
    EXPECT_EQ(ParticleCount(before), 0u);
}

TEST_F(SpawnPolicyTest, StopFadesTheParticlesOut)
{
    WriteEffect("full", EffectText("Static", "Particles = " + Particle()));
    WriteEffect("half",
                EffectText("Static", "Particles = " + Particle("modulate = {255, 255, 255, 128}")));
    WriteEffect("root", EffectText("Spark", "spawn_number = 3, Particles = " + Particle()));
    FXHandle full = Spawn("full");
    FXHandle half = Spawn("half");
    FXHandle root = Spawn("root");
    Steps(1);
    full.Stop(true);
    half.Stop(true);
    root.Stop(true);
    // The fade runs at one pace for all and not over one fixed time: alpha 128 is gone between
    // step 20 and step 30, while 255 needs more than 30.
    Steps(20);
    EXPECT_GT(ParticleOf(half).GetModulate().a, 0);
    Steps(10);
    EXPECT_EQ(ParticleOf(half).GetModulate().a, 0) << "128 is gone after about 1 s";
    EXPECT_GT(ParticleOf(full).GetModulate().a, 0);
    // This makes 58 steps, just under 2 s: the full particle has faded but the effect still
    // exists, so it can be read. Three more steps pass 2 s and the effect is gone.
    Steps(28);
    ASSERT_TRUE(full.IsValid());
    EXPECT_EQ(ParticleOf(full).GetModulate().a, 0);
    EXPECT_EQ(ParticleOf(half).GetModulate().a, 0) << "stays at 0";
    EXPECT_EQ(ParticleOf(root, 2).GetModulate().a, 0);
    // Only alpha fades; the colour itself is left as it was.
    EXPECT_EQ(ParticleOf(full).GetModulate().r, 255);
    Steps(3);
    EXPECT_FALSE(full.IsValid());
}

TEST_F(SpawnPolicyTest, SpawnLifeEndsSpawningOnly)
{
    WriteEffect("short_spawn",
                EffectText("Spark", "life = 10, spawn_life = 0.09, spawn_number = 1, "
                                    "spawn_rate = 0.01, speed = 1, Particles = " +
                                        Particle()));
    FXHandle h = Spawn("short_spawn");
    Steps(10);
    // Steps end at about 0.033, 0.067 and 0.1 s. The first two lie within spawn_life = 0.09 and
    // give a particle each; the third is past it.
    EXPECT_EQ(ParticleCount(h), 2u);
    EXPECT_FALSE(h.Get()->IsSpawning());
    const Vector2 p = ParticleOf(h).GetPosition();
    Steps(1);
    EXPECT_NE(ParticleOf(h).GetPosition(), p) << "the pattern keeps running";
}

TEST_F(SpawnPolicyTest, EndlessLives)
{
    WriteEffect("no_life", EffectText("Spark", "Particles = " + Particle()));
    WriteEffect("zero_life", EffectText("Spark", "life = 0, Particles = " + Particle()));
    FXHandle a = Spawn("no_life");
    FXHandle b = Spawn("zero_life");
    // 3000 steps are 100 s. A missing life and a life of 0 both mean endless, and the effects stay
    // valid although they have no spawn_number and so no particles.
    Steps(3000);
    EXPECT_TRUE(a.IsValid());
    EXPECT_TRUE(b.IsValid());
}

TEST_F(SpawnPolicyTest, TelekenesisSpawnsEveryFewStepsAndGrows)
{
    WriteEffect("tele", EffectText("Telekenesis",
                                   "Particles = " + Particle() +
                                       ", Telekenesis = { spawn_time = 0.95, spawn_delta = 3, "
                                       "scaling_factor = 2, initial_scale = { 0.5, 0.25 }, "
                                       "modulate = { 1, 2, 3, 4 } }"));
    WriteEffect("tele_off", EffectText("Telekenesis", "Particles = " + Particle()));
    FXHandle h = Spawn("tele");
    FXHandle off = Spawn("tele_off");
    // A spawn_delta of 3 counts steps: particles are born at steps 1, 4 and 7.
    const size_t expected[] = {1, 1, 1, 2, 2, 2, 3};
    for (size_t step = 0; step < 7; ++step)
    {
        Steps(1);
        EXPECT_EQ(ParticleCount(h), expected[step]) << "step " << step + 1;
    }
    // scaling_factor doubles the scale every step after birth. The oldest has seen six such steps,
    // 2^6 = 64, while the one born in step 7 still has its initial scale.
    EXPECT_EQ(ParticleOf(h, 0).GetScale(), Vector2(0.5f * 64, 0.25f * 64));
    EXPECT_EQ(ParticleOf(h, 2).GetScale(), Vector2(0.5f, 0.25f));
    EXPECT_EQ(ParticleOf(h, 2).GetModulate(), Colour(1, 2, 3, 4));
    const Vector2 facing = ParticleOf(h, 1).GetFacing();
    EXPECT_NEAR(facing.x * facing.x + facing.y * facing.y, 1.0f, 1e-5);
    Steps(40);
    // spawn_time = 0.95 s is 28.5 steps. The birth at step 28 is the last, as the next would fall
    // on step 31, so (28 - 1) / 3 + 1 = 10.
    EXPECT_EQ(ParticleCount(h), 10u) << "steps 1, 4, ..., 28 while the second lasts";
    // Without a Telekenesis table of its own the effect emits nothing.
    EXPECT_EQ(ParticleCount(off), 0u);
}
