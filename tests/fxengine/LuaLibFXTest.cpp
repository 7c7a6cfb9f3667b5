// The script library "FX" seen from Lua: spawning, handles, the layer constants, errors and
// effects attached through Object:CreateEffect.
#include "fxengine/LuaLibFX.h"

#include "FXTestSupport.h"
#include "object/LuaLibObjectBridge.h"
#include "object/Object.h"
#include "script/Bind.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"

using namespace FXTest;

namespace
{
// Runs short Lua statements against the effect library and compares what the script sees with the
// C++ effect behind it. SetUp first lets the base fixture install the libraries, then writes one
// good and two faulty effect files and creates the script state. Run reports success or the error
// text through the global result, and Eval uses Run to fetch an expression as text through the
// global value. Globals last for the whole test, so a handle stored in h by one call serves the
// later ones.
class LuaLibFXTest : public FXFixture
{
protected:
    void SetUp() override
    {
        FXFixture::SetUp();
        WriteEffect("spark",
                    EffectText("Spark", "spawn_number = 2, Particles = " +
                                            Particle("particle_placement = FXParticle.MIDGROUND")));
        // Each faulty file has a single defect, an unknown FXType here and a missing Particles
        // table below, so each test of an error reaches its own message.
        WriteEffect("bad_type", EffectText("Sparkle", "Particles = " + Particle()));
        WriteEffect("no_particles", EffectText("Spark", "life = 1"));
        m_script.CreateState(LuaLibManager::GetDefaultLibraries());
    }
    // Runs the statements; "ok" or the script error's message.
    std::string Run(const std::string& statements)
    {
        // pcall catches errors raised while the statements run. Assignments without local inside
        // the function still create globals, which is how h survives to the next call.
        const std::string chunk = "local ok, message = pcall(function() " + statements +
                                  " end)\nresult = ok and 'ok' or tostring(message)\n";
        // A syntax error stops the whole chunk from loading, before pcall can act, so it is
        // reported separately.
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
        // Hands back the error text in place of the value, so a failed comparison prints what went
        // wrong in the script.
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
    // Compared inside Lua against fixed_float values, which avoids relying on how a coordinate is
    // printed.
    EXPECT_EQ(
        Eval("h:GetPosition().x == fixed_float(100) and h:GetPosition().y == fixed_float(200)"),
        "true");
    ASSERT_EQ(Manager().GetLiveCount(), 1u);
    // Refers to the manager's own effect, so it may be used only until the step that removes it;
    // the last use is the life check after FadeOut.
    FXBase& effect = *Manager().GetLiveEffects().front();
    // The picture path names no existing file, and setting it must still not raise a script error.
    EXPECT_EQ(Run("h:SetFlipped(true); h:SetIsHidden(true); h:SetFacing(Vector2(0, 1)); "
                  "h:SetOffset(Vector2(3, 4)); h:SetModulate(Colour(1, 2, 3, 4)); "
                  "h:SetParticleAnim('DATA:nothing.png'); h:SetPosition(Vector2(1.5, -2))"),
              "ok");
    EXPECT_TRUE(effect.GetFlipped());
    EXPECT_TRUE(effect.IsHidden());
    EXPECT_EQ(effect.GetFacing(), Vector2(0, 1));
    EXPECT_EQ(effect.GetOffset(), Vector2(3, 4));
    // The offset (3, 4) is kept apart: the position reads back exactly as set, not as (4.5, 2).
    EXPECT_EQ(effect.GetPosition(), Vector2(1.5f, -2.0f));
    EXPECT_EQ(Eval("h:GetFlipped()"), "true");
    EXPECT_EQ(Run("h:FadeOut(0.5)"), "ok");
    EXPECT_FLOAT_EQ(effect.GetLifeLeft(), 0.5f);
    EXPECT_EQ(Run("h:Stop(false)"), "ok");
    // Stop makes the handle invalid at once, while the effect leaves the manager's live list by
    // the next update.
    EXPECT_EQ(Eval("h:IsValid()"), "false");
    Steps(1);
    EXPECT_EQ(Manager().GetLiveCount(), 0u);
    // A handle whose effect is gone answers neutrally.
    EXPECT_EQ(Eval("h:GetPosition().x == fixed_float(0) and h:GetPosition().y == fixed_float(0)"),
              "true");
    EXPECT_EQ(Eval("h:GetFlipped()"), "false");
    // Calls on a dead handle must do nothing rather than raise an error, so scripts need not check
    // before each one.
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
    // The names stand in the order of their values, so the index i is also the number expected
    // from Lua.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Eval(std::string("FXParticle.") + names[i]), std::to_string(i));
    // Effect files see them too.
    FXHandle h = Spawn("spark");
    Steps(1);
    // The spark file names MIDGROUND itself, so this fails if the constants are known to the test
    // script but not to effect files.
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
    // A name that climbs out of the effects folder must fail like a missing file.
    EXPECT_NE(Run("FX_SpawnEffect('../../etc/x', Vector2(0, 0))").find("failed to load!"),
              std::string::npos);
    // A missing position and arguments of the wrong type only have to raise some error; the
    // wording is left open.
    EXPECT_NE(Run("FX_SpawnEffect('spark')"), "ok");
    EXPECT_NE(Run("FX_SpawnEffect(5, 6)"), "ok");
    // None of the failures may leave a half-made effect behind in the manager.
    EXPECT_EQ(Manager().GetLiveCount(), 0u);
}

TEST_F(LuaLibFXTest, ObjectsCreateAttachedEffects)
{
    Object* object = MakeObject(30, 40);
    // No position is given, so the effect must take it from the object, checked below as (30, 40).
    ASSERT_TRUE(object->GetScript().RunString("h = this:CreateEffect('spark')\n"
                                              "valid = h:IsValid()\n"));
    bool valid = false;
    EXPECT_TRUE(object->GetScript().GetBool("valid", &valid));
    EXPECT_TRUE(valid);
    ASSERT_EQ(Manager().GetLiveCount(), 1u);
    EXPECT_EQ(Manager().GetLiveEffects().front()->GetOwner(), object);
    EXPECT_EQ(Manager().GetLiveEffects().front()->GetPosition(), Vector2(30, 40));
    LogCapture log;
    // There is no pcall here, so the script error shows up as RunString returning false; the
    // earlier effect must survive it.
    EXPECT_FALSE(object->GetScript().RunString("this:CreateEffect('bad_type')"));
    EXPECT_EQ(Manager().GetLiveCount(), 1u);
}

TEST_F(LuaLibFXTest, WithoutTheManagerHandlesAreEmpty)
{
    FXManager::Destroy();
    // Spawning without a manager is not an error: the script gets an empty handle that answers
    // IsValid with false.
    EXPECT_EQ(Run("h = FX_SpawnEffect('spark', Vector2(0, 0))"), "ok");
    EXPECT_EQ(Eval("h:IsValid()"), "false");
    // Made again so that the fixture ends in the state SetUp left it in.
    InitFXEngine(&m_sound);
}

TEST_F(LuaLibFXTest, ParticlesAreWalkedAndCheckedAtEveryUse)
{
    FXHandle h = Spawn("spark", Vector2(10, 20));
    Steps(1);
    ASSERT_EQ(ParticleCount(h), 2u);
    lua_State* L = m_script.GetState();
    // Puts the list into the script from C++, as the statements below need an object to call
    // GetParticles on.
    Script::Push(L, FXParticleList(h.Get()));
    lua_setglobal(L, "list");
    // Checks each setter by reading it back within the loop. SetPosition also moves the previous
    // position, while Displace leaves it, so that stays at 1.5. SetFacing normalises, so (0, 5)
    // reads back as (0, 1). The last particle is kept in a global for use after its death.
    EXPECT_EQ(Run("count = 0\n"
                  "for p in list:GetParticles() do\n"
                  "  count = count + 1\n"
                  "  assert(p:IsValid())\n"
                  "  assert(p:GetPosition().x == fixed_float(10) and p:GetPosition().y == "
                  "fixed_float(20))\n"
                  "  p:SetPosition(Vector2(1.5, 2)); p:Displace(Vector2(1, 0))\n"
                  "  assert(p:GetPrevPosition().x == fixed_float(1.5))\n"
                  "  p:SetVelocity(Vector2(3, 4)); assert(p:GetVelocity().y == fixed_float(4))\n"
                  "  p:SetScale(Vector2(2, 2)); assert(p:GetScale().x == fixed_float(2))\n"
                  "  p:SetFacing(Vector2(0, 5)); assert(p:GetFacing().y == fixed_float(1))\n"
                  "  p:Rotate(0)\n"
                  "  p:SetModulate(Colour(1, 2, 3, 4)); assert(p:GetModulate().b == 3)\n"
                  "  kept = p\n"
                  "end\n"
                  "assert(count == 2)"),
              "ok");
    // 1.5 from SetPosition plus 1 from Displace gives 2.5. Reading index 1 shows that the loop
    // reached the second particle too.
    EXPECT_EQ(ParticleOf(h, 1).GetPosition(), Vector2(2.5f, 2.0f));
    EXPECT_EQ(ParticleOf(h, 1).GetModulate(), Colour(1, 2, 3, 4));

    h.Stop(false);
    Steps(1);
    EXPECT_EQ(Eval("kept:IsValid()"), "false");
    // Unlike an effect handle, a dead particle raises an error when it is used; only IsValid may
    // be asked.
    EXPECT_NE(Run("kept:GetPosition()").find("the FXParticle no longer exists"), std::string::npos);
    // A list whose effect is gone gives an empty loop, not an error.
    EXPECT_EQ(Run("n = 0 for p in list:GetParticles() do n = n + 1 end assert(n == 0)"), "ok");
    // A recycled particle is a new one: the old script value stays dead.
    FXHandle again = Spawn("spark");
    Steps(1);
    EXPECT_EQ(Eval("kept:IsValid()"), "false");
}
