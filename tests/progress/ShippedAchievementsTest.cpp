// The achievements earned while a level plays (not by the level manager's checks) are each
// reached by a shipped level: its solution, played through the headless runner, wins with all
// its treats and reports the achievement.
#include "extensions/LuaLibExtensions.h"
#include "object/LuaLibObject.h"
#include "shell/ReplayRunner.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using SimulatorTest::SimulatorFixture;

namespace
{
struct InPlayAchievement
{
    const char* name;
    const char* level;
};

const InPlayAchievement kInPlay[] = {
    {"MoveTreatWithCart", "desert_10"},
    {"InhalePigBarf", "desert_13"},
};

class ShippedAchievementsTest : public SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        InstallLuaLibGame();
        InstallLuaLibExtensions();
    }

    // The achievements the objects' scripts unlock.
    SimulatorTest::AchievementRecorder m_reached;
};

TEST_F(ShippedAchievementsTest, EachInPlayAchievementIsReachedByAShippedSolution)
{
    for (const InPlayAchievement& entry : kInPlay)
    {
        SCOPED_TRACE(std::string(entry.name) + " in " + entry.level);
        m_reached.unlocked.clear();
        const Filepath::Path solution(
            TestSupport::SourcePath(std::string("tests/data/solutions/") + entry.level + ".vrk"));
        ReplayLevel level;
        InputRecorder recorder;
        ASSERT_TRUE(LoadLevelForReplay(solution, Sim(), &level));
        ASSERT_TRUE(LoadReplayFile(solution, recorder));
        const ReplayResult result = PlayReplay(Sim(), recorder, &level);
        Sim().Clear();
        EXPECT_TRUE(result.won);
        EXPECT_EQ(3, result.collected);
        EXPECT_NE(m_reached.unlocked.end(),
                  std::find(m_reached.unlocked.begin(), m_reached.unlocked.end(), entry.name));
    }
}
} // namespace
