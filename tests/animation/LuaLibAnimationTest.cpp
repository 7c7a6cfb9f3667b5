// The Animation script library driven by a Lua test script.
#include "animation/LuaLibAnimation.h"

#include "AnimTestSupport.h"
#include "animation/MotionModel.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/Random.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <sstream>

namespace
{
// Names no default motion, so the last one listed, "standing", becomes the default.
const char* kLuaModel = R"(
MotionModel = {
    Motions = {
        { Name = "walk", Animations = {
            { Path = "DATA:m/walk.anim", Name = "stride", MinFreq = 0, MaxFreq = 0 } } },
        { Name = "ten", Animations = {
            { Path = "DATA:m/ten.anim", Name = "count", MinFreq = 0, MaxFreq = 0 } } },
        { Name = "standing", Animations = {
            { Path = "DATA:m/idle.anim", Name = "idle", MinFreq = 0, MaxFreq = 0 } } },
    },
}
)";

// A file that can't be opened gives an empty string, which the caller has to check for.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LuaLibAnimation, ScriptDrivesTheLibraryAndHandlesOutliveTheirObjects)
{
    // Declared first, so it is destroyed last and puts the random state back after everything else
    // in the test is gone.
    const TestSupport::RandomStateScope random;
    animtest::Environment env;
    env.Add("DATA:m/idle.anim", animtest::AddNumberedFrames(env, 3));
    env.Add("DATA:m/ten.anim", animtest::AddNumberedFrames(env, 10));
    env.Add("DATA:m/walk.anim", animtest::AddNumberedFrames(env, 4));
    RandomModeScope deterministic(true);
    // The manager has to exist before the library is installed into it, and both come before the
    // script state that asks for the default libraries.
    ASSERT_TRUE(LuaLibManager::Create());
    InstallLuaLibAnimation();
    ASSERT_NE(LuaLibManager::GetInstance()->GetLibrary(LuaLibManager::kAnimation), nullptr);
    {
        // Held by a pointer so that the model can be destroyed while the script is still running.
        auto model = std::make_unique<Anim::MotionModel>();
        LuaTable description;
        ASSERT_TRUE(description.LoadDataBuffer(kLuaModel, std::strlen(kLuaModel), "model"));
        model->Load(description);
        ASSERT_STREQ(model->GetDefaultMotionName(), "standing");

        LuaTable script;
        script.CreateState(LuaLibManager::GetDefaultLibraries());
        lua_State* L = script.GetState();
        ASSERT_TRUE(L);
        // Leaves the handle on the Lua stack; lua_setglobal pops it and gives it the name the
        // script uses.
        Anim::PushMotionModel(L, model.get());
        lua_setglobal(L, "model");
        const std::string text =
            ReadText(VRIK_SOURCE_DIR "/tests/animation/scripts/animation_library.lua");
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(script.RunString(text.c_str()));
        EXPECT_TRUE(script.CallFunction("Run"));

        // "SetCurrentFrameIndex"(10) chose the last frame; "AddDistortion"(9, 9, 5) counts
        // from 0 and lengthens it.
        Anim::Animation* ten = model->GetMotion("ten")->GetCurrentAnim();
        EXPECT_EQ(ten->GetCurrentFrame(), 9u);
        ASSERT_EQ(ten->GetDistortions().size(), 2u);
        EXPECT_EQ(ten->GetDistortions()[1].first, 9u);
        // The step is one fifth in fixed point: 2^32 / 5 = 858993459.2, cut to a whole number.
        EXPECT_EQ(ten->GetDistortions()[1].step.GetRaw(), 858993459);

        // The script's global still holds its handle to the destroyed model. "AfterRemoval" uses
        // the script in that state and has to return normally.
        model.reset();
        EXPECT_TRUE(script.CallFunction("AfterRemoval"));
        // A failing assertion in the script is reported, so the calls above prove something.
        ASSERT_TRUE(script.RunString("function Broken() assert(false, 'checked') end"));
        EXPECT_FALSE(script.CallFunction("Broken"));
    }
    // Runs after the block, so the Lua state is closed before the manager goes.
    LuaLibManager::Destroy();
}
} // namespace
