// The whale and the yakky with the game's own blueprints: the whale breathes in a yakky just in
// front of it, holds it for a breath and blows it far ahead, which earns the whale achievement;
// a yakky behind it stays where it lies.
#include "extensions/HoldingExtension.h"
#include "extensions/LuaLibExtensions.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using SimulatorTest::SimulatorFixture;

namespace
{
class WhaleTest : public SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        InstallLuaLibGame();
        InstallLuaLibExtensions();
    }

    // A floor with its top at y 600, the whale lying on it at x 300 facing right, and a yakky.
    Object* Build(int yakkyX, Object** whale)
    {
        Add("terrain_floor", Vector2F(Fixed(300), Fixed(620)));
        Add("terrain_floor", Vector2F(Fixed(700), Fixed(620)));
        *whale = Add("whale", Vector2F(Fixed(300), Fixed(580)));
        Object* yakky = Add("yakky", Vector2F(Fixed(yakkyX), Fixed(588)));
        EXPECT_TRUE(*whale && yakky);
        return yakky;
    }

    void Run(int steps)
    {
        auto recorder = std::make_shared<InputRecorder>();
        Sim().StartSimulation(recorder);
        for (int step = 0; step < steps; ++step)
        {
            recorder->NextFrame();
            Sim().Step();
            if (m_whale && m_whale->GetExtension<HoldingExtension>()->IsHoldingAny())
                ++m_heldSteps;
        }
    }

    Object* m_whale = nullptr;
    int m_heldSteps = 0;
    // The achievements the objects' scripts unlock.
    SimulatorTest::AchievementRecorder m_achievements;
};

TEST_F(WhaleTest, ItBreathesInAYakkyAheadAndBlowsItFarOn)
{
    Object* yakky = Build(350, &m_whale);
    Run(90);
    EXPECT_GE(m_heldSteps, 15) << "held for a breath";
    EXPECT_TRUE(yakky->IsVisible());
    EXPECT_GT(yakky->GetPosition().x, Fixed(650)) << "blown far ahead";
    EXPECT_GT(yakky->GetPosition().y, Fixed(570)) << "and dropped to the floor";
    EXPECT_LT(yakky->GetPosition().y, Fixed(600));
    EXPECT_EQ(std::vector<std::string>{"InhalePigBarf"}, m_achievements.unlocked);
    Sim().StopSimulation();
}

TEST_F(WhaleTest, AYakkyBehindItStaysPut)
{
    Object* yakky = Build(220, &m_whale);
    Run(90);
    EXPECT_EQ(0, m_heldSteps);
    EXPECT_LT(yakky->GetPosition().x, Fixed(240));
    EXPECT_TRUE(m_achievements.unlocked.empty());
    Sim().StopSimulation();
}
} // namespace
