// Particles on their own: template tables, fade curves, stepping and the pool.
#include "FXTestSupport.h"
#include "script/LuaTable.h"

#include <cmath>

using namespace FXTest;

namespace
{
// Builds particles straight from Lua text, without spawning an effect, and ages them by calling
// Update with chosen times. FromText wraps the text in a chunk that sets the global P, pushes that
// table, reads it with FromTable and pops it again, so one Lua table object serves many templates
// in a row. The caller holds the particle through a ParticlePtr; when that goes, the particle
// returns to the pool, which the last test counts.
class FXParticleTest : public FXFixture
{
protected:
    // A template from the Lua text of one particle table.
    ParticlePtr FromText(const std::string& table)
    {
        const std::string chunk = "P = " + table;
        // Loads with the libraries that effect files get, so the text can use names such as
        // FXParticle.GOAL.
        EXPECT_TRUE(
            m_table.LoadBuffer(chunk.c_str(), int(chunk.size()), FXManager::EffectFileLibraries()));
        EXPECT_TRUE(m_table.PushTable("P"));
        ParticlePtr particle = FXParticle::FromTable(m_table);
        // Balances the PushTable above, since m_table is used again by the next call.
        m_table.PopTable();
        return particle;
    }
    LuaTable m_table;
};
} // namespace

TEST_F(FXParticleTest, FadeCurves)
{
    struct Case
    {
        const char* keys;
        float age;
        float expected;
    };
    // Linear at 0.5 s of 2 s gives 1 - 0.25 = 0.75. The attack and sustain values are fractions of
    // the life: with 0.25 and 0.75 of 4 s the fade rises until 1 s, holds until 3 s and falls to
    // 0.5 at 3.5 s. A pulse with period 2 is 0 at 0 s, 1 at 1 s and 0 again at 2 s. With no life
    // set the linear curve stays at 1.
    const Case cases[] = {
        {"life = 2, fade = 'linear'", 0.5f, 0.75f},
        {"life = 1, fade = 'quadratic'", 0.75f, 0.5f},
        {"life = 4, fade = 'linearinout', fade_attack_k = 0.25, fade_sustain_k = 0.75", 0.5f, 0.5f},
        {"life = 4, fade = 'linearinout', fade_attack_k = 0.25, fade_sustain_k = 0.75", 1.0f, 1.0f},
        {"life = 4, fade = 'linearinout', fade_attack_k = 0.25, fade_sustain_k = 0.75", 3.0f, 1.0f},
        {"life = 4, fade = 'linearinout', fade_attack_k = 0.25, fade_sustain_k = 0.75", 3.5f, 0.5f},
        {"life = 4, fade = 'linearinout', fade_attack_k = 0, fade_sustain_k = 0.5", 0.0f, 1.0f},
        {"life = 3, fade = 'pulse', pulse_period = 2", 0.0f, 0.0f},
        {"life = 3, fade = 'pulse', pulse_period = 2", 1.0f, 1.0f},
        {"life = 3, fade = 'pulse', pulse_period = 2", 2.0f, 0.0f},
        {"fade = 'pulse', pulse_period = 2", 1.0f, 1.0f},
        {"life = 4, fade = 'pulseinout', fade_attack_k = 0.25, fade_sustain_k = 0.75", 0.5f, 0.5f},
        {"life = 4, fade = 'pulseinout', fade_attack_k = 0.25, fade_sustain_k = 0.75", 1.0f, 1.0f},
        {"life = 4, fade = 'pulseinout', fade_attack_k = 0.25, fade_sustain_k = 0.75", 2.0f, 0.0f},
        {"life = 4, fade = 'pulseinout', fade_attack_k = 0.25, fade_sustain_k = 0.75", 3.5f, 0.5f},
        {"life = 0, fade = 'linear'", 5.0f, 1.0f},
        {"life = 2, fade = 'none'", 1.0f, 1.0f},
        {"life = 2, fade = 'LINEAR'", 1.0f, 0.5f},
        // Degenerate curves give numbers in [0, 1], never inf or NaN.
        {"life = 4, fade = 'linearinout', fade_attack_k = 0.5, fade_sustain_k = 1", 3.9f, 1.0f},
        {"life = 4, fade = 'linearinout', fade_attack_k = 1, fade_sustain_k = 1", 3.9f, 0.975f},
        {"life = 4, fade = 'pulseinout', fade_attack_k = 0.5, fade_sustain_k = 0.5", 3.0f, 0.5f},
        {"life = 4, fade = 'pulseinout', fade_attack_k = 0.5, fade_sustain_k = 1", 3.0f, 0.0f},
        {"life = 4, fade = 'linearinout', fade_attack_k = 0, fade_sustain_k = 1", 4.0f, 0.0f},
        {"life = 4, fade = 'pulseinout', fade_attack_k = 0, fade_sustain_k = 1", 4.0f, 0.0f},
        {"life = 4, fade = 'pulse', pulse_period = 0", 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.keys << " at " << c.age);
        ParticlePtr p = FromText(std::string("{ ") + c.keys + " }");
        // Age 0 reads the curve of a particle that has not been updated yet.
        if (c.age > 0)
            p->Update(c.age);
        const float fade = p->GetFadeFactor();
        EXPECT_TRUE(std::isfinite(fade));
        EXPECT_NEAR(fade, c.expected, 1e-5);
    }
}

TEST_F(FXParticleTest, LifeAndValidity)
{
    ParticlePtr p = FromText("{ life = 2, fade = 'linear' }");
    p->Update(1.5f);
    EXPECT_TRUE(p->IsValid());
    // 1.5 + 0.5 is exactly the life of 2, so a particle is already invalid when its age reaches
    // its life, not just after it.
    p->Update(0.5f);
    EXPECT_FALSE(p->IsValid());
    ParticlePtr endless = FromText("{ fade = 'none' }");
    // A template without a life has no end, even after a million seconds.
    endless->Update(1e6f);
    EXPECT_TRUE(endless->IsValid());
}

TEST_F(FXParticleTest, TemplateKeys)
{
    ParticlePtr p = FromText(
        "{ fade = 'none', life = 3, scale = { 2, -1 }, facing = { 0, 5 }, velocity = { 3, 4 }, "
        "angular_velocity = 0, modulate = { 1.9, 2, 300, 4 }, particle_placement = "
        "FXParticle.GOAL, repeat_animation = true, animate = false, label = { text = 'hi', "
        "style = 'centre centy', colour = { 9, 8, 7, 6 }, offset = { 1, 2 }, scale = { 3, 4 } } }");
    EXPECT_EQ(p->GetLife(), 3.0f);
    EXPECT_EQ(p->GetScale(), Vector2(2, -1));
    // The facing { 0, 5 } is scaled to length 1, while the velocity below keeps its length of 5.
    EXPECT_EQ(p->GetFacing(), Vector2(0, 1));
    EXPECT_EQ(p->GetVelocity(), Vector2(3, 4));
    EXPECT_EQ(p->GetModulate(), Colour(1, 2, 255, 4)) << "truncated and saturated to bytes";
    EXPECT_EQ(p->GetLayer(), FXL_Goal);
    EXPECT_EQ(p->GetText(), "hi");
    EXPECT_EQ(p->GetTextColour(), Colour(9, 8, 7, 6));
    EXPECT_EQ(p->GetTextStyle(), FXParticle::kStyleCentre | FXParticle::kStyleCentreY);

    // A zero facing has no direction to scale and falls back to (1, 0).
    EXPECT_EQ(FromText("{ fade = 'none', facing = { 0, 0 } }")->GetFacing(), Vector2(1, 0));
    EXPECT_EQ(FromText("{ fade = 'none', facing = { -3, 0 } }")->GetFacing(), Vector2(-1, 0));
    EXPECT_EQ(FromText("{ fade = 'none' }")->GetLayer(), FXL_Foreground);

    LogCapture log;
    EXPECT_EQ(FromText("{ fade = 'sparkle', life = 1 }")->GetFadeType(), FXParticle::kFadeNone);
    EXPECT_EQ(FromText("{ life = 1 }")->GetFadeType(), FXParticle::kFadeNone);
    // An unknown fade name and a missing one each log the warning. The templates above name a
    // valid fade and were read before the capture began.
    EXPECT_EQ(log.Count("FX: bad fade type. Defaulting to none."), 2);
}

TEST_F(FXParticleTest, StepsMoveTurnAndKeepHistory)
{
    ParticlePtr p = FromText("{ fade = 'none', velocity = { 30, -60 }, angular_velocity = 3 }");
    ParticlePtr moved = p->CloneAt(Vector2(10, 10));
    EXPECT_EQ(moved->GetPosition(), Vector2(10, 10));
    EXPECT_EQ(moved->GetPrevPosition(), Vector2(10, 10));
    moved->AddImpulse(Vector2(1, 1));
    moved->Update(0.1f);
    // x is 10 + 30 * 0.1 + 1 = 14 and y is 10 - 60 * 0.1 + 1 = 5: the velocity counts by time, the
    // impulse is added whole.
    EXPECT_NEAR(moved->GetPosition().x, 14.0f, 1e-5);
    EXPECT_NEAR(moved->GetPosition().y, 5.0f, 1e-5);
    EXPECT_EQ(moved->GetPrevPosition(), moved->GetPosition()) << "a turn clears the step";
    // The turn is 3 * 0.1 = 0.3 radians from (1, 0), and a positive angular velocity makes y
    // negative.
    EXPECT_NEAR(moved->GetFacing().x, std::cos(0.3f), 1e-5);
    EXPECT_NEAR(moved->GetFacing().y, -std::sin(0.3f), 1e-5);
    EXPECT_EQ(moved->GetRenderPrevPosition(), Vector2(10, 10));
    moved->StoreRenderPrevious();
    EXPECT_EQ(moved->GetRenderPrevPosition(), Vector2(10, 10)) << "the step's start";
    moved->Update(0.1f);
    moved->StoreRenderPrevious();
    // The second step began at x = 14, so that is what is stored, not the position it reached.
    EXPECT_NEAR(moved->GetRenderPrevPosition().x, 14.0f, 1e-5);

    moved->AddImpulse(Vector2(5, 5));
    moved->SetPosition(Vector2(0, 0));
    // With the velocity at zero, a leftover impulse would be the one thing able to move the
    // particle in the next step.
    moved->SetVelocity(Vector2(0, 0));
    moved->SetAngularVelocity(0);
    moved->Update(0.1f);
    EXPECT_EQ(moved->GetPosition(), Vector2(0, 0)) << "SetPosition drops the impulse";
    moved->SetFacing(Vector2(0, 0));
    EXPECT_EQ(moved->GetFacing(), Vector2(1, 0));
    EXPECT_EQ(p->GetPosition(), Vector2(0, 0)) << "the template is untouched";
}

TEST_F(FXParticleTest, TextAlphaRoundsHalvesDown)
{
    EXPECT_EQ(FXParticle::FadedTextAlpha(255, 1.0f), 255);
    // 127.5 becomes 127 and, further down, 1.5 becomes 1; rounding halves to even would give 128
    // and 2. 255 * 0.503 = 128.265 gives 128, and 200 * 2 = 400 is held at 255.
    EXPECT_EQ(FXParticle::FadedTextAlpha(255, 0.5f), 127);
    EXPECT_EQ(FXParticle::FadedTextAlpha(255, 0.503f), 128);
    EXPECT_EQ(FXParticle::FadedTextAlpha(3, 0.5f), 1);
    EXPECT_EQ(FXParticle::FadedTextAlpha(200, 0.0f), 0);
    EXPECT_EQ(FXParticle::FadedTextAlpha(200, 2.0f), 255);
}

TEST_F(FXParticleTest, PooledParticlesComeBackClean)
{
    // Empties the free list, so the exact free counts of 1 and 0 below hold whatever earlier tests
    // released.
    FXParticlePool::Trim();
    // Taken as a baseline, because the check is on the change and not on the total.
    const size_t outstanding = FXParticlePool::GetOutstandingCount();
    Util::WeakHandle<FXParticle> handle;
    {
        ParticlePtr p = FromText("{ fade = 'linear', life = 4, label = { text = 'x' } }");
        p->SetPosition(Vector2(5, 5));
        handle = p->GetHandle();
        EXPECT_EQ(FXParticlePool::GetOutstandingCount(), outstanding + 1);
        EXPECT_TRUE(handle.Get());
    }
    EXPECT_EQ(handle.Get(), nullptr) << "script handles expire when the particle dies";
    EXPECT_EQ(FXParticlePool::GetOutstandingCount(), outstanding);
    EXPECT_EQ(FXParticlePool::GetFreeCount(), 1u);
    // Takes the one free particle, the same that had a position, a life and a text, so values left
    // over from it would show in the checks below.
    ParticlePtr reused = FXParticlePool::Acquire();
    EXPECT_EQ(FXParticlePool::GetFreeCount(), 0u);
    EXPECT_EQ(reused->GetPosition(), Vector2(0, 0));
    EXPECT_EQ(reused->GetLife(), 0.0f);
    EXPECT_EQ(reused->GetText(), "");
    EXPECT_EQ(reused->GetFont(), nullptr);
    EXPECT_EQ(reused->GetLayer(), FXL_Foreground);
}
