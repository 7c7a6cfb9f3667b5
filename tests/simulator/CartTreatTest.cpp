// The cart and the golden treat with the game's own blueprints: a cart that scoops the golden
// treat up and reaches the goal with it collects it once a run, reports the cart achievement,
// and a cart away from the goal collects nothing.
#include "extensions/HoldingExtension.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "simulator/CollectibleTally.h"
#include "simulator/InputRecorder.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"
#include "support/TestSupport.h"
#include "util/HashString.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
class CartTreatTest : public SimulatorTest::ScriptHostFixture
{
protected:
    LevelCollectibles* Tray() override { return &m_tray; }

    // A floor with its top at y 600, a cart resting on it at x and the golden treat in its mouth,
    // and the goal at goalX.
    Object* Build(int cartX, int goalX)
    {
        Add("terrain_floor", Vector2F(Fixed(500), Fixed(620)));
        Add("goal", Vector2F(Fixed(goalX), Fixed(572)));
        Object* cart = Add("cart", Vector2F(Fixed(cartX), Fixed(588)));
        Object* golden = Add("treat_collectible", Vector2F(Fixed(cartX), Fixed(586)));
        EXPECT_TRUE(cart && golden);
        m_tray.AddItem(HashString("treat_collectible"), "treat_collectible");
        return cart;
    }

    // One run of the given steps; the tray is emptied first, as at the start of a play.
    int Run(int steps)
    {
        m_tray.Reset();
        auto recorder = std::make_shared<InputRecorder>();
        Sim().StartSimulation(recorder);
        for (int step = 0; step < steps; ++step)
        {
            recorder->NextFrame();
            Sim().Step();
        }
        const int collected = m_tray.CountCollected();
        Sim().StopSimulation();
        return collected;
    }

    CollectibleTally m_tray;
    // The achievements the objects' scripts unlock.
    SimulatorTest::AchievementRecorder m_achievements;
};

TEST_F(CartTreatTest, ACartAtTheGoalCollectsItsGoldenTreatOnceARun)
{
    Object* cart = Build(560, 590);
    TestSupport::LogCapture log;
    EXPECT_EQ(1, Run(60));
    EXPECT_TRUE(log.lines.empty()) << "counted once, not once a step: " << log.lines.front();
    EXPECT_EQ(std::vector<std::string>{"MoveTreatWithCart"}, m_achievements.unlocked);
    // A new run counts it again.
    EXPECT_EQ(1, Run(60));
    EXPECT_FALSE(cart->GetExtension<HoldingExtension>()->IsHoldingAny())
        << "a stop leaves the cart empty";
}

TEST_F(CartTreatTest, ACartAwayFromTheGoalOnlyCarries)
{
    Object* cart = Build(300, 800);
    auto recorder = std::make_shared<InputRecorder>();
    m_tray.Reset();
    Sim().StartSimulation(recorder);
    for (int step = 0; step < 60; ++step)
    {
        recorder->NextFrame();
        Sim().Step();
    }
    EXPECT_TRUE(cart->GetExtension<HoldingExtension>()->IsHoldingAny()) << "it scooped it up";
    EXPECT_EQ(0, m_tray.CountCollected());
    Sim().StopSimulation();
}
} // namespace
