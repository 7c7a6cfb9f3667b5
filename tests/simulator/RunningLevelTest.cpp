// The running level: the objects it owns, and the level as the current one: levels nest, and the
// one that answers the process-wide questions (the simulation view and the running state, the
// sound's hero, the object scripts' terrain and objects in play) is the latest still alive.
#include "simulator/RunningLevel.h"

#include "extensions/SimulationView.h"
#include "fxengine/FXBase.h"
#include "fxengine/FXManager.h"
#include "fxengine/LevelEffects.h"
#include "fxengine/LuaLibFX.h"
#include "object/GuidPool.h"
#include "object/LevelRunning.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectStore.h"
#include "shell/ReplayRunner.h"
#include "simulator/InputRecorder.h"
#include "simulator/KeySource.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "sound/LuaLibSound.h"
#include "sound/SoundInterpreter.h"
#include "support/ScreenTestSupport.h"
#include "support/SimulatorTestSupport.h"
#include "support/TestSupport.h"
#include "util/MessageRouter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
using SimulatorTest::SimulatorFixture;

// The Simulator that answers now, as each lower library sees it.
struct Answers
{
    const ISimulationView* view = GetSimulationView();
    const ILevelRunning* running = GetLevelRunning();
    const PixelCollision* terrain =
        GetObjectScriptHooks().terrain ? GetObjectScriptHooks().terrain() : nullptr;
    bool locatesHero = GetSoundHeroLocator() != nullptr;
};

void ExpectAnswersOf(const Simulator& level, const char* which)
{
    const Answers now;
    EXPECT_EQ(now.view, &level) << which;
    EXPECT_EQ(now.running, &level) << which;
    EXPECT_EQ(now.terrain, level.GetLevelCollision()) << which;
    EXPECT_TRUE(now.locatesHero) << which;
}
} // namespace

TEST_F(SimulatorFixture, TheLatestLiveLevelAnswersAndTheOneBeforeItAnswersAgainAfterIt)
{
    const Simulator& outer = Sim();
    ExpectAnswersOf(outer, "the fixture's level");
    {
        RunningLevel inner(LevelServices{});
        ExpectAnswersOf(inner.GetSimulator(), "a level made over it");
        EXPECT_NE(&inner.GetPhysics(), &outer.GetPhysics()) << "each level has its own world";
    }
    ExpectAnswersOf(outer, "after the inner level ended");

    // Two levels ended in the order they were made: the later one answers until it ends, and
    // then the level before both, not the one that ended first.
    auto first = std::make_unique<RunningLevel>(LevelServices{});
    auto second = std::make_unique<RunningLevel>(LevelServices{});
    first.reset();
    ExpectAnswersOf(second->GetSimulator(), "the later level, the earlier one gone");
    second.reset();
    ExpectAnswersOf(outer, "after both");
}

TEST_F(SimulatorFixture, EachLevelCountsItsOwnSteps)
{
    Sim().StartSimulation(std::make_shared<InputRecorder>());
    for (int i = 0; i < 3; ++i)
        Sim().Step();
    RunningLevel other(LevelServices{});
    EXPECT_EQ(other.GetSimulator().GetStepCounter(), 0u);
    EXPECT_EQ(Sim().GetStepCounter(), 3u);
    Sim().StopSimulation();
}

namespace
{
// Counts the messages handed to it.
struct Heard
{
    int count = 0;
    void On(MessageRouter::Message*) { ++count; }
};
} // namespace

// The world events the objects post are handed out by the step of a level given the router, and
// kept queued by the step of a level given none.
TEST_F(SimulatorFixture, ALevelHandsOutMessagesThroughTheRouterItWasGiven)
{
    MessageRouter& router = *MessageRouter::GetInstance();
    Heard heard;
    router.AddListener(&Heard::On, &heard);
    const auto post = [&router]
    {
        auto message = std::make_unique<MessageRouter::Message>();
        message->type = 1;
        router.PostMessage(std::move(message));
    };
    {
        RunningLevel without(LevelServices{});
        without.GetSimulator().StartSimulation(std::make_shared<InputRecorder>());
        post();
        without.GetSimulator().Step();
        EXPECT_EQ(heard.count, 0) << "a level given no router hands nothing out";
        without.GetSimulator().StopSimulation();
    }
    Sim().StartSimulation(std::make_shared<InputRecorder>());
    Sim().Step();
    EXPECT_EQ(heard.count, 1) << "the fixture's level, given the router, hands the message out";
    Sim().StopSimulation();
    router.RemoveListener(&Heard::On, &heard);
}

namespace
{
// A keyboard with every key held, pressed once more at each look.
struct EveryKeyHeld : KeySource
{
    bool IsKeyDown(int) const override { return true; }
    uint32_t GetKeyPressCount(int) const override { return ++presses; }
    mutable uint32_t presses = 0;
};
} // namespace

// Effects, sounds and the keyboard are seen and heard, never part of the step: a replay played in
// a level handed none of them ends in the same state as in a level handed all three. The
// objects' effects and sounds go to the services of their level, and so do the effects their
// scripts make through the "FX" library (the fan's updraft, a free effect at the fan): the second
// level shows and plays them, the first shows nothing and stays silent, though the process has an
// effect manager and a sound service of its own.
TEST_F(SimulatorFixture, ALevelHandedNoEffectsSoundOrKeysPlaysSilentlyToTheSameState)
{
    InstallLuaLibGame();
    RegisterLuaLibSound();
    // The effect files' library, and the process's effect manager beside the level's.
    InstallLuaLibFX();
    ASSERT_TRUE(InitFXEngine(nullptr));
    const struct EndEffects
    {
        ~EndEffects() { FXManager::Destroy(); }
    } endEffects;
    auto recording = std::make_unique<ScreenTest::RecordingSound>();
    const ScreenTest::RecordingSound& processSound = *recording;
    const SoundInterpreterScope lent(std::move(recording));
    FXManager effects(nullptr);
    ScreenTest::RecordingSound sound;
    EveryKeyHeld keys;
    const FXManager& processEffects = *FXManager::GetInstance();
    struct Run
    {
        uint64_t hash = 0;
        size_t mostEffects = 0;
        size_t mostUpdrafts = 0; // the effects at the fan, its script's
        size_t mostProcessEffects = 0;
    };
    const auto play = [&effects, &processEffects](const LevelServices& services)
    {
        GuidPool::ResetAll();
        const TestSupport::LevelScope level(services);
        Simulator& simulator = level.GetSimulator();
        const Filepath::Path file(
            TestSupport::SourcePath("tests/soundlevel/data/fan_treat_emotion.vrk"));
        ReplayLevel kept;
        InputRecorder recorder;
        EXPECT_TRUE(LoadLevelForReplay(file, simulator, &kept));
        EXPECT_TRUE(LoadReplayFile(file, recorder));
        const auto& objects = simulator.GetLevelObjects();
        const auto fan = std::find_if(objects.begin(), objects.end(),
                                      [](const Object* o) { return o->GetName() == "fan"; });
        EXPECT_NE(fan, objects.end()) << "the level has a fan";
        const Vector2 fanAt = fan != objects.end() ? (*fan)->GetPosition().ToFloats() : Vector2();
        Run run;
        const auto look = [&](uint32_t)
        {
            const auto& live = effects.GetLiveEffects();
            const auto atFan = [&fanAt](const auto& effect)
            {
                return !effect->GetOwner() && effect->GetPosition().x == fanAt.x &&
                       effect->GetPosition().y == fanAt.y;
            };
            run.mostEffects = std::max(run.mostEffects, live.size());
            run.mostUpdrafts =
                std::max(run.mostUpdrafts,
                         static_cast<size_t>(std::count_if(live.begin(), live.end(), atFan)));
            run.mostProcessEffects =
                std::max(run.mostProcessEffects, processEffects.GetLiveEffects().size());
        };
        run.hash = PlayReplay(simulator, recorder, &kept, look).hash;
        simulator.Clear();
        return run;
    };
    const LevelServices plain{.blueprints = ObjectManager::GetInstance(),
                              .messages = MessageRouter::GetInstance()};
    const Run silent = play(plain);
    EXPECT_TRUE(processSound.played.empty() && processSound.started.empty()) << "no sound played";
    LevelServices handed = plain;
    handed.effects = &effects;
    handed.sound = &sound;
    handed.keys = &keys;
    const Run heard = play(handed);
    EXPECT_EQ(silent.mostEffects, 0u);
    EXPECT_EQ(silent.mostProcessEffects, 0u) << "the fan's script shows nothing either";
    EXPECT_GT(heard.mostEffects, heard.mostUpdrafts)
        << "the eaten treat's and the hero's change effects";
    EXPECT_GT(heard.mostUpdrafts, 0u) << "the fan's updrafts";
    EXPECT_EQ(heard.mostProcessEffects, 0u) << "only the level's effects are asked";
    EXPECT_FALSE(sound.played.empty()) << "the run's sounds";
    EXPECT_TRUE(processSound.played.empty() && processSound.started.empty())
        << "only the level's services are asked";
    EXPECT_EQ(silent.hash, heard.hash);
}

// The effects an object's script makes through the "FX" library go to the effects of the latest
// live level, as its owner handed them: with two levels made over the fixture's, the later one's
// even once the earlier one has ended under it, then the fixture's (which was handed none, so
// none), never the process's effect manager.
TEST_F(SimulatorFixture, AScriptsEffectsGoToTheEffectsOfTheLatestLiveLevel)
{
    InstallLuaLibFX();
    ASSERT_TRUE(InitFXEngine(nullptr));
    const struct EndEffects
    {
        ~EndEffects() { FXManager::Destroy(); }
    } endEffects;
    WriteBlueprint("puffer",
                   "ObjectData = {}\n"
                   "function Puff() FX_SpawnEffect(\"world/updraft\", this:GetPosition()) end\n"
                   "function Follow() this:CreateEffect(\"world/updraft\") end\n");
    Object* puffer = ObjectManager::GetInstance()->CreateObject("puffer");
    ASSERT_NE(nullptr, puffer);
    const auto puff = [puffer]
    {
        EXPECT_TRUE(puffer->CallScriptFunction("Puff"));
        EXPECT_TRUE(puffer->CallScriptFunction("Follow"));
    };
    const LevelEffects* fixtures = GetLevelEffects();
    ASSERT_NE(nullptr, fixtures) << "the fixture's level is current";
    FXManager firstEffects(nullptr);
    FXManager secondEffects(nullptr);
    auto first = std::make_unique<RunningLevel>(LevelServices{.effects = &firstEffects});
    puff();
    EXPECT_EQ(firstEffects.GetLiveCount(), 2u) << "a free effect and one on the object";
    auto second = std::make_unique<RunningLevel>(LevelServices{.effects = &secondEffects});
    puff();
    EXPECT_EQ(secondEffects.GetLiveCount(), 2u);
    EXPECT_EQ(firstEffects.GetLiveCount(), 2u);
    first.reset();
    puff();
    EXPECT_EQ(secondEffects.GetLiveCount(), 4u) << "the later level's, the earlier one gone";
    second.reset();
    puff();
    EXPECT_EQ(secondEffects.GetLiveCount() + firstEffects.GetLiveCount(), 0u)
        << "each level's effects ended with it";
    EXPECT_EQ(fixtures, GetLevelEffects());
    EXPECT_EQ(FXManager::GetInstance()->GetLiveCount(), 0u) << "the fixture's level shows none";
    ObjectManager::GetInstance()->RemoveObject(puffer);
}

// A level handed no blueprints makes none of its objects and says so once: nothing placed,
// spawned or read from a level file, no hero, and nothing made into the object manager's own
// store instead.
TEST_F(SimulatorFixture, ALevelHandedNoBlueprintsMakesNoObjectsAndSaysSoOnce)
{
    WriteBlueprint("marker", "ObjectData = {}\n");
    const ObjectManager& manager = *ObjectManager::GetInstance();
    const size_t looseBefore = manager.GetObjects().size();
    const TestSupport::LogCapture log;
    RunningLevel level(LevelServices{});
    const Vector2F at(Fixed(100), Fixed(100));
    EXPECT_EQ(nullptr, level.Add("marker", at));
    EXPECT_EQ(nullptr, level.AddHero("marker", at));
    EXPECT_EQ(nullptr, CreateObjectInLevel(&level.GetSimulator(), "marker", at));
    const Filepath::Path file(
        TestSupport::SourcePath("tests/soundlevel/data/fan_treat_emotion.vrk"));
    ReplayLevel kept;
    EXPECT_FALSE(LoadLevelForReplay(file, level.GetSimulator(), &kept)) << "a level without heroes";
    EXPECT_TRUE(level.GetObjects().GetObjects().empty());
    EXPECT_TRUE(level.GetSimulator().GetLevelObjects().empty());
    EXPECT_EQ(looseBefore, manager.GetObjects().size());
    EXPECT_EQ(1, log.Count("handed no blueprints"));
}

// The level owns its objects: what it makes and what joins it from outside (handed over with its
// GUID, as the toolbar's clone is), until it removes them or ends, which deletes what is left and
// gives the GUIDs back.
TEST_F(SimulatorFixture, ALevelOwnsWhatJoinsItAndItsEndDeletesWhatIsLeft)
{
    WriteBlueprint("marker", "ObjectData = {}\n");
    ObjectManager& manager = *ObjectManager::GetInstance();
    const size_t looseBefore = manager.GetObjects().size();
    const int freeBefore = GuidPool::CountFree();
    auto level = std::make_unique<RunningLevel>(LevelServices{.blueprints = &manager});
    ObjectStore& store = level->GetObjects();

    Object* made = level->Add("marker", Vector2F(Fixed(100), Fixed(100)));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(&store, made->GetStore());
    EXPECT_EQ(std::vector<Object*>{made}, level->GetSimulator().GetLevelObjects());

    Object* joined = manager.CreateObject("marker");
    ASSERT_NE(nullptr, joined);
    const int joinedGuid = joined->GetID();
    level->GetSimulator().AddObject(joined);
    level->GetSimulator().MergePendingObjects();
    EXPECT_EQ(&store, joined->GetStore()) << "handed over to the level";
    EXPECT_EQ(joinedGuid, joined->GetID()) << "with its GUID";
    EXPECT_EQ(looseBefore, manager.GetObjects().size());

    level->Start(std::make_shared<InputRecorder>());
    Object* spawned =
        CreateObjectInLevel(&level->GetSimulator(), "marker", Vector2F(Fixed(200), Fixed(100)));
    ASSERT_NE(nullptr, spawned);
    EXPECT_EQ(&store, spawned->GetStore());
    level->Step();
    const ObjectHandle spawnedHandle = spawned->GetHandle();
    level->Stop();
    EXPECT_EQ(nullptr, spawnedHandle.Get()) << "the run's end deletes what it spawned";

    const int madeGuid = made->GetID();
    level->Remove(made);
    EXPECT_TRUE(GuidPool::IsFree(madeGuid));
    EXPECT_EQ(std::vector<Object*>{joined}, store.GetObjects());

    const ObjectHandle joinedHandle = joined->GetHandle();
    level.reset();
    EXPECT_EQ(nullptr, joinedHandle.Get());
    EXPECT_TRUE(GuidPool::IsFree(joinedGuid));
    EXPECT_EQ(freeBefore, GuidPool::CountFree());
    EXPECT_EQ(looseBefore, manager.GetObjects().size());
}
