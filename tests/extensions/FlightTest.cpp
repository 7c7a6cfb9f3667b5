// Flying and internal force: flight directions and flips, the correcting pushes, bounces,
// restarts, invalid states, and counter-gravity.
#include "ExtensionTestSupport.h"
#include "extensions/FlyingExtension.h"
#include "extensions/InternalForceExtension.h"
#include "extensions/PhysicsExtension.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "scenes/ExtensionScene.h"

using namespace ExtensionTest;

namespace
{
// Checks flight and counter-gravity on small objects, mostly built from blueprints written by the
// tests. A test places an object in a scene, starts the scene, sets a flight state or velocity,
// and then reads back state, velocity, flip, facing or acceleration. Some tests step the whole
// scene, while others call an extension's Update directly to isolate one effect. Y grows downwards
// throughout, so upward flight and lift are negative.
class FlightTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first because WriteBlueprint needs m_dataDir.
        ExtensionFixture::SetUp();
        // The flyer without its script, so each test starts it itself.
        WriteBlueprint("glider", R"(
ObjectData = {
    DoesNotAnimate = true,
    Extensions = {
        FlyingExtension = { speed = 3.0 },
        InternalForceExtension = {},
        PositionExtension = {},
        PhysicsExtension = { sleep_enabled = false },
    },
    MotionModel = { Motions = { { Name = "fly", Animations = {
        { Path = "DATA:images/flyer.anim", Name = "body", MinFreq = 0, MaxFreq = 0 } } } } },
}
)");
    }
    // Dereferences without a check, so the object must carry a FlyingExtension.
    static FlyingExtension& Flying(Object* object)
    {
        return *object->GetExtension<FlyingExtension>();
    }
    // The share of gravity being cancelled: 0 leaves gravity alone, 1 cancels all of it, and more
    // than 1 lifts.
    static Fixed Coefficient(Object* object)
    {
        return object->GetExtension<InternalForceExtension>()->GetCounteractCoefficient();
    }
};
} // namespace

// The states are set one after another with no scene step between them, so each expectation shows
// what SetState does at once. The order matters: up inherits its flip from left, and every turn
// after the first reuses the speed of 3 already reached.
TEST_F(FlightTest, DirectionsSetVelocityFacingAndFlip)
{
    scenes::ExtensionScene scene;
    Object* glider = scene.Add("glider", Vector2F(300, 300));
    scene.Start();
    auto& flying = Flying(glider);
    EXPECT_EQ(flying.GetState(), FS_Disabled);

    flying.SetState(FS_Left);
    EXPECT_EQ(glider->GetVelocity(), Vector2F(-3, 0)) << "at rest: the configured speed";
    EXPECT_TRUE(glider->GetFlipped());
    EXPECT_EQ(glider->GetFacing(), Vector2F(-1, 0)) << "shown facing left";
    EXPECT_EQ(Coefficient(glider), Fixed(1)) << "gravity cancelled while flying";

    flying.SetState(FS_Up);
    EXPECT_TRUE(glider->GetFlipped()) << "up and down keep the flip";
    EXPECT_EQ(glider->GetFacing(), Vector2F(0, -1));
    EXPECT_EQ(glider->GetVelocity(), Vector2F(0, -3)) << "the current speed, turned";

    flying.SetState(FS_Right);
    EXPECT_FALSE(glider->GetFlipped());
    EXPECT_EQ(glider->GetFacing(), Vector2F(1, 0));
    EXPECT_EQ(glider->GetVelocity(), Vector2F(3, 0));

    flying.SetState(FS_Down);
    EXPECT_EQ(glider->GetVelocity(), Vector2F(0, 3));
    EXPECT_EQ(flying.GetDirection(), Vector2F(0, 1));
}

// A state beyond FS_Disabled would cancel gravity with no direction to fly: it counts as
// FS_Disabled.
TEST_F(FlightTest, StatesBeyondTheLastAreDisabled)
{
    scenes::ExtensionScene scene;
    Object* glider = scene.Add("glider", Vector2F(300, 300));
    scene.Start();
    // The unsigned maximum is included because it is what -1 becomes when converted to uint32_t.
    for (uint32_t state : {uint32_t(FS_Count), 7u, 0xFFFFFFFFu})
    {
        // Flying first makes the check meaningful: the glider starts out disabled, so a call that
        // was simply ignored would otherwise pass too.
        Flying(glider).SetState(FS_Right);
        Flying(glider).SetState(state);
        EXPECT_EQ(Flying(glider).GetState(), FS_Disabled) << state;
        EXPECT_EQ(Coefficient(glider), Fixed()) << state;
    }
    // It falls again.
    const Fixed y = glider->GetPosition().y;
    // With the coefficient back at 0 gravity acts again, and a larger y means lower down.
    scene.Run(10);
    EXPECT_GT(glider->GetPosition().y, y);
}

// A flyer slowed to 1 unit per step is pushed by 600 per second squared (2/3 unit per step at
// 1/30 s) until it is within one push of its speed, then set to the speed exactly.
TEST_F(FlightTest, PushesBringTheSpeedBack)
{
    scenes::ExtensionScene scene;
    // Without gravity the correcting pushes are what changes the speed, and the vertical velocity
    // can be expected to stay exactly zero.
    scene.SetGravity(Vector2F());
    Object* glider = scene.Add("glider", Vector2F(300, 300));
    scene.Start();
    Flying(glider).SetState(FS_Right);
    // SetState has just given the glider its full speed of 3, so the slowdown must come after it.
    glider->GetModel()->SetVelocity(Vector2F(1, 0));
    std::vector<Fixed> speeds;
    // The gap from 1 to 3 takes three pushes of 2/3, through about 1.67 and 2.33. The first push
    // shows a step late, so the fifth sample is already past the climb.
    for (int i = 0; i < 5; ++i)
    {
        scene.Step();
        speeds.push_back(glider->GetVelocity().x);
    }
    // The push of an update shows in the next integration.
    EXPECT_GT(speeds[1], speeds[0]);
    EXPECT_GT(speeds[2], speeds[1]);
    EXPECT_EQ(speeds[4], Fixed(3)) << "set exactly once within reach";
    EXPECT_EQ(glider->GetVelocity().y, Fixed());

    // Drift across the direction is pushed back too.
    glider->GetModel()->SetVelocity(Vector2F(3, 2));
    // Two steps are needed because the push made in the first is integrated in the second.
    scene.Step();
    scene.Step();
    EXPECT_LT(glider->GetVelocity().y, Fixed(2));
}

TEST_F(FlightTest, BounceTurnsAFlipperToTheAxisItMovesAlong)
{
    struct Case
    {
        uint32_t from;
        Vector2F velocity;
        uint32_t to;
    };
    // The larger velocity component picks the axis and its sign the direction: (1, -3) gives up.
    // On a tie the axis flown along so far wins, so (2, 2) from up gives down, while (-2, 2) from
    // right gives left.
    const Case cases[] = {
        {FS_Right, Vector2F(-2, 1), FS_Left}, {FS_Left, Vector2F(2, -1), FS_Right},
        {FS_Right, Vector2F(1, -3), FS_Up},   {FS_Up, Vector2F(0, 2), FS_Down},
        {FS_Up, Vector2F(2, 2), FS_Down},     {FS_Right, Vector2F(-2, 2), FS_Left},
    };
    for (const Case& c : cases)
    {
        scenes::ExtensionScene scene;
        scene.SetGravity(Vector2F());
        WriteBlueprint("bouncer", R"(
ObjectData = { DoesNotAnimate = true, Extensions = {
    FlyingExtension = { speed = 3.0, flip_when_collide = true }, PositionExtension = {},
    PhysicsExtension = {} },
    MotionModel = { Motions = { { Name = "fly", Animations = {
        { Path = "DATA:images/flyer.anim", Name = "body", MinFreq = 0, MaxFreq = 0 } } } } } }
)");
        Object* bouncer = scene.Add("bouncer", Vector2F(300, 300));
        scene.Start();
        Flying(bouncer).SetState(c.from);
        // Replaces the velocity that SetState has just given, so that the flight state and the
        // actual motion disagree as they would after a bounce.
        bouncer->GetModel()->SetVelocity(c.velocity);
        // Without a collision this step nothing turns.
        Flying(bouncer).Update(scenes::ExtensionScene::StepLength);
        EXPECT_EQ(Flying(bouncer).GetState(), c.from);
        // Set again because the update above may have corrected the velocity towards the old
        // direction.
        bouncer->GetModel()->SetVelocity(c.velocity);
        // A report added by hand stands in for a real contact, so the case needs no wall and no
        // scene step.
        bouncer->GetExtension<PhysicsExtension>()->AddCollisionReport(WorldCollisionReport());
        Flying(bouncer).Update(scenes::ExtensionScene::StepLength);
        EXPECT_EQ(Flying(bouncer).GetState(), c.to) << c.from << " -> " << c.velocity;
    }
}

TEST_F(FlightTest, ResetAndDisabledFlight)
{
    scenes::ExtensionScene scene;
    Object* glider = scene.Add("glider", Vector2F(300, 300));
    scene.Start();
    Flying(glider).SetState(FS_Up);
    // Taken before Reset, to show that Reset ends the flight and the counter-gravity without
    // stopping the motion.
    const Vector2F velocity = glider->GetVelocity();
    Flying(glider).Reset();
    EXPECT_EQ(Flying(glider).GetState(), FS_Disabled);
    EXPECT_EQ(Coefficient(glider), Fixed());
    EXPECT_EQ(glider->GetVelocity(), velocity) << "the velocity stays";

    // Disabled, it faces the way it moves: falling to the left shows it facing left.
    glider->GetModel()->SetVelocity(Vector2F(-2, 1));
    scene.Step();
    EXPECT_TRUE(glider->GetFlipped());
    EXPECT_LT(glider->GetFacing().x, Fixed());
    EXPECT_GT(glider->GetFacing().y, Fixed());
}

TEST_F(FlightTest, ShippedFlyerCrossesTheLevelAndTurnsAtAWall)
{
    scenes::ExtensionScene scene;
    scene.Add("terrain_wall", Vector2F(600, 300));
    Object* flyer = scene.Add("flyer", Vector2F(400, 300));
    scene.Start();
    Flying(flyer).SetState(FS_Right);
    bool turned = false;
    Fixed furthest = flyer->GetPosition().x;
    // Ends at the turn or after 150 steps. Getting from 400 past 540 in that time takes an average
    // of at least 0.94 units per step.
    for (int i = 0; i < 150 && !turned; ++i)
    {
        scene.Step();
        furthest = fixed_math::max(furthest, flyer->GetPosition().x);
        turned = Flying(flyer).GetState() == FS_Left;
    }
    EXPECT_TRUE(turned);
    // Positions are compared with the wall's own at x = 600, so the turn has to come between 20
    // and 60 units short of it.
    EXPECT_GT(furthest, Fixed(540)) << "flew up to the wall";
    EXPECT_LT(furthest, Fixed(580));
    EXPECT_NEAR(flyer->GetPosition().y.ToDouble(), 300.0, 3.0) << "level flight";
}

// With the whole of gravity cancelled an object floats where it is; a quarter more lifts it.
TEST_F(FlightTest, InternalForceCancelsGravity)
{
    WriteBlueprint("float", R"(
ObjectData = { DoesNotAnimate = true, Extensions = {
    InternalForceExtension = { counteractGravityPercent = 1.0 }, PositionExtension = {},
    PhysicsExtension = {} },
    MotionModel = { Motions = { { Name = "float", Animations = {
        { Path = "DATA:images/balloon.anim", Name = "b", MinFreq = 0, MaxFreq = 0 } } } } } }
)");
    scenes::ExtensionScene scene;
    Object* still = scene.Add("float", Vector2F(300, 300));
    Object* balloon = scene.Add("balloon", Vector2F(500, 300));
    scene.Start();
    // After the start, the particles carry gravity and its cancellation.
    EXPECT_EQ(still->GetModel()->GetPositionParticle().GetAcceleration(), Vector2F());
    // Zero net acceleration allows an exact comparison for the first object. The balloon's
    // coefficient of 1.25 leaves a quarter of gravity as lift, and the check asks for a rise of
    // more than 10 units.
    scene.Run(30);
    EXPECT_EQ(still->GetPosition(), Vector2F(300, 300));
    EXPECT_LT(balloon->GetPosition().y, Fixed(290)) << "the balloon rises";

    auto& force = *still->GetExtension<InternalForceExtension>();
    force.SetCounteractCoefficient(Fixed(0.25));
    EXPECT_EQ(force.GetCounteractCoefficient(), Fixed(0.25));
    // A zero step length still applies the force. The expected -125 is 0.25 of a gravity of 500,
    // pointing up.
    force.Update(Fixed());
    EXPECT_EQ(still->GetModel()->GetPositionParticle().GetAcceleration(),
              Vector2F(Fixed(), Fixed(-125)));
}

TEST_F(FlightTest, InternalForceLayersAndStartCopies)
{
    // Written before any object is created, so that both pick it up. The glider's blueprint leaves
    // the coefficient out and gets 0.5, while the balloon's own 1.25 wins over the default.
    WriteExtensionDefaults("InternalForceExtension",
                           "InternalForceExtension = { counteractGravityPercent = 0.5 }\n");
    Object* glider = Create("glider");
    EXPECT_EQ(Coefficient(glider), Fixed(0.5)) << "the default file's value, sign kept";
    Object* balloon = Create("balloon");
    EXPECT_EQ(Coefficient(balloon), Fixed(1.25));

    auto& force = *balloon->GetExtension<InternalForceExtension>();
    // Saves 1.25 as the start value, so Reset has something to return to after the change to 3.
    balloon->SaveStartState();
    force.SetCounteractCoefficient(Fixed(3));
    balloon->Reset();
    EXPECT_EQ(force.GetCounteractCoefficient(), Fixed(1.25));
    // Cloned after the reset, so the current value copied is 1.25 and not 3. The saved start value
    // is not copied along, which is why resetting the clone gives 0.
    Object* clone = ObjectManager::GetInstance()->CloneObject(*balloon);
    // CloneObject bypasses Create, so the clone is listed by hand for TearDown to remove.
    m_created.push_back(clone);
    EXPECT_EQ(Coefficient(clone), Fixed(1.25));
    clone->Reset();
    EXPECT_EQ(Coefficient(clone), Fixed()) << "a clone's start coefficient is 0";
}
