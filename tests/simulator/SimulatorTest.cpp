// The Simulator: world box, reaping, lists, collisions and reports, picking, explosions, images
// and the golden replay of the first level.
#include "simulator/Simulator.h"

#include "extensions/CollisionReport.h"
#include "extensions/PhysicsExtension.h"
#include "object/GuidPool.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaTable.h"
#include "shell/ReplayRunner.h"
#include "simulator/GameScriptHost.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "support/SimulatorTestSupport.h"
#include "support/TestSupport.h"
#include "util/Random.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>

using SimulatorTest::SimulatorFixture;

namespace
{
// A body that never moves by itself and has no picture (no collision shape).
const char* const kMarker = "ObjectData = { DoesNotMove = true, DoesNotAnimate = true,\n"
                            " Extensions = { PhysicsExtension = {} } }\n";
// The jumper's crate without its script: a movable body with a 32 x 32 shape.
const char* const kCrate =
    "ObjectData = { DoesNotMove = false, DoesNotAnimate = true,\n"
    " Extensions = { PhysicsExtension = { mass = 10.0 } },\n"
    " MotionModel = { Motions = { { Name = \"show\", Animations = {\n"
    "  { Path = \"DATA:images/shifter.anim\", Name = \"crate\", MinFreq = 0, MaxFreq = 0 } } } },\n"
    " DefaultAnimation = \"show\" } }\n";

// Pads with zeros to sixteen hexadecimal digits, so equal hashes give equal text: 255 becomes
// 00000000000000ff. With the terminator that takes 17 of the 32 characters.
std::string HashText(uint64_t hash)
{
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// A fresh recorder with no replay loaded into it, for runs in which a test gives no clicks.
std::shared_ptr<InputRecorder> OpenRecorder()
{
    return std::make_shared<InputRecorder>();
}
} // namespace

// ---- World box ----

TEST_F(SimulatorFixture, ObjectsLeavingTheWorldBoxAreDestroyedAtTheNextStep)
{
    WriteBlueprint("marker", kMarker);
    // The smallest step a Fixed can take. The paired cases differ by this one unit, which pins the
    // box to -500..1524 across and -500..1268 down, with the edges themselves still inside.
    const Fixed tiny = Fixed::FromRaw(1);
    struct Case
    {
        const char* name;
        Vector2F position;
        bool destroyed;
    };
    const Case cases[] = {
        {"right edge", Vector2F(Fixed(1524), Fixed(0)), false},
        {"past the right edge", Vector2F(Fixed(1524) + tiny, Fixed(0)), true},
        {"left edge", Vector2F(Fixed(-500), Fixed(0)), false},
        {"past the left edge", Vector2F(Fixed(-500) - tiny, Fixed(0)), true},
        {"top edge", Vector2F(Fixed(0), Fixed(-500)), false},
        {"past the top edge", Vector2F(Fixed(0), Fixed(-500) - tiny), true},
        {"bottom edge", Vector2F(Fixed(0), Fixed(1268)), false},
        {"past the bottom edge", Vector2F(Fixed(0), Fixed(1268) + tiny), true},
    };
    // Kept in the order of the cases, so one index finds both the object and what is expected of
    // it.
    std::vector<Object*> objects;
    for (const Case& c : cases)
        objects.push_back(Add("marker", c.position));
    Sim().StartSimulation(OpenRecorder());
    Sim().Step();
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(cases[i].destroyed, objects[i]->IsDead()) << cases[i].name;
    Sim().StopSimulation();
    // The pointers are still good here because a level object that dies in a run is marked dead
    // and stays allocated; the stop then revives it.
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_FALSE(objects[i]->IsDead()) << cases[i].name << " comes back at stop";
}

// ---- Reaping and the dead countdown ----

TEST_F(SimulatorFixture, DeadSpawnedObjectIsDeletedOnTheThirdStepAfterItWasSeenDead)
{
    WriteBlueprint("marker", kMarker);
    Object* level = Add("marker", Vector2F(Fixed(100), Fixed(100)));
    Sim().StartSimulation(OpenRecorder());
    Object* spawned = Spawn("marker", Vector2F(Fixed(200), Fixed(100)));
    // The id is saved while the object lives. After the last row the pointer is stale, so the
    // lookups go by id.
    const int guid = spawned->GetID();
    Sim().Step(); // merged into the run
    ASSERT_EQ(spawned, Sim().GetObjectByID(guid));
    spawned->Destroy(false);
    // Both objects die before the same step, so the rows show the countdown of the spawned one
    // while the level one gets none.
    level->Destroy(false);
    struct Row
    {
        int countdown; // after the step
        bool present;
    };
    // The first step finds the object dead and sets the countdown to 3, the next two bring it to 2
    // and 1, and the fourth deletes it. That is the third step after the one that saw it dead. The
    // -1 in the last row is not compared, since nothing is found by then.
    const Row rows[] = {{3, true}, {2, true}, {1, true}, {-1, false}};
    for (const Row& row : rows)
    {
        Sim().Step();
        const Object* found = Sim().GetObjectByID(guid);
        EXPECT_EQ(row.present, found != nullptr) << "countdown " << row.countdown;
        if (found)
        {
            EXPECT_EQ(row.countdown, Sim().GetDeadCountdown(found));
        }
    }
    EXPECT_EQ(-1, Sim().GetDeadCountdown(level)) << "level objects are never reaped";
    Sim().StopSimulation();
    EXPECT_FALSE(level->IsDead());
}

TEST_F(SimulatorFixture, StopDeletesSpawnedObjectsIncludingThoseRemovedDuringTheRun)
{
    WriteBlueprint("marker", kMarker);
    Add("marker", Vector2F(Fixed(100), Fixed(100)));
    // Counted after the level's marker was added, so a return to this number means that both
    // spawned objects are gone and the marker is not.
    const size_t before = ObjectManager::GetInstance()->GetObjects().size();
    Sim().StartSimulation(OpenRecorder());
    Object* kept = Spawn("marker", Vector2F(Fixed(200), Fixed(100)));
    Object* removed = Spawn("marker", Vector2F(Fixed(300), Fixed(100)));
    Sim().Step();
    // The removal is queued and carried out by the next step, which takes the object out of the
    // run without deleting it. The deletion waits for the stop.
    Sim().QueueRemoveObject(removed);
    Sim().Step();
    EXPECT_EQ(removed, Sim().GetObjectByID(removed->GetID()))
        << "found in the removed-during-run list";
    EXPECT_NE(nullptr, Sim().GetObjectByID(kept->GetID()));
    Sim().StopSimulation();
    EXPECT_EQ(before, ObjectManager::GetInstance()->GetObjects().size());
    EXPECT_EQ(1u, Sim().GetLevelObjects().size());
}

TEST_F(SimulatorFixture, AnObjectDeletedElsewhereLeavesEveryList)
{
    WriteBlueprint("marker", kMarker);
    Object* a = Add("marker", Vector2F(Fixed(100), Fixed(100)));
    Object* b = Add("marker", Vector2F(Fixed(200), Fixed(100)));
    Sim().StartSimulation(OpenRecorder());
    Sim().Step();
    // Deletes the object through the manager without asking the Simulator, whose lists must drop
    // the pointer at once, in the middle of a run.
    ObjectManager::GetInstance()->RemoveObject(a);
    EXPECT_EQ(1u, Sim().GetActiveObjects().size());
    EXPECT_EQ(1u, Sim().GetLevelObjects().size());
    // The step and the stop both walk the lists, so an entry left behind for the deleted object
    // would be used here.
    Sim().Step();
    Sim().StopSimulation();
    EXPECT_EQ(b, Sim().GetLevelObjects().front());
    Sim().Clear();
    EXPECT_TRUE(Sim().GetLevelObjects().empty());
}

TEST_F(SimulatorFixture, StepWithoutRecorderAndWhilePausedIsSafe)
{
    WriteBlueprint("marker", kMarker);
    Add("marker", Vector2F(Fixed(100), Fixed(100)));
    // A run may have no recorder at all, so the step has to check for one before it takes or
    // records input.
    Sim().StartSimulation(nullptr);
    Sim().Step();
    Sim().SetPaused(true);
    // A spawned object waits outside the active list until a step merges it. The paused step
    // leaves it waiting, and the first step after the pause takes it in, which brings the count
    // from 1 to 2.
    Spawn("marker", Vector2F(Fixed(100), Fixed(100)));
    Sim().Step();
    EXPECT_EQ(1u, Sim().GetActiveObjects().size()) << "a paused step does not even merge";
    Sim().SetPaused(false);
    Sim().Step();
    EXPECT_EQ(2u, Sim().GetActiveObjects().size());
    Sim().StopSimulation();
}

TEST_F(SimulatorFixture, SetObjectIndexRefusesObjectsOutsideTheLevel)
{
    WriteBlueprint("marker", kMarker);
    // Made by the manager and not added to the Simulator, so clearing the level would not delete
    // it; the test removes it itself at the end.
    Object* stray = ObjectManager::GetInstance()->CreateObject("marker");
    EXPECT_FALSE(Sim().SetObjectIndex(stray, 0)) << "empty list";
    Object* a = Add("marker", Vector2F(Fixed(0), Fixed(0)));
    Object* b = Add("marker", Vector2F(Fixed(0), Fixed(0)));
    EXPECT_FALSE(Sim().SetObjectIndex(stray, 0)) << "not in the list";
    EXPECT_FALSE(Sim().SetObjectIndex(nullptr, 0));
    // The object is taken to the last place, so the list goes from a, b to b, a: index 1 for the
    // moved one and 0 for the other.
    EXPECT_TRUE(Sim().SetObjectIndex(a, 99)) << "an index past the end means the end";
    EXPECT_EQ(1u, Sim().GetObjectIndex(a));
    EXPECT_EQ(0u, Sim().GetObjectIndex(b));
    // An object that is not in the list gets the list's size as its index, here 2, so a caller
    // must compare with the size before using the result.
    EXPECT_EQ(2u, Sim().GetObjectIndex(stray));
    ObjectManager::GetInstance()->RemoveObject(stray);
}

// ---- Collisions ----

TEST_F(SimulatorFixture, ReportsNameTheReceiverFirstAndTurnTheVectorAround)
{
    struct Case
    {
        const char* name;
        uint32_t id1, id2;
        int vx;
        uint32_t expect1, expect2;
        int expectVx;
    };
    WriteBlueprint("crate", kCrate);
    Object* object = Add("crate", Vector2F(Fixed(100), Fixed(100)));
    const uint32_t self = static_cast<uint32_t>(object->GetID());
    // A report whose first id is already the receiver passes unchanged. Otherwise the ids change
    // places and the velocity changes sign, as it is then seen from the other body: 3 becomes -3.
    // The terrain's id is treated like that of any other body.
    const Case cases[] = {
        {"already turned", self, 77, 3, self, 77, 3},
        {"from the other side", 77, self, 3, self, 77, -3},
        {"terrain", Simulator::kTerrainId, self, 5, self, Simulator::kTerrainId, -5},
    };
    auto* physics = object->GetExtension<PhysicsExtension>();
    for (const Case& c : cases)
    {
        // The same object receives all the cases, and the check for exactly one report needs the
        // previous one gone.
        physics->ClearCollisionReports();
        WorldCollisionReport report;
        report.id_1 = c.id1;
        report.id_2 = c.id2;
        report.relative_velocity = Vector2F(Fixed(c.vx), Fixed(0));
        Simulator::DeliverCollisionReport(*object, report);
        ASSERT_EQ(1u, physics->GetStepCollisionReports().size()) << c.name;
        const WorldCollisionReport& got = physics->GetStepCollisionReports().front();
        EXPECT_EQ(c.expect1, got.id_1) << c.name;
        EXPECT_EQ(c.expect2, got.id_2) << c.name;
        EXPECT_EQ(Fixed(c.expectVx), got.relative_velocity.x) << c.name;
    }
}

TEST_F(SimulatorFixture, FallingBodiesReportTheTerrainAndEachOther)
{
    WriteBlueprint("crate", kCrate);
    Add("terrain_floor", Vector2F(Fixed(300), Fixed(620)));
    Object* lower = Add("crate", Vector2F(Fixed(300), Fixed(560)));
    // The crates are 32 high and start 60 apart, so there is a gap of 28 between them. The lower
    // one lands first and the upper one falls onto it, which gives both a terrain contact and a
    // pair contact within the run.
    Object* upper = Add("crate", Vector2F(Fixed(302), Fixed(500)));
    WriteBlueprint("bare", "ObjectData = { DoesNotMove = false }\n");
    Add("bare", Vector2F(Fixed(300), Fixed(540))); // no physics extension: skipped
    Sim().StartSimulation(OpenRecorder());
    bool terrainSeen = false, pairSeen = false;
    const uint32_t lowerId = static_cast<uint32_t>(lower->GetID());
    const uint32_t upperId = static_cast<uint32_t>(upper->GetID());
    for (int i = 0; i < 60; ++i)
    {
        Sim().Step();
        // These are the reports of the latest step, so they are read after every step; looking
        // once after the loop would miss earlier contacts.
        for (const WorldCollisionReport& r :
             lower->GetExtension<PhysicsExtension>()->GetStepCollisionReports())
        {
            EXPECT_EQ(lowerId, r.id_1);
            terrainSeen = terrainSeen || r.id_2 == Simulator::kTerrainId;
            if (r.id_2 == upperId)
            {
                pairSeen = true;
                // One contact must show up on both bodies in the same step. The upper crate's
                // report has the ids swapped and the velocity negated, but the same collision
                // point, since that is a place in the world and does not depend on the side.
                bool mirrored = false;
                for (const WorldCollisionReport& u :
                     upper->GetExtension<PhysicsExtension>()->GetStepCollisionReports())
                    if (u.id_2 == lowerId)
                    {
                        EXPECT_EQ(upperId, u.id_1);
                        EXPECT_EQ(-r.relative_velocity, u.relative_velocity);
                        EXPECT_EQ(r.collision_point, u.collision_point);
                        mirrored = true;
                    }
                EXPECT_TRUE(mirrored);
            }
        }
    }
    EXPECT_TRUE(terrainSeen);
    EXPECT_TRUE(pairSeen);
    EXPECT_LT(lower->GetPosition().y, Fixed(600)) << "the floor holds the crate";
    EXPECT_LT(upper->GetPosition().y, lower->GetPosition().y) << "the crates stack";
    Sim().StopSimulation();
}

// ---- Picking ----

TEST_F(SimulatorFixture, PickFindsTheTopmostObjectUnderThePoint)
{
    WriteBlueprint("crate", kCrate);
    Object* a = Add("crate", Vector2F(Fixed(100), Fixed(100)));
    Object* b = Add("crate", Vector2F(Fixed(110), Fixed(100)));
    Object* far = Add("crate", Vector2F(Fixed(400), Fixed(100)));
    struct Case
    {
        int x, y, radius;
        Object* expected;
    };
    // A crate reaches 16 to each side of its position, so a spans 84 to 116 and b spans 94 to 126.
    // At x = 90 the edge of b is well within the radius of 20, yet a wins because it contains the
    // point: the tolerance counts only when nothing is hit directly. The last crate ends at 416,
    // so 420 misses it by 4.
    const Case cases[] = {
        {100, 100, 20, b},                               // both contain it: the later one
        {90, 100, 20, a},                                // only a
        {400, 100, 0, far},      {420, 100, 0, nullptr}, // outside, no tolerance
        {420, 100, 20, far},                             // within the tolerance
        {700, 700, 20, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Sim().PickObjectAt(Vector2F(Fixed(c.x), Fixed(c.y)), Fixed(c.radius)))
            << c.x << "," << c.y << " r " << c.radius;
    Sim().StartSimulation(OpenRecorder());
    EXPECT_EQ(nullptr, Sim().PickObjectAt(Vector2F(Fixed(100), Fixed(100)), Fixed(20)))
        << "while simulating only clickable objects are picked";
    Sim().StopSimulation();
    // Added between the two runs, so it is a level object of the second one. It can be picked
    // there because it is clickable, which the plain crates are not.
    Object* jumper = Add("jumper", Vector2F(Fixed(250), Fixed(100)));
    Sim().StartSimulation(OpenRecorder());
    EXPECT_EQ(jumper, Sim().PickObjectAt(Vector2F(Fixed(250), Fixed(100)), Fixed(20)));
    Sim().StopSimulation();
}

// ---- Explosions ----

TEST_F(SimulatorFixture, ExplosionPushInRawBits)
{
    WriteBlueprint("crate", kCrate);
    struct Case
    {
        const char* name;
        int gravityY;
        // The sign of the vertical gravity decides which way the lift acts: it is added against
        // gravity, and left out when there is none.
        Vector2F offset; // object position minus the centre
        int explosions;
        int64_t pushX, pushY; // raw
    };
    // One whole unit in raw bits: a Fixed has 32 fraction bits.
    const int64_t one = int64_t(1) << 32;
    // Strength 10, lift 2, blast radius 50.
    const Case cases[] = {
        {"3-4-5 under downward gravity", 500, Vector2F(Fixed(3), Fixed(4)), 1, 6 * one, 6 * one},
        {"3-4-5 without vertical gravity", 0, Vector2F(Fixed(3), Fixed(4)), 1, 6 * one, 8 * one},
        {"3-4-5 under upward gravity", -500, Vector2F(Fixed(3), Fixed(4)), 1, 6 * one, 10 * one},
        {"centre under downward gravity", 500, Vector2F(), 1, 0, -12 * one},
        {"centre without vertical gravity", 0, Vector2F(), 1, 0, -10 * one},
        // (12, 12) scaled by the fixed square root of 1/4, which is 90 raw units above 1/2: one
        // push's length, to the bit the step computes.
        {"two at one place push as far as one", 500, Vector2F(Fixed(3), Fixed(4)), 2, 25769804856,
         25769804856},
        {"out of range", 500, Vector2F(Fixed(50), Fixed(0)), 1, 0, 0},
    };
    const Vector2F centre(Fixed(300), Fixed(200));
    for (const Case& c : cases)
    {
        // Removes the previous case's crate, so that one object at a time is in reach of the
        // explosion.
        Sim().Clear();
        Sim().SetGravity(Vector2F(Fixed(0), Fixed(c.gravityY)));
        Object* object = Add("crate", centre + c.offset);
        Sim().StartSimulation(OpenRecorder());
        // The first radius is that of the hole and the second that of the blast. With a hole of 0
        // the case is about the push alone.
        for (int i = 0; i < c.explosions; ++i)
            ASSERT_TRUE(Sim().CreateExplosion(centre, Fixed(0), Fixed(50), Fixed(10), Fixed(2)));
        Particle* particle = object->GetModel()->GetParticles().front();
        // Emptied after the start, so that what is read afterwards is the push and nothing that
        // was there before.
        particle->SetAcceleration(Vector2F());
        // Called directly and not through Step, so the raw bits are read before anything else in a
        // step can use or change the acceleration.
        Sim().ApplyExplosions();
        EXPECT_EQ(c.pushX, particle->GetAcceleration().x.GetRaw()) << c.name;
        EXPECT_EQ(c.pushY, particle->GetAcceleration().y.GetRaw()) << c.name;
        EXPECT_TRUE(Sim().GetExplosionQueue().empty());
        Sim().StopSimulation();
    }
    Sim().SetGravity(Vector2F(Fixed(0), Fixed(500)));
}

TEST_F(SimulatorFixture, ExplosionsAreRefusedOutsideARunAndCarveTheTerrain)
{
    Add("terrain_floor", Vector2F(Fixed(300), Fixed(620)));
    EXPECT_FALSE(Sim().CreateExplosion(Vector2F(Fixed(300), Fixed(600)), Fixed(20), Fixed(50),
                                       Fixed(10), Fixed(0)));
    Sim().StartSimulation(OpenRecorder());
    // A reference to the Simulator's own mask, so the same lambda sees the carved hole and, after
    // the next start, the rebuilt terrain.
    const PixelCollision& terrain = Sim().GetTerrainMask();
    const auto solidAt = [&](int x, int y) {
        // The mask counts pixels from its own corner, so the terrain's position is taken off the
        // world coordinates first.
        return terrain.GetMask()->Get(x - terrain.position.x.ToInt(),
                                      y - terrain.position.y.ToInt());
    };
    ASSERT_TRUE(solidAt(300, 610));
    // A negative hole radius is refused even during a run, and the refusal leaves the hole list
    // alone: after the valid call below it there is one hole, not two.
    EXPECT_FALSE(Sim().CreateExplosion(Vector2F(Fixed(300), Fixed(600)), Fixed(-1), Fixed(50),
                                       Fixed(10), Fixed(0)));
    EXPECT_TRUE(Sim().CreateExplosion(Vector2F(Fixed(300), Fixed(600)), Fixed(20), Fixed(50),
                                      Fixed(10), Fixed(0)));
    // The point is 10 below the centre of a hole of radius 20. It is already gone before any step,
    // so the carving happens in the call itself, while the push waits in the queue.
    EXPECT_FALSE(solidAt(300, 610));
    EXPECT_EQ(1u, Sim().GetTerrainHoles().size());
    // Radius 0, a hole past the mask's edge and a huge one are taken without harm.
    EXPECT_TRUE(Sim().CreateExplosion(Vector2F(Fixed(300), Fixed(600)), Fixed(0), Fixed(0),
                                      Fixed(10), Fixed(0)));
    EXPECT_TRUE(Sim().CreateExplosion(Vector2F(Fixed(5000), Fixed(-3000)), Fixed(30), Fixed(50),
                                      Fixed(10), Fixed(0)));
    EXPECT_TRUE(Sim().CreateExplosion(Vector2F(Fixed(300), Fixed(600)), Fixed(1000000),
                                      Fixed(1000000), Fixed(10), Fixed(0)));
    // The step takes up the queue with the zero and the huge blast radius still in it, so applying
    // them is covered as well as creating them.
    Sim().Step();
    Sim().StopSimulation();
    EXPECT_TRUE(Sim().GetTerrainHoles().empty());
    Sim().StartSimulation(OpenRecorder());
    EXPECT_TRUE(solidAt(300, 610)) << "the terrain is whole again at the next start";
    Sim().StopSimulation();
}

TEST_F(SimulatorFixture, ObjectWithBlowMeUpIsNotPushed)
{
    // The crate's blueprint with a script behind it. The function's presence is what makes the
    // Simulator call the object and not push it.
    WriteBlueprint("bomb",
                   std::string(kCrate) + "hits = 0\nfunction BlowMeUp() hits = hits + 1 end\n");
    // The offset from the centre is (3, 4) again, for which a plain crate gets a push of (6, 8)
    // without lift. A zero acceleration below therefore means that the push was left out.
    Object* object = Add("bomb", Vector2F(Fixed(303), Fixed(204)));
    Sim().StartSimulation(OpenRecorder());
    Particle* particle = object->GetModel()->GetParticles().front();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Sim().CreateExplosion(Vector2F(Fixed(300), Fixed(200)), Fixed(0), Fixed(50),
                                          Fixed(10), Fixed(0)));
    particle->SetAcceleration(Vector2F());
    Sim().ApplyExplosions();
    EXPECT_EQ(Vector2F(), particle->GetAcceleration());
    int hits = 0;
    object->GetScript().GetInt("hits", &hits);
    EXPECT_EQ(1, hits) << "called once per step, however many explosions reach it";
    Sim().StopSimulation();
}

// ---- Images and pictures ----

TEST_F(SimulatorFixture, ImagesScrollWrapAndComeBackAtStop)
{
    Sim().AddBackgroundImage("DATA:images/ball.png", Vector2(0, 0), Vector2(0.5f, 0), 1.0f,
                             Colour(255, 255, 255, 255), 1.0f, 0.0f, 1.25f);
    ASSERT_EQ(1u, Sim().GetBackgroundImages().size());
    // The start offset of 1.25 is kept as its fraction, 0.25, so an image starts inside the range
    // that scrolling wraps to.
    EXPECT_FLOAT_EQ(0.25f, Sim().GetBackgroundImages()[0].offset[0]);
    Sim().ScrollImages(1.0f);
    const float wrapped = Sim().GetBackgroundImages()[0].offset[0];
    EXPECT_GT(wrapped, 0.5f);
    EXPECT_LT(wrapped, 1.0f);
    // Brings back the stored start offset, already reduced to 0.25, and not the 1.25 that was
    // passed in.
    Sim().RestoreImageOffsets();
    EXPECT_FLOAT_EQ(0.25f, Sim().GetBackgroundImages()[0].offset[0]);
}

TEST_F(SimulatorFixture, PictureAndPresetNamesMustBeSafe)
{
    EXPECT_TRUE(Sim().SetBackgroundPicture("forest_meadow.png"));
    // Setting the picture also sets the theme, which is worked out from the picture's name.
    EXPECT_EQ(1, Sim().GetTheme());
    EXPECT_FALSE(Sim().SetBackgroundPicture("../../etc/passwd"));
    // A refused name changes nothing: the picture set before it stays.
    EXPECT_EQ("forest_meadow.png", Sim().GetBackgroundPicture());
    EXPECT_FALSE(Sim().SetForegroundPicture("/abs"));
    EXPECT_FALSE(Sim().SetAmbientPreset("../x"));
    struct Theme
    {
        const char* name;
        int theme;
    };
    // A theme word with more text behind it is recognised, so desert_1 gives 2. A word cut short,
    // such as fores, and an empty name both give 0, which stands for no known theme.
    for (const Theme& t : {Theme{"desert_1", 2}, Theme{"cave", 3}, Theme{"peaks", 4},
                           Theme{"fores", 0}, Theme{"", 0}})
        EXPECT_EQ(t.theme, Simulator::GetThemeFromName(t.name)) << t.name;
}

// An ambient preset is a script of the game's data: its calls of the game library add the
// level's moving pictures to the Simulator that sets it, with no host of the game handed.
TEST_F(SimulatorFixture, AnAmbientPresetAddsItsPicturesThroughTheGameLibrary)
{
    // The preset's script calls World_ functions, which have to be registered before it runs.
    InstallLuaLibGame();
    // No host has been handed over, so the pictures can reach this Simulator only through the host
    // that SetAmbientPreset puts in place while the script runs.
    ASSERT_EQ(&Sim().GetScriptHost(), &GameScript::Neutral());
    // The loop runs for x = 100 and x = 300, so the preset adds two background images and one
    // foreground image.
    WriteData("background/ambient/preset/breeze",
              "World_AddForegroundImage('DATA:images/ball.png', Vector2(0, 620), Vector2(10, 0),"
              " 1, Colour(255, 255, 255, 90), 3, 1400, 0)\n"
              "for x = 100, 300, 200 do\n"
              "  World_AddBackgroundImage('DATA:images/ball.png', Vector2(x, 90), Vector2(6, 0),"
              " 1, Colour(255, 255, 255, 200), 1.5, 1200, 0.25)\n"
              "end\n");
    EXPECT_TRUE(Sim().SetAmbientPreset("breeze"));
    ASSERT_EQ(1u, Sim().GetForegroundImages().size());
    ASSERT_EQ(2u, Sim().GetBackgroundImages().size());
    const Simulator::ScrollingImage& mist = Sim().GetForegroundImages()[0];
    EXPECT_FLOAT_EQ(mist.velocity[0], 10.0f);
    EXPECT_FLOAT_EQ(mist.repeat[0], 1400.0f) << "the foreground's repeat is not scaled";
    EXPECT_EQ(mist.colour.a, 90);
    // The second pass of the loop, hence the 300. Its repeat of 1200 is multiplied by the 1.5
    // given before it, which makes 1800, while the foreground's 1400 is kept although a 3 stands
    // before it.
    const Simulator::ScrollingImage& cloud = Sim().GetBackgroundImages()[1];
    EXPECT_FLOAT_EQ(cloud.position[0], 300.0f);
    EXPECT_FLOAT_EQ(cloud.repeat[0], 1800.0f) << "the background's repeat is scaled";
    EXPECT_FLOAT_EQ(cloud.offset[0], 0.25f);
    EXPECT_EQ(&Sim().GetScriptHost(), &GameScript::Neutral()) << "the preset's host leaves with it";

    // A preset that cannot run, or is not there, sets nothing and says so.
    WriteData("background/ambient/preset/broken", "World_AddBackgroundImage(\n");
    for (const char* name : {"broken", "missing"})
    {
        // Created anew for each name, so the message of the first failure cannot satisfy the check
        // of the second.
        TestSupport::LogCapture log;
        EXPECT_FALSE(Sim().SetAmbientPreset(name)) << name;
        EXPECT_TRUE(log.Contains("could not be run")) << name;
        // The pictures added by the breeze preset are gone too: a failing preset leaves both lists
        // empty and does not keep what was there.
        EXPECT_TRUE(Sim().GetBackgroundImages().empty());
        EXPECT_TRUE(Sim().GetForegroundImages().empty());
    }
}

// ---- Golden replay ----

class GoldenReplay : public SimulatorFixture
{
protected:
    // Runs the whole replay on the level that is loaded and gives back the hash alone, for the
    // runs whose step count is not checked.
    uint64_t Play(InputRecorder& recorder) { return PlayReplay(Sim(), recorder).hash; }
};

TEST_F(GoldenReplay, SameHashAcrossRunsReloadsAndThePinnedValue)
{
    ASSERT_TRUE(LoadLevelForReplay(Filepath::Path(SimulatorTest::FirstLevelPath()), Sim()));
    // An assertion that stops the test, because hashes of a level that loaded incompletely would
    // say nothing about the replay.
    ASSERT_EQ(8u, Sim().GetLevelObjects().size());
    InputRecorder recorder;
    ASSERT_TRUE(LoadReplayFile(Filepath::Path(SimulatorTest::GoldenReplayPath()), recorder));
    const ReplayResult first = PlayReplay(Sim(), recorder);
    EXPECT_EQ(200u, first.steps);
    ASSERT_EQ(2u, recorder.GetReplayFrames().size());
    // The clicks were taken at the recorded frames and acted on.
    EXPECT_EQ(2u, recorder.GetFrames().at(3).size());
    EXPECT_EQ(2u, recorder.GetFrames().at(7).size());

    // The run goes through the same recorder as the first, so the file is loaded into it again and
    // the second run starts from the recorded input.
    ASSERT_TRUE(LoadReplayFile(Filepath::Path(SimulatorTest::GoldenReplayPath()), recorder));
    EXPECT_EQ(first.hash, Play(recorder)) << "start, stop, start";

    Sim().Clear();
    // Objects get their ids from the pools. Starting these over after the clear lets the reloaded
    // level hand out ids from the beginning, as at the first load; otherwise the new objects would
    // differ from the first ones in their ids.
    GuidPool::ResetAll();
    ASSERT_TRUE(LoadLevelForReplay(Filepath::Path(SimulatorTest::FirstLevelPath()), Sim()));
    ASSERT_TRUE(LoadReplayFile(Filepath::Path(SimulatorTest::GoldenReplayPath()), recorder));
    EXPECT_EQ(first.hash, Play(recorder)) << "after loading the level again";

    std::printf("golden replay hash %s\n", HashText(first.hash).c_str());
    // The comparisons above show that the runs agree with each other. This one ties them to a
    // fixed value, so a change in the simulation shows even when it is the same in every run.
    EXPECT_EQ(SimulatorTest::PinnedGoldenHash(), HashText(first.hash));

    // Without the clicks the run ends elsewhere: the clicks are part of the result.
    InputRecorder silent;
    // The same 200 frames on the same level but without input, so the clicks are the one
    // difference between this run and the golden one.
    WriteData("silent.lua", "ReplayData = { frame_count = 200, Frames = {} }\n");
    ASSERT_TRUE(LoadReplayFile(Filepath::Path(m_dataDir + "silent.lua"), silent));
    EXPECT_NE(first.hash, Play(silent));
}

// ---- Lifecycle ----

TEST_F(SimulatorFixture, StartingDuringARunEndsTheRunFirst)
{
    WriteBlueprint("crate", kCrate);
    Object* crate = Add("crate", Vector2F(Fixed(300), Fixed(300)));
    const size_t before = ObjectManager::GetInstance()->GetObjects().size();
    Sim().StartSimulation(OpenRecorder());
    // Belongs to the first run alone. The second start has to delete it, which the object count
    // below checks.
    Spawn("crate", Vector2F(Fixed(400), Fixed(300)));
    for (int i = 0; i < 5; ++i)
        Sim().Step();
    // Makes sure that the crate has really left its place; without a fall, the position check
    // after the restart would prove nothing.
    ASSERT_GT(crate->GetPosition().y, Fixed(300));
    Sim().StartSimulation(OpenRecorder());
    EXPECT_EQ(Vector2F(Fixed(300), Fixed(300)), crate->GetPosition())
        << "the level's start state is kept, not the run's";
    EXPECT_EQ(before, ObjectManager::GetInstance()->GetObjects().size());
    Sim().StopSimulation();
}

// The run's gravity acts through the level's own physics world, once however many runs start.
TEST_F(SimulatorFixture, ARunHasItsGravityOnceThroughTheLevelsWorld)
{
    WriteBlueprint("crate", kCrate);
    const Vector2F start(Fixed(300), Fixed(300));
    Object* crate = Add("crate", start);
    EXPECT_EQ(&Sim().GetPhysics(), crate->GetPhysicsWorld()) << "the crate joins the level's world";
    Sim().StartSimulation(OpenRecorder());
    for (int i = 0; i < 5; ++i)
        Sim().Step();
    // Read before the stop, which puts the crate back at its start.
    const Fixed fallen = crate->GetPosition().y;
    EXPECT_GT(fallen, start.y) << "the crate falls";
    Sim().StopSimulation();
    // A second run is given the gravity once, not twice: the crate falls as far as in the first.
    Sim().StartSimulation(OpenRecorder());
    for (int i = 0; i < 5; ++i)
        Sim().Step();
    // Positions are fixed-point, so equal runs must match exactly and no tolerance is needed.
    // Gravity applied twice would carry the crate further in the same five steps.
    EXPECT_EQ(fallen, crate->GetPosition().y);
    Sim().StopSimulation();
}

// Three crates stacked on the floor: the sweep runs against gravity, so the middle crate meets
// the one below before the one above; under upward gravity, on a ceiling, the other way.
TEST_F(SimulatorFixture, SweepMeetsBodiesAgainstGravity)
{
    WriteBlueprint("crate", kCrate);
    struct Case
    {
        const char* name;
        int gravityY;
        int terrainY; // centre of the floor (or ceiling) piece
        // The centre of the crate next to the terrain and the distance to the next one. Crates are
        // 32 high, so a step of 32 makes them touch from the start: 584, 552, 520 on the floor,
        // and 136, 168, 200 under the ceiling.
        int firstY, step;
    };
    const Case cases[] = {
        {"downward gravity", 500, 620, 584, -32},
        {"upward gravity", -500, 100, 136, 32},
    };
    for (const Case& c : cases)
    {
        Sim().Clear();
        Sim().SetGravity(Vector2F(Fixed(0), Fixed(c.gravityY)));
        Add("terrain_floor", Vector2F(Fixed(300), Fixed(c.terrainY)));
        // Near and far are meant from the terrain, so under upward gravity the near crate is the
        // upper one. The expected order of the reports is then the same in both cases.
        Object* near = Add("crate", Vector2F(Fixed(300), Fixed(c.firstY)));
        Object* middle = Add("crate", Vector2F(Fixed(300), Fixed(c.firstY + c.step)));
        Object* far = Add("crate", Vector2F(Fixed(300), Fixed(c.firstY + 2 * c.step)));
        Sim().StartSimulation(OpenRecorder());
        bool checked = false;
        for (int i = 0; i < 30 && !checked; ++i)
        {
            Sim().Step();
            // The reports are kept in the order in which the contacts were met, so their order
            // here is that of the sweep.
            std::vector<uint32_t> others;
            for (const WorldCollisionReport& r :
                 middle->GetExtension<PhysicsExtension>()->GetStepCollisionReports())
                others.push_back(r.id_2);
            // The order can be judged only in a step in which the middle crate met both
            // neighbours. Other steps are passed over, up to 30 in all.
            if (others.size() < 2)
                continue;
            EXPECT_EQ(static_cast<uint32_t>(near->GetID()), others[0]) << c.name;
            EXPECT_EQ(static_cast<uint32_t>(far->GetID()), others[1]) << c.name;
            checked = true;
        }
        // Without this check the test would pass when no step ever had both contacts.
        EXPECT_TRUE(checked) << c.name << ": the middle crate met both neighbours in one step";
        Sim().StopSimulation();
    }
    // The last case leaves gravity pointing up, so it is set downward again.
    Sim().SetGravity(Vector2F(Fixed(0), Fixed(500)));
}

TEST_F(SimulatorFixture, LevelListKeepsTheDrawingOrder)
{
    Object* hero = Add("hero", Vector2F(Fixed(100), Fixed(100)));
    Object* jumper = Add("jumper", Vector2F(Fixed(200), Fixed(100)));
    Object* floor = Add("terrain_floor", Vector2F(Fixed(300), Fixed(620)));
    Object* shifter = Add("shifter", Vector2F(Fixed(400), Fixed(100)));
    // The objects were added in another order, hero first. The list sorts them by kind, with the
    // terrain at the front and the hero at the back, where picking looks on objects as topmost.
    const std::vector<Object*> expected = {floor, shifter, jumper, hero};
    EXPECT_EQ(expected, Sim().GetLevelObjects());
}

TEST_F(SimulatorFixture, ClearDeletesAnObjectListedTwiceOnce)
{
    WriteBlueprint("marker", kMarker);
    const size_t before = ObjectManager::GetInstance()->GetObjects().size();
    Object* twice = Add("marker", Vector2F(Fixed(100), Fixed(100)));
    // The list takes the same pointer a second time without complaint, so Clear has to deal with
    // the repeat itself.
    Sim().AddObject(twice);
    // Outside a run it is the editing update that merges waiting objects into the level list; the
    // second entry shows up after it.
    Sim().UpdateEditing(0.0f);
    ASSERT_EQ(2u, Sim().GetLevelObjects().size());
    TestSupport::LogCapture log;
    Sim().Clear();
    EXPECT_EQ(before, ObjectManager::GetInstance()->GetObjects().size());
    // The count alone could come out right even if the object were handed to the manager twice.
    // The message would give the second attempt away.
    EXPECT_FALSE(log.Contains("removed twice"));
}

TEST_F(SimulatorFixture, StopDeletesAnObjectSpawnedTwiceOnce)
{
    WriteBlueprint("marker", kMarker);
    Add("marker", Vector2F(Fixed(100), Fixed(100)));
    // Taken after the level's marker was added and before the spawn, so the stop must end at this
    // number with the marker still there.
    const size_t before = ObjectManager::GetInstance()->GetObjects().size();
    Sim().StartSimulation(OpenRecorder());
    Object* twice = Spawn("marker", Vector2F(Fixed(200), Fixed(100)));
    Sim().AddObject(twice);
    Sim().Step();
    // Confirms that the step really left the pointer in the spawned list twice; otherwise the stop
    // would have no repeat to handle.
    ASSERT_EQ(
        2, std::count(Sim().GetSpawnedObjects().begin(), Sim().GetSpawnedObjects().end(), twice));
    TestSupport::LogCapture log;
    Sim().StopSimulation();
    EXPECT_EQ(before, ObjectManager::GetInstance()->GetObjects().size());
    EXPECT_FALSE(log.Contains("removed twice"));
    EXPECT_EQ(1u, Sim().GetLevelObjects().size());
    EXPECT_TRUE(Sim().GetSpawnedObjects().empty());
}

TEST_F(SimulatorFixture, BrokenLevelFilesEndInAWarningAndNoCrash)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool loads;
        size_t objects;
    };
    // A file that is no valid level is refused as a whole, and the endless script has to be cut
    // off by the loader or the test would hang. In the last case the level loads, but the entry
    // with a path and the unknown name are dropped, which leaves the jumper as the one object, and
    // the picture's path is refused, which leaves the name empty.
    const Case cases[] = {
        {"not Lua", "Level = {", false, 0},
        {"no Level table", "Other = {}", false, 0},
        {"wrong version", "Level = { Version = 999, Properties = {}, Objects = {} }", false, 0},
        {"no Objects", "Level = { Version = 1000, Properties = {} }", false, 0},
        {"endless", "while true do end", false, 0},
        {"unsafe and unknown blueprints skipped",
         "Level = { Version = 1000, Properties = { BackgroundPicture = \"../../x\" },\n"
         " Objects = { { blueprint = \"../objects/hero\" }, { blueprint = \"nothing_here\" },\n"
         "  { blueprint = \"jumper\", Object = { posx = 10, posy = 20 } } } }",
         true, 1},
    };
    for (const Case& c : cases)
    {
        // Starts from an empty level, so the object count and the picture name belong to the file
        // of this case alone.
        Sim().Clear();
        WriteData("levels/broken.vrk", c.text);
        EXPECT_EQ(c.loads,
                  LoadLevelForReplay(Filepath::Path(m_dataDir + "levels/broken.vrk"), Sim()))
            << c.name;
        EXPECT_EQ(c.objects, Sim().GetLevelObjects().size()) << c.name;
        EXPECT_TRUE(Sim().GetBackgroundPicture().empty()) << c.name;
    }
    InputRecorder recorder;
    // A replay file that does not exist is reported through the return value, so a caller has to
    // check it before playing.
    EXPECT_FALSE(LoadReplayFile(Filepath::Path(m_dataDir + "missing.lua"), recorder));
}
