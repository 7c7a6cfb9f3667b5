// The Simulator's script host: object scripts reach the running Simulator through it (the win
// flag, explosions, the hero, collected items), and stay neutral when no host is installed.
#include "simulator/SimulatorScriptHost.h"

#include "extensions/PhysicsExtension.h"
#include "object/Object.h"
#include "script/LuaTable.h"
#include "simulator/CollectibleTally.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"
#include "util/HashString.h"

#include <memory>
#include <optional>
#include <string>

using SimulatorTest::SimulatorFixture;

namespace
{
// An object whose script functions call into the game.
const char* const kCaller =
    "ObjectData = { DoesNotMove = true, DoesNotAnimate = true,\n"
    " Extensions = { PositionExtension = {} } }\n"
    "function Win() World_SetWinFlag() end\n"
    "function Boom() World_CreateExplosion(Vector2(300, 600), fixed_float(20), fixed_float(50),\n"
    "  fixed_float(10), fixed_float(0)) end\n"
    "function FindHero() heroFound = World_GetVrik() ~= nil end\n"
    "function Collect() World_EndCollectItem(World_HashString('treat')) end\n"
    "function Count() seen = 0 for o in World_GetObjects() do seen = seen + 1 end end\n";

// Holds one host built over the fixture's Simulator and a tally that knows a single item. SetUp
// builds the host but does not hand it over; a test does that through Install, so a test can also
// run against the neutral answers.
class ScriptHostTest : public SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        InstallLuaLibGame();
        WriteBlueprint("caller", kCaller);
        // Collect passes World_HashString('treat'), so the item is registered under the same hash;
        // with another key the tally would have nothing to count.
        collectibles.AddItem(HashString("treat"), "treat");
        host.emplace(m_simulator, &collectibles);
    }
    void TearDown() override
    {
        // The level holds a plain pointer to the host member, so it is taken back while the host
        // and the Simulator both still exist.
        Sim().SetScriptHost(nullptr);
        SimulatorFixture::TearDown();
    }
    // The level is handed the runner's host, or none (the neutral answers).
    void Install(bool installed) { Sim().SetScriptHost(installed ? &*host : nullptr); }

    // Declared before the host, which is given its address: members are destroyed in reverse
    // order, so the tally outlives the host.
    CollectibleTally collectibles;
    std::optional<SimulatorScriptHost> host;
};

TEST_F(ScriptHostTest, ScriptsChangeTheRunningSimulatorOnlyThroughAHandedHost)
{
    // Gives the explosion at (300, 600), with its hole radius of 20, some terrain to carve.
    Add("terrain_floor", Vector2F(Fixed(300), Fixed(620)));
    for (const bool installed : {false, true})
    {
        SCOPED_TRACE(installed ? "host installed" : "no host");
        Install(installed);
        Object* caller = Add("caller", Vector2F(Fixed(100), Fixed(100)));
        // The caller is made the hero in both passes, so a nil from World_GetVrik in the first
        // pass comes from the neutral host and not from a level without a hero.
        Sim().SetHero(caller);
        Sim().StartSimulation(std::make_shared<InputRecorder>());
        ASSERT_TRUE(caller->CallScriptFunction("Win"));
        ASSERT_TRUE(caller->CallScriptFunction("Boom"));
        ASSERT_TRUE(caller->CallScriptFunction("FindHero"));
        ASSERT_TRUE(caller->CallScriptFunction("Collect"));
        ASSERT_TRUE(caller->CallScriptFunction("Count"));
        EXPECT_EQ(installed, Sim().IsWinFlagSet());
        // No step runs between Boom and this check. A step would apply the explosion and empty the
        // queue.
        EXPECT_EQ(installed ? 1u : 0u, Sim().GetExplosionQueue().size());
        EXPECT_EQ(installed ? 1u : 0u, Sim().GetTerrainHoles().size());
        bool heroFound = false;
        caller->GetScript().GetBool("heroFound", &heroFound);
        EXPECT_EQ(installed, heroFound);
        EXPECT_EQ(installed ? 1 : 0, collectibles.CountCollected());
        // Starts at -1, a count the script cannot produce, so a failed read does not pass for an
        // empty list.
        int seen = -1;
        caller->GetScript().GetInt("seen", &seen);
        EXPECT_EQ(static_cast<int>(Sim().GetCurrentObjects().size()), seen)
            << "the running list, with or without a host";
        Sim().StopSimulation();
        EXPECT_FALSE(Sim().IsWinFlagSet()) << "a stop clears the flag";
        // The second pass adds its own caller and expects exactly one collected item, so the first
        // pass's object and tally are taken away here.
        Sim().RemoveObject(caller);
        collectibles.Reset();
    }
}

TEST_F(ScriptHostTest, TheWinFlagIsSetOnlyWhileSimulating)
{
    // With a host in place, the refusals below come from the Simulator not running and not from
    // the neutral answers.
    Install(true);
    Object* caller = Add("caller", Vector2F(Fixed(100), Fixed(100)));
    TestSupport::LogCapture log;
    ASSERT_TRUE(caller->CallScriptFunction("Win"));
    EXPECT_FALSE(Sim().IsWinFlagSet());
    EXPECT_TRUE(log.Contains("World_SetWinFlag called when not simulating!"));
    ASSERT_TRUE(caller->CallScriptFunction("Boom"));
    EXPECT_TRUE(Sim().GetExplosionQueue().empty()) << "no explosion outside a run";
}

// A script walks the physics extension's kept reports, which are then marked read.
TEST_F(ScriptHostTest, ScriptsWalkTheKeptCollisionReports)
{
    WriteBlueprint(
        "bumper", "ObjectData = { DoesNotAnimate = true, Extensions = { PhysicsExtension = {} } }\n"
                  "function Walk() seen = 0 others = 0\n"
                  "  for r in this:GetCollisionReports() do\n"
                  "    seen = seen + 1 others = others + r.id_2 end end\n");
    // No run is started: the reports are put straight into the extension, and the script reads
    // them from there.
    Object* bumper = Add("bumper", Vector2F(Fixed(100), Fixed(100)));
    auto* physics = bumper->GetExtension<PhysicsExtension>();
    ASSERT_NE(physics, nullptr);
    for (uint32_t other : {4u, 9u})
    {
        WorldCollisionReport report;
        report.id_1 = bumper->GetID();
        report.id_2 = other;
        physics->AddCollisionReport(report);
    }
    ASSERT_TRUE(bumper->CallScriptFunction("Walk"));
    int seen = -1, others = -1;
    bumper->GetScript().GetInt("seen", &seen);
    bumper->GetScript().GetInt("others", &others);
    EXPECT_EQ(seen, 2);
    // The ids 4 and 9 add up to 13, so the loop met both reports and not one of them twice.
    EXPECT_EQ(others, 13);
    physics->ClearCollisionReports();
    EXPECT_TRUE(physics->GetKeptCollisionReports().empty()) << "read reports are dropped";
}
} // namespace
