// A walk over a level list long enough to prefetch the objects ahead, while the objects it
// visits delete the ones ahead of them.
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "simulator/LevelObjects.h"
#include "simulator/ObjectPrefetch.h"
#include "support/SimulatorTestSupport.h"

#include <algorithm>
#include <vector>

using SimulatorTest::SimulatorFixture;

namespace
{
// A body with extensions, particles and a motion model: everything a walk can prefetch.
const char* const kWalkedCrate =
    "ObjectData = { DoesNotMove = false, DoesNotAnimate = true,\n"
    " Extensions = { PositionExtension = {}, PhysicsExtension = { mass = 10.0 } },\n"
    " MotionModel = { Motions = { { Name = \"show\", Animations = {\n"
    "  { Path = \"DATA:images/shifter.anim\", Name = \"crate\", MinFreq = 0, MaxFreq = 0 } } } },\n"
    " DefaultAnimation = \"show\" } }\n";
} // namespace

TEST_F(SimulatorFixture, PrefetchingWalkVisitsWhatIsLeftWhenTheVisitedDeleteTheObjectsAhead)
{
    WriteBlueprint("crate", kWalkedCrate);
    const unsigned everything = objectprefetch::kBody | objectprefetch::kParticles |
                                objectprefetch::kPhysics | objectprefetch::kExtensions;
    struct Case
    {
        const char* name;
        size_t deleter; // the object whose visit deletes
        size_t first;   // the first of the objects it deletes, counted from the deleter
        size_t count;
    };
    // Before, at and past each distance the stages work at, all in one walk.
    const size_t objectCount = objectprefetch::kMinObjects + 20;
    const Case cases[] = {
        {"itself", 3, 0, 1},
        {"the next", 10, 1, 1},
        {"the two next", 20, 1, 2},
        {"the six next", 30, 1, 6},
        {"four to seven ahead", 40, 4, 4},
        {"the last from the first", 0, objectCount - 1, 1},
        {"up to the end", objectCount - 12, 1, 10},
    };
    std::vector<Object*> objects;
    LevelObjects lists;
    for (size_t i = 0; i < objectCount; ++i)
    {
        Object* object = ObjectManager::GetInstance()->CreateObject("crate");
        ASSERT_NE(nullptr, object);
        object->ForcePosition(Vector2F(Fixed(int(i % 40) * 40), Fixed(100)));
        lists.Watch(object);
        lists.level.push_back(object);
        objects.push_back(object);
    }
    ASSERT_TRUE(objectprefetch::WorthIt(lists.level.size()));
    std::vector<Object*> expected;
    for (size_t i = 0; i < objectCount; ++i)
        if (std::none_of(std::begin(cases), std::end(cases),
                         [i](const Case& c) {
                             return i != c.deleter && i >= c.deleter + c.first &&
                                    i < c.deleter + c.first + c.count;
                         }))
            expected.push_back(objects[i]);
    std::vector<Object*> visited;
    lists.Walk(lists.level, everything,
               [&](Object* object)
               {
                   visited.push_back(object);
                   for (const Case& c : cases)
                       if (object == objects[c.deleter])
                           for (size_t k = 0; k < c.count; ++k)
                               lists.Delete(objects[c.deleter + c.first + k]);
               });
    EXPECT_EQ(expected, visited);
    lists.DeleteAll();
}
