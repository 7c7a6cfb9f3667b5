// The script library "FX" seen from Lua: spawning, handles, the layer constants, errors and
// effects attached through Object:CreateEffect.
#include "FXTestSupport.h"
#include "object/Object.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"

using namespace FXTest;

namespace
{
class LuaLibFXTest : public FXFixture
{
protected:
    void SetUp() override
    {
        FXFixture::SetUp();
        WriteEffect("spark",
                    EffectText("Spark", "spawn_number = 2, Particles = " +
                                            Particle("particle_placement = FXParticle.MIDGROUND")));
        WriteEffect("bad_type", EffectText("Sparkle", "Particles = " + Particle()));
        WriteEffect("no_particles", EffectText("Spark", "life = 1"));
        m_script.CreateState(LuaLibManager::GetDefaultLibraries());
    }
    // Runs the statements; "ok" or the script error's message.
    std::string Run(const std::string& statements)
    {
        const std::string chunk = "local ok, message = pcall(function() " + statements +
                                  " end)\nresult = ok and 'ok' or tostring(message)\n";
        if (!m_script.RunString(chunk.c_str()))
            return "chunk failed";
        std::string result;
        m_script.GetString("result", &result);
        return result;
    }
    // The tostring of an expression.
    std::string Eval(const std::string& expression)
    {
        const std::string outcome = Run("value = tostring(" + expression + ")");
        if (outcome != "ok")
            return outcome;
        std::string value;
        m_script.GetString("value", &value);
        return value;
    }
    LuaTable m_script;
};
} // namespace

TEST_F(LuaLibFXTest, SpawnAndSteerThroughAHandle)
{
    ASSERT_EQ(Run("h = FX_SpawnEffect('spark', Vector2(100, 200))"), "ok");
    EXPECT_EQ(Eval("h:IsValid()"), "true");
    EXPECT_EQ(
        Eval("h:GetPosition().x == fixed_float(100) and h:GetPosition().y == fixed_float(200)"),
        "true");
    ASSERT_EQ(Manager().GetLiveCount(), 1u);
    FXBase& effect = *Manager().GetLiveEffects().front();
    EXPECT_EQ(Run("h:SetFlipped(true); h:SetIsHidden(true); h:SetFacing(Vector2(0, 1)); "
                  "h:SetOffset(Vector2(3, 4)); h:SetModulate(Colour(1, 2, 3, 4)); "
                  "h:SetParticleAnim('DATA:nothing.png'); h:SetPosition(Vector2(1.5, -2))"),
              "ok");
    EXPECT_TRUE(effect.GetFlipped());
    EXPECT_TRUE(effect.IsHidden());
    EXPECT_EQ(effect.GetFacing(), Vector2(0, 1));
    EXPECT_EQ(effect.GetOffset(), Vector2(3, 4));
    EXPECT_EQ(effect.GetPosition(), Vector2(1.5f, -2.0f));
    EXPECT_EQ(Eval("h:GetFlipped()"), "true");
    EXPECT_EQ(Run("h:FadeOut(0.5)"), "ok");
    EXPECT_FLOAT_EQ(effect.GetLifeLeft(), 0.5f);
    EXPECT_EQ(Run("h:Stop(false)"), "ok");
    EXPECT_EQ(Eval("h:IsValid()"), "false");
    Steps(1);
    EXPECT_EQ(Manager().GetLiveCount(), 0u);
    // A handle whose effect is gone answers neutrally.
    EXPECT_EQ(Eval("h:GetPosition().x == fixed_float(0) and h:GetPosition().y == fixed_float(0)"),
              "true");
    EXPECT_EQ(Eval("h:GetFlipped()"), "false");
    EXPECT_EQ(Run("h:Stop(true); h:SetPosition(Vector2(1, 1)); h:FadeOut(1)"), "ok");
}

TEST_F(LuaLibFXTest, WorldCreateEffectIsTheSameFunction)
{
    ASSERT_EQ(Run("h = World_CreateEffect('spark', Vector2(7, 8))"), "ok");
    EXPECT_EQ(Eval("h:IsValid()"), "true");
    EXPECT_EQ(Manager().GetLiveEffects().front()->GetPosition(), Vector2(7, 8));
}

TEST_F(LuaLibFXTest, LayerConstants)
{
    const char* names[] = {"BACKGROUND", "MIDGROUND",     "GOAL",
                           "FOREGROUND", "GUIBACKGROUND", "GUIFOREGROUND"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Eval(std::string("FXParticle.") + names[i]), std::to_string(i));
    // Effect files see them too.
    FXHandle h = Spawn("spark");
    Steps(1);
    EXPECT_EQ(ParticleOf(h).GetLayer(), FXL_Midground);
}

TEST_F(LuaLibFXTest, EffectFileErrorsBecomeScriptErrors)
{
    LogCapture log;
    EXPECT_NE(Run("FX_SpawnEffect('missing', Vector2(0, 0))").find("missing failed to load!"),
              std::string::npos);
    EXPECT_NE(Run("FX_SpawnEffect('bad_type', Vector2(0, 0))").find("invalid FXType"),
              std::string::npos);
    EXPECT_NE(Run("FX_SpawnEffect('no_particles', Vector2(0, 0))")
                  .find("No Particles table! Old version?"),
              std::string::npos);
    EXPECT_NE(Run("FX_SpawnEffect('../../etc/x', Vector2(0, 0))").find("failed to load!"),
              std::string::npos);
    EXPECT_NE(Run("FX_SpawnEffect('spark')"), "ok");
    EXPECT_NE(Run("FX_SpawnEffect(5, 6)"), "ok");
    EXPECT_EQ(Manager().GetLiveCount(), 0u);
}

TEST_F(LuaLibFXTest, ObjectsCreateAttachedEffects)
{
    Object* object = MakeObject(30, 40);
    ASSERT_TRUE(object->GetScript().RunString("h = this:CreateEffect('spark')\n"
                                              "valid = h:IsValid()\n"));
    bool valid = false;
    EXPECT_TRUE(object->GetScript().GetBool("valid", &valid));
    EXPECT_TRUE(valid);
    ASSERT_EQ(Manager().GetLiveCount(), 1u);
    EXPECT_EQ(Manager().GetLiveEffects().front()->GetOwner(), object);
    EXPECT_EQ(Manager().GetLiveEffects().front()->GetPosition(), Vector2(30, 40));
    LogCapture log;
    EXPECT_FALSE(object->GetScript().RunString("this:CreateEffect('bad_type')"));
    EXPECT_EQ(Manager().GetLiveCount(), 1u);
}

TEST_F(LuaLibFXTest, WithoutTheManagerHandlesAreEmpty)
{
    ShutdownFXEngine();
    EXPECT_EQ(Run("h = FX_SpawnEffect('spark', Vector2(0, 0))"), "ok");
    EXPECT_EQ(Eval("h:IsValid()"), "false");
    InitFXEngine(&m_sound);
}
