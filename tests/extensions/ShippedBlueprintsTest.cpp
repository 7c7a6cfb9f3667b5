// The game's blueprints for the extensions load with their real classes and run a level
// without a warning: every motion the extensions ask for exists, every layer is set.
#include "ExtensionTestSupport.h"
#include "WalkingScenes.h"
#include "object/ExtensionType.h"
#include "object/Object.h"
#include "scenes/ExtensionScene.h"

using namespace ExtensionTest;

namespace
{
// Checks the game's blueprints in two ways: one at a time, comparing the extensions each object
// ends up with against a table, and together, placed in one scene that is started and run. Both
// tests collect log lines in a LogCapture and expect none, so a blueprint that loads but logs
// something still fails. A capture covers only what happens after it is constructed, so its
// position decides which steps are checked.
class ShippedBlueprintsTest : public ExtensionFixture
{
};
} // namespace

TEST_F(ShippedBlueprintsTest, LoadWithTheirExtensionsAndPhysicsLast)
{
    struct Case
    {
        const char* name;
        // Compared after sorting, so the order within a row is free, but a missing, extra or
        // repeated entry fails.
        std::vector<int> extensions;
    };
    const Case cases[] = {
        {"hero",
         {ET_LevelEditor, ET_Walking, ET_AltCollision, ET_Flippable, ET_Position, ET_Physics}},
        {"roller", {ET_LevelEditor, ET_Walking, ET_Rolling, ET_Position, ET_Physics}},
        {"flyer", {ET_LevelEditor, ET_Flying, ET_InternalForce, ET_Position, ET_Physics}},
        {"balloon", {ET_LevelEditor, ET_InternalForce, ET_Position, ET_Physics}},
        {"shifter", {ET_LevelEditor, ET_AltCollision, ET_Position, ET_Physics}},
        {"terrain_floor", {ET_LevelEditor, ET_Platform, ET_Position, ET_Physics}},
        {"terrain_ramp20", {ET_LevelEditor, ET_Platform, ET_Position, ET_Physics}},
        {"terrain_ramp44", {ET_LevelEditor, ET_Platform, ET_Position, ET_Physics}},
        {"terrain_ramp46", {ET_LevelEditor, ET_Platform, ET_Position, ET_Physics}},
        {"terrain_wall", {ET_LevelEditor, ET_Platform, ET_Position, ET_Physics}},
        {"terrain_cliff", {ET_LevelEditor, ET_Platform, ET_Position, ET_Physics}},
    };
    // Constructed before the loop so that creating and initialising every blueprint is covered.
    LogCapture log;
    for (const Case& c : cases)
    {
        Object* object = Create(c.name);
        ASSERT_NE(object, nullptr) << c.name;
        object->OnInit(false);
        // A copy, because the sort below destroys the real order; the check that physics comes
        // last must therefore run first.
        std::vector<int> order = object->GetUpdateOrder();
        EXPECT_EQ(order.back(), ET_Physics) << c.name;
        std::sort(order.begin(), order.end());
        std::vector<int> expected = c.extensions;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(order, expected) << c.name;
        EXPECT_NE(object->GetCurrentFrame(), nullptr) << c.name;
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(ShippedBlueprintsTest, ALevelOfThemRunsWithoutAWarning)
{
    scenes::ExtensionScene scene;
    walking::AddCourse(scene);
    scene.Add("terrain_wall", walking::Centre(60, 400, 40, 200));
    scene.Add("hero", Vector2F(300, 560));
    scene.Add("hero", Vector2F(200, 560), true);
    scene.Add("roller", Vector2F(620, 520));
    scene.Add("flyer", Vector2F(300, 300));
    scene.Add("balloon", Vector2F(800, 400));
    scene.Add("shifter", Vector2F(400, 450));
    // Starts after the objects are placed, so only the start and the run are checked here.
    LogCapture log;
    scene.Start();
    scene.Run(300);
    // The streamed front() is evaluated only when the expectation fails, when at least one line
    // exists.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}
