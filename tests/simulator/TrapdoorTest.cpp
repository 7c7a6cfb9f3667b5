// The trapdoor with the game's own blueprint: shut, it is part of the ground, so the hero walks
// across it and a body rests on it; opened by a click it leaves the ground and what it carried
// falls; a new run shuts it again.
#include "extensions/LuaLibExtensions.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"

#include <memory>

using SimulatorTest::SimulatorFixture;

namespace
{
class TrapdoorTest : public SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        InstallLuaLibGame();
        InstallLuaLibExtensions();
    }

    // Two floors with their tops at y 600 and a gap from 350 to 450 that the trapdoor fills.
    Object* BuildGap()
    {
        Add("terrain_floor", Vector2F(Fixed(150), Fixed(620)));
        Add("terrain_floor", Vector2F(Fixed(650), Fixed(620)));
        Object* door = Add("trapdoor", Vector2F(Fixed(400), Fixed(606)));
        EXPECT_NE(nullptr, door);
        return door;
    }

    // Runs the steps; clicks the door's middle on the step given (none when negative).
    void Run(int steps, int clickStep)
    {
        auto recorder = std::make_shared<InputRecorder>();
        Sim().StartSimulation(recorder);
        for (int step = 0; step < steps; ++step)
        {
            recorder->NextFrame();
            if (step == clickStep)
            {
                InputEvent click(IET_ButtonDown);
                click.button = 1;
                click.x = 400;
                click.y = 606;
                recorder->RecordEvent(click);
            }
            Sim().Step();
            m_solidAtDoor = SolidAt(400, 603);
        }
    }

    bool SolidAt(int x, int y)
    {
        const PixelCollision& terrain = Sim().GetTerrainMask();
        return terrain.GetMask()->Get(x - terrain.position.x.ToInt(),
                                      y - terrain.position.y.ToInt());
    }

    bool m_solidAtDoor = false;
};

TEST_F(TrapdoorTest, TheHeroWalksAcrossAShutDoor)
{
    BuildGap();
    Object* hero = Add("hero", Vector2F(Fixed(200), Fixed(572)));
    ASSERT_NE(nullptr, hero);
    Run(250, -1);
    EXPECT_TRUE(m_solidAtDoor);
    EXPECT_GT(hero->GetPosition().x, Fixed(520)) << "carried over the gap";
    EXPECT_LT(hero->GetPosition().y, Fixed(580));
    EXPECT_GT(hero->GetPosition().y, Fixed(560));
    Sim().StopSimulation();
}

TEST_F(TrapdoorTest, AnOpenedDoorDropsWhatItCarriedAndShutsForTheNextRun)
{
    Object* door = BuildGap();
    // The jumper crate serves as a plain body here: it is never clicked.
    Object* box = Add("jumper", Vector2F(Fixed(400), Fixed(580)));
    ASSERT_NE(nullptr, box);
    Run(60, -1);
    const Fixed resting = box->GetPosition().y;
    EXPECT_LT(resting, Fixed(600)) << "the crate rests on the shut door";
    Sim().StopSimulation();

    Run(60, 30);
    EXPECT_FALSE(door->IsVisible());
    EXPECT_FALSE(m_solidAtDoor) << "the open door is no ground";
    EXPECT_GT(box->GetPosition().y, Fixed(640)) << "the crate fell through";
    Sim().StopSimulation();

    Run(2, -1);
    EXPECT_TRUE(door->IsVisible());
    EXPECT_TRUE(m_solidAtDoor) << "a new run starts with the door shut";
    Sim().StopSimulation();
}

// The door's box is 352..448 by 600..612; crates of 32 rest on the floor beside it with their
// bottoms a fifth of a pixel above the door's top. Waking by the door reaches what lies within
// the margin of its box, boxes that only touch included, and nothing further.
TEST_F(TrapdoorTest, WakingByTheDoorReachesWhatLiesWithinTheMargin)
{
    Object* door = BuildGap();
    Object* near = Add("jumper", Vector2F(Fixed(466), Fixed(560))); // 2 px right of the door
    Object* far = Add("jumper", Vector2F(Fixed(476), Fixed(560)));  // 12 px right of it
    ASSERT_NE(nullptr, near);
    ASSERT_NE(nullptr, far);
    Run(200, -1);
    ASSERT_TRUE(near->GetModel()->IsAtRest());
    ASSERT_TRUE(far->GetModel()->IsAtRest());

    Sim().WakeUpNearbyObjects(door);
    EXPECT_TRUE(near->GetModel()->IsAtRest()) << "no margin: the crate sits apart";
    near->SetVisibility(false);
    Sim().WakeUpNearbyObjects(door, Fixed(4));
    EXPECT_TRUE(near->GetModel()->IsAtRest()) << "a hidden crate is left alone";
    near->SetVisibility(true);
    Sim().WakeUpNearbyObjects(door, Fixed(4));
    EXPECT_FALSE(near->GetModel()->IsAtRest());
    EXPECT_TRUE(far->GetModel()->IsAtRest());
    // A margin that makes the boxes meet exactly.
    Vector2F lo, hi, farLo, farHi;
    ASSERT_TRUE(door->GetModel()->GetBounds(lo, hi));
    ASSERT_TRUE(far->GetModel()->GetBounds(farLo, farHi));
    const Fixed gap = far->GetPosition().x + farLo.x - (door->GetPosition().x + hi.x);
    ASSERT_GT(gap, Fixed(4));
    Sim().WakeUpNearbyObjects(door, gap - Fixed::FromRaw(1));
    EXPECT_TRUE(far->GetModel()->IsAtRest());
    Sim().WakeUpNearbyObjects(door, gap);
    EXPECT_FALSE(far->GetModel()->IsAtRest()) << "touching boxes count";
    Sim().StopSimulation();
}
} // namespace
