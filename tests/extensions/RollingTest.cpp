// The rolling extension: its parameters, landing into a roll, rolling down a slope and coming
// to rest, launches out of a roll and their fading push, and the re-arming limit.
#include "ExtensionTestSupport.h"
#include "WalkingScenes.h"
#include "extensions/RollingExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "scenes/ExtensionScene.h"

using namespace ExtensionTest;

namespace
{
class RollingTest : public ExtensionFixture
{
protected:
    static RollingExtension& Rolling(Object* object)
    {
        return *object->GetExtension<RollingExtension>();
    }
    static WalkingExtension& Walking(Object* object)
    {
        return *object->GetExtension<WalkingExtension>();
    }
    // The roller's blueprint with other rolling and walking parameters.
    void WriteRoller(const std::string& name, const std::string& rolling,
                     const std::string& walking = "")
    {
        WriteBlueprint(name, R"(
ObjectData = { DoesNotAnimate = true, Extensions = {
    WalkingExtension = { walking_offset = 16.0, max_degrees = 50.0, min_fall_time = 0.2, )" +
                                 walking + R"( },
    RollingExtension = { )" + rolling +
                                 R"( },
    PositionExtension = {}, PhysicsExtension = { mass = 5.0 } },
    MotionModel = { Motions = { { Name = "standing", Animations = {
        { Path = "DATA:images/roller.anim", Name = "ball", MinFreq = 0, MaxFreq = 0 } } } } } }
)");
    }
};
} // namespace

// The decay is given negated and clamped to [0, 1]; the centre offset is the probes' mean.
TEST_F(RollingTest, ParametersAndTheirDefaults)
{
    struct Case
    {
        const char* given;
        Fixed decay;
    };
    const Case cases[] = {{"0.5", Fixed()}, {"-0.5", Fixed(0.5)}, {"-3", Fixed(1)}, {"0", Fixed()}};
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string name = "roller" + std::to_string(n++);
        WriteRoller(name, std::string("rolling_speed_decay = ") + c.given +
                              ", front_rolling_offset = 7, back_rolling_offset = -2");
        Object* roller = Create(name.c_str());
        EXPECT_EQ(Rolling(roller).GetBlock().speedDecay, c.decay) << c.given;
        EXPECT_EQ(Rolling(roller).GetCentreOffset(), Fixed(2.5));
    }
    // Keys the object leaves out come from the default file.
    Object* shipped = Create("roller");
    EXPECT_EQ(Rolling(shipped).GetBlock().maxLaunchFrames, 10);
    WriteRoller("plain", "");
    EXPECT_EQ(Rolling(Create("plain")).GetBlock().speedDecay, Fixed(0.98));
}

// Landing on a slope the roller rolls down it, on along the floor, and comes to rest pinned to
// its anchor.
TEST_F(RollingTest, RollsDownASlopeAndComesToRest)
{
    scenes::ExtensionScene scene;
    walking::AddRampCourse(scene, walking::RampNamed("ramp20"));
    Object* roller = scene.Add("roller", Vector2F(620, 540));
    scene.Start();
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return Walking(roller).GetState() == WES_Rolling; }, 30));
    EXPECT_TRUE(Rolling(roller).IsRolling());
    EXPECT_LT(roller->GetRawFacing().y, Fixed()) << "faces along the ramp";
    const Fixed landedX = roller->GetPosition().x;
    scene.Run(50);
    EXPECT_LT(roller->GetPosition().x, landedX - Fixed(40)) << "rolled down";
    scene.Run(100);
    ASSERT_EQ(Walking(roller).GetState(), WES_Rolling);
    EXPECT_EQ(roller->GetVelocity(), Vector2F()) << "at rest on the floor";
    EXPECT_EQ(roller->GetPosition(), Rolling(roller).GetBlock().rollAnchor);
    EXPECT_LT(roller->GetPosition().x, Fixed(500));
}

// Ground steeper than the walker's slope limit refuses the roll and arms a launch instead.
TEST_F(RollingTest, SteepGroundStartsALaunch)
{
    WriteRoller("timid", "max_launch_frames = 10, max_launch_hold_frames = 3", "max_degrees = 30");
    scenes::ExtensionScene scene;
    walking::AddRampCourse(scene, walking::RampNamed("ramp44"));
    Object* roller = scene.Add("timid", Vector2F(560, 500));
    scene.Start();
    bool launched = false;
    for (int i = 0; i < 40 && !launched; ++i)
    {
        scene.Step();
        launched = Rolling(roller).GetBlock().launchHolds > 0;
        EXPECT_NE(Walking(roller).GetState(), WES_Rolling);
    }
    EXPECT_TRUE(launched);
}

// Out of a roll a launch pushes against gravity across the facing at once and then for
// max_launch_frames updates, fading with the frames left; once it fades it can no longer be
// re-armed, and while not rolling it is re-armed at most max_launch_hold_frames times.
TEST_F(RollingTest, LaunchPushFadesAndReArmsALimitedNumberOfTimes)
{
    WriteRoller("launcher", "max_launch_frames = 10, max_launch_hold_frames = 3");
    scenes::ExtensionScene scene;
    scene.Add("terrain_floor", walking::Centre(100, 600, 400, 40));
    Object* roller = scene.Add("launcher", Vector2F(200, 540));
    scene.Start();
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return Walking(roller).GetState() == WES_Rolling; }, 30));
    Particle& particle = roller->GetModel()->GetPositionParticle();
    auto& rolling = Rolling(roller);
    const Vector2F before = particle.GetAcceleration();
    rolling.Launch();
    EXPECT_EQ(Walking(roller).GetState(), WES_Falling) << "out of the roll";
    EXPECT_EQ(rolling.GetBlock().launchDirection, Vector2F(0, 1));
    EXPECT_EQ(particle.GetAcceleration() - before, Vector2F(0, -500)) << "gravity cancelled";
    EXPECT_EQ(rolling.GetBlock().launchFramesLeft, 10);

    const Fixed dt = scenes::ExtensionScene::StepLength;
    for (int left = 10; left > 0; --left)
    {
        const Vector2F start = particle.GetAcceleration();
        rolling.Update(dt);
        const Fixed factor = left == 10 ? Fixed(1) : Fixed(left) / Fixed(10);
        EXPECT_EQ(particle.GetAcceleration() - start, Vector2F(0, 1) * Fixed(-500) * factor)
            << left << " frames left";
        if (left == 10)
            EXPECT_EQ(rolling.GetBlock().launchHolds, 0) << "full strength, still armable";
        else
            EXPECT_EQ(rolling.GetBlock().launchHolds, 3) << "fading: no more re-arming";
    }
    EXPECT_EQ(rolling.GetBlock().launchFramesLeft, 0);
    rolling.Launch();
    EXPECT_EQ(rolling.GetBlock().launchFramesLeft, 0);

    // A fresh launcher in the air re-arms three times of four.
    Object* second = scene.Add("launcher", Vector2F(400, 300));
    auto& fresh = Rolling(second);
    for (int call = 1; call <= 4; ++call)
    {
        fresh.Launch();
        EXPECT_EQ(fresh.GetBlock().launchHolds, std::min(call, 3)) << call;
        EXPECT_EQ(fresh.GetBlock().launchFramesLeft, 10) << call;
    }
}
