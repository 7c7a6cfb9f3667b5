// The reflector and the nest with the game's own blueprints: a flyer let out during the run that
// comes within the reflector's radius jumps to its centre and flies on the way the reflector's
// arrow points, turned once as it passes; a flyer passing further off keeps its course.
#include "extensions/FlippableExtension.h"
#include "extensions/FlyingExtension.h"
#include "object/Object.h"
#include "simulator/InputRecorder.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"
#include "simulator/SimulatorScriptHost.h"

#include <memory>
#include <string>

namespace
{
// The headless runner's host, so a nest's script can create its flyer.
class ReflectorObjectTest : public SimulatorTest::ScriptHostFixture
{
protected:
    static unsigned StateOf(Object* flyer)
    {
        return flyer->GetExtension<FlyingExtension>()->GetState();
    }

    void Start()
    {
        m_recorder = std::make_shared<InputRecorder>();
        Sim().StartSimulation(m_recorder);
    }

    // A flyer let out while the level runs, as a script creates one, flying right.
    Object* Release(const Vector2F& at)
    {
        Object* flyer = m_host->CreateObject("flyer", at);
        if (flyer)
            flyer->GetExtension<FlyingExtension>()->SetState(FS_Right);
        return flyer;
    }

    // Steps the run; `watch` runs after each step.
    template <class Watch> void Run(int steps, Watch watch)
    {
        for (int step = 0; step < steps; ++step)
        {
            m_recorder->NextFrame();
            Sim().Step();
            watch();
        }
    }

    std::shared_ptr<InputRecorder> m_recorder;
};

struct Aim
{
    const char* name;
    Vector2F facing;
    bool flipped;
    unsigned state;
    int dx, dy; // the way the flyer moves afterwards
};

class ReflectorAimTest : public ReflectorObjectTest, public ::testing::WithParamInterface<Aim>
{
};

// A flyer let out at (200, 300) flies right towards a reflector at (300, 300); a second one
// flies right 100 units above the reflector, out of its reach.
TEST_P(ReflectorAimTest, TurnsAPassingFlyerOnceTheWayItsArrowPoints)
{
    const Aim& c = GetParam();
    Object* reflector = Add("reflector", Vector2F(300, 300));
    ASSERT_NE(nullptr, reflector);
    reflector->ForceFacing(c.facing);
    if (c.flipped)
        reflector->GetExtension<FlippableExtension>()->Flip();
    Start();
    Object* flyer = Release(Vector2F(200, 300));
    Object* bystander = Release(Vector2F(200, 200));
    ASSERT_TRUE(flyer && bystander);

    int turns = 0;
    unsigned last = FS_Right;
    Run(90,
        [&]
        {
            if (StateOf(flyer) != last)
                ++turns;
            last = StateOf(flyer);
            EXPECT_EQ(FS_Right, StateOf(bystander));
        });
    EXPECT_EQ(1, turns);
    EXPECT_EQ(c.state, StateOf(flyer));
    // Straight on from the reflector's centre: some 30 steps' flight at 3 a step after it.
    const Vector2F moved = flyer->GetPosition() - Vector2F(300, 300);
    if (c.dx == 0)
    {
        EXPECT_NEAR(moved.x.ToDouble(), 0.0, 1.0);
        EXPECT_GT(moved.y * Fixed(c.dy), Fixed(60));
    }
    else
    {
        EXPECT_NEAR(moved.y.ToDouble(), 0.0, 1.0);
        EXPECT_GT(moved.x * Fixed(c.dx), Fixed(60));
    }
    EXPECT_NEAR(bystander->GetPosition().y.ToDouble(), 200.0, 2.0) << "untouched";
    EXPECT_GT(bystander->GetPosition().x, Fixed(400));
    Sim().StopSimulation();
}

INSTANTIATE_TEST_SUITE_P(Aims, ReflectorAimTest,
                         ::testing::Values(Aim{"Down", Vector2F(0, 1), false, FS_Down, 0, 1},
                                           Aim{"Up", Vector2F(0, -1), false, FS_Up, 0, -1},
                                           Aim{"Flipped", Vector2F(1, 0), true, FS_Left, -1, 0},
                                           Aim{"NearlyDown", Vector2F(Fixed(0.3), Fixed(0.95)),
                                               false, FS_Down, 0, 1}),
                         [](const ::testing::TestParamInfo<Aim>& info)
                         { return std::string(info.param.name); });

// A nest turned a quarter down lets one flyer out when the run starts, flying down; a reflector
// below it sends the flyer left. The flyer is gone when the run stops, and the next run lets a
// new one out.
TEST_F(ReflectorObjectTest, ANestLetsOutAFlyerThatAReflectorTurns)
{
    Object* nest = Add("nest", Vector2F(300, 100));
    Object* reflector = Add("reflector", Vector2F(300, 250));
    ASSERT_TRUE(nest && reflector);
    nest->ForceFacing(Vector2F(0, 1));
    reflector->GetExtension<FlippableExtension>()->Flip();
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        Start();
        Run(100, [] {});
        ASSERT_EQ(1u, Sim().GetSpawnedObjects().size());
        Object* flyer = Sim().GetSpawnedObjects().front();
        ASSERT_NE(nullptr, flyer->GetExtension<FlyingExtension>());
        EXPECT_EQ(FS_Left, StateOf(flyer));
        EXPECT_NEAR(flyer->GetPosition().y.ToDouble(), 250.0, 1.0);
        EXPECT_LT(flyer->GetPosition().x, Fixed(240));
        Sim().StopSimulation();
        EXPECT_TRUE(Sim().GetSpawnedObjects().empty());
    }
}

// A reflector pointing the way the flyer already flies keeps its course but takes it onto its
// centre line.
TEST_F(ReflectorObjectTest, AFlyerAlreadyGoingItsWayFliesOnThrough)
{
    Add("reflector", Vector2F(300, 300));
    Start();
    Object* flyer = Release(Vector2F(200, 304));
    ASSERT_NE(nullptr, flyer);
    Run(90, [] {});
    EXPECT_EQ(FS_Right, StateOf(flyer));
    EXPECT_GT(flyer->GetPosition().x, Fixed(400));
    EXPECT_NEAR(flyer->GetPosition().y.ToDouble(), 300.0, 1.0) << "jumped onto the centre line";
    Sim().StopSimulation();
}

// A flyer placed in the level, not let out during the run, is not turned.
TEST_F(ReflectorObjectTest, AFlyerOfTheLevelIsLeftAlone)
{
    Add("reflector", Vector2F(300, 300))->ForceFacing(Vector2F(0, 1));
    Object* flyer = Add("flyer", Vector2F(200, 300));
    ASSERT_NE(nullptr, flyer);
    Start();
    Run(90, [] {});
    EXPECT_EQ(FS_Right, StateOf(flyer));
    EXPECT_GT(flyer->GetPosition().x, Fixed(400));
    Sim().StopSimulation();
}
} // namespace
