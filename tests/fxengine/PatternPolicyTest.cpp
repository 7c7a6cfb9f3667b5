// The pattern policies: Spark jumps and coasting, Spiral shrink and turn, Bubble wobble and
// lag, Follow carrying and turning, and the Bubble type's drawing layer.
#include "FXTestSupport.h"
#include "fxengine/FXTypes.h"
#include "object/Object.h"

#include <cmath>

using namespace FXTest;

namespace
{
// Runs small effects written on the spot through a known number of steps and compares each
// particle's position, scale and facing with values worked out by hand. A test writes the effect
// text under a name, spawns it free or on an object, and then advances it with Steps while the
// simulation runs or PausedSteps for the interface walk. The expected numbers rest on the default
// step of 1/30 s, so changing that step would break most of them.
class PatternPolicyTest : public FXFixture
{
};

float Length(const Vector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}
} // namespace

TEST_F(PatternPolicyTest, SparkJumpsOrCoasts)
{
    WriteEffect("jump",
                EffectText("Spark", "spawn_number = 3, speed = 5, Particles = " + Particle()));
    WriteEffect("coast", EffectText("Spark", "spawn_number = 1, speed = 1, Particles = " +
                                                 Particle("velocity = { 30, 0 }")));
    FXHandle jump = Spawn("jump");
    FXHandle coast = Spawn("coast", Vector2(0, 0));
    for (int step = 0; step < 4; ++step)
    {
        Steps(1);
        for (const ParticlePtr& p : jump.Get()->GetParticles())
        {
            const Vector2 d = p->GetPosition() - p->GetPrevPosition();
            EXPECT_NEAR(Length(d), 5.0f, 1e-4) << "a fresh jump of length speed every step";
            // A dot product of zero puts the facing at right angles to the motion, on either side.
            // The jump itself has a random direction, so only its length and this relation can be
            // checked.
            EXPECT_NEAR(p->GetFacing().x * d.x + p->GetFacing().y * d.y, 0.0f, 1e-4)
                << "facing across the jump";
        }
    }
    // A particle with velocity v moves 2 v dt per step (its own step, then once more).
    float x = ParticleOf(coast).GetPosition().x;
    // The first four steps have already moved this particle, so x is the baseline. With velocity
    // 30 and a step of 1/30 s each step must add 2 * 30 / 30 = 2.
    for (int step = 0; step < 3; ++step)
    {
        Steps(1);
        EXPECT_NEAR(ParticleOf(coast).GetPosition().x - x, 2.0f, 1e-4);
        x = ParticleOf(coast).GetPosition().x;
    }
}

TEST_F(PatternPolicyTest, SparkScaleChangeGrowsAwayFromZero)
{
    WriteEffect("grow", EffectText("Spark", "spawn_number = 1, scale_change = 0.3, Particles = " +
                                                Particle("scale = { -1, 1 }")));
    FXHandle h = Spawn("grow");
    Steps(1);
    // scale_change is a rate per second: 0.3 / 30 = 0.01 a step. It is added to the size and not
    // to the signed value, so a mirrored -1 becomes -1.01 and stays mirrored.
    EXPECT_NEAR(ParticleOf(h).GetScale().x, -1.01f, 1e-6);
    EXPECT_NEAR(ParticleOf(h).GetScale().y, 1.01f, 1e-6);
    Steps(1);
    EXPECT_NEAR(ParticleOf(h).GetScale().y, 1.02f, 1e-6);
}

TEST_F(PatternPolicyTest, SpiralShrinksUntilZeroAndKeepsTurning)
{
    WriteEffect("spiral", EffectText("Spiral", "spawn_number = 1, shrinking_coeff = 0.3, "
                                               "angle_inc = 0.5, Particles = " +
                                                   Particle()));
    FXHandle h = Spawn("spiral");
    // shrinking_coeff is taken off once per step, not per second: 1 - 0.3 = 0.7, then 0.4, 0.1 and
    // -0.2. The shrinking ends once the scale is no longer positive, so it overshoots zero and is
    // held at -0.2.
    const float x[] = {0.7f, 0.4f, 0.1f, -0.2f, -0.2f, -0.2f};
    float angle = 0.0f;
    for (float expected : x)
    {
        Steps(1);
        angle += 0.5f;
        EXPECT_NEAR(ParticleOf(h).GetScale().x, expected, 1e-5);
        const Vector2 f = ParticleOf(h).GetFacing();
        EXPECT_NEAR(f.x, std::cos(angle), 1e-4);
        // The minus sign fixes the turning sense: a growing angle swings the facing from (1, 0)
        // towards negative y.
        EXPECT_NEAR(f.y, -std::sin(angle), 1e-4);
    }
    // Six steps have brought the angle to 3.0. Reversed, the next step takes 0.5 off again, which
    // gives 2.5.
    h.GetPatternPolicy<SpiralPatternPolicy>()->ReverseDirection();
    Steps(1);
    EXPECT_NEAR(ParticleOf(h).GetFacing().x, std::cos(angle - 0.5f), 1e-4);
}

TEST_F(PatternPolicyTest, BubbleWobblesAndTrails)
{
    WriteEffect("plain", EffectText("Bubble", "spawn_number = 1, Particles = " + Particle() +
                                                  ", Bubble = { initial_scale = { 0.5, 0.25 } }"));
    WriteEffect("wobble", EffectText("Bubble", "spawn_number = 1, Particles = " + Particle() +
                                                   ", Bubble = { stretch = 0.2, step = 0.01 }"));
    WriteEffect("lag", EffectText("Bubble", "spawn_number = 1, Particles = " + Particle() +
                                                ", Bubble = { lag = 0.5, max_lag_distance = 10 }"));
    FXHandle plain = Spawn("plain", Vector2(7, 8));
    PausedSteps(1);
    EXPECT_EQ(ParticleOf(plain).GetScale(), Vector2(1.5f, 1.25f)) << "no stretch: initial + (1, 1)";
    EXPECT_EQ(ParticleOf(plain).GetPosition(), Vector2(7, 8)) << "no lag: on the point";

    // The phase starts at a random share of the stretch (the third draw: jitter x, y first).
    Random::CSeed(77);
    Random::CRand();
    Random::CRand();
    // Half of stretch = 0.2 is 0.1, so the starting phase lies between 0 and 0.1.
    const float start = Random::CRand() / 32767.0f * 0.1f;
    // Seeding again makes the spawn repeat the draws just read. Any other random draw between this
    // line and the spawn would shift them and spoil the expected phase.
    Random::CSeed(77);
    FXHandle wobble = Spawn("wobble");
    PausedSteps(1);
    const float current = start + 0.6048387f * 0.01f; // the interface step's time factor
    const float d = 0.1f - current;
    // Width and height change by opposite amounts. At a phase of 0.05, d is 0.05 and sx is 0.0025
    // / 0.1 - 0.1 = -0.075, so the scale would be (0.925, 1.075).
    const float sx = d * d / 0.1f - 0.1f;
    EXPECT_NEAR(ParticleOf(wobble).GetScale().x, 1.0f + sx, 1e-6);
    EXPECT_NEAR(ParticleOf(wobble).GetScale().y, 1.0f - sx, 1e-6);
    // While the simulation runs the interface walk leaves it alone.
    SetSimulating(true);
    const Vector2 held = ParticleOf(wobble).GetScale();
    PausedSteps(3);
    EXPECT_EQ(ParticleOf(wobble).GetScale(), held);
    Steps(1);
    EXPECT_NE(ParticleOf(wobble).GetScale(), held);

    Object* owner = MakeObject(100, 100);
    FXHandle lag = SpawnOn("lag", owner);
    Steps(1);
    EXPECT_EQ(ParticleOf(lag).GetPosition(), Vector2(100, 100));
    owner->ForcePosition(Vector2F(140, 100));
    // The owner jumps 40 ahead. A lag of 0.5 would leave the bubble 20 behind, but
    // max_lag_distance cuts that to 10; from then on the gap halves each step.
    const float behind[] = {10.0f, 5.0f, 2.5f};
    for (float gap : behind)
    {
        Steps(1);
        EXPECT_NEAR(ParticleOf(lag).GetPosition().x, 140.0f - gap, 1e-4);
    }
}

TEST_F(PatternPolicyTest, BubbleOfAHiddenOwnerDrawsOnTheInterfaceLayer)
{
    WriteEffect("bubble", EffectText("Bubble", "spawn_number = 1, Particles = " + Particle()));
    Object* owner = MakeObject();
    FXHandle h = SpawnOn("bubble", owner);
    PausedSteps(1);
    ASSERT_EQ(ParticleOf(h).GetLayer(), FXL_Foreground);
    owner->SetVisibility(false);
    // Drawing itself moves the particle between layers: the foreground pass hands it to the
    // interface foreground, and that pass puts it back, although the owner is still hidden. The
    // order of the two Render calls therefore matters.
    Manager().Render(FXL_Foreground, 1.0f);
    EXPECT_EQ(ParticleOf(h).GetLayer(), FXL_GUIForeground);
    Manager().Render(FXL_GUIForeground, 1.0f);
    EXPECT_EQ(ParticleOf(h).GetLayer(), FXL_Foreground);
}

TEST_F(PatternPolicyTest, FollowCarriesAndTurnsWithTheOwner)
{
    WriteEffect("follow", EffectText("Follow", "spawn_number = 1, Particles = " + Particle()));
    Object* owner = MakeObject(100, 100);
    FXHandle h = SpawnOn("follow", owner);
    Steps(1);
    FXParticle& p = *h.Get()->GetParticles().front();
    // The particle is put 10 to the right of the owner by hand to give Follow an offset to carry.
    // The history is reset afterwards so that this placement does not count as motion.
    p.SetPosition(Vector2(110, 100));
    p.ResetHistory();

    // The offset (10, 0) turns a quarter with the owner and becomes (0, 10), hence (100, 110).
    owner->ForceFacing(Vector2F(0, 1));
    Steps(1);
    EXPECT_NEAR(p.GetPosition().x, 100.0f, 1e-3);
    EXPECT_NEAR(p.GetPosition().y, 110.0f, 1e-3) << "10 to the side of a turned owner";
    EXPECT_NEAR(p.GetFacing().y, 1.0f, 1e-6);

    owner->ForcePosition(Vector2F(130, 100));
    Steps(1);
    EXPECT_NEAR(p.GetPosition().x, 130.0f, 1e-3);
    EXPECT_NEAR(p.GetPosition().y, 110.0f, 1e-3);
    EXPECT_NEAR(p.GetPrevPosition().x, 100.0f, 1e-3) << "the motion measures the whole carry";
}
