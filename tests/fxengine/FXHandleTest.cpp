// Effect handles and effect lifetimes: stopping, fading, owners that hide or die, and handles
// that outlive their effects.
#include "FXTestSupport.h"
#include "fxengine/FXTypes.h"
#include "object/Object.h"

using namespace FXTest;

namespace
{
// Spawns effects from two small files, "spark" (life 10 s) and "short" (life 1 s), and follows
// them through their handles as they are stopped, faded or lose their owner. An ending has two
// stages: IsValid turns false first, while Get still returns the effect until the next walk of the
// manager erases it. The tests therefore check between calls of Steps, and the order of stop,
// check and step matters. A step lasts 1/30 s, so 15 steps use up half the life of "short".
class FXHandleTest : public FXFixture
{
protected:
    void SetUp() override
    {
        FXFixture::SetUp();
        WriteEffect("spark",
                    EffectText("Spark", "life = 10, spawn_number = 2, Particles = " + Particle()));
        WriteEffect("short",
                    EffectText("Spark", "life = 1, spawn_number = 1, Particles = " + Particle()));
    }
};
} // namespace

TEST_F(FXHandleTest, StopEndsAtOnceOrAfterTheFade)
{
    FXHandle now = Spawn("spark");
    FXHandle faded = Spawn("spark");
    now.Stop(false);
    EXPECT_FALSE(now.IsValid());
    EXPECT_NE(now.Get(), nullptr) << "erased only by the next walk";
    faded.Stop(true);
    EXPECT_FLOAT_EQ(faded.Get()->GetFadeTime(), 2.0f);
    // The walk of this one step erases the stopped effect and is also the first step of the other
    // one's fade.
    Steps(1);
    EXPECT_EQ(now.Get(), nullptr);
    // 1 + 58 = 59 steps of 1/30 s stay just under the 2 s fade; the three after them pass 60 and
    // leave room for rounding.
    Steps(58);
    EXPECT_TRUE(faded.IsValid()) << "2 s of its own stepping";
    Steps(3);
    EXPECT_FALSE(faded.IsValid());
}

TEST_F(FXHandleTest, StopNeverLengthensAShorterLife)
{
    FXHandle h = Spawn("short");
    Steps(15); // 0.5 s left
    const float left = h.Get()->GetLifeLeft();
    ASSERT_LT(left, 0.6f);
    // The usual 2 s fade would outlast the half second that is left, so the fade takes the
    // remaining life as its length.
    h.Stop(true);
    EXPECT_FLOAT_EQ(h.Get()->GetLifeLeft(), left);
    EXPECT_FLOAT_EQ(h.Get()->GetFadeTime(), left);
    Steps(16);
    EXPECT_FALSE(h.IsValid());
}

TEST_F(FXHandleTest, FadeOutOfZeroEndsTheEffect)
{
    FXHandle zero = Spawn("spark");
    FXHandle negative = Spawn("spark");
    FXHandle some = Spawn("spark");
    // Zero and negative times end the effect inside the call, with no step in between. The third
    // effect has 10 s to live, so the 0.5 s read below comes from FadeOut.
    zero.FadeOut(0.0f);
    negative.FadeOut(-1.0f);
    some.FadeOut(0.5f);
    EXPECT_FALSE(zero.IsValid());
    EXPECT_FALSE(negative.IsValid());
    EXPECT_TRUE(some.IsValid());
    EXPECT_FLOAT_EQ(some.Get()->GetLifeLeft(), 0.5f);
}

TEST_F(FXHandleTest, ADeadHandleIsHarmless)
{
    FXHandle h = Spawn("spark", Vector2(100, 200));
    EXPECT_EQ(h.GetPosition(), Vector2F(Fixed(100), Fixed(200)));
    h.SetFlipped(true);
    EXPECT_TRUE(h.GetFlipped());
    // Copies refer to the same effect, so ending it through h must show in all three handles.
    FXHandle copy = h;
    FXHandle assigned;
    EXPECT_FALSE(assigned.IsValid());
    assigned = h;
    EXPECT_TRUE(assigned == h);
    h.Stop(false);
    Steps(1);
    for (FXHandle* dead : {&h, &copy, &assigned})
    {
        EXPECT_FALSE(dead->IsValid());
        EXPECT_FALSE(dead->GetFlipped());
        EXPECT_EQ(dead->GetEffectPosition(), Vector2());
        EXPECT_EQ(dead->GetPosition(), Vector2F());
        EXPECT_EQ(dead->GetSpawnPolicy<RootSpawnPolicy>(), nullptr);
        // From here to the end of the loop nothing is compared: the calls pass by returning, since
        // the effect they would change has been erased.
        dead->Stop(true);
        dead->Stop(false);
        dead->FadeOut(1.0f);
        dead->SetFlipped(true);
        dead->SetIsHidden(true);
        dead->SetParticleAnim("x.png");
        dead->SetModulate(Colour(1, 1, 1, 1));
        dead->SetLayer(2);
        dead->SetEffectPosition(1, 2);
        dead->SetEffectFacing(Vector2(0, 1));
        dead->SetEffectOffset(Vector2(1, 1));
        dead->SetPosition(Vector2F(1, 1));
        dead->SetFacing(Vector2F(1, 0));
        dead->SetOffset(Vector2F(1, 0));
    }
    EXPECT_EQ(FXHandle().GetEffectPosition(), Vector2());
}

TEST_F(FXHandleTest, ScriptFormsConvertFixedPoint)
{
    FXHandle h = Spawn("spark");
    // Fixed keeps 32 fraction bits: 0x180000000 / 2^32 = 1.5.
    h.SetPosition(Vector2F(Fixed::FromRaw(0x180000000), Fixed(-3)));
    EXPECT_EQ(h.GetEffectPosition(), Vector2(1.5f, -3.0f));
    h.SetOffset(Vector2F(Fixed(2), Fixed(0)));
    EXPECT_EQ(h.Get()->GetOffset(), Vector2(2, 0));
    h.SetFacing(Vector2F(Fixed(0), Fixed(5)));
    EXPECT_EQ(h.Get()->GetFacing(), Vector2(0, 5)) << "the effect keeps the facing as given";
    // float to fixed truncates toward zero.
    h.SetEffectPosition(Vector2(-0.1f, 0.1f));
    // The raw value of 0.1f is 429496736, and x carries the same number with a minus sign.
    EXPECT_EQ(h.GetPosition().x.GetRaw(), static_cast<int64_t>(-0.1f * 4294967296.0));
    EXPECT_EQ(h.GetPosition().y.GetRaw(), static_cast<int64_t>(0.1f * 4294967296.0));
}

TEST_F(FXHandleTest, AnOwnerThatHidesOrDiesEndsItsEffects)
{
    Object* hidden = MakeObject(10, 10);
    Object* deleted = MakeObject(20, 20);
    FXHandle onHidden = SpawnOn("spark", hidden);
    FXHandle onDeleted = SpawnOn("spark", deleted);
    EXPECT_EQ(onDeleted.GetEffectPosition(), Vector2(20, 20));
    Steps(1);
    hidden->SetVisibility(false);
    EXPECT_TRUE(onHidden.IsValid());
    Steps(1);
    EXPECT_FALSE(onHidden.IsValid()) << "dies at its next step";

    // Removal ends the effect without a step and clears its owner pointer, while the effect itself
    // stays in the live list for the drawing and the step that follow.
    RemoveObject(deleted);
    EXPECT_FALSE(onDeleted.IsValid()) << "killed at once";
    EXPECT_EQ(onDeleted.Get()->GetOwner(), nullptr);
    // Drawn and stepped after the owner is gone: nothing reaches the freed object.
    for (int layer = 0; layer < 6; ++layer)
        Manager().Render(layer, 1.0f);
    Steps(1);
    EXPECT_EQ(Manager().GetLiveCount(), 0u);
}

TEST_F(FXHandleTest, AnEffectDestroyedFirstLetsGoOfItsOwner)
{
    Object* owner = MakeObject();
    FXHandle h = SpawnOn("spark", owner);
    h.Stop(false);
    // Has to come before RemoveObject: this walk erases the effect while its owner still exists.
    // Without it the test would repeat the case of an owner that dies first.
    Steps(1);
    EXPECT_EQ(h.Get(), nullptr);
    RemoveObject(owner); // the destroyed signal no longer reaches the effect
    SUCCEED();
}

TEST_F(FXHandleTest, FollowAndBubbleWithoutAnOwnerAreSafe)
{
    WriteEffect("follow",
                EffectText("Follow", "spawn_number = 2, jitter = 3, Particles = " + Particle()));
    WriteEffect("bubble", EffectText("Bubble", "spawn_number = 1, Particles = " + Particle() +
                                                   ", Bubble = { stretch = 0.2, step = 0.01, "
                                                   "lag = 0.5, max_lag_distance = 10 }"));
    FXHandle follow = Spawn("follow", Vector2(5, 5));
    FXHandle bubble = Spawn("bubble", Vector2(5, 5));
    Steps(1);
    PausedSteps(1);
    follow.SetEffectPosition(Vector2(15, 5));
    follow.SetEffectFacing(Vector2(0, 1));
    // A jump of 40 units, four times the max_lag_distance of 10, with no owner to take a position
    // from.
    bubble.SetEffectPosition(Vector2(45, 5));
    Steps(2);
    PausedSteps(2);
    for (int layer = 0; layer < 6; ++layer)
        Manager().Render(layer, 1.0f);
    EXPECT_TRUE(follow.IsValid());
    EXPECT_TRUE(bubble.IsValid());
    EXPECT_EQ(ParticleCount(follow), 2u);
    EXPECT_EQ(ParticleCount(bubble), 1u);
}
