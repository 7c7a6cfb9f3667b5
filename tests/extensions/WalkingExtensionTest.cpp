// The walking extension on the game's terrain pieces: its state and operation table, the
// walking step on flat ground and slopes, jumps at cliffs, knocks, the blocked test, speed
// tables, landing guards, restarts and take-overs.
#include "extensions/WalkingExtension.h"

#include "ExtensionTestSupport.h"
#include "WalkingScenes.h"
#include "animation/MotionModel.h"
#include "extensions/FlyingExtension.h"
#include "extensions/PhysicsExtension.h"
#include "fxengine/FXBase.h"
#include "fxengine/FXManager.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "physics/PixelCollision.h"
#include "physics/Rotation.h"
#include "scenes/ExtensionScene.h"

#include <fstream>
#include <iterator>

using namespace ExtensionTest;

namespace
{
class WalkingTest : public ExtensionFixture
{
protected:
    static std::string Motion(const Object& object)
    {
        return object.GetMotionModel()->GetCurrentMotionName();
    }
    // A blueprint with the hero's motions and walking offset, the given walking parameters and
    // extra extension entries.
    static std::string HeroText(const std::string& walking, const std::string& extra = "");
    // A walker's force as it acts under downward gravity.
    static Vector2F ToWorld(const Vector2F& force)
    {
        return physics::RotateByAngleBetween(Vector2F(0, 1), Fixed(0), Fixed(1), force);
    }
    std::string ReadBlueprint(const std::string& name)
    {
        std::ifstream in(m_dataDir + "objects/" + name + ".lua");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

std::string WalkingTest::HeroText(const std::string& walking, const std::string& extra)
{
    return R"(
ObjectData = {
    Extensions = {
        WalkingExtension = { walking_offset = 28.0, max_degrees = 45.5, )" +
           walking + R"( },
        PositionExtension = {}, )" +
           extra + R"(
        PhysicsExtension = { mass = 8.0 },
    },
    MotionModel = {
        Motions = {
            { Name = "standing", Animations = {
                { Path = "DATA:animations/hero/standing.anim", Name = "a", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "walking", Animations = {
                { Path = "DATA:animations/hero/walking.anim", Name = "a", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "rise", Animations = {
                { Path = "DATA:animations/hero/rise.anim", Name = "a", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "jump_begin", Animations = {
                { Path = "DATA:animations/hero/jump_begin.anim", Name = "a", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "jump_end", Animations = {
                { Path = "DATA:animations/hero/jump_end.anim", Name = "a", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "switch", Animations = {
                { Path = "DATA:animations/hero/switch.anim", Name = "a", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "knock", Animations = {
                { Path = "DATA:animations/hero/knock.anim", Name = "a", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "standing",
    },
}
)";
}
} // namespace

// Every script operation from every state: what changes and what is refused with a warning.
TEST_F(WalkingTest, OperationsByState)
{
    Object* hero = Create("hero");
    ASSERT_NE(hero, nullptr);
    auto& walker = *hero->GetExtension<WalkingExtension>();
    EXPECT_EQ(walker.GetState(), WES_Falling) << "a new walker starts in the air";
    const int states[] = {WES_Walking,  WES_Rise,    WES_Falling, WES_Jumping,
                          WES_Standing, WES_Rolling, WES_Inactive};
    for (int state : states)
    {
        walker.SetState(state);
        LogCapture log;
        walker.StartWalking();
        if (state == WES_Standing)
        {
            EXPECT_EQ(walker.GetState(), WES_Walking);
            EXPECT_EQ(Motion(*hero), "walking");
            EXPECT_TRUE(log.lines.empty());
        }
        else
        {
            EXPECT_EQ(walker.GetState(), state);
            EXPECT_TRUE(log.Contains("StartWalking called while not standing! Ignoring..."));
        }

        walker.SetState(state);
        LogCapture stopLog;
        walker.StopWalking();
        EXPECT_EQ(walker.GetState(), state == WES_Walking ? WES_Standing : state);
        EXPECT_EQ(stopLog.Contains("StopWalking called while not walking! Ignoring..."),
                  state != WES_Walking);

        // SetActive(false) deactivates, once; SetActive(true) always falls, physics on.
        walker.SetState(state);
        hero->GetModel()->DisablePhysics();
        walker.SetActive(false);
        EXPECT_EQ(walker.GetState(), WES_Inactive);
        EXPECT_EQ(hero->GetModel()->IsPhysicsEnabled(), state != WES_Inactive)
            << "deactivating an inactive walker does nothing";
        walker.SetActive(true);
        EXPECT_EQ(walker.GetState(), WES_Falling);
        EXPECT_TRUE(hero->GetModel()->IsPhysicsEnabled());
    }
}

// The golden trace of flat ground: N walking updates at speed 2 move the feet exactly 2N along
// x, to the raw bit, with the facing kept at (1, 0).
TEST_F(WalkingTest, FlatFloorAdvancesExactlyTwicePerStep)
{
    scenes::ExtensionScene scene;
    scene.Add("terrain_floor", Vector2F(300, 620));
    Object* hero = scene.Add("hero", Vector2F(150, 560));
    scene.Start();
    auto& walker = *hero->GetExtension<WalkingExtension>();
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return walker.GetState() == WES_Walking; }, 60));
    scene.Step();
    const Vector2F start = hero->GetPosition();
    for (int n = 1; n <= 100; ++n)
    {
        scene.Step();
        ASSERT_EQ(walker.GetState(), WES_Walking) << n;
        EXPECT_EQ(hero->GetPosition().x.GetRaw(), (start.x + Fixed(2 * n)).GetRaw()) << n;
        EXPECT_EQ(hero->GetPosition().y.GetRaw(), start.y.GetRaw()) << n;
        EXPECT_EQ(hero->GetRawFacing(), Vector2F(1, 0)) << n;
        EXPECT_FALSE(hero->GetFlipped());
    }
    // Collisions see the walker moving at its speed.
    EXPECT_EQ(hero->GetVelocity(), Vector2F(2, 0));
}

// Ramps of 20 and 44 degrees are climbed onto the block behind them; one of 46 degrees turns
// the walker back at its foot.
TEST_F(WalkingTest, SlopesUpTo44DegreesAreClimbedAnd46Refused)
{
    struct Case
    {
        const char* ramp;
        bool climbed;
    };
    for (const Case& c : {Case{"ramp20", true}, Case{"ramp44", true}, Case{"ramp46", false}})
    {
        scenes::ExtensionScene scene;
        const walking::Ramp& ramp = walking::RampNamed(c.ramp);
        const int plateau = walking::AddRampCourse(scene, ramp);
        Object* hero = scene.Add("hero", Vector2F(400, 560));
        scene.Start();
        Fixed highest = hero->GetPosition().y;
        bool turned = false;
        for (int step = 0; step < 260; ++step)
        {
            scene.Step();
            highest = fixed_math::min(highest, hero->GetPosition().y);
            turned = turned || hero->GetFlipped();
        }
        const Fixed top = Fixed(plateau - 28);
        if (c.climbed)
        {
            EXPECT_LT(highest, top + Fixed(1)) << c.ramp << ": stands on the plateau";
            EXPECT_GT(hero->GetPosition().x, Fixed(520 + ramp.width)) << c.ramp;
            EXPECT_FALSE(turned) << c.ramp;
        }
        else
        {
            EXPECT_GT(highest, Fixed(600 - 28 - 20)) << c.ramp << ": no further than its foot";
            EXPECT_TRUE(turned) << c.ramp;
            EXPECT_LT(hero->GetPosition().x, Fixed(450)) << c.ramp << ": walks back";
        }
    }
}

// At the cliff's edge a jumper that walked normally jumps: take-off motion, landing motion
// with debris, the delay of two updates, the impulse, then it flies off and lands below.
TEST_F(WalkingTest, JumpAtTheCliffWithItsDelay)
{
    scenes::ExtensionScene scene;
    // The plateau as a level's own "platform" object: debris flies at take-off, as it would
    // not from a custom platform.
    WriteBlueprint("platform", ReadBlueprint("terrain_cliff"));
    walking::AddCourse(scene, "platform");
    Object* hero = scene.Add("hero", Vector2F(760, 440));
    scene.Start();
    auto& walker = *hero->GetExtension<WalkingExtension>();
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return walker.GetState() == WES_Jumping; }, 200));
    EXPECT_EQ(walker.GetRecord().jumpDelayCounter, 2);
    EXPECT_TRUE(hero->GetModel()->IsPhysicsEnabled() == false);

    scene.Step();
    EXPECT_EQ(Motion(*hero), "jump_begin");
    EXPECT_TRUE(walker.GetRecord().jumpBegun);
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return walker.GetRecord().jumpLanded; }, 20));
    EXPECT_EQ(Motion(*hero), "jump_end");
    // The game's debris effect runs at the feet.
    const auto& effects = FXManager::GetInstance()->GetLiveEffects();
    ASSERT_EQ(effects.size(), 1u) << "debris at take-off";
    const Vector2 feet = walker.GetFootPosition().ToFloats();
    EXPECT_NEAR(effects.front()->GetPosition().x, feet.x, 3.0f);
    EXPECT_NEAR(effects.front()->GetPosition().y, feet.y, 3.0f);

    // Two updates of delay, each moving the walker by the jump force times dt squared. The
    // force is turned to the gravity's frame (by acos(1), a hair off zero).
    const Vector2F j = ToWorld(Vector2F(2250, -5400));
    const Fixed dt = scenes::ExtensionScene::StepLength;
    for (int delay = 1; delay >= 0; --delay)
    {
        const Vector2F before = hero->GetPosition();
        scene.Step();
        EXPECT_EQ(walker.GetState(), WES_Jumping);
        EXPECT_EQ(walker.GetRecord().jumpDelayCounter, delay);
        EXPECT_EQ(hero->GetPosition(), before + j * dt * dt);
    }
    scene.Step();
    EXPECT_EQ(walker.GetState(), WES_Falling);
    EXPECT_TRUE(hero->GetModel()->IsPhysicsEnabled());
    EXPECT_EQ(walker.GetLastAppliedForce(), j);
    const Fixed edgeY = hero->GetPosition().y;
    scene.Step();
    EXPECT_LT(hero->GetPosition().y, edgeY) << "the impulse lifts it";
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return walker.GetState() == WES_Walking; }, 80));
    EXPECT_NEAR(hero->GetPosition().y.ToDouble(), 660 - 28, 1.0) << "landed below, walks on";
    EXPECT_GT(hero->GetPosition().x, Fixed(900));
}

// A knock needs the other object moving and the walker kinematic; the thresholds on the push
// along and across the facing decide (hit_speed_threshold 4, so 8 for the faster tests).
TEST_F(WalkingTest, KnockThresholds)
{
    struct Case
    {
        const char* what;
        int otherDx;   // the other object ahead (+) or behind (-)
        Vector2F push; // the walker's own collision velocity
        bool otherMoving;
        bool otherFlies;
        bool knocked;
    };
    const Case cases[] = {
        {"pushed back hard", 30, Vector2F(-5, 0), true, false, true},
        {"pushed back softly", 30, Vector2F(-3, 0), true, false, false},
        {"pushed on from behind, fast", -30, Vector2F(9, 0), true, false, true},
        {"pushed on from behind", -30, Vector2F(7, 0), true, false, false},
        {"pushed aside", 30, Vector2F(-1, 9), true, false, true},
        {"pushed aside upward", 30, Vector2F(-1, -9), true, false, true},
        {"moving away from the other", 30, Vector2F(5, 0), true, false, false},
        {"still other object", 30, Vector2F(-5, 0), false, false, false},
        {"a flyer always knocks", 30, Vector2F(-1, 0), true, true, true},
    };
    for (const Case& c : cases)
    {
        scenes::ExtensionScene scene;
        scene.Add("terrain_floor", Vector2F(300, 620));
        Object* hero = scene.Add("hero", Vector2F(250, 560));
        Object* other = scene.Add("flyer", Vector2F(250 + c.otherDx, 590));
        scene.Start();
        // The flyer's script starts it flying; it stays put until the case sets its flight.
        other->GetExtension<FlyingExtension>()->SetState(FS_Disabled);
        other->GetModel()->SetVelocity(Vector2F());
        auto& walker = *hero->GetExtension<WalkingExtension>();
        ASSERT_TRUE(walking::RunUntil(
            scene, [&] { return walker.GetState() == WES_Walking; }, 60));
        other->GetExtension<FlyingExtension>()->SetState(c.otherFlies ? FS_Up : FS_Disabled);
        if (!c.otherMoving)
            other->GetModel()->DisablePhysics();
        else
            other->GetModel()->EnablePhysics();

        WorldCollisionReport report;
        report.id_1 = static_cast<uint32_t>(hero->GetID());
        report.id_2 = static_cast<uint32_t>(other->GetID());
        report.collision_count = 1;
        auto& physics = *hero->GetExtension<PhysicsExtension>();
        physics.ClearCollisionReports();
        physics.AddCollisionReport(report);
        PixelCollision& shape = hero->GetModel()->GetCollision();
        shape.previousPosition = shape.position - c.push;

        walker.Update(scenes::ExtensionScene::StepLength);
        EXPECT_EQ(walker.GetState() == WES_Falling, c.knocked) << c.what;
        EXPECT_EQ(Motion(*hero) == "knock", c.knocked) << c.what;
        if (c.knocked && !c.otherFlies)
        {
            // Velocity: along the facing the push (or the speed when faster), across only
            // upward (negative) parts.
            const Fixed along = c.push.x <= Fixed() ? c.push.x : fixed_math::max(c.push.x, 2);
            const Fixed across = fixed_math::min(c.push.y, Fixed());
            EXPECT_EQ(hero->GetVelocity(), Vector2F(along, across)) << c.what;
            EXPECT_FALSE(hero->GetModel()->IsSpinEnabled()) << c.what;
        }
    }
}

// Contacts ahead add their collision counts; past the threshold a jumper turns back and a
// non-jumper stops. Contacts behind and flyers in flight do not count.
TEST_F(WalkingTest, BlockedCountIgnoresContactsBehind)
{
    WriteBlueprint("plodder", HeroText("turn_around_threshold = 200"));
    struct Contact
    {
        int dx; // contact point relative to the walker
        uint32_t count;
        bool flyer;
    };
    struct Case
    {
        const char* what;
        const char* blueprint;
        std::vector<Contact> contacts;
        bool blocked;
    };
    const Case cases[] = {
        {"ahead, over the threshold", "hero", {{10, 150, false}, {12, 60, false}}, true},
        {"ahead, exactly at it", "hero", {{10, 150, false}, {12, 50, false}}, false},
        {"behind", "hero", {{-10, 300, false}, {10, 150, false}}, false},
        {"a flyer in flight ahead", "hero", {{10, 150, false}, {12, 100, true}}, false},
        {"a non-jumper stops", "plodder", {{10, 250, false}}, true},
    };
    for (const Case& c : cases)
    {
        scenes::ExtensionScene scene;
        scene.Add("terrain_floor", Vector2F(300, 620));
        Object* hero = scene.Add(c.blueprint, Vector2F(250, 560));
        Object* flyer = scene.Add("flyer", Vector2F(500, 300));
        scene.Start();
        auto& walker = *hero->GetExtension<WalkingExtension>();
        if (!walking::RunUntil(
                scene, [&] { return walker.GetState() == WES_Walking; }, 60))
        {
            walker.StartWalking();
            scene.Step();
        }
        ASSERT_EQ(walker.GetState(), WES_Walking) << c.what;
        flyer->GetExtension<FlyingExtension>()->SetState(FS_Up);
        auto& physics = *hero->GetExtension<PhysicsExtension>();
        physics.ClearCollisionReports();
        for (const Contact& contact : c.contacts)
        {
            WorldCollisionReport report;
            report.id_1 = static_cast<uint32_t>(hero->GetID());
            report.id_2 =
                contact.flyer ? static_cast<uint32_t>(flyer->GetID()) : TerrainCollisionId;
            report.collision_point = hero->GetPosition() + Vector2F(contact.dx, 20);
            report.collision_count = contact.count;
            physics.AddCollisionReport(report);
        }
        walker.Update(scenes::ExtensionScene::StepLength);
        if (std::string(c.blueprint) == "hero")
            EXPECT_EQ(hero->GetFlipped(), c.blocked) << c.what;
        else
            EXPECT_EQ(walker.GetState() == WES_Standing, c.blocked) << c.what;
    }
}

// A speed per animation frame; frames past the table's end walk at 0 (with the warning) and
// the walker waits there instead of treating the stop as a wall; no-walk frames do not advance.
TEST_F(WalkingTest, SpeedTableAndNoWalkFrames)
{
    scenes::ExtensionScene scene;
    scene.Add("terrain_floor", Vector2F(300, 620));
    Object* hero = scene.Add("hero", Vector2F(150, 560));
    scene.Start();
    auto& walker = *hero->GetExtension<WalkingExtension>();
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return walker.GetState() == WES_Walking; }, 60));
    walker.SetWalkSpeed(Fixed(1));
    walker.SetWalkSpeed(Fixed(3));
    walker.SetNoWalkFrame(3); // frame index 2
    const auto frame = [&]
    { return hero->GetMotionModel()->GetCurrentMotion()->GetCurrentAnim()->GetCurrentFrame(); };
    LogCapture log;
    int advanced[4] = {}, seen[4] = {};
    for (int i = 0; i < 40; ++i)
    {
        const Fixed before = hero->GetPosition().x;
        scene.Step();
        const uint32_t k = frame();
        ASSERT_LT(k, 4u);
        const Fixed moved = hero->GetPosition().x - before;
        ++seen[k];
        advanced[k] += moved.ToInt();
        ASSERT_EQ(walker.GetState(), WES_Walking) << "step " << i;
    }
    for (int k = 0; k < 4; ++k)
        ASSERT_GT(seen[k], 0) << "frame " << k;
    EXPECT_EQ(advanced[0], seen[0] * 1);
    EXPECT_EQ(advanced[1], seen[1] * 3);
    EXPECT_EQ(advanced[2], 0) << "a no-walk frame";
    EXPECT_EQ(advanced[3], 0) << "past the table: speed 0, standing still";
    EXPECT_TRUE(log.Contains("Indexing out of vector while setting walk speed"));
}

// A falling walker lands only after min_fall_time, not in an update that delays landing, and
// not while it tumbles from a knock.
TEST_F(WalkingTest, LandingWaitsForFallTimeAndDelays)
{
    WriteBlueprint("slowlander", HeroText("min_fall_time = 0.5"));
    scenes::ExtensionScene scene;
    scene.Add("terrain_floor", Vector2F(300, 620));
    Object* hero = scene.Add("slowlander", Vector2F(200, 571));
    scene.Start();
    auto& walker = *hero->GetExtension<WalkingExtension>();
    // Just above the floor: the probe reaches it at once, but more than 0.5 s must pass: 15
    // steps of the single-precision 1/30 s (a little above 1/30 each).
    for (int i = 0; i < 14; ++i)
    {
        scene.Step();
        ASSERT_EQ(walker.GetState(), WES_Falling) << i;
    }
    walker.DelayLanding();
    walker.Update(scenes::ExtensionScene::StepLength);
    EXPECT_EQ(walker.GetState(), WES_Falling) << "delayed for this update";
    EXPECT_FALSE(walker.GetRecord().delayLanding) << "the delay lasts one update";
    hero->GetMotionModel()->PushMotion("knock", false, true);
    walker.Update(scenes::ExtensionScene::StepLength);
    EXPECT_EQ(walker.GetState(), WES_Falling) << "no landing while knocked";
    hero->GetMotionModel()->ClearMotions();
    walker.Update(scenes::ExtensionScene::StepLength);
    EXPECT_EQ(walker.GetState(), WES_Standing);
    EXPECT_FALSE(hero->GetModel()->IsPhysicsEnabled());
    EXPECT_EQ(walker.GetFootPosition().y.ToInt(), 600) << "feet on the floor's top row";
}

// A restart restores the parameters, lists and state saved at the simulation start, and the
// debris colour of the level's theme.
TEST_F(WalkingTest, ResetRestoresTheStartRecord)
{
    scenes::ExtensionScene scene;
    scene.SetStoryHub(true);
    scene.SetTheme(2);
    Object* hero = scene.Add("hero", Vector2F(200, 200));
    auto& walker = *hero->GetExtension<WalkingExtension>();
    walker.SetWalkSpeed(Fixed(2));
    hero->SaveStartState();
    walker.SetWalkSpeed(Fixed(5));
    walker.SetNoWalkFrame(2);
    walker.SetAltStandingMotionOn(true);
    walker.SetState(WES_Standing);
    hero->Reset();
    EXPECT_EQ(walker.GetRecord().speedTable, std::vector<Fixed>{Fixed(2)});
    EXPECT_TRUE(walker.GetRecord().noWalkFrames.empty());
    EXPECT_FALSE(walker.GetRecord().altStandingOn);
    EXPECT_EQ(walker.GetState(), WES_Falling);
    EXPECT_EQ(walker.GetDebrisColour(), Colour(133, 5, 61, 255));
    scene.SetStoryHub(false);
    hero->Reset();
    EXPECT_EQ(walker.GetDebrisColour(), Colour(235, 235, 153, 255));
}

// The new hero carries on walking where the old one walked, with its forces.
TEST_F(WalkingTest, TakeOverContinuesTheWalk)
{
    scenes::ExtensionScene scene;
    scene.Add("terrain_floor", Vector2F(300, 620));
    Object* oldHero = scene.Add("hero", Vector2F(200, 560));
    Object* newHero = scene.Add("hero", Vector2F(50, 100));
    scene.Start();
    auto& old = *oldHero->GetExtension<WalkingExtension>();
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return old.GetState() == WES_Walking; }, 60));
    scene.Run(3);
    auto& taker = *newHero->GetExtension<WalkingExtension>();
    taker.TakeOverFrom(old);
    EXPECT_EQ(taker.GetState(), WES_Walking);
    EXPECT_FALSE(newHero->GetModel()->IsPhysicsEnabled());
    EXPECT_EQ(taker.GetFootPosition(), old.GetFootPosition());
    EXPECT_EQ(Motion(*newHero), "walking");
}

// A jumper at an edge that has not walked yet trips instead of jumping: the trip force and,
// for a hero (it has an emotion extension), the trip sound.
TEST_F(WalkingTest, TripPlaysTheSoundOnlyForHeroes)
{
    const std::string tripper = "doesJump = true, trip_force_x = 900, trip_force_y = -900";
    WriteBlueprint("tripper", HeroText(tripper));
    WriteBlueprint("emotional", HeroText(tripper, "EmotionExtension = {},"));
    for (const char* blueprint : {"tripper", "emotional"})
    {
        m_sound->events.clear();
        scenes::ExtensionScene scene;
        scene.Add("terrain_cliff", walking::Centre(700, 527, 200, 160));
        // Standing at the edge (x = 900), then told to walk.
        Object* hero = scene.Add(blueprint, Vector2F(899, 527 - 28));
        scene.Start();
        auto& walker = *hero->GetExtension<WalkingExtension>();
        walker.SetState(WES_Standing);
        hero->GetModel()->DisablePhysics();
        walker.StartWalking();
        scene.Step();
        EXPECT_EQ(walker.GetState(), WES_Falling) << blueprint;
        EXPECT_TRUE(hero->GetModel()->IsPhysicsEnabled()) << blueprint;
        const Vector2F trip = ToWorld(Vector2F(900, -900));
        EXPECT_EQ(walker.GetLastAppliedForce(), trip) << blueprint;
        const bool emotional = std::string(blueprint) == "emotional";
        ASSERT_EQ(m_sound->events.size(), emotional ? 1u : 0u) << blueprint;
        if (emotional)
        {
            EXPECT_EQ(m_sound->events[0], "Vrik2/Vrk/General/Vrik Trip Off Platform");
            EXPECT_EQ(m_sound->loudness[0], 0.0f);
        }
        // The script's CancelPreviousForces takes the push back out of the particles.
        const Vector2F pending = hero->GetModel()->GetPositionParticle().GetAcceleration();
        walker.CancelPreviousForces();
        EXPECT_EQ(hero->GetModel()->GetPositionParticle().GetAcceleration(), pending - trip);
        EXPECT_EQ(walker.GetLastAppliedForce(), Vector2F());
    }
}
