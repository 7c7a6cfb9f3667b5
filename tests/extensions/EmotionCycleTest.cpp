// The whole cycle through the shipped objects: the hero walks along the floor, eats three spicy
// treats, its anger passes the threshold and the angry hero takes over where the happy one
// was; a level saved and loaded in the middle of editing runs to the same end.
#include "ExtensionTestSupport.h"
#include "extensions/EdibleExtension.h"
#include "extensions/EmotionExtension.h"
#include "extensions/EmotionManager.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "scenes/ExtensionScene.h"
#include "script/LuaTable.h"

using namespace ExtensionTest;

namespace
{
class EmotionCycleTest : public ExtensionFixture
{
protected:
    // The level: a floor, the three heroes at its left end, three spicy treats ahead.
    static std::vector<Object*> BuildLevel(scenes::ExtensionScene& scene)
    {
        std::vector<Object*> objects;
        objects.push_back(scene.Add("terrain_floor", Vector2F(300, 620)));
        for (const char* hero : {"vrik_happy", "vrik_scared", "vrik_angry"})
            EXPECT_NE(scene.AddHero(hero, Vector2F(150, 560)), nullptr) << hero;
        for (const int x : {240, 300, 360})
            objects.push_back(scene.Add("treat_spicy", Vector2F(x, 592)));
        return objects;
    }

    struct EndState
    {
        uint64_t hash;
        int emotion;
        Vector2F hero;
        int eaten;
    };
    static EndState RunToEnd(scenes::ExtensionScene& scene, const std::vector<Object*>& objects,
                             int steps)
    {
        scene.Start();
        scene.Run(steps);
        int eaten = 0;
        for (Object* object : objects)
            if (auto* edible = object->GetExtension<EdibleExtension>())
                eaten += edible->GetEaten();
        return {scene.Hash(), scene.Emotions().GetCurrentEmotion(),
                scene.Emotions().GetCurrentObject()->GetPosition(), eaten};
    }

    // The level as the editor saves it: each object under its blueprint, then the heroes.
    static LuaTable SaveLevel(scenes::ExtensionScene& scene, const std::vector<Object*>& objects)
    {
        LuaTable table;
        table.CreateState({});
        table.NewTable("Level");
        table.PushTable("Level");
        table.NewTable("Objects");
        table.PushTable("Objects");
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const std::string key = "object" + std::to_string(i);
            table.NewTable(key.c_str());
            table.PushTable(key.c_str());
            table.SetString("blueprint", objects[i]->GetName().c_str());
            objects[i]->Save(table);
            table.PopTable();
        }
        table.PopTable();
        scene.Emotions().Save(table);
        table.PopTable();
        return table;
    }
    static std::vector<Object*> LoadLevel(LuaTable& table, scenes::ExtensionScene& scene,
                                          size_t count)
    {
        std::vector<Object*> objects;
        EXPECT_TRUE(table.PushTable("Level"));
        EXPECT_TRUE(table.PushTable("Objects"));
        for (size_t i = 0; i < count; ++i)
        {
            const std::string key = "object" + std::to_string(i);
            EXPECT_TRUE(table.PushTable(key.c_str()));
            std::string blueprint;
            table.GetString("blueprint", &blueprint);
            Object* object = scene.Add(blueprint.c_str(), Vector2F());
            EXPECT_TRUE(object && object->Load(table));
            // Loading leaves the body switched off; the level reader switches it on again.
            object->GetModel()->EnablePhysics();
            if (auto* physics = object->GetExtension<PhysicsExtension>())
                physics->UpdateCollisionShape();
            objects.push_back(object);
            table.PopTable();
        }
        table.PopTable();
        EXPECT_TRUE(scene.Emotions().Load(table));
        table.PopTable();
        return objects;
    }
};
} // namespace

TEST_F(EmotionCycleTest, HeroEatsThreeTreatsAndTurnsAngry)
{
    scenes::ExtensionScene scene;
    const std::vector<Object*> objects = BuildLevel(scene);
    EmotionManager& emotions = scene.Emotions();
    Object* happy = emotions.GetObject(EMOTION_Happy);
    Object* angry = emotions.GetObject(EMOTION_Angry);
    scene.Start();
    int step = 0;
    int eatenBefore = 0;
    for (; step < 900 && emotions.GetCurrentEmotion() == EMOTION_Happy; ++step)
    {
        scene.Step();
        int eaten = 0;
        for (Object* object : objects)
            if (auto* edible = object->GetExtension<EdibleExtension>())
                eaten += edible->GetEaten();
        if (emotions.GetCurrentEmotion() == EMOTION_Happy)
            eatenBefore = eaten;
    }
    ASSERT_EQ(emotions.GetCurrentEmotion(), EMOTION_Angry) << "after " << step << " steps";
    EXPECT_EQ(eatenBefore, 2) << "the third treat changes the hero";
    EXPECT_EQ(RequestLog::Count(m_sound->events, "Vrik2/Vrk/General/eat"), 2)
        << "the treat that changes the hero plays the change effect, not the eaten sound";

    // The angry hero took over where the happy one stopped, walking on.
    EXPECT_EQ(angry->GetPosition(), happy->GetPosition());
    EXPECT_EQ(angry->GetRawFacing(), happy->GetRawFacing());
    EXPECT_EQ(angry->GetFlipped(), happy->GetFlipped());
    EXPECT_EQ(angry->GetExtension<WalkingExtension>()->GetState(), WES_Walking);
    EXPECT_TRUE(angry->IsVisible() && angry->GetUpdate());
    EXPECT_FALSE(happy->IsVisible() || happy->GetUpdate());
    EXPECT_FALSE(happy->GetExtension<PhysicsExtension>()->IsCollisionEnabled());
    EXPECT_TRUE(angry->GetExtension<EmotionExtension>()->RecentlyChanged());
    for (int id = 0; id < EMOTION_Count; ++id)
        EXPECT_EQ(emotions.GetAccumulator(id), 0u) << id;

    const Vector2F changedAt = angry->GetPosition();
    scene.Run(60);
    EXPECT_EQ(scene.GetHero(), angry);
    EXPECT_GT(angry->GetPosition().x, changedAt.x) << "the angry hero walks on";
    EXPECT_EQ(RequestLog::Count(m_requests.effects, "vrik/change_emotion_angry"), 1);
    EXPECT_FALSE(angry->GetExtension<EmotionExtension>()->RecentlyChanged());
}

// The level saved during editing (here after the editor switched the hero to scared) and
// loaded into a fresh scene runs to the same end, bit for bit.
TEST_F(EmotionCycleTest, SavedAndLoadedLevelRunsTheSame)
{
    constexpr int steps = 500;
    EndState first;
    LuaTable saved;
    size_t count = 0;
    {
        scenes::ExtensionScene scene;
        const std::vector<Object*> objects = BuildLevel(scene);
        ASSERT_TRUE(scene.Emotions().SetEmotion(EMOTION_Scared));
        saved = SaveLevel(scene, objects);
        count = objects.size();
        first = RunToEnd(scene, objects, steps);
    }
    ASSERT_EQ(first.emotion, EMOTION_Angry);
    EXPECT_EQ(first.eaten, 3);

    scenes::ExtensionScene scene;
    const std::vector<Object*> objects = LoadLevel(saved, scene, count);
    ASSERT_EQ(scene.Emotions().GetCurrentEmotion(), EMOTION_Scared);
    const EndState second = RunToEnd(scene, objects, steps);
    EXPECT_EQ(second.emotion, first.emotion);
    EXPECT_EQ(second.eaten, first.eaten);
    EXPECT_EQ(second.hero, first.hero);
    EXPECT_EQ(second.hash, first.hash);
}
