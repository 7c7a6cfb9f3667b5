// The headless runner on the game's own levels: levels are read by the game's level reader,
// heroes come from the level's emotion manager, and the goal's script wins the run through the
// script host the runner installs for it.
#include "shell/ReplayRunner.h"

#include "extensions/EmotionManager.h"
#include "graphicsengine/Thumbnail.h"
#include "object/Object.h"
#include "simulator/GameScriptHost.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using SimulatorTest::SimulatorFixture;

namespace
{
class ReplayRunnerTest : public SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        InstallLuaLibGame();
    }
    static Filepath::Path Solution(const char* name)
    {
        return Filepath::Path(
            TestSupport::SourcePath(std::string("tests/data/solutions/") + name + ".vrk"));
    }
    static Filepath::Path Shipped(const char* name)
    {
        return Filepath::Path(
            TestSupport::SourcePath(std::string("data/loose/data/levels/game/") + name + ".vrk"));
    }
    // Loads the level, plays the replay and clears the level again.
    ReplayResult Run(const Filepath::Path& level, const Filepath::Path& replay)
    {
        ReplayResult result;
        ReplayLevel kept;
        InputRecorder recorder;
        EXPECT_TRUE(LoadLevelForReplay(level, Sim(), &kept));
        EXPECT_TRUE(LoadReplayFile(replay, recorder));
        EXPECT_NE(Sim().GetEmotions().GetCurrentObject(), nullptr);
        EXPECT_EQ(3u, kept.GetCollectibles().GetItems().size());
        if (!HasFailure())
            result = PlayReplay(Sim(), recorder, &kept);
        Sim().Clear();
        return result;
    }
};

TEST_F(ReplayRunnerTest, TheSolutionWinsWithEveryTreatAndTheShippedLevelDoesNot)
{
    GameScriptHost before;
    Sim().SetScriptHost(&before);
    const ReplayResult solved = Run(Solution("forest_01"), Solution("forest_01"));
    EXPECT_TRUE(solved.won);
    EXPECT_EQ(3, solved.collected);
    EXPECT_EQ(700u, solved.steps);
    EXPECT_EQ(&Sim().GetScriptHost(), &before) << "the run's host leaves with the run";

    const ReplayResult again = Run(Solution("forest_01"), Solution("forest_01"));
    EXPECT_EQ(solved.hash, again.hash) << "a second load plays to the same bits";

    const ReplayResult shipped = Run(Shipped("forest_01"), Solution("forest_01"));
    EXPECT_FALSE(shipped.won);
    Sim().SetScriptHost(nullptr);
}

// A level saved with its picture keeps its run behind the picture's head: the run is read from
// there as the level is, and plays as it does from the plain text.
TEST_F(ReplayRunnerTest, ARunBehindAPictureHeadPlaysAsFromThePlainText)
{
    std::ifstream in(Solution("forest_01").ToSystemPath(), std::ios::binary);
    const std::vector<uint8_t> text{std::istreambuf_iterator<char>(in), {}};
    std::vector<uint8_t> bytes = gfx::MakeThumbnailFile(
        std::vector<uint8_t>(gfx::kThumbnailWidth * gfx::kThumbnailHeight * 4, 200));
    bytes.insert(bytes.end(), text.begin(), text.end());
    const std::string path = TestSupport::MakeScratchDir("replay-picture") + "/saved.vrk";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    const ReplayResult plain = Run(Solution("forest_01"), Solution("forest_01"));
    const ReplayResult saved = Run(Filepath::Path(path), Filepath::Path(path));
    EXPECT_TRUE(saved.won);
    EXPECT_EQ(plain.steps, saved.steps);
    EXPECT_EQ(plain.hash, saved.hash);
}

TEST_F(ReplayRunnerTest, HeroesComeFromTheEmotionManagerAndTheHappyOnePlays)
{
    ReplayLevel kept;
    ASSERT_TRUE(LoadLevelForReplay(Solution("forest_02"), Sim(), &kept));
    EmotionManager& heroes = Sim().GetEmotions();
    Object* happy = heroes.GetObject(EMOTION_Happy);
    ASSERT_NE(happy, nullptr);
    EXPECT_EQ("vrik_happy", happy->GetName());
    const auto& level = Sim().GetLevelObjects();
    EXPECT_EQ(1, std::count(level.begin(), level.end(), happy));
    for (const int other : {EMOTION_Scared, EMOTION_Angry})
        EXPECT_EQ(0, std::count(level.begin(), level.end(), heroes.GetObject(other)))
            << "only the current hero is in the level's list";
    Sim().StartSimulation(nullptr);
    EXPECT_EQ(happy, Sim().GetHero());
    Sim().StopSimulation();
    Sim().Clear();
}

// A level the runner refuses is not run at all: four heroes, none, or more than the caps allow.
TEST_F(ReplayRunnerTest, RefusedLevelsAreNotRun)
{
    std::ifstream in(Shipped("forest_01").ToSystemPath(), std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), {});
    const std::string heroes = "HappyVrik = { blueprint = \"vrik_happy\"";
    ASSERT_NE(shipped.find(heroes), std::string::npos);
    const std::string dir = TestSupport::MakeScratchDir("replay-refused");
    struct Case
    {
        const char* name;
        std::string text;
        const char* warning;
    };
    std::string four = shipped;
    four.insert(four.find(heroes), "Extra = { blueprint = \"vrik_happy\" }, ");
    std::string none = shipped;
    none.replace(none.find("Objects = {", none.find("EmotionManager")), 11,
                 "Objects = {}, Old = {");
    const Case cases[] = {
        {"four_heroes", four, "Level refused: more than three heroes"},
        {"no_heroes", none, "Level refused: a hero is missing"},
        {"toolbar_bomb",
         shipped + "\nlocal T={} for i=0,19999 do T[i]={blueprint='treat'} end "
                   "Level.ToolbarItems=T",
         "Level refused: too many toolbar items"},
        {"object_bomb", shipped + "\nfor i=1,25000 do Level.Objects[i]={blueprint='treat'} end",
         "Level refused: too many objects"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = dir + c.name + ".vrk";
        std::ofstream(file, std::ios::binary) << c.text;
        TestSupport::LogCapture log;
        ReplayLevel kept;
        EXPECT_FALSE(LoadLevelForReplay(Filepath::Path(file), Sim(), &kept));
        EXPECT_TRUE(log.Contains(c.warning));
        EXPECT_EQ(Sim().GetHero(), nullptr);
        Sim().Clear();
    }
}

TEST_F(ReplayRunnerTest, WithoutAKeeperTheHeroesStillPlay)
{
    ASSERT_TRUE(LoadLevelForReplay(Solution("forest_01"), Sim()));
    Object* happy = Sim().GetEmotions().GetObject(EMOTION_Happy);
    ASSERT_NE(happy, nullptr) << "the Simulator keeps the heroes, not the caller";
    const auto& level = Sim().GetLevelObjects();
    EXPECT_EQ(1, std::count(level.begin(), level.end(), happy));
    Sim().Clear();
}
} // namespace

namespace
{
// A run's ending under a way of finding the objects near a landing point, with the index's
// questions and misses when it is checked.
struct NeighbourRun
{
    ReplayResult result;
    int questions = 0;
    int misses = 0;
};
} // namespace

// Walkers land where no object lies within reach of the landing point. The index of the
// objects' places answers that question during the step's updates with exactly the objects the
// whole list holds there (no object it misses), so every shipped level's solution and the level
// as shipped play to the same bits either way.
TEST_F(ReplayRunnerTest, LandingsAskTheNeighbourIndexAndEndAsWithTheWholeList)
{
    const auto run = [this](const Filepath::Path& level, const Filepath::Path& replay,
                            Simulator::NeighbourSearch search)
    {
        NeighbourRun out;
        Sim().SetNeighbourSearch(search);
        const int questions = Sim().GetNeighbourQuestions(), misses = Sim().GetNeighbourMisses();
        ReplayLevel kept;
        InputRecorder recorder;
        EXPECT_TRUE(LoadLevelForReplay(level, Sim(), &kept));
        EXPECT_TRUE(LoadReplayFile(replay, recorder));
        out.result = PlayReplay(Sim(), recorder, &kept);
        Sim().Clear();
        out.questions = Sim().GetNeighbourQuestions() - questions;
        out.misses = Sim().GetNeighbourMisses() - misses;
        Sim().SetNeighbourSearch(Simulator::NeighbourSearch::Index);
        return out;
    };
    int levels = 0, questions = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(TestSupport::SourcePath("tests/data/solutions")))
    {
        if (entry.path().extension() != ".vrk")
            continue;
        const std::string name = entry.path().stem().string();
        for (const Filepath::Path& level : {Solution(name.c_str()), Shipped(name.c_str())})
        {
            const NeighbourRun checked =
                run(level, Solution(name.c_str()), Simulator::NeighbourSearch::Checked);
            const NeighbourRun whole =
                run(level, Solution(name.c_str()), Simulator::NeighbourSearch::WholeList);
            EXPECT_EQ(0, checked.misses) << name;
            EXPECT_EQ(whole.result.hash, checked.result.hash) << name;
            EXPECT_EQ(whole.result.won, checked.result.won) << name;
            EXPECT_EQ(whole.result.collected, checked.result.collected) << name;
            questions += checked.questions;
        }
        ++levels;
    }
    EXPECT_EQ(49, levels);
    // Vrik stops at the goal, so the landings are those of the runs up to their wins: a hundred
    // and more over the levels.
    EXPECT_GT(questions, 100) << "the walkers of the shipped levels land";
}
