// A running level's step reaches only what the level was handed: a level made over a kit of its
// own (scenes::LevelKit) with an owner, a script host, a camera and a sound service of the test's
// tells the owner of its lost hero, answers its scripts' "Game" calls from its host, shakes its
// camera and puts it back, and has its placed sounds heard on its router, with no service of the
// process made for it.
#include "extensions/SimulationView.h"
#include "graphicsengine/Camera.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "scenes/LevelKit.h"
#include "script/LuaLibManager.h"
#include "simulator/GameScriptHost.h"
#include "simulator/InputRecorder.h"
#include "simulator/LevelOwner.h"
#include "simulator/LuaLibGame.h"
#include "simulator/RunningLevel.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorScriptHost.h"
#include "sound/AudioOutput.h"
#include "sound/LuaLibSound.h"
#include "sound/SoundInterpreter.h"
#include "support/AliasFixture.h"
#include "util/MessageRouter.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Hears of the hero's loss; a story hub's level.
struct RecordingOwner final : LevelOwner
{
    void OnHeroLost(HeroLoss loss) override { losses.push_back(loss); }
    bool IsStoryHub() const override { return true; }
    std::vector<HeroLoss> losses;
};

// A view's camera that keeps its offset.
struct RecordingCamera final : Camera
{
    void SetCameraOffset(const Vector2& offset) override { at = offset; }
    const Vector2& GetCameraOffset() const override { return at; }
    Vector2 at;
};

// An object whose script calls into the game during the step: it shakes the view, wins the
// level, and at its first step plays a sound heard 40 loud.
const char* const kCaller =
    "ObjectData = { DoesNotMove = true, DoesNotAnimate = true,\n"
    " Extensions = { PositionExtension = {} } }\n"
    "steps = 0\n"
    "function Update()\n"
    "  steps = steps + 1\n"
    "  World_SetGFXViewOffset(Vector2(3, -2), Vector2(0, 0))\n"
    "  World_SetWinFlag()\n"
    "  if steps == 1 then Sound_CreateSound('vrik2/GUI/click', false, 40, this:GetPosition()) end\n"
    "end\n";

// Counts the sound messages handed out.
struct HeardSounds
{
    int sounds = 0;
    void On(MessageRouter::Message* message) { sounds += message->type == 1; }
};

class HandedStepTest : public TestSupport::AliasFixture
{
protected:
    void SetUp() override
    {
        const std::string data = UseGameDataCopy("handed-step");
        std::ofstream(data + "objects/caller.lua") << kCaller;
        std::ofstream(data + "objects/wanderer.lua")
            << "ObjectData = { DoesNotMove = true, DoesNotAnimate = true,\n"
               " Extensions = { PositionExtension = {} } }\n";
    }
};
} // namespace

TEST_F(HandedStepTest, TheStepReachesOnlyWhatTheLevelWasHanded)
{
    // Nothing of the process's is made for the level: every service is the test's own.
    ASSERT_EQ(ObjectManager::GetInstance(), nullptr);
    ASSERT_EQ(LuaLibManager::GetInstance(), nullptr);
    ASSERT_EQ(MessageRouter::GetInstance(), nullptr);
    ASSERT_EQ(SoundInterpreter::GetInstance(), nullptr);
    ASSERT_EQ(GameScript::GetInstalledHost(), nullptr);

    scenes::LevelKit kit;
    PlaceLuaLibGame(kit.Libraries());
    RegisterLuaLibSound(kit.Libraries());
    RecordingOwner owner;
    RecordingCamera camera;
    SoundInterpreter sound(std::make_unique<Sound::SilentAudioOutput>(), nullptr);
    sound.SetHeardBy(&kit.Messages());
    LevelServices services = kit.Services();
    services.owner = &owner;
    services.camera = &camera;
    services.sound = &sound;
    RunningLevel level(services);
    Simulator& simulator = level.GetSimulator();
    // The level answers its scripts from itself, as a runner's does.
    SimulatorScriptHost host(&simulator);
    simulator.SetScriptHost(&host);
    HeardSounds heard;
    kit.Messages().AddListener(&HeardSounds::On, &heard);

    Object* caller = level.Add("caller", Vector2F(Fixed(100), Fixed(100)));
    Object* hero = level.Add("wanderer", Vector2F(Fixed(1600), Fixed(100)));
    ASSERT_NE(caller, nullptr);
    ASSERT_NE(hero, nullptr);
    simulator.SetHero(hero);
    EXPECT_TRUE(SimulationQuery::IsStoryHub()) << "the level asks its owner";
    level.Start(std::make_shared<InputRecorder>());
    for (int step = 0; step < 10; ++step)
        level.Step();

    ASSERT_FALSE(owner.losses.empty()) << "the hero out of the world is told to the owner";
    for (const LevelOwner::HeroLoss loss : owner.losses)
        EXPECT_EQ(loss, LevelOwner::HeroLoss::LeftTheWorld);
    EXPECT_TRUE(simulator.IsWinFlagSet()) << "the script's win reaches the level's host";
    EXPECT_EQ(camera.at, Vector2(3, -2)) << "the script shakes the level's camera";
    EXPECT_EQ(heard.sounds, 1) << "the placed sound is heard on the level's router";
    level.Stop();
    EXPECT_EQ(camera.at, Vector2(0, 0)) << "the stop puts the camera back";

    // Handed no host, the same script gets the neutral answers: nothing is won.
    simulator.SetScriptHost(nullptr);
    level.Start(std::make_shared<InputRecorder>());
    for (int step = 0; step < 10; ++step)
        level.Step();
    EXPECT_FALSE(simulator.IsWinFlagSet());
    level.Stop();
    kit.Messages().RemoveListener(&HeardSounds::On, &heard);
    simulator.Clear();
}
