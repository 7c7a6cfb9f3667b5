// The "Sound" script library: handles kept by scripts stop their sound, and stale ones do
// nothing.
#include "sound/LuaLibSound.h"

#include "SoundTestSupport.h"
#include "script/Bind.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "sound/SoundBackend.h"
#include "sound/SoundInterpreter.h"
#include "util/Log.h"

#include <gtest/gtest.h>

namespace
{
// The bound functions below are plain functions with no fixture to reach, so they find the
// interpreter here. It is set only between SetUp and TearDown.
SoundInterpreter* g_sound = nullptr;

SoundHandle StartLoop()
{
    return g_sound->CreateSound("vrik2/Items/loop", 0, 0.0f, nullptr);
}

SoundHandle StartClick()
{
    return g_sound->CreateSound("vrik2/GUI/click", 0, 0.0f, nullptr);
}

void Advance(double seconds)
{
    // Sound time moves by this call, so a script can put a sound past its end without waiting for
    // it.
    g_sound->GetBackend().GetEventSystem()->Advance(seconds);
}

bool IsPlaying(const SoundHandle& handle)
{
    return handle.IsPlaying();
}

class LuaLibSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        LuaLibManager::Create();
        RegisterLuaLibSound();
        // Both events share one 0.1 second tone and differ only in looping: the click ends by
        // itself, the loop goes on until stopped.
        sound = std::make_unique<SoundInterpreter>(
            std::make_unique<Sound::SilentAudioOutput>(),
            std::make_unique<SoundTest::MemoryFiles>(std::map<std::string, std::vector<uint8_t>>{
                {"DATA:sound/events.lua",
                 SoundTest::Text("Project = { events = {"
                                 "{ path = 'vrik2/Items/loop', files = { 'a.wav' }, loop = true },"
                                 "{ path = 'vrik2/GUI/click', files = { 'a.wav' } } } }")},
                {"DATA:sound/a.wav", SoundTest::MakeToneWav(0.1)},
            }));
        g_sound = sound.get();
        table.CreateState({LuaLibManager::kSound});
        Script::Module(table.GetState())
            .Def<&StartLoop>("StartLoop")
            .Def<&StartClick>("StartClick")
            .Def<&IsPlaying>("IsPlaying")
            .Def<&Advance>("Advance");
    }
    void TearDown() override
    {
        // The Lua state goes first: closing it collects the handles that scripts left in globals,
        // such as kept and loop, while the interpreter still exists.
        table.Close();
        g_sound = nullptr;
        sound.reset();
        LuaLibManager::Destroy();
        SetDebugOutputEnabled(true);
    }
    std::unique_ptr<SoundInterpreter> sound;
    LuaTable table;
};
} // namespace

TEST_F(LuaLibSoundTest, StopPatchEndsTheSoundOfItsHandle)
{
    // A failed assert raises a Lua error, which makes RunString return false, so this one check
    // covers the whole script. The second StopPatch must pass without an error although the sound
    // has ended.
    EXPECT_TRUE(table.RunString(R"(
        local loop = StartLoop()
        assert(IsPlaying(loop))
        loop:StopPatch()
        Advance(0.01)
        assert(not IsPlaying(loop))
        loop:StopPatch()
    )"));
}

TEST_F(LuaLibSoundTest, AHandleKeptPastItsSoundStopsNothingElse)
{
    // Half a second outlasts the 0.1 second click, so kept is stale when the loop starts, and
    // stopping it must leave the loop playing. The copy names the same handle as loop, so stopping
    // through it ends that sound.
    EXPECT_TRUE(table.RunString(R"(
        kept = StartClick()
        Advance(0.5)              -- the click has played out
        loop = StartLoop()
        kept:StopPatch()
        Advance(0.01)
        assert(IsPlaying(loop))
        local copy = loop
        copy:StopPatch()
        Advance(0.01)
        assert(not IsPlaying(loop))
    )"));
}

TEST_F(LuaLibSoundTest, StopPatchNeedsAHandle)
{
    // The first call passes a number as the handle; the second uses a dot instead of a colon, so
    // no handle is passed. Both must fail as script errors.
    EXPECT_FALSE(table.RunString("SoundHandle.StopPatch(5)"));
    EXPECT_FALSE(table.RunString("StartLoop().StopPatch()"));
}
