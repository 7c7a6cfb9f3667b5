// The one-shot spawn policies: Explosion and Fountain rings, BobExplosion, Goal and GoalShine.
#include "FXTestSupport.h"
#include "fxengine/FXTypes.h"

#include <cmath>
#include <set>

using namespace FXTest;

namespace
{
// Checks spawn policies that create their particles in one go and then steer them, by comparing
// positions, scales, colours and counts with numbers worked out by hand. Each test writes an
// effect file with small round parameters, spawns it and advances it with Steps, reading particles
// after chosen steps. The first step both creates the particles and moves them once, so values
// expected after one step already contain one change. Where randomness would blur the numbers, the
// parameters remove it, for example with a range of 0 or equal minimum and maximum.
class OneShotPolicyTest : public FXFixture
{
};
} // namespace

TEST_F(OneShotPolicyTest, ExplosionRingSlowsDownAndDarkens)
{
    WriteEffect("boom", EffectText("Explosion", "Particles = " + Particle() +
                                                    ", Explosion = { count = 4, range = 0 }"));
    FXHandle h = Spawn("boom", Vector2(100, 100));
    // Moves per step: 2.0, 1.5, 1.0, 0.5, 0, then 0.3 for ever; particles that start on the
    // emission point leave along (0, 1).
    const float y[] = {102.0f, 103.5f, 104.5f, 105.0f, 105.0f, 105.3f, 105.6f};
    // The running sum of those moves from y = 100: 102, then 103.5, 104.5 and 105, one step at
    // rest, then 0.3 more each step.
    for (float expected : y)
    {
        Steps(1);
        ASSERT_EQ(ParticleCount(h), 4u);
        for (const ParticlePtr& p : h.Get()->GetParticles())
        {
            EXPECT_FLOAT_EQ(p->GetPosition().x, 100.0f);
            EXPECT_NEAR(p->GetPosition().y, expected, 1e-4);
        }
    }
    EXPECT_FLOAT_EQ(h.GetSpawnPolicy<ExplosionSpawnPolicy>()->GetSpeed(), 0.3f);
}

TEST_F(OneShotPolicyTest, ExplosionColourDecay)
{
    WriteEffect("boom", EffectText("Explosion",
                                   "Particles = " + Particle() + ", Explosion = { count = 3 }"));
    FXHandle h = Spawn("boom");
    struct Step
    {
        int step;
        Colour colour;
    };
    // Red loses 5 and green 10 per step. From step 1 to step 25 that is 250 - 24 * 5 = 130 and 245
    // - 24 * 10 = 5; at step 26 green would be -5 and stops at 0. Red reaches 0 at step 51, and
    // step 60 shows that neither wraps round.
    const Step expected[] = {
        {1, Colour(250, 245, 0, 255)}, {25, Colour(130, 5, 0, 255)}, {26, Colour(125, 0, 0, 255)},
        {50, Colour(5, 0, 0, 255)},    {51, Colour(0, 0, 0, 255)},   {60, Colour(0, 0, 0, 255)},
    };
    int done = 0;
    for (const Step& s : expected)
    {
        // The table holds absolute step numbers, so only the difference is run: 24 steps between
        // the first two entries.
        Steps(s.step - done);
        done = s.step;
        EXPECT_EQ(ParticleOf(h).GetModulate(), s.colour) << "step " << s.step;
    }
}

TEST_F(OneShotPolicyTest, ExplosionRingShapeAndTemplates)
{
    WriteEffect("ring", EffectText("Explosion", "Particles = " + Particle("life = 7") +
                                                    ", Particles1 = " + Particle("life = 9") +
                                                    ", Explosion = { count = 64, range = 10, "
                                                    "min_angular_velocity = 1, "
                                                    "max_angular_velocity = 2 }"));
    // Leaves out Particles1 on purpose, so the numbered templates have a gap right at the start.
    WriteEffect("gap", EffectText("Explosion", "Particles = " + Particle("life = 7") +
                                                   ", Particles2 = " + Particle("life = 9") +
                                                   ", Explosion = { count = 20 }"));
    // The counts here test the limits: 1e9 must be cut to 1024, and 0.5 must give no particle at
    // all while the effect itself stays alive.
    WriteEffect("huge", EffectText("Explosion",
                                   "Particles = " + Particle() + ", Explosion = { count = 1e9 }"));
    WriteEffect("tiny", EffectText("Explosion",
                                   "Particles = " + Particle() + ", Explosion = { count = 0.5 }"));
    FXHandle ring = Spawn("ring", Vector2(0, 0));
    FXHandle gap = Spawn("gap");
    FXHandle huge = Spawn("huge");
    FXHandle tiny = Spawn("tiny");
    Steps(1);
    ASSERT_EQ(ParticleCount(ring), 64u);
    std::set<float> lives;
    int quadrants[4] = {};
    for (const ParticlePtr& p : ring.Get()->GetParticles())
    {
        lives.insert(p->GetLife());
        // Placed within the range, then moved outward by 2.
        const Vector2 q = p->GetPosition();
        EXPECT_LE(std::sqrt(q.x * q.x + q.y * q.y), 12.0f + 1e-3f);
        // Bit 0 is set for x >= 0 and bit 1 for y >= 0, so (-3, 4) falls into quadrant 2. An even
        // ring of 64 would put 16 in each; more than 8 leaves room for random placement.
        quadrants[(q.x >= 0 ? 1 : 0) + (q.y >= 0 ? 2 : 0)] += 1;
        EXPECT_GE(p->GetAngularVelocity(), 1.0f);
        EXPECT_LE(p->GetAngularVelocity(), 2.0f);
    }
    // The set has exactly two values only if both templates were used and no particle got another
    // life.
    EXPECT_EQ(lives, (std::set<float>{7.0f, 9.0f}));
    for (int q : quadrants)
        EXPECT_GT(q, 8) << "the ring goes all the way round";
    for (const ParticlePtr& p : gap.Get()->GetParticles())
        EXPECT_EQ(p->GetLife(), 7.0f) << "Particles2 without Particles1 is not read";
    EXPECT_EQ(ParticleCount(huge), 1024u);
    EXPECT_EQ(ParticleCount(tiny), 0u);
    EXPECT_TRUE(tiny.IsValid());
}

TEST_F(OneShotPolicyTest, FountainFrictionAndGravity)
{
    WriteEffect("friction", EffectText("Fountain", "Particles = " + Particle() +
                                                       ", Explosion = { count = 1, range = 0 }"));
    WriteEffect("gravity", EffectText("Fountain", "Particles = " + Particle() +
                                                      ", Explosion = { count = 1, range = 0, "
                                                      "friction = 0, gravity = { 0, 300 }, "
                                                      "initial_impulse = { 3, 0 }, "
                                                      "min_scale = 0.5, max_scale = 0.5 }"));
    FXHandle friction = Spawn("friction", Vector2(10, 10));
    FXHandle gravity = Spawn("gravity", Vector2(10, 10));
    Steps(1);
    // The start velocity 2 loses 50 per second: 2 - 50/30 is about 0.33 after one step.
    EXPECT_NEAR(ParticleOf(friction).GetVelocity().y, 2.0f - 50.0f / 30.0f, 1e-5);
    EXPECT_EQ(ParticleOf(friction).GetVelocity().x, 0.0f);
    // One step multiplies the scale by 0.99; equal minimum and maximum fix the start at 0.5.
    EXPECT_EQ(ParticleOf(gravity).GetScale(), Vector2(0.5f * 0.99f, 0.5f * 0.99f));
    const Vector2 v1 = ParticleOf(gravity).GetVelocity();
    // Gravity adds 300/30 = 10 to the start velocity 2.
    EXPECT_NEAR(v1.y, 12.0f, 1e-4);
    EXPECT_NEAR(v1.x, 3.0f, 1e-5) << "the initial impulse joins the start velocity";
    // Nothing has moved yet, so the velocity worked out in the first step takes effect only in the
    // next one.
    EXPECT_EQ(ParticleOf(gravity).GetPosition(), Vector2(10, 10));
    Steps(1);
    // A second loss of 1.67 from 0.33 would turn the direction round; friction stops at zero
    // instead.
    EXPECT_EQ(ParticleOf(friction).GetVelocity(), Vector2(0, 0));
    EXPECT_NEAR(ParticleOf(gravity).GetVelocity().y, 22.0f, 1e-4);
    // The move uses the 12 from before this step's gravity, not the new 22.
    EXPECT_NEAR(ParticleOf(gravity).GetPosition().y, 10.0f + 12.0f / 30.0f, 1e-4);
}

TEST_F(OneShotPolicyTest, BobExplosionScalesPerStep)
{
    WriteEffect("bob", EffectText("BobExplosion", "Particles = " + Particle() +
                                                      ", BobExplosion = { offset = { 5, -5 }, "
                                                      "start_offset = { 1, 2 }, "
                                                      "scale_x_delta = -0.1, min_scale_x = 0.2, "
                                                      "scale_y_delta = 0.5, min_scale_y = 10 }"));
    FXHandle h = Spawn("bob", Vector2(100, 100));
    Steps(1);
    // Only offset moves the particle: 100 + 5 and 100 - 5. The values of start_offset show up in
    // the scale instead, where 1 - 0.1 gives 0.9 and y stays at 2.
    EXPECT_EQ(ParticleOf(h).GetPosition(), Vector2(105, 95));
    EXPECT_NEAR(ParticleOf(h).GetScale().x, 0.9f, 1e-6);
    // A delta is applied only while the scale is above its minimum; 2 is below 10, so y does not
    // grow by 0.5.
    EXPECT_EQ(ParticleOf(h).GetScale().y, 2.0f) << "y is not above its minimum";
    Steps(2);
    EXPECT_NEAR(ParticleOf(h).GetScale().x, 0.7f, 1e-5);
    Steps(20);
    // Without the minimum, 23 steps would give 1 - 2.3 = -1.3. Rounding may let one more 0.1
    // through at about 0.2, so the check accepts anything above 0.05.
    EXPECT_LE(ParticleOf(h).GetScale().x, 0.2f + 1e-5f);
    EXPECT_GT(ParticleOf(h).GetScale().x, 0.05f);
    EXPECT_EQ(ParticleCount(h), 1u);
}

TEST_F(OneShotPolicyTest, GoalBobsAboveItsPoint)
{
    WriteEffect("goal",
                EffectText("Goal", "Particles = " + Particle() +
                                       ", Goal = { float = 10, step = 1, offset = { 0, -20 }, "
                                       "modulate = { 9, 8, 7, 6 }, initial_scale = { 2, 2 } }"));
    FXHandle h = Spawn("goal", Vector2(50, 100));
    // Heights relative to 80, the spawn height 100 plus the offset -20. The rises shrink by 0.4 a
    // step: 1.8, 1.4, 1.0, 0.6, 0.2. Around the top the height dips to 4.8 and returns to 5.0
    // once, then the falls grow in the same way from 0.2 to 1.8.
    const float heights[] = {1.8f, 3.2f, 4.2f, 4.8f, 5.0f, 4.8f, 5.0f,
                             4.8f, 4.2f, 3.2f, 1.8f, 0.0f, -1.8f};
    for (float height : heights)
    {
        Steps(1);
        EXPECT_NEAR(ParticleOf(h).GetPosition().y, 80.0f + height, 1e-4);
        EXPECT_EQ(ParticleOf(h).GetPosition().x, 50.0f);
    }
    EXPECT_EQ(ParticleOf(h).GetModulate(), Colour(9, 8, 7, 6));
    EXPECT_EQ(ParticleOf(h).GetScale(), Vector2(2, 2));
}

TEST_F(OneShotPolicyTest, GoalShineFansRaysAndPulses)
{
    WriteEffect("shine", EffectText("GoalShine", "Particles = " + Particle() +
                                                     ", GoalShine = { rays = 4, scale = 0.1, "
                                                     "max_scale = 1.25, min_scale = 0.5 }"));
    FXHandle h = Spawn("shine", Vector2(10, 10));
    Steps(1);
    ASSERT_EQ(ParticleCount(h), 4u);
    // Four rays stand a quarter turn apart, starting at (1, 0) and going on to (0, -1).
    const Vector2 facings[] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(ParticleOf(h, i).GetFacing().x, facings[i].x, 1e-6);
        EXPECT_NEAR(ParticleOf(h, i).GetFacing().y, facings[i].y, 1e-6);
        EXPECT_EQ(ParticleOf(h, i).GetPosition(), Vector2(10, 10));
    }
    // Linear pulse: x 1.1, 1.21, 1.331 (above 1.25: the rate turns), 1.1979, ...
    const float scales[] = {1.1f, 1.21f, 1.331f, 1.331f * 0.9f};
    EXPECT_NEAR(ParticleOf(h).GetScale().x, scales[0], 1e-5);
    for (size_t i = 1; i < 4; ++i)
    {
        Steps(1);
        // Reads the last ray, while the check before the loop read the first, so both must follow
        // the same pulse.
        EXPECT_NEAR(ParticleOf(h, 3).GetScale().x, scales[i], 1e-5) << i;
    }

    for (const char* rays : {"0", "-5", "100000"})
    {
        SCOPED_TRACE(rays);
        // Replaces the minus sign to keep the file name plain: -5 becomes raysneg.
        const std::string name = std::string("rays") + (rays[0] == '-' ? "neg" : rays);
        WriteEffect(name, EffectText("GoalShine", "Particles = " + Particle() +
                                                      ", GoalShine = { rays = " + rays + " }"));
        FXHandle r = Spawn(name);
        Steps(1);
        // Only 100000 begins with a 1, and it is cut to 256; 0 and -5 are both raised to one ray.
        EXPECT_EQ(ParticleCount(r), rays[0] == '1' ? 256u : 1u);
    }
}

TEST_F(OneShotPolicyTest, GoalShineWithoutRaysRunsOn)
{
    WriteEffect("short_shine", EffectText("GoalShine", "Particles = " + Particle("life = 0.1") +
                                                           ", GoalShine = { rays = 3, float = 4, "
                                                           "step = 1, quadratic_scale = true }"));
    FXHandle h = Spawn("short_shine");
    Steps(1);
    EXPECT_EQ(ParticleCount(h), 3u);
    // A life of 0.1 s lasts about three steps of 1/30 s, so ten more leave several updates that
    // run with no ray left. The effect must go through them and stay valid.
    Steps(10);
    EXPECT_EQ(ParticleCount(h), 0u);
    EXPECT_TRUE(h.IsValid());
}
