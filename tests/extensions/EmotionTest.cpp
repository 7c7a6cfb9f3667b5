// The emotion manager and extension: filing heroes, the accumulators and their threshold, the
// change between heroes, the immediate switch, scares, the recent-change time, and saving and
// loading the heroes with the refusal of broken and hostile level tables.
#include "ExtensionTestSupport.h"
#include "extensions/EmotionExtension.h"
#include "extensions/EmotionManager.h"
#include "extensions/PhysicsExtension.h"
#include "fxengine/FXManager.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "scenes/ExtensionScene.h"
#include "script/LuaTable.h"
#include "simulator/LevelServices.h"
#include "support/TestLevel.h"
#include "util/MessageRouter.h"

#include <cstdint>
#include <limits>

using namespace ExtensionTest;

namespace
{
const char* const kMoods[EMOTION_Count] = {"happy", "scared", "angry"};

class EmotionTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        for (const char* mood : kMoods)
            WriteBlueprint(std::string("mood_") + mood, MoodBlueprint(mood));
        WriteBlueprint("stranger", MoodBlueprint("grumpy"));
    }
    static std::string MoodBlueprint(const std::string& emotion)
    {
        return R"(
ObjectData = {
    DoesNotAnimate = true,
    Extensions = {
        EmotionExtension = { emotion = ")" +
               emotion + R"(" },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = { Motions = { { Name = "body", Animations = {
        { Path = "DATA:images/roller.anim", Name = "body", MinFreq = 0, MaxFreq = 0 } } } } },
}
)";
    }
    // The three heroes at (200, 300), filed with the scene's manager.
    static void AddHeroes(scenes::ExtensionScene& scene)
    {
        for (const char* mood : kMoods)
            ASSERT_NE(scene.AddHero((std::string("mood_") + mood).c_str(), Vector2F(200, 300)),
                      nullptr);
    }
    static EmotionExtension& Emotion(Object* hero)
    {
        return *hero->GetExtension<EmotionExtension>();
    }
};
} // namespace

TEST_F(EmotionTest, NamesMapToIdsWithoutRegardToCase)
{
    const std::pair<const char*, int> cases[] = {{"happy", 0},  {"SCARED", 1}, {"Angry", 2},
                                                 {"grumpy", 0}, {"", 0},       {nullptr, 0}};
    for (const auto& [name, id] : cases)
        EXPECT_EQ(EmotionManager::GetEmotionIndex(name), id) << (name ? name : "null");
}

// Heroes are filed by their extension's emotion; a second hero of an emotion, an unknown
// emotion or an object without the extension is refused and nothing is filed.
TEST_F(EmotionTest, AddObjectRefusesDuplicatesAndStrangers)
{
    scenes::ExtensionScene scene;
    AddHeroes(scene);
    EmotionManager& emotions = scene.Emotions();
    EXPECT_TRUE(emotions.HasAllHeroes());
    Object* first = emotions.GetObject(EMOTION_Scared);
    LogCapture log;
    EXPECT_EQ(scene.AddHero("mood_scared", Vector2F(0, 0)), nullptr);
    EXPECT_TRUE(log.Contains("duplicate hero: scared"));
    EXPECT_EQ(emotions.GetObject(EMOTION_Scared), first);
    EXPECT_TRUE(emotions.AddObject(first)) << "the same object again is no duplicate";
    EXPECT_EQ(scene.AddHero("stranger", Vector2F(0, 0)), nullptr);
    EXPECT_TRUE(log.Contains("unknown emotion name: grumpy"));
    Object* box = Create("box");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(emotions.AddObject(box));
    EXPECT_FALSE(emotions.IsHero(box));
    EXPECT_FALSE(emotions.AddObject(nullptr));
}

// The threshold is strict: 1000 changes nothing, 1001 changes the hero and empties every
// accumulator. Adding to the current emotion drains the other two, never below 0; negative
// amounts are refused instead of wrapping round to a huge unsigned addition.
TEST_F(EmotionTest, AccumulatorsAndTheThreshold)
{
    struct Case
    {
        const char* name;
        uint32_t scared, angry; // accumulators before
        int emotion;
        int64_t amount;
        int current; // current emotion after
        uint32_t scaredAfter, angryAfter;
    };
    const Case cases[] = {
        {"1000 to an empty accumulator", 0, 0, EMOTION_Scared, 1000, EMOTION_Happy, 1000, 0},
        {"1001 changes", 0, 0, EMOTION_Scared, 1001, EMOTION_Scared, 0, 0},
        {"999 + 2 changes", 999, 0, EMOTION_Scared, 2, EMOTION_Scared, 0, 0},
        {"happy drains the others", 500, 200, EMOTION_Happy, 300, EMOTION_Happy, 200, 0},
        {"draining stops at 0", 10, 0, EMOTION_Happy, 1000, EMOTION_Happy, 0, 0},
        {"negative is refused", 500, 500, EMOTION_Angry, -1, EMOTION_Happy, 500, 500},
        {"negative to the current", 500, 500, EMOTION_Happy, -700, EMOTION_Happy, 500, 500},
        {"huge amounts saturate", 0, 900, EMOTION_Angry, std::numeric_limits<int64_t>::max(),
         EMOTION_Angry, 0, 0},
        {"unknown emotion", 100, 100, 7, 5000, EMOTION_Happy, 100, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scenes::ExtensionScene scene;
        AddHeroes(scene);
        EmotionManager& emotions = scene.Emotions();
        if (c.scared)
            emotions.AddEmotion(EMOTION_Scared, c.scared, true);
        if (c.angry)
            emotions.AddEmotion(EMOTION_Angry, c.angry, true);
        ASSERT_EQ(emotions.GetCurrentEmotion(), EMOTION_Happy);
        LogCapture log;
        emotions.AddEmotion(c.emotion, c.amount, true);
        EXPECT_EQ(emotions.GetCurrentEmotion(), c.current);
        EXPECT_EQ(emotions.GetAccumulator(EMOTION_Scared), c.scaredAfter);
        EXPECT_EQ(emotions.GetAccumulator(EMOTION_Angry), c.angryAfter);
        EXPECT_EQ(emotions.GetAccumulator(EMOTION_Happy), 0u);
        EXPECT_EQ(log.Contains("negative amount"), c.amount < 0);
    }
}

// Quiet additions (food) start no build-up effect; a loud one (a scare) does, and a build-up
// still running is not started again.
TEST_F(EmotionTest, BuildUpEffectOnlyWhenLoudAndNotRunning)
{
    scenes::ExtensionScene scene;
    AddHeroes(scene);
    EmotionManager& emotions = scene.Emotions();
    emotions.AddEmotion(EMOTION_Angry, 100, true);
    EXPECT_EQ(RequestLog::Count(m_requests.effects, "Vrik/emotion_angry"), 0);
    emotions.AddEmotion(EMOTION_Angry, 100, false);
    EXPECT_EQ(RequestLog::Count(m_requests.effects, "Vrik/emotion_angry"), 1);
    EXPECT_TRUE(emotions.GetBuildUpEffect().IsValid());
    emotions.AddEmotion(EMOTION_Scared, 100, false);
    EXPECT_TRUE(m_requests.effects.size() == 1) << "the running build-up is not restarted";
}

// The gameplay change: the new hero takes the old one's place, facing, flip, velocity and
// update and visibility switches; the old one is hidden, stopped and no longer collides; the
// simulation is told (the old hero leaves its lists, the new one joins); the new hero's change
// effect plays on its next update.
TEST_F(EmotionTest, ChangeHandsOverToTheNewHero)
{
    scenes::ExtensionScene scene;
    AddHeroes(scene);
    EmotionManager& emotions = scene.Emotions();
    Object* happy = emotions.GetObject(EMOTION_Happy);
    Object* angry = emotions.GetObject(EMOTION_Angry);
    happy->ForcePosition(Vector2F(321, 123));
    scene.Start();
    happy->ForceFacing(Vector2F(0, 1));
    happy->SetFlipped(true);
    happy->GetModel()->EnablePhysics();
    happy->GetModel()->SetVelocity(Vector2F(3, -2));
    ASSERT_EQ(scene.Active().front(), happy);

    emotions.AddEmotion(EMOTION_Angry, 1001, true);
    EXPECT_EQ(emotions.GetCurrentEmotion(), EMOTION_Angry);
    EXPECT_EQ(emotions.GetCurrentObject(), angry);
    EXPECT_EQ(angry->GetPosition(), happy->GetPosition());
    EXPECT_EQ(angry->GetRawFacing(), happy->GetRawFacing());
    EXPECT_TRUE(angry->GetFlipped());
    EXPECT_EQ(angry->GetVelocity(), Vector2F(3, -2));
    EXPECT_TRUE(angry->GetUpdate() && angry->IsVisible());
    EXPECT_TRUE(angry->GetModel()->IsPhysicsEnabled());
    EXPECT_FALSE(happy->GetUpdate() || happy->IsVisible());
    EXPECT_FALSE(happy->GetExtension<PhysicsExtension>()->IsCollisionEnabled());
    EXPECT_TRUE(Emotion(angry).RecentlyChanged());

    scene.Step();
    const auto& active = scene.Active();
    EXPECT_EQ(std::count(active.begin(), active.end(), happy), 0) << "the old hero left";
    EXPECT_EQ(std::count(active.begin(), active.end(), angry), 1) << "the new hero joined";
    EXPECT_EQ(scene.GetHero(), angry);
    EXPECT_EQ(RequestLog::Count(m_requests.effects, "vrik/change_emotion_angry"), 1);
    scene.Step();
    EXPECT_EQ(RequestLog::Count(m_requests.effects, "vrik/change_emotion_angry"), 1)
        << "once per change";
}

// A change counts as recent for 0.3 s: at exactly 1/30 s per update it is still recent after
// nine updates and no longer after ten. The Simulator's step is the single-precision 1/30,
// a little longer, so nine of those already end it.
TEST_F(EmotionTest, RecentlyChangedLastsAboutThreeTenths)
{
    const Fixed exactThirtieth = Fixed(1) / Fixed(30);
    struct Case
    {
        Fixed dt;
        int updates;
        bool recent;
    };
    const Case cases[] = {{exactThirtieth, 9, true},
                          {exactThirtieth, 10, false},
                          {scenes::ExtensionScene::StepLength, 8, true},
                          {scenes::ExtensionScene::StepLength, 9, false}};
    for (const Case& c : cases)
    {
        scenes::ExtensionScene scene;
        AddHeroes(scene);
        scene.Emotions().ChangeEmotion(EMOTION_Scared);
        EmotionExtension& emotion = Emotion(scene.Emotions().GetObject(EMOTION_Scared));
        for (int i = 0; i < c.updates; ++i)
            emotion.Update(c.dt);
        EXPECT_EQ(emotion.RecentlyChanged(), c.recent)
            << c.updates << " updates of raw " << c.dt.GetRaw();
    }
}

// SetEmotion switches at once: the target takes the current hero's place and facing, and only
// it is visible and collides. It needs an id of 0-2 and all three heroes.
TEST_F(EmotionTest, SetEmotionSwitchesAtOnce)
{
    scenes::ExtensionScene scene;
    AddHeroes(scene);
    EmotionManager& emotions = scene.Emotions();
    emotions.GetObject(EMOTION_Happy)->ForcePosition(Vector2F(50, 60));
    emotions.GetObject(EMOTION_Happy)->ForceFacing(Vector2F(-1, 0));
    ASSERT_TRUE(emotions.SetEmotion(EMOTION_Scared));
    Object* scared = emotions.GetObject(EMOTION_Scared);
    EXPECT_EQ(scared->GetPosition(), Vector2F(50, 60));
    EXPECT_EQ(scared->GetRawFacing(), Vector2F(-1, 0));
    for (int id = 0; id < EMOTION_Count; ++id)
    {
        Object* hero = emotions.GetObject(id);
        EXPECT_EQ(hero->IsVisible(), id == EMOTION_Scared) << id;
        EXPECT_EQ(hero->GetExtension<PhysicsExtension>()->IsCollisionEnabled(),
                  id == EMOTION_Scared)
            << id;
    }
    LogCapture log;
    EXPECT_FALSE(emotions.SetEmotion(3));
    EXPECT_FALSE(emotions.SetEmotion(-1));
    EXPECT_EQ(emotions.GetCurrentEmotion(), EMOTION_Scared);
    ObjectManager::GetInstance()->RemoveObject(emotions.GetObject(EMOTION_Angry));
    EXPECT_FALSE(emotions.SetEmotion(EMOTION_Happy)) << "a hero is missing";
    EXPECT_EQ(emotions.GetCurrentEmotion(), EMOTION_Scared);
    emotions.ChangeEmotion(EMOTION_Angry);
    EXPECT_EQ(emotions.GetCurrentEmotion(), EMOTION_Scared) << "no hero to change to";
    EXPECT_GE(log.Count("SetEmotion"), 3);
}

// A scare message (type 2) reaches the current hero when it lies within the radius, the edge
// included, and makes it scared loudly; the hidden heroes do not react.
TEST_F(EmotionTest, ScareMessagesWithinTheRadius)
{
    MessageRouter::Create();
    {
        scenes::ExtensionScene scene;
        AddHeroes(scene);
        scene.Start();
        const auto post = [](Fixed x, Fixed radius, int amount)
        {
            auto message = std::make_unique<MessageRouter::Message>();
            message->type = 2;
            message->x = x;
            message->y = Fixed(300);
            message->value = radius;
            message->amount = amount;
            MessageRouter::GetInstance()->PostMessage(std::move(message));
            MessageRouter::GetInstance()->DispatchMessages();
        };
        EmotionManager& emotions = scene.Emotions();
        post(Fixed(250), Fixed(50), 300);
        EXPECT_EQ(emotions.GetAccumulator(EMOTION_Scared), 300u) << "exactly on the radius";
        EXPECT_EQ(RequestLog::Count(m_requests.effects, "Vrik/emotion_scared"), 1);
        post(Fixed(250) + Fixed::FromRaw(1), Fixed(50), 300);
        EXPECT_EQ(emotions.GetAccumulator(EMOTION_Scared), 300u) << "just outside";
        auto other = std::make_unique<MessageRouter::Message>();
        other->type = 1;
        other->x = Fixed(200);
        other->y = Fixed(300);
        other->value = Fixed(100);
        other->amount = 900;
        MessageRouter::GetInstance()->PostMessage(std::move(other));
        MessageRouter::GetInstance()->DispatchMessages();
        EXPECT_EQ(emotions.GetAccumulator(EMOTION_Scared), 300u) << "a sound message";
        post(Fixed(200), Fixed(10), 701);
        EXPECT_EQ(emotions.GetCurrentEmotion(), EMOTION_Scared);
    }
    EXPECT_EQ(MessageRouter::GetInstance()->GetListenerCount(), 0u)
        << "the heroes' extensions stopped listening";
    MessageRouter::Destroy();
}

// A hero's change effect and cry go to the services of the level it plays in, as the level's
// owner handed them, and it listens for scares on that level's router: with a level made over
// another (a test's inside the World's) the later one's, and the one beneath's again once the
// later one has ended. The process-wide services get none of it.
TEST_F(EmotionTest, RequestsGoToTheServicesOfTheLevelTheHeroPlaysIn)
{
    struct Services
    {
        FXManager effects{nullptr};
        RecordingSound sound;
        MessageRouter router;
        LevelServices Handed()
        {
            return LevelServices{.messages = &router, .effects = &effects, .sound = &sound};
        }
    } beneath, above;
    const TestSupport::LevelScope lower(beneath.Handed());
    // A hero of the current level that has just changed, at its next update.
    const auto changed = [this](const char* blueprint)
    {
        Object* hero = Create(blueprint);
        Emotion(hero).OnEmotionChanged();
        Emotion(hero).Update(Fixed(1) / Fixed(30));
    };
    {
        const TestSupport::LevelScope upper(above.Handed());
        changed("mood_happy");
        EXPECT_EQ(above.effects.GetLiveEffects().size(), 1u) << "the change effect";
        EXPECT_EQ(above.sound.events, std::vector<std::string>{"vrik2/Vrk/General/happy"});
        EXPECT_EQ(above.router.GetListenerCount(), 1u) << "the hero hears the scares";
        EXPECT_TRUE(beneath.effects.GetLiveEffects().empty());
        EXPECT_TRUE(beneath.sound.events.empty());
        EXPECT_EQ(beneath.router.GetListenerCount(), 0u);
    }
    changed("mood_scared");
    EXPECT_EQ(beneath.effects.GetLiveEffects().size(), 1u);
    EXPECT_EQ(beneath.sound.events, std::vector<std::string>{"vrik2/Vrk/General/happy"});
    EXPECT_EQ(beneath.router.GetListenerCount(), 1u);
    EXPECT_EQ(above.sound.events.size(), 1u) << "nothing more for the level that ended";
    EXPECT_TRUE(FXManager::GetInstance()->GetLiveEffects().empty());
    EXPECT_TRUE(m_sound->events.empty());
    EXPECT_EQ(m_requests.effects.size(), 2u) << "the observer sees every request";
}

// A level restart brings back the start emotion with empty accumulators and shows only its
// hero.
TEST_F(EmotionTest, ResetRestoresTheStartEmotion)
{
    scenes::ExtensionScene scene;
    AddHeroes(scene);
    EmotionManager& emotions = scene.Emotions();
    scene.Start();
    emotions.AddEmotion(EMOTION_Angry, 2000, true);
    emotions.AddEmotion(EMOTION_Scared, 10, true);
    emotions.Reset();
    EXPECT_EQ(emotions.GetCurrentEmotion(), EMOTION_Happy);
    EXPECT_EQ(emotions.GetAccumulator(EMOTION_Scared), 0u);
    for (int id = 0; id < EMOTION_Count; ++id)
        EXPECT_EQ(emotions.GetObject(id)->IsVisible(), id == EMOTION_Happy) << id;
}

namespace
{
// Saves the manager of one scene into a table "Level" of a new state.
LuaTable SaveLevel(EmotionManager& emotions)
{
    LuaTable table;
    table.CreateState({});
    table.NewTable("Level");
    table.PushTable("Level");
    emotions.Save(table);
    table.PopTable();
    return table;
}
} // namespace

TEST_F(EmotionTest, SaveAndLoadRebuildTheHeroes)
{
    LuaTable saved;
    {
        scenes::ExtensionScene scene;
        AddHeroes(scene);
        scene.Emotions().GetObject(EMOTION_Happy)->ForcePosition(Vector2F(400, 250));
        ASSERT_TRUE(scene.Emotions().SetEmotion(EMOTION_Angry));
        saved = SaveLevel(scene.Emotions());
    }
    ASSERT_TRUE(saved.PushTable("Level"));
    ASSERT_TRUE(saved.PushTable("EmotionManager"));
    int emotion = -1;
    EXPECT_TRUE(saved.GetInt("emotionenum", &emotion));
    EXPECT_EQ(emotion, EMOTION_Angry);
    ASSERT_TRUE(saved.PushTable("Objects"));
    for (const char* key : {"HappyVrik", "ScaredVrik", "AngryVrik"})
    {
        ASSERT_TRUE(saved.PushTable(key)) << key;
        std::string blueprint;
        EXPECT_TRUE(saved.GetString("blueprint", &blueprint));
        EXPECT_EQ(blueprint.rfind("mood_", 0), 0u) << blueprint;
        EXPECT_TRUE(saved.PushTable("Object"));
        saved.PopTable();
        saved.PopTable();
    }
    saved.PopTable();
    saved.PopTable();

    scenes::ExtensionScene scene;
    EmotionManager& emotions = scene.Emotions();
    ASSERT_TRUE(emotions.Load(saved));
    saved.PopTable();
    ASSERT_TRUE(emotions.HasAllHeroes());
    EXPECT_EQ(emotions.GetCurrentEmotion(), EMOTION_Angry);
    EXPECT_EQ(emotions.GetStartEmotion(), EMOTION_Angry);
    for (int id = 0; id < EMOTION_Count; ++id)
    {
        Object* hero = emotions.GetObject(id);
        EXPECT_EQ(Emotion(hero).GetEmotionName(), kMoods[id]);
        EXPECT_EQ(hero->GetPosition(), Vector2F(400, 250)) << "all at the current hero's place";
        EXPECT_EQ(hero->IsVisible(), id == EMOTION_Angry);
        EXPECT_TRUE(hero->GetModel()->IsPhysicsEnabled());
    }
}

// Level tables from outside: a missing or duplicate hero, an emotion index outside 0-2, an
// unsafe or unknown blueprint or a table of the wrong shape are refused with a logged error;
// every hero made for the table is removed again.
TEST_F(EmotionTest, HostileLevelTablesAreRefused)
{
    const auto hero = [](const char* key, const char* blueprint)
    {
        return std::string(key) + " = { blueprint = \"" + blueprint +
               "\", Object = { posx = 0, posy = 0, id = 0 } },";
    };
    const std::string all = hero("HappyVrik", "mood_happy") + hero("ScaredVrik", "mood_scared") +
                            hero("AngryVrik", "mood_angry");
    struct Case
    {
        const char* name;
        std::string text;
        const char* logged;
    };
    const Case cases[] = {
        {"valid", "Level = { EmotionManager = { Objects = { " + all + " }, emotionenum = 1 } }",
         nullptr},
        {"missing hero",
         "Level = { EmotionManager = { Objects = { " + hero("HappyVrik", "mood_happy") +
             hero("AngryVrik", "mood_angry") + " }, emotionenum = 0 } }",
         "a hero is missing"},
        {"emotion index 7",
         "Level = { EmotionManager = { Objects = { " + all + " }, emotionenum = 7 } }",
         "emotionenum"},
        {"no emotion index", "Level = { EmotionManager = { Objects = { " + all + " } } }",
         "emotionenum"},
        {"duplicate hero",
         "Level = { EmotionManager = { Objects = { " + hero("HappyVrik", "mood_happy") +
             hero("ScaredVrik", "mood_happy") + hero("AngryVrik", "mood_angry") +
             " }, emotionenum = 0 } }",
         "duplicate hero"},
        {"climbing blueprint",
         "Level = { EmotionManager = { Objects = { " + hero("HappyVrik", "../../x") +
             hero("ScaredVrik", "mood_scared") + hero("AngryVrik", "mood_angry") +
             " }, emotionenum = 0 } }",
         "cannot be made: ../../x"},
        {"unknown blueprint",
         "Level = { EmotionManager = { Objects = { " + hero("HappyVrik", "no_such_thing") +
             " }, emotionenum = 0 } }",
         "cannot be made"},
        {"stranger",
         "Level = { EmotionManager = { Objects = { " + hero("HappyVrik", "stranger") +
             " }, emotionenum = 0 } }",
         "cannot be filed"},
        {"four heroes",
         "Level = { EmotionManager = { Objects = { " + all + hero("Extra", "mood_happy") +
             " }, emotionenum = 0 } }",
         "more than three"},
        {"objects not a table", "Level = { EmotionManager = { Objects = 5, emotionenum = 0 } }",
         "no \"Objects\""},
        {"hero not a table",
         "Level = { EmotionManager = { Objects = { HappyVrik = \"mood_happy\" }, emotionenum = 0 "
         "} }",
         "without a blueprint"},
        {"no manager", "Level = { }", "no \"EmotionManager\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LuaTable table;
        ASSERT_TRUE(table.LoadDataBuffer(c.text.data(), c.text.size(), c.name));
        ASSERT_TRUE(table.PushTable("Level"));
        const size_t before = ObjectManager::GetInstance()->GetObjects().size();
        scenes::ExtensionScene scene;
        LogCapture log;
        const bool loaded = scene.Emotions().Load(table);
        EXPECT_EQ(loaded, c.logged == nullptr);
        if (!c.logged)
        {
            EXPECT_EQ(scene.Emotions().GetCurrentEmotion(), EMOTION_Scared);
            continue;
        }
        EXPECT_TRUE(log.Contains("Level refused")) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        EXPECT_EQ(ObjectManager::GetInstance()->GetObjects().size(), before)
            << "the heroes made for the table are gone";
        EXPECT_EQ(scene.Emotions().GetCurrentObject(), nullptr);
    }
}
