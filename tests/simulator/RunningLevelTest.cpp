// The running level as the current one: levels nest, and the one that answers the process-wide
// questions (the simulation view and the running state, the sound's hero, the object scripts'
// terrain and objects in play) is the latest still alive.
#include "simulator/RunningLevel.h"

#include "extensions/SimulationView.h"
#include "object/LevelRunning.h"
#include "object/LuaLibObject.h"
#include "simulator/InputRecorder.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"
#include "support/SimulatorTestSupport.h"
#include "util/MessageRouter.h"

#include <gtest/gtest.h>
#include <memory>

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
