// The run of a Creator's level through its PlayControl: start and stop, the lost hero's
// countdown and dialog, play refused with items left, the window minimised during a run.
#include "creator/PlayControl.h"

#include "creator/Builder.h"
#include "creator/Creator.h"
#include "extensions/SimulationView.h"
#include "object/Object.h"
#include "progress/GameUtil.h"
#include "simulator/Simulator.h"
#include "support/CreatorServicesScope.h"
#include "support/LevelFolderTest.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace
{
using TestSupport::LevelText;
using TestSupport::LogCapture;
using TestSupport::ObjectEntry;

// The game as the World answers it, and as the owner of the level: the hero's loss goes to the
// Creator in play.
class PlayGame : public GameUtil::IGameState, public LevelOwner
{
public:
    std::string GetCurrentHubName() const override { return "Forest"; }
    bool IsCurrentLevelFirst() const override { return false; }
    std::wstring GetLevelDisplayName(int, const char*) const override { return L""; }
    void OnHeroLost(HeroLoss loss) override
    {
        if (!creator)
            return;
        if (loss == HeroLoss::LeftTheWorld)
            creator->Play().CheckHeroAliveShort();
        else
            creator->Play().CheckHeroAliveLong();
    }
    bool IsStoryHub() const override { return true; }
    bool IsCurrentLevelListed() const override { return listed; }
    // The Creator in play, as the World holds it; null without one.
    Creator* creator = nullptr;
    bool listed = false;
};

class PlayControlTest : public TestSupport::LevelFolderTest<PlayGame>
{
protected:
    PlayControlTest() : LevelFolderTest("play-control-") {}
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        Blueprint("crate");
        Blueprint("locked", "locked = true");
        Blueprint("hero", "main_character = true");
    }
};

TEST_F(PlayControlTest, StartThenStopRestoresTheLevel)
{
    WriteFile("cloud/custom levels/run.vrk",
              LevelText(ObjectEntry(1, "locked", 50) + ObjectEntry(2, "hero", 70)));
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    {
        LogCapture log;
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("Run", "run.vrk"), GameUtil::LD_User));
        EXPECT_TRUE(log.lines.empty())
            << "a sound level loads quietly: " << testing::PrintToString(log.lines);
    }
    Simulator* simulator = TestSupport::LevelSimulator();
    std::vector<Object*> level = simulator->GetCurrentObjects();
    ASSERT_EQ(level.size(), 2u);
    builder.Play().StartSimulation();
    EXPECT_TRUE(simulator->IsSimulating());
    EXPECT_FALSE(builder.GetToolbar().IsVisible());
    EXPECT_TRUE(builder.GetScreen().IsVisible("StopButton"));
    level[0]->ForcePosition(Vector2F(Fixed(500), Fixed(1)));
    level[1]->Destroy(false);
    builder.Play().StopSimulation();
    EXPECT_FALSE(simulator->IsSimulating());
    EXPECT_EQ(level[0]->GetPosition(), Vector2F(Fixed(50), Fixed(100)));
    EXPECT_FALSE(level[1]->IsDead());
    EXPECT_TRUE(builder.GetToolbar().IsVisible());
    EXPECT_TRUE(builder.GetScreen().IsVisible("PlayButton"));
    EXPECT_EQ(builder.Play().GetPlayCount(), 1);
}

TEST_F(PlayControlTest, DeadHeroEndsTheRunAfterItsCountdown)
{
    WriteFile("cloud/custom levels/die.vrk", LevelText(ObjectEntry(1, "hero", 70)));
    // What the level tells its owner (the World) of the hero.
    static PlayGame* owner = nullptr;
    owner = &m_game;
    const struct
    {
        const char* name;
        void (*delay)();
        int updates;
    } cases[] = {
        {"off the level", [] { owner->OnHeroLost(LevelOwner::HeroLoss::LeftTheWorld); }, 2},
        {"eaten", [] { owner->OnHeroLost(LevelOwner::HeroLoss::Eaten); }, 30},
        // What an eater asks of the running level when it swallows the hero.
        {"eaten by an eater", &SimulationQuery::SetHeroDeadDelayLong, 30},
        {"otherwise", nullptr, 90},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
        m_game.creator = &builder;
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("Die", "die.vrk"), GameUtil::LD_User));
        builder.Play().StartSimulation();
        Object* hero = builder.GetCurrentHero();
        ASSERT_NE(hero, nullptr);
        if (c.delay)
            c.delay();
        hero->Destroy(false);
        int updates = 0;
        while (builder.Play().IsPlayable() && updates < 200)
        {
            builder.Update();
            ++updates;
        }
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(builder.Play().GetDeathCount(), 1);
        EXPECT_TRUE(builder.GetScreen().HasOpenModal());
        EXPECT_TRUE(TestSupport::LevelSimulator()->IsPaused());
        // The dead dialog closes into the end of the run, once the screen has faded out.
        builder.Play().OnVrikDeadDialogClosed();
        builder.UpdateGUI(1.0f / 62.0f);
        EXPECT_TRUE(TestSupport::LevelSimulator()->IsSimulating()) << "not before the fade";
        for (int i = 0; i < 13; ++i) // the fade's 0.2 s
            builder.UpdateGUI(1.0f / 62.0f);
        EXPECT_FALSE(TestSupport::LevelSimulator()->IsSimulating());
        EXPECT_TRUE(builder.Play().IsPlayable());
        EXPECT_EQ(builder.Play().GetHeroDeadCountdown(), PlayControl::kHeroDeadDelay);
        m_game.creator = nullptr;
    }
}

TEST_F(PlayControlTest, DeathCountdownFollowsTheSimulatorsHero)
{
    // A hero the level does not mark as its main character: the Simulator files it.
    WriteFile("cloud/custom levels/plain.vrk", LevelText(ObjectEntry(1, "locked", 70)));
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("Plain", "plain.vrk"), GameUtil::LD_User));
    EXPECT_EQ(builder.GetCurrentHero(), nullptr);
    Simulator* simulator = TestSupport::LevelSimulator();
    ASSERT_EQ(simulator->GetCurrentObjects().size(), 1u);
    Object* hero = simulator->GetCurrentObjects()[0];
    builder.Play().StartSimulation();
    simulator->SetHero(hero);
    ASSERT_EQ(builder.GetCurrentHero(), hero);
    hero->Destroy(false);
    int updates = 0;
    while (builder.Play().IsPlayable() && updates < 200)
    {
        builder.Update();
        ++updates;
    }
    EXPECT_EQ(updates, 90);
    EXPECT_EQ(builder.Play().GetDeathCount(), 1);
    simulator->SetHero(nullptr);
}

TEST_F(PlayControlTest, PlayIsRefusedWithItemsLeftInAHubLevel)
{
    WriteFile("levels/game/hub.vrk", LevelText(ObjectEntry(1, "crate", 50)));
    m_game.listed = true;
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("Hub", "hub.vrk"), GameUtil::LD_Game));
    ASSERT_EQ(builder.GetToolbar().CountAvailable(), 1u);
    builder.Play().OnPlayStopButton();
    EXPECT_FALSE(TestSupport::LevelSimulator()->IsSimulating());
    EXPECT_EQ(builder.GetScreen().messages, (std::vector<std::string>{"$01610"}));
    m_game.listed = false;
    builder.Play().OnPlayStopButton();
    EXPECT_TRUE(TestSupport::LevelSimulator()->IsSimulating());
}

// The window minimised during a run opens the creator's menu over it; while building, or once
// the stop button has paused the run on its way out, nothing opens.
TEST_F(PlayControlTest, AMinimisedWindowOpensTheMenuOverARunningLevelOnly)
{
    WriteFile("cloud/custom levels/run.vrk", LevelText(ObjectEntry(1, "hero", 70)));
    const struct
    {
        const char* name;
        bool run;
        bool stop;
        bool menu;
    } cases[] = {
        {"building", false, false, false},
        {"running", true, false, true},
        {"stopping", true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("Run", "run.vrk"), GameUtil::LD_User));
        PlayControl& play = builder.Play();
        if (c.run)
            play.StartSimulation();
        if (c.stop)
            play.OnPlayStopButton();
        play.OnWindowMinimized();
        EXPECT_EQ(builder.GetScreen().openModal, c.menu ? "GameMenuDialog" : "");
        EXPECT_EQ(TestSupport::LevelSimulator()->IsSimulating(), c.run);
    }
}
} // namespace
