// The trapdoor with the game's own blueprint: shut, it is a board held where it was put, no part
// of the ground: what falls on it rests on it, and the hero that jumps the gap it fills lands on
// it and gets to the far side; opened by a click it lets what it held fall; a new run shuts it
// again. A platform is ground for the whole run, clickable or not: it leaves the objects in play
// when the run starts, so no click reaches it.
#include "extensions/LuaLibExtensions.h"
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"

#include <algorithm>
#include <memory>

namespace
{
class TrapdoorTest : public SimulatorTest::ScriptHostFixture
{
protected:
    void SetUp() override { ScriptHostFixture::SetUp(); }

    // Two floors with their tops at y 600 and a gap from 350 to 450 that the door (96 x 12)
    // fills, flush with them.
    Object* BuildGap(const char* door = "trapdoor")
    {
        Add("terrain_floor", Vector2F(Fixed(150), Fixed(620)));
        Add("terrain_floor", Vector2F(Fixed(650), Fixed(620)));
        Object* object = Add(door, Vector2F(Fixed(400), Fixed(606)));
        EXPECT_NE(nullptr, object);
        return object;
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
        }
    }

    bool GroundAt(int x, int y)
    {
        const PixelCollision& terrain = Sim().GetTerrainMask();
        return terrain.GetMask()->Get(x - terrain.position.x.ToInt(),
                                      y - terrain.position.y.ToInt());
    }

    bool InPlay(const Object* object)
    {
        const auto& active = Sim().GetActiveObjects();
        return std::find(active.begin(), active.end(), object) != active.end();
    }
};

TEST_F(TrapdoorTest, TheHeroGetsAcrossTheGapAShutDoorFills)
{
    Object* door = BuildGap();
    Object* hero = Add("hero", Vector2F(Fixed(200), Fixed(572)));
    ASSERT_NE(nullptr, hero);
    Run(250, -1);
    EXPECT_TRUE(InPlay(door)) << "a board in play, as any clickable";
    EXPECT_FALSE(GroundAt(400, 603)) << "the door is no part of the ground";
    EXPECT_EQ(Vector2F(Fixed(400), Fixed(606)), door->GetPosition()) << "nothing moved the door";
    EXPECT_GT(hero->GetPosition().x, Fixed(520)) << "carried over the gap";
    EXPECT_LT(hero->GetPosition().y, Fixed(580));
    EXPECT_GT(hero->GetPosition().y, Fixed(560));
    EXPECT_EQ(WES_Walking, hero->GetExtension<WalkingExtension>()->GetState());
    Sim().StopSimulation();

    // Without the door the same walk ends in the gap.
    Sim().RemoveObject(door);
    Run(250, -1);
    EXPECT_GT(hero->GetPosition().y, Fixed(700)) << "the hero fell";
    Sim().StopSimulation();
}

TEST_F(TrapdoorTest, AnOpenedDoorDropsWhatRestedOnItAndShutsForTheNextRun)
{
    Object* door = BuildGap();
    // The jumper crate serves as a plain body here: it is never clicked.
    Object* box = Add("jumper", Vector2F(Fixed(400), Fixed(560)));
    ASSERT_NE(nullptr, box);
    Run(60, -1);
    const Fixed resting = box->GetPosition().y;
    EXPECT_LT(resting, Fixed(590)) << "the crate rests on the shut door";
    EXPECT_TRUE(box->GetModel()->IsAtRest());
    Sim().StopSimulation();

    Run(90, 30);
    EXPECT_FALSE(door->IsVisible());
    EXPECT_GT(box->GetPosition().y, Fixed(640)) << "the crate fell through, woken by the click";
    Sim().StopSimulation();

    Run(60, -1);
    EXPECT_TRUE(door->IsVisible());
    EXPECT_EQ(resting, box->GetPosition().y) << "a new run starts with the door shut";
    Sim().StopSimulation();
}

// A platform the player can click is ground for the whole run: the start takes it out of play
// with the other static platforms, so a click finds nothing to open and the hero walks across it.
TEST_F(TrapdoorTest, AClickablePlatformLeavesPlayAndStaysGround)
{
    WriteBlueprint("lid", R"(ObjectData = { DoesNotMove = true, DoesNotAnimate = true,
        Extensions = { ClickableExtension = { use_zone_one = true },
            PlatformExtension = { base_image = "DATA:images/trapdoor.png" },
            PositionExtension = {}, PhysicsExtension = {} },
        MotionModel = { Motions = { { Name = "shut", Animations = {
            { Path = "DATA:images/trapdoor.anim", Name = "door", MinFreq = 0, MaxFreq = 0 } } } },
            DefaultAnimation = "shut" } }
        clicks = 0
        function OnClick1()
            clicks = clicks + 1
            this:SetVisibility(false)
            this:EnableCollisions(false)
        end)");
    Object* lid = BuildGap("lid");
    Object* hero = Add("hero", Vector2F(Fixed(200), Fixed(572)));
    ASSERT_NE(nullptr, hero);
    Run(250, 40);
    EXPECT_FALSE(InPlay(lid));
    const auto& platforms = Sim().GetCustomPlatforms();
    EXPECT_NE(std::find(platforms.begin(), platforms.end(), lid), platforms.end());
    int clicks = -1;
    lid->GetScript().GetInt("clicks", &clicks);
    EXPECT_EQ(0, clicks) << "no click reaches a platform";
    EXPECT_TRUE(lid->IsVisible());
    EXPECT_TRUE(GroundAt(400, 603));
    EXPECT_GT(hero->GetPosition().x, Fixed(520)) << "walked across";
    EXPECT_LT(hero->GetPosition().y, Fixed(580));
    Sim().StopSimulation();
}
} // namespace
