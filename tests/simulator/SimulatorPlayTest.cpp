// The Simulator as the player meets it: clicks and hot keys through the clickable extension and
// the input recorder, picking with the editing lock and selection circles, the hero swap of the
// emotion manager, and the plain platform's picture.
#include "extensions/ClickableExtension.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/LuaLibExtensions.h"
#include "extensions/PhysicsExtension.h"
#include "gui/InputManager.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "script/LuaTable.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"

#include <SDL2/SDL_events.h>
#include <algorithm>
#include <memory>

using SimulatorTest::SimulatorFixture;

namespace
{
// A clickable whose click counts in its script; the zone flag comes from the test.
std::string Counter(bool useZoneOne)
{
    return std::string("ObjectData = { DoesNotMove = true, DoesNotAnimate = true,\n"
                       " Extensions = { ClickableExtension = { use_zone_one = ") +
           (useZoneOne ? "true" : "false") +
           " }, PhysicsExtension = {} },\n"
           " MotionModel = { Motions = { { Name = \"show\", Animations = {\n"
           "  { Path = \"DATA:images/shifter.anim\", Name = \"crate\", MinFreq = 0, MaxFreq = 0 } "
           "} } },\n"
           " DefaultAnimation = \"show\" } }\n"
           "clicks = 0\n"
           "function OnClick1() clicks = clicks + 1 end\n";
}

// A 32 x 32 body with the editing extension; its lock and selection circle come from the test.
std::string Editable(bool locked, float circle)
{
    return "ObjectData = { DoesNotMove = true, DoesNotAnimate = true,\n"
           " Extensions = { PhysicsExtension = {}, LevelEditorExtension = { locked = " +
           std::string(locked ? "true" : "false") +
           ", selection_circle_radius = " + std::to_string(circle) +
           " } },\n"
           " MotionModel = { Motions = { { Name = \"show\", Animations = {\n"
           "  { Path = \"DATA:images/shifter.anim\", Name = \"crate\", MinFreq = 0, MaxFreq = 0 } "
           "} } },\n"
           " DefaultAnimation = \"show\" } }\n";
}

int Clicks(Object* object)
{
    LuaTable& script = object->GetScript();
    int clicks = -1;
    script.GetInt("clicks", &clicks);
    return clicks;
}

InputEvent LeftClick(int x, int y)
{
    InputEvent event(IET_ButtonDown);
    event.button = 1;
    event.x = x;
    event.y = y;
    return event;
}
} // namespace

// ---- Clicks and hot keys ----

TEST_F(SimulatorFixture, ClicksReachOnlyClickablesThatUseZoneOne)
{
    WriteBlueprint("counter", Counter(true));
    WriteBlueprint("mute", Counter(false));
    Object* counter = Add("counter", Vector2F(Fixed(200), Fixed(200)));
    Object* mute = Add("mute", Vector2F(Fixed(600), Fixed(200)));
    auto recorder = std::make_shared<InputRecorder>();
    Sim().StartSimulation(recorder);
    recorder->NextFrame();
    recorder->RecordEvent(LeftClick(200, 200));
    recorder->RecordEvent(LeftClick(600, 200));
    Sim().Step();
    EXPECT_EQ(1, Clicks(counter));
    EXPECT_EQ(0, Clicks(mute)) << "without use_zone_one a click calls nothing";
    recorder->NextFrame();
    InputEvent right = LeftClick(200, 200);
    right.button = 2;
    recorder->RecordEvent(right);
    Sim().Step();
    EXPECT_EQ(1, Clicks(counter)) << "only the left button clicks";
    Sim().StopSimulation();
}

TEST_F(SimulatorFixture, HotKeysComeFromTheRecorderAndReplayOnTheSameSteps)
{
    // The trapdoor's script reaches the game's library, as in the game.
    InstallLuaLibGame();
    InstallLuaLibExtensions();
    Object* door = Add("trapdoor", Vector2F(Fixed(300), Fixed(300)));
    ASSERT_NE(nullptr, door);

    // Played: the recorder files the key's press under the step that saw it.
    auto recorder = std::make_shared<InputRecorder>();
    Sim().StartSimulation(recorder);
    for (int step = 0; step < 3; ++step)
    {
        recorder->NextFrame();
        Sim().Step();
    }
    EXPECT_EQ(KEY_LShift, door->GetExtension<ClickableExtension>()->GetHotkey());
    EXPECT_TRUE(door->IsVisible());
    recorder->RecordKeyState(KEY_LShift, true);
    recorder->NextFrame();
    Sim().Step();
    EXPECT_TRUE(Sim().IsKeyDown(KEY_LShift));
    EXPECT_FALSE(door->IsVisible()) << "the hot key opened the door";
    LuaTable saved;
    saved.CreateState({});
    recorder->Save(saved);
    Sim().StopSimulation();
    EXPECT_FALSE(Sim().IsKeyDown(KEY_LShift)) << "a stop forgets the held keys";
    EXPECT_TRUE(door->IsVisible());

    // Replayed: the same key on the same step, with no keyboard at all.
    auto playback = std::make_shared<InputRecorder>();
    ASSERT_TRUE(playback->LoadReplay(saved));
    Sim().StartSimulation(playback);
    int opened = -1;
    for (int step = 0; playback->NextFrame(); ++step)
    {
        Sim().Step();
        if (opened < 0 && !door->IsVisible())
            opened = step;
    }
    EXPECT_EQ(3, opened);
    Sim().StopSimulation();
}

TEST_F(SimulatorFixture, AHotKeyTappedBetweenTwoStepsIsHeldForOneStep)
{
    InstallLuaLibGame();
    InstallLuaLibExtensions();
    // The keyboard comes first and the level reads it, as the game's modules make them.
    ViewportRecord viewport;
    InputManager::Create(viewport);
    InputManager& keyboard = *InputManager::GetInstance();
    m_level.reset();
    m_level.emplace();
    m_simulator = &m_level->GetSimulator();
    Object* door = Add("trapdoor", Vector2F(Fixed(300), Fixed(300)));
    ASSERT_NE(nullptr, door);
    const auto key = [&](bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
        keyboard.HandleSDLEvent(&e);
    };
    // Pressed while the level is built: not the run's.
    key(true);
    key(false);
    auto recorder = std::make_shared<InputRecorder>();
    Sim().StartSimulation(recorder);
    recorder->NextFrame();
    Sim().Step();
    EXPECT_TRUE(door->IsVisible()) << "a press before the run opened the door";
    // Down and up again before the next step: down for that step, up at the one after.
    key(true);
    key(false);
    recorder->NextFrame();
    Sim().Step();
    EXPECT_TRUE(Sim().IsKeyDown(KEY_LShift));
    EXPECT_FALSE(door->IsVisible()) << "the tapped key opened the door";
    recorder->NextFrame();
    Sim().Step();
    EXPECT_FALSE(Sim().IsKeyDown(KEY_LShift));
    ASSERT_EQ(recorder->GetFrames().size(), 3u);
    EXPECT_EQ(recorder->GetFrames()[1].size(), 1u);
    EXPECT_EQ(recorder->GetFrames()[2].size(), 1u);
    Sim().StopSimulation();
    // The level goes before the keyboard it reads.
    m_level.reset();
    m_simulator = nullptr;
    InputManager::Destroy();
}

// ---- Picking ----

TEST_F(SimulatorFixture, PickingSetsLockedObjectsApartInTheBuilderAndHonoursCircles)
{
    WriteBlueprint("locked", Editable(true, 0.0f));
    WriteBlueprint("free", Editable(false, 0.0f));
    WriteBlueprint("ringed", Editable(false, 40.0f));
    Object* free = Add("free", Vector2F(Fixed(100), Fixed(100)));
    Object* locked = Add("locked", Vector2F(Fixed(105), Fixed(100)));
    Object* ringed = Add("ringed", Vector2F(Fixed(500), Fixed(100)));
    ASSERT_TRUE(free && locked && ringed);
    ASSERT_TRUE(locked->GetExtension<LevelEditorExtension>()->IsLocked());
    struct Case
    {
        bool builder;
        int x, y, radius;
        Object* expected;
    };
    const Case cases[] = {
        {false, 102, 100, 0, locked},  // the editor: the later object on top wins
        {true, 102, 100, 0, free},     // the builder: locked objects come last
        {true, 119, 100, 0, locked},   // only the locked one there
        {false, 535, 100, 0, ringed},  // inside the circle, outside the picture
        {false, 545, 100, 0, nullptr}, // outside the circle, no tolerance
        {false, 545, 100, 10, ringed}, // the circle grows by the pick radius
        {false, 300, 300, 10, nullptr},
    };
    for (const Case& c : cases)
    {
        Sim().SetBuilderPickingOverride(c.builder);
        EXPECT_EQ(c.expected, Sim().PickObjectAt(Vector2F(Fixed(c.x), Fixed(c.y)), Fixed(c.radius)))
            << (c.builder ? "builder " : "editor ") << c.x << "," << c.y << " r " << c.radius;
    }
    Sim().SetBuilderPickingOverride(std::nullopt);
}

// ---- Heroes ----

TEST_F(SimulatorFixture, EmotionChangeSwapsHeroesAndSwitchesPlatforms)
{
    InstallLuaLibExtensions();
    EmotionManager& emotions = Sim().GetEmotions();
    Object* heroes[3] = {};
    const char* names[3] = {"vrik_happy", "vrik_scared", "vrik_angry"};
    for (int id = 0; id < 3; ++id)
    {
        heroes[id] = ObjectManager::GetInstance()->CreateObject(names[id]);
        ASSERT_NE(nullptr, heroes[id]) << names[id];
        heroes[id]->ForcePosition(Vector2F(Fixed(200), Fixed(300)));
        ASSERT_TRUE(emotions.AddObject(heroes[id]));
    }
    ASSERT_TRUE(emotions.SetEmotion(EMOTION_Happy));
    Sim().AddObject(heroes[EMOTION_Happy]);
    Object* happyLedge = Add("emotion_platform", Vector2F(Fixed(200), Fixed(500)));
    Object* angryLedge = Add("emotion_platform", Vector2F(Fixed(600), Fixed(500)));
    ASSERT_TRUE(happyLedge && angryLedge);
    angryLedge->GetExtension<EmotionPlatformExtension>()->SetCurrentEmotion(EMOTION_Angry);
    Sim().UpdateEditing(0.0f);

    Sim().StartSimulation(std::make_shared<InputRecorder>());
    const PixelCollision& terrain = Sim().GetTerrainMask();
    const auto solidAt = [&terrain](int x, int y) {
        return terrain.GetMask()->Get(x - terrain.position.x.ToInt(),
                                      y - terrain.position.y.ToInt());
    };
    EXPECT_TRUE(solidAt(200, 500)) << "the happy ledge is solid for the happy hero";
    EXPECT_FALSE(solidAt(600, 500));
    EXPECT_EQ(heroes[EMOTION_Happy], Sim().GetHero());
    Sim().Step();

    emotions.AddEmotion(EMOTION_Angry, 1001, true);
    EXPECT_EQ(EMOTION_Angry, emotions.GetCurrentEmotion());
    EXPECT_FALSE(solidAt(200, 500)) << "the happy ledge switched off";
    EXPECT_TRUE(solidAt(600, 500)) << "the angry ledge switched on";
    EXPECT_FALSE(happyLedge->GetExtension<PhysicsExtension>()->IsCollisionEnabled());
    EXPECT_TRUE(angryLedge->GetExtension<PhysicsExtension>()->IsCollisionEnabled());
    Sim().Step();
    const auto& active = Sim().GetActiveObjects();
    EXPECT_EQ(active.end(), std::find(active.begin(), active.end(), heroes[EMOTION_Happy]));
    EXPECT_NE(active.end(), std::find(active.begin(), active.end(), heroes[EMOTION_Angry]));
    EXPECT_EQ(heroes[EMOTION_Angry], Sim().GetHero());

    Sim().StopSimulation();
    EXPECT_EQ(EMOTION_Happy, emotions.GetCurrentEmotion()) << "a stop restores the start emotion";
    EXPECT_NE(nullptr, emotions.GetObject(EMOTION_Angry)) << "a stop deletes no hero";
    EXPECT_TRUE(heroes[EMOTION_Happy]->IsVisible());
    EXPECT_FALSE(heroes[EMOTION_Angry]->IsVisible());
    const auto& level = Sim().GetLevelObjects();
    EXPECT_NE(level.end(), std::find(level.begin(), level.end(), heroes[EMOTION_Happy]));

    // The level's clear deletes each hero once, whether or not it stands in the level list.
    Sim().Clear();
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(nullptr, emotions.GetObject(id));
}

// ---- Data ----

TEST_F(SimulatorFixture, PlainPlatformShowsItsPicture)
{
    Object* ledge = Add("platform", Vector2F(Fixed(300), Fixed(300)));
    ASSERT_NE(nullptr, ledge);
    EXPECT_EQ(Fixed(200), ledge->GetWidth());
    EXPECT_EQ(Fixed(24), ledge->GetHeight());
    EXPECT_NE(nullptr, ledge->GetModel()->GetCollision().GetMask()) << "its picture collides";
}
