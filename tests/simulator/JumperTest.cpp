// The jumper crate with the game's own blueprint: a click makes it hop forward, the way it faces,
// clear of the spot it stood on, and it never moves without one.
#include "extensions/LuaLibExtensions.h"
#include "object/Object.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"

#include <memory>

using SimulatorTest::SimulatorFixture;

namespace
{
class JumperTest : public SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        InstallLuaLibGame();
        InstallLuaLibExtensions();
    }

    // The crate on a floor whose top is at y 600, run for the steps, clicked on the first when
    // asked; returns where it ends.
    Vector2F Play(bool flipped, bool clicked, int steps)
    {
        Add("terrain_floor", Vector2F(Fixed(500), Fixed(620)));
        Object* crate = Add("jumper", Vector2F(Fixed(500), Fixed(584)));
        EXPECT_NE(nullptr, crate);
        if (!crate)
            return {};
        crate->SetFlipped(flipped);
        auto recorder = std::make_shared<InputRecorder>();
        Sim().StartSimulation(recorder);
        for (int step = 0; step < steps; ++step)
        {
            recorder->NextFrame();
            if (clicked && step == 5)
            {
                InputEvent click(IET_ButtonDown);
                click.button = 1;
                click.x = 500;
                click.y = 584;
                recorder->RecordEvent(click);
            }
            Sim().Step();
        }
        const Vector2F end = crate->GetPosition();
        Sim().StopSimulation();
        return end;
    }
};

TEST_F(JumperTest, AClickHopsItForwardTheWayItFaces)
{
    struct Case
    {
        bool flipped;
        int direction;
    };
    for (const Case& c : {Case{false, 1}, Case{true, -1}})
    {
        SCOPED_TRACE(c.flipped ? "facing left" : "facing right");
        const Vector2F end = Play(c.flipped, true, 120);
        const Fixed moved = (end.x - Fixed(500)) * Fixed(c.direction);
        EXPECT_GT(moved, Fixed(80)) << "clear of the hero's path, well beyond its own width";
        EXPECT_LT(moved, Fixed(200));
        EXPECT_LT(end.y, Fixed(600)) << "it lands back on the floor";
        EXPECT_GT(end.y, Fixed(570));
        Sim().Clear();
    }
}

TEST_F(JumperTest, ItNeverMovesByItself)
{
    const Vector2F end = Play(false, false, 400);
    EXPECT_EQ(Fixed(500), end.x);
}
} // namespace
