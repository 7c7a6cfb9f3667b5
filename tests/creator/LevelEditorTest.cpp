// The level editor over real objects: a new level and its hero, the toolbar catalogue, the
// return rules, the selection rectangle, the radial menu's table, the emotion cycle, the undo
// button, copy and paste, test play and saving.
#include "creator/LevelEditor.h"

#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/CreatorPreload.h"
#include "creator/edit/CreatorActions.h"
#include "extensions/CollectibleExtension.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PhysicsExtension.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/Sprite.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/Texture.h"
#include "graphicsengine/TextureManager.h"
#include "gui/InputEvent.h"
#include "level/LevelFile.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "shell/ReplayRunner.h"
#include "simulator/GameScriptHost.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorScriptHost.h"
#include "support/CreatorServicesScope.h"
#include "support/SimulatorTestSupport.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace
{
using TestSupport::LogCapture;

// The game state the editor asks while these tests run. Apart from the library its answers are
// fixed: the hub is "Forest", and the current level is neither the first nor a listed one. A test
// that needs level names or tiles points `library` at a library of its own.
class EditorGame : public GameUtil::IGameState
{
public:
    std::string GetCurrentHubName() const override { return "Forest"; }
    bool IsCurrentLevelFirst() const override { return false; }
    // As the game's: the name the player's library holds for the file (keyed without ".vrk").
    std::wstring GetLevelDisplayName(int, const char* fileName) const override
    {
        // Either pointer may be null: the lookup is then skipped and the answer is an empty name,
        // the same answer an unknown file gets. A caller therefore cannot tell "no library" from
        // "not in the library".
        const CustomLevelEntry* entry =
            library && fileName ? library->FindEntry(fileName) : nullptr;
        return entry ? entry->name : std::wstring();
    }
    CustomLevelLibrary* GetLevelLibrary(int) override { return library; }
    bool IsCurrentLevelListed() const override { return false; }
    // Borrowed, not owned. The fixture outlives the locals of a test, so a test that points this
    // at a local library sets it back to null before that library ends.
    CustomLevelLibrary* library = nullptr;
};

// Runs the editor on a small world written to disk for each test: a few one-line blueprints, a
// catalogue and an empty level folder. The tests can so state exact object counts, ids and orders
// without depending on the game's own data. Tests that need the real data use LevelEditorDataTest.
class LevelEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        // The running test's name becomes part of its scratch folder's name, so two tests of this
        // fixture do not write their blueprints and levels into the same folder.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_dir = TestSupport::MakeScratchDir("editor-" + name);
        // The folders are made before anything is written, because an output stream creates a file
        // but not the directories above it.
        std::filesystem::create_directories(m_dir + "data/objects");
        Filepath::RegisterAlias("DATA", m_dir + "data");
        std::filesystem::create_directories(m_dir + "cloud/custom levels");
        Filepath::RegisterAlias("CLOUD", m_dir + "cloud");
        // The services come after both aliases are registered and get a pointer to m_game. That
        // member is declared before m_services, so it is still alive when the services are
        // dropped.
        m_services.emplace(&m_game);
        // Each blueprint differs in the one thing the tests tell apart: the platform has a
        // PlatformExtension, the anchor is locked by its blueprint, and the gem is a collectible.
        // The crate is the plain case.
        Blueprint("crate", "", "PhysicsExtension = {},");
        Blueprint("platform", "", "PlatformExtension = {},");
        Blueprint("anchor", "locked = true", "");
        Blueprint("gem", "", "CollectibleExtension = {}, PhysicsExtension = {},");
        // The three heroes differ only in their emotion, and all are marked as main characters.
        // The blueprint names are put together from the emotion, so vrik_angry, vrik_happy and
        // vrik_scared are the files a new level's heroes are made from.
        for (const char* emotion : {"angry", "happy", "scared"})
            Blueprint(std::string("vrik_") + emotion, "main_character = true",
                      std::string("EmotionExtension = { emotion = \"") + emotion + "\" },");
        // Five entries for four toolbar items: the one holding only `nothing` has no "object" and
        // checks that such an entry is passed over without ending the list, since the anchor after
        // it must still appear.
        std::ofstream(m_dir + "data/allobjects.lua")
            << "allobjects = { { object = \"platform\" }, { object = \"crate\" }, "
               "{ object = \"gem\" }, { nothing = 1 }, { object = \"anchor\" } }\n";
    }
    void TearDown() override
    {
        // The services go first, while the alias and random state scopes still stand: those are
        // members and are destroyed only after TearDown has returned.
        m_services.reset();
        SetDebugOutputEnabled(true);
    }
    // Writes one blueprint file. `extra` is pasted in front of the LevelEditorExtension inside the
    // same Lua table, so a non-empty value must end with a comma; `editorParams` fills that
    // extension's own table and may be empty. The stream is a temporary, so the file is complete
    // on return. A test may add a blueprint or replace one before it makes its editor.
    void Blueprint(const std::string& name, const std::string& editorParams,
                   const std::string& extra)
    {
        std::ofstream(m_dir + "data/objects/" + name + ".lua")
            << "ObjectData = { Extensions = { " << extra << " LevelEditorExtension = { "
            << editorParams << " } } }\n";
    }
    // An object of the level with a solid square mask of `size` centred on (x, y).
    static Object* Make(const char* blueprint, int x, int y, int size = 10)
    {
        // The object goes into the level directly and not as an edit, so it leaves no entry in the
        // history. Tests rely on this when they count entries after placing their objects.
        return TestSupport::PutInLevel(blueprint, x, y, size);
    }

public:
    // Public and static so that LevelEditorDataTest, which derives from another fixture, can send
    // events the same way. Motion events leave the button at 0.
    static void SendEvent(Creator& creator, InputEventType type, int x, int y, int button = 0)
    {
        InputEvent event;
        event.type = type;
        event.x = x;
        event.y = y;
        event.button = button;
        creator.OnInputEvent(event);
    }

protected:
    static void Send(Creator& creator, InputEventType type, int x, int y, int button = 0)
    {
        SendEvent(creator, type, x, y, button);
    }
    // Leaves the button held down, so that a test can look at the drag while it lasts; the caller
    // sends the release. The first motion brings the cursor to the start before the press, and the
    // midpoint makes the movement arrive in two steps: from (80, 90) to (160, 130) it passes (120,
    // 110).
    static void Drag(Creator& creator, int x0, int y0, int x1, int y1)
    {
        Send(creator, IET_Motion, x0, y0);
        Send(creator, IET_ButtonDown, x0, y0, 1);
        Send(creator, IET_Motion, (x0 + x1) / 2, (y0 + y1) / 2);
        Send(creator, IET_Motion, x1, y1);
    }
    static Vector2F At(int x, int y) { return Vector2F(Fixed(x), Fixed(y)); }
    // The names in the order of the simulator's list, for tests where the place of an object in
    // that list matters as well as its presence.
    static std::vector<std::string> Order()
    {
        std::vector<std::string> names;
        for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
            names.push_back(object->GetName());
        return names;
    }

    // The two scopes are constructed before SetUp registers DATA and CLOUD and, being declared
    // first, are destroyed last, after everything that may still look up a path.
    TestSupport::AliasTableScope m_aliases;
    TestSupport::RandomStateScope m_random;
    EditorGame m_game;
    // Optional because it must be built in SetUp, once the aliases exist, and dropped in TearDown,
    // before the members are destroyed.
    std::optional<TestSupport::CreatorServicesScope> m_services;
    std::string m_dir;
};

TEST_F(LevelEditorTest, NewLevelHoldsTheHappyHeroAndTheCatalogue)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    const auto& level = TestSupport::LevelSimulator()->GetCurrentObjects();
    ASSERT_EQ(level.size(), 1u);
    Object* hero = level.front();
    EXPECT_EQ(hero->GetName(), "vrik_happy");
    // The three heroes take the ids 1 to 3 in the order angry, happy, scared, as the checks below
    // show. The happy one has id 2 although it is the only object in the level's list; the other
    // two are held by the emotion manager alone.
    EXPECT_EQ(hero->GetID(), 2);
    EXPECT_TRUE(hero->GetExtension<LevelEditorExtension>()->IsLocked());
    EXPECT_EQ(hero->GetPosition(), At(200, 200));
    EmotionManager& emotions = *editor.ModeAs<LevelEditor>()->GetEmotions();
    EXPECT_TRUE(emotions.HasAllHeroes());
    EXPECT_EQ(emotions.GetCurrentEmotion(), EMOTION_Happy);
    EXPECT_EQ(emotions.GetObject(EMOTION_Angry)->GetID(), 1);
    EXPECT_EQ(emotions.GetObject(EMOTION_Scared)->GetID(), 3);
    // A new level counts as unsaved from the start, although its history holds no entry yet. The
    // refusal of a test run in TestPlayNeedsASavedCleanLevel rests on this.
    EXPECT_TRUE(editor.GetHistory().IsDirty());
    EXPECT_EQ(TestSupport::LevelSimulator()->GetBackgroundPicture(), "forest1.png");
    // The catalogue in its order; an entry without "object" is skipped.
    Toolbar& toolbar = editor.GetToolbar();
    ASSERT_EQ(toolbar.GetItemCount(), 4u);
    const char* expected[] = {"platform", "crate", "gem", "anchor"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(toolbar.GetItem(i)->blueprint, expected[i]);
    // A second new level starts over with one hero.
    editor.ModeAs<LevelEditor>()->NewLevel();
    // Without clearing the old level first, the second call would leave two heroes in the list.
    EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects().size(), 1u);
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetEmotions()->GetCurrentObject()->GetID(), 2);
}

// An item added to the level in the editor makes its own pictures resident, and those of the
// toolbar's items it depends on in the preload list (what it spawns or holds), of which the
// editor's preload made only the icons resident; an item of no dependency leaves the others be.
TEST_F(LevelEditorTest, AnAddedItemMakesThePicturesOfWhatItSpawnsResident)
{
    std::filesystem::create_directories(m_dir + "data/images");
    gfx::RgbaPicture picture;
    // An 8 by 8 picture at four bytes a pixel, 256 bytes of one value. What it shows is of no
    // interest, only that it can be encoded, loaded and held as a texture.
    picture.width = picture.height = 8;
    picture.pixels.assign(8 * 8 * 4, 200);
    const std::vector<uint8_t> png = gfx::EncodePng(picture);
    for (const char* name : {"cannon", "shot", "crate"})
    {
        // Each item gets two separate files, so that the icon being resident says nothing about
        // the picture shown in the level.
        for (const std::string& file :
             {std::string(name) + ".png", std::string(name) + "_icon.png"})
            std::ofstream(m_dir + "data/images/" + file, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        const auto motion = [name](const char* motion, const char* suffix)
        {
            return std::string("{ Name = '") + motion +
                   "', Animations = { { Path = "
                   "'DATA:images/" +
                   name + suffix +
                   ".png', Name = 'a', MinFreq = 0, "
                   "MaxFreq = 0 } } }";
        };
        // Replaces the crate that SetUp wrote with one that has a motion model. "show" uses the
        // full picture and "toolbar" the icon, which is what lets the test tell the two apart.
        std::ofstream(m_dir + "data/objects/" + name + ".lua")
            << "ObjectData = { Extensions = { LevelEditorExtension = {} }, MotionModel = { "
               "Motions = { "
            << motion("show", "") << ", " << motion("toolbar", "_icon")
            << " }, DefaultAnimation = 'show' } }\n";
    }
    // Overwrites the catalogue of SetUp, so the toolbar holds cannon, shot and crate at the
    // indices 0, 1 and 2 used below.
    std::ofstream(m_dir + "data/allobjects.lua")
        << "allobjects = { { object = 'cannon' }, { object = 'shot' }, { object = 'crate' } }\n";
    // Only the cannon names a dependency. The crate is absent from the list and serves as the case
    // that must bring nothing else along.
    std::ofstream(m_dir + "data/preload.lua")
        << "objects = { { blueprint = 'cannon', dependencies = { 'shot' } } }\n";
    // The pictures' managers, as the game's graphics engine brings them, for this test's
    // editor (which clears its level as it goes).
    struct Pictures
    {
        // Sprites are made on top of textures, so the managers start in this order and end in the
        // reverse one. The object is declared before the editor and therefore outlives it: the
        // editor still finds both managers while it is being destroyed.
        Pictures()
        {
            TextureManager::Create();
            SpriteManager::Create();
        }
        ~Pictures()
        {
            SpriteManager::Destroy();
            TextureManager::Destroy();
        }
    } pictures;
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    PreloadResources(editor);
    // Entries are found by a hash of the blueprint name. Without this check a preload list that
    // was not read would only show later, as a shot that does not become resident.
    ASSERT_NE(editor.GetPreload().Find(PreloadBlueprintHash("cannon")), nullptr);
    Toolbar& toolbar = editor.GetToolbar();
    ASSERT_EQ(toolbar.GetItemCount(), 3u);
    // Whether the picture a toolbar item's object shows in the level is resident.
    const auto resident = [&](int item)
    {
        const Object* object = toolbar.GetItemObject(item);
        const Anim::Motion* show = object ? object->GetMotionModel()->GetMotion("show") : nullptr;
        const Anim::Animation* animation = show ? show->GetCurrentAnim() : nullptr;
        if (!animation || animation->GetFrames().empty() || !animation->GetFrames()[0])
            return false;
        const TexturePtr& texture = animation->GetFrames()[0]->GetTexture();
        return texture && texture->GetImage() && !texture->GetImage()->IsEvictable();
    };
    ASSERT_EQ(toolbar.GetItem(1)->blueprint, "shot");
    EXPECT_FALSE(resident(1)) << "the editor's preload makes only the icons resident";
    EXPECT_FALSE(resident(2));
    // A crate pasted: nothing else becomes resident. A cannon pasted: the shot's pictures do.
    size_t records = editor.GetHistory().Size();
    // The crate goes first on purpose: once the cannon has made the shot resident, a later crate
    // could no longer show that it leaves the shot alone. The x position moves from 200 to 500, so
    // the second round works away from the first one's objects.
    int x = 200;
    for (const char* blueprint : {"crate", "cannon"})
    {
        SCOPED_TRACE(blueprint);
        Object* placed = Make(blueprint, x, 300);
        editor.Edits().ClearSelection();
        editor.Edits().SelectObject(placed);
        // The copy is placed at the cursor, so the cursor is moved clear of the original before
        // copying.
        Send(editor, IET_Motion, x, 450);
        editor.ModeAs<LevelEditor>()->CopySelection();
        editor.ModeAs<LevelEditor>()->PasteItems();
        // The release ends the copy that is still on the cursor. It must not add an entry: the
        // next check allows exactly one more for the whole round, the paste.
        Send(editor, IET_ButtonUp, x, 450, 1);
        ASSERT_EQ(editor.GetHistory().Size(), ++records);
        EXPECT_STREQ(editor.GetHistory().Entry(0)->GetName(), "Paste");
        EXPECT_EQ(resident(1), std::string(blueprint) == "cannon");
        x += 300;
    }
}

// Only a drop that is a step of its own returns what it brought over the toolbar: never the
// hero (the drag is cancelled and the hero slides back), and not a click on an object that
// already lies there (cancelled too: its slide ends the matter).
TEST_F(LevelEditorTest, TheHeroIsNeverReturnedToTheToolbar)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    Object* hero = TestSupport::LevelSimulator()->GetCurrentObjects().front();
    Object* crate = Make("crate", 300, 300);
    // This crate already lies over the toolbar at y = 740. The other two are brought to the same
    // height by their offsets: the hero from (200, 200) by (100, 540) to (300, 740), the crate
    // from (300, 300) by (0, 440) to (300, 740).
    Object* lying = Make("crate", 600, 740);
    struct Case
    {
        // `effect` is what CheckReturnToToolbar must answer, and `returned` is whether it must
        // hand out an action that takes the object back. In these cases the two agree.
        Object* object;
        Vector2F by;
        bool effect;
        bool returned;
    };
    for (const Case& c : {Case{hero, At(100, 540), false, false},
                          Case{crate, At(0, 440), true, true}, Case{lying, At(0, 0), false, false}})
    {
        // The move is built by hand and not made the editor's current action, so the check is
        // tested on its own, without the mouse handling around it.
        MoveAction move(&editor.Edits(), {c.object});
        move.SetNudgeOffset(c.by);
        move.Update();
        // All three must lie over the toolbar before the check. Otherwise a refusal could simply
        // mean that the object never got there, and the test would prove nothing about the hero.
        ASSERT_TRUE(editor.Edits().IsAnyObjectOverToolbar({c.object})) << c.object->GetName();
        std::unique_ptr<CreatorAction> ret;
        EXPECT_EQ(editor.ModeAs<LevelEditor>()->CheckReturnToToolbar(move, &ret), c.effect)
            << c.object->GetName();
        EXPECT_EQ(ret != nullptr, c.returned) << c.object->GetName();
        // The action was handed to this test and goes neither to the editor nor into the history,
        // so it is discarded here instead of being carried out.
        if (ret)
            ret->Discard();
    }
}

// A level read without its hero whose heroes cannot be made (their blueprints are gone) is
// refused for a test run, saying why.
TEST_F(LevelEditorTest, ALevelWithoutItsHeroIsNotTested)
{
    // The files go before the editor is made, so no hero can be created from them at any later
    // point in the test.
    for (const char* emotion : {"angry", "happy", "scared"})
        std::filesystem::remove(m_dir + "data/objects/vrik_" + emotion + ".lua");
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    // Reading succeeds although the level names no hero and none can be made: a level without a
    // hero may be opened, and only the test run is refused.
    ASSERT_TRUE(editor.Files().ReadLevel(
        "Level = { Version = 1000, Properties = {}, Objects = { { blueprint = \"crate\", "
        "Object = { posx = 300, posy = 300 } } } }",
        nullptr));
    ASSERT_EQ(editor.GetCurrentHero(), nullptr);
    LogCapture log;
    EXPECT_FALSE(editor.ModeAs<LevelEditor>()->CanTestLevel());
    // The answer alone would not tell this refusal from the one for an unsaved level, so the
    // reason in the log is checked too.
    EXPECT_TRUE(log.Contains("This level has no hero"));
    editor.Files().ResetLevel();
}

TEST_F(LevelEditorTest, SelectionRectangleInEitherDirectionSelectsTheSameObjects)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Object* a = Make("crate", 100, 100);
    Object* b = Make("crate", 150, 120);
    // Lies outside every rectangle of the table, so a selection that took the whole level would be
    // noticed.
    Make("crate", 400, 400);
    struct Case
    {
        int x0, y0, x1, y1;
    };
    // Three ways to draw the same rectangle, x from 80 to 160 and y from 90 to 130: from the top
    // left, from the bottom right and from the top right. A rectangle whose corners were not put
    // in order would come out empty or inside out in the last two.
    for (const Case& c : {Case{80, 90, 160, 130}, Case{160, 130, 80, 90}, Case{160, 90, 80, 130}})
    {
        Drag(editor, c.x0, c.y0, c.x1, c.y1);
        EXPECT_TRUE(editor.ModeAs<LevelEditor>()->IsSelectionRectActive());
        // Checked while the button is still down: the selection follows the rectangle during the
        // drag and does not wait for the release. The order is also the same for each direction.
        EXPECT_EQ(editor.Edits().GetSelection(), (std::vector<Object*>{a, b}))
            << c.x0 << "," << c.y0;
        Send(editor, IET_ButtonUp, c.x1, c.y1, 1);
        EXPECT_FALSE(editor.ModeAs<LevelEditor>()->IsSelectionRectActive()) << "cleared on release";
        // Without this click the next case would start with both crates already selected and could
        // pass without selecting anything.
        Send(editor, IET_ButtonDown, 600, 600, 1); // empty space clears the selection
        Send(editor, IET_ButtonUp, 600, 600, 1);
    }
    // Shrinking the rectangle drops what falls outside it; a press at (0, 0) starts one too.
    Drag(editor, 0, 0, 160, 130);
    EXPECT_EQ(editor.Edits().GetSelection().size(), 2u);
    // The corner moves back from (160, 130) to (120, 110). The crate at (150, 120) is 10 wide, so
    // it now lies wholly outside, while the one at (100, 100) is still inside.
    Send(editor, IET_Motion, 120, 110);
    EXPECT_EQ(editor.Edits().GetSelection(), std::vector<Object*>{a});
    Send(editor, IET_ButtonUp, 120, 110, 1);
    // Pressing on an object drags it instead.
    Drag(editor, 400, 400, 420, 400);
    EXPECT_FALSE(editor.ModeAs<LevelEditor>()->IsSelectionRectActive());
    Send(editor, IET_ButtonUp, 420, 400, 1);
}

TEST_F(LevelEditorTest, RadialMenuFollowsTheSelection)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    Object* hero = TestSupport::LevelSimulator()->GetCurrentObjects().front();
    Object* crate = Make("crate", 300, 300);
    Object* platform = Make("platform", 500, 300);
    Object* anchor = Make("anchor", 700, 300);
    struct Case
    {
        // One column can stand for several buttons: `lock` is also what the hint button must show,
        // and `platform` is shared by the platform properties button and the two order buttons.
        std::vector<Object*> selection;
        // emotion, lock, hint, copy, platform (and the two order buttons)
        bool emotion, lock, copy, platform;
    };
    // The anchor is locked by its blueprint, so the author is offered neither the lock nor the
    // hint button for it. A hero cannot be copied, and one in a selection of several takes the
    // copy button away for all of them.
    const Case cases[] = {
        {{hero}, true, true, false, false},
        {{crate}, false, true, true, false},
        {{platform}, false, true, true, true},
        {{anchor}, false, false, true, false},
        {{crate, platform}, false, false, true, true}, // several: only copy changes
        {{crate, hero}, false, false, false, true},
    };
    CreatorScreen& screen = editor.GetScreen();
    for (const Case& c : cases)
    {
        editor.Edits().ClearSelection();
        for (Object* object : c.selection)
            editor.Edits().SelectObject(object);
        // The ring works out its buttons for the selection it finds at this moment, so it has to
        // be rebuilt after each change of selection, before the visibility is read.
        editor.GetRing().Rebuild();
        const std::string what =
            c.selection.front()->GetName() + "/" + std::to_string(c.selection.size());
        EXPECT_EQ(screen.IsVisible("RadialCopyButton"), c.copy) << what;
        // For several objects only the copy button is compared; the other columns of those rows
        // are not read.
        if (c.selection.size() > 1)
            continue;
        EXPECT_EQ(screen.IsVisible("RadialEmotionButton"), c.emotion) << what;
        EXPECT_EQ(screen.IsVisible("RadialLockButton"), c.lock) << what;
        EXPECT_EQ(screen.IsVisible("RadialSetHintableButton"), c.lock) << what;
        EXPECT_EQ(screen.IsVisible("RadialPlatformPropertiesButton"), c.platform) << what;
        EXPECT_EQ(screen.IsVisible("RadialSendBackwardButton"), c.platform) << what;
        EXPECT_EQ(screen.IsVisible("RadialBringForwardButton"), c.platform) << what;
    }
    // The lock and hint buttons show the flags and record undoable toggles.
    editor.Edits().ClearSelection();
    editor.Edits().SelectObject(crate);
    editor.GetRing().Rebuild();
    // The picture shows the state the object is in, not what a press would do: an unlocked crate
    // shows the open lock, and after the press the closed one.
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetLockAnimation(), "gui/in_game/radial_unlock.anim");
    editor.GetRing().Press("RadialLockButton");
    EXPECT_TRUE(crate->GetExtension<LevelEditorExtension>()->IsLocked());
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetLockAnimation(), "gui/in_game/radial_lock.anim");
    editor.GetRing().Press("RadialSetHintableButton");
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetHintAnimation(), "gui/in_game/radial_hint.anim");
    // One entry for each press, the lock and the hint, so that each can be undone by itself.
    EXPECT_EQ(editor.GetHistory().Size(), 2u);
}

TEST_F(LevelEditorTest, EmotionButtonCyclesAndUndoButtonFollowsTheHistory)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    // The undo button is brought in line with the history here. The test calls this again before
    // each later check, since it runs no frames that would do so.
    editor.ModeAs<LevelEditor>()->UpdateButtons();
    EXPECT_FALSE(editor.ModeAs<LevelEditor>()->IsUndoEnabled());
    editor.Edits().SelectObject(TestSupport::LevelSimulator()->GetCurrentObjects().front());
    // A new level starts happy, so three presses go through scared and angry and return to happy.
    // That covers every step of the cycle, including the wrap at its end.
    for (const char* expected : {"vrik_scared", "vrik_angry", "vrik_happy"})
    {
        editor.GetRing().Press("RadialEmotionButton");
        // Changing the emotion swaps one hero object for another, and the selection must move to
        // the new one. If it stayed on the old hero, the next press would act on an object that is
        // no longer in the level.
        ASSERT_EQ(editor.Edits().GetSelection().size(), 1u);
        EXPECT_EQ(editor.Edits().GetSelection().front()->GetName(), expected);
        // The list and the selection hold the same single object, which shows that the previous
        // hero has left the level and that the two never stand in it together.
        EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects(),
                  editor.Edits().GetSelection());
    }
    editor.ModeAs<LevelEditor>()->UpdateButtons();
    EXPECT_TRUE(editor.ModeAs<LevelEditor>()->IsUndoEnabled());
    // Each undo has to take one entry off the history, or this loop would not end.
    while (editor.GetHistory().Size() > 0)
        editor.Edits().Undo();
    editor.ModeAs<LevelEditor>()->UpdateButtons();
    EXPECT_FALSE(editor.ModeAs<LevelEditor>()->IsUndoEnabled());
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetEmotions()->GetCurrentEmotion(), EMOTION_Happy);
}

TEST_F(LevelEditorTest, TestPlayNeedsASavedCleanLevel)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    {
        LogCapture log;
        // The level has its hero here, so the refusal can only come from the unsaved state; the
        // message confirms which of the two it was.
        EXPECT_FALSE(editor.ModeAs<LevelEditor>()->CanTestLevel());
        EXPECT_TRUE(log.Contains("This level is dirty! Save first."));
    }
}

TEST_F(LevelEditorTest, ThreePastesGiveThreeUndoableEntries)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    // The level starts with four objects, two platforms and two crates, of which one each is
    // copied. The other two show that a paste and its undo leave the rest alone.
    Make("platform", 100, 100);
    Object* platform = Make("platform", 100, 300);
    Object* crate = Make("crate", 200, 200);
    Make("crate", 700, 100);
    editor.Edits().SelectObject(platform);
    editor.Edits().SelectObject(crate);
    // The cursor has to be in place before copying, because the copy takes its position from it.
    // The crate keeps its offset from the platform, which is (100, -100) here.
    Send(editor, IET_Motion, 300, 400);
    editor.ModeAs<LevelEditor>()->CopySelection();
    // A copy is an action in progress and not yet an edit: its two clones already stand in the
    // level and follow the cursor, but the history knows nothing of them until something is
    // pasted.
    CreatorAction* copy = editor.Edits().GetCurrentAction();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Copy");
    ASSERT_EQ(copy->GetObjects().size(), 2u);
    EXPECT_EQ(copy->GetObjects()[0]->GetPosition(), At(300, 400)) << "the first clone lands "
                                                                     "under the cursor";
    // The cursor goes to x = 450, 600 and 750, all at y = 400, so that each pair lands clear of
    // the one before. The same copy serves all three pastes.
    for (int i = 0; i < 3; ++i)
    {
        Send(editor, IET_Motion, 300 + 150 * (i + 1), 400);
        editor.ModeAs<LevelEditor>()->PasteItems();
    }
    ASSERT_EQ(editor.GetHistory().Size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_STREQ(editor.GetHistory().Entry(i)->GetName(), "Paste");
    // Platforms stay in their block at the front; every pasted object collides.
    const std::vector<std::string> order = Order();
    // Finds where the block of platforms ends. If another platform stands after this point, a
    // paste has broken the block.
    const auto firstOther = std::find_if(order.begin(), order.end(),
                                         [](const std::string& n) { return n != "platform"; });
    // Two from the start, one held by the copy on the cursor and three pasted: six. The clone
    // still on the cursor counts because it is in the level's list too.
    EXPECT_EQ(std::count(order.begin(), order.end(), "platform"), 2 + 1 + 3);
    EXPECT_EQ(std::find(firstOther, order.end(), "platform"), order.end());
    for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
    {
        if (auto* physics = object->GetExtension<PhysicsExtension>())
        {
            EXPECT_TRUE(physics->GetParams().collisionsEnabled) << object->GetID();
        }
    }
    // The copy is dropped; undoing the newest entries each removes exactly its two clones.
    Send(editor, IET_ButtonUp, 750, 400, 1);
    EXPECT_EQ(editor.Edits().GetCurrentAction(), nullptr);
    ASSERT_GE(editor.GetHistory().Size(), 3u);
    // A paste of two objects is one step for the author, so each undo must lower the count by
    // exactly two. With three pastes that goes from ten objects down to the four the test began
    // with.
    while (editor.GetHistory().Size() > 0)
    {
        const size_t before = TestSupport::LevelSimulator()->GetCurrentObjects().size();
        editor.Edits().Undo();
        EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects().size(), before - 2);
    }
    EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects().size(), 4u);
}

TEST_F(LevelEditorTest, CopyAndPasteEdges)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    editor.ModeAs<LevelEditor>()->OnHelpBoxClosed();
    Object* hero = TestSupport::LevelSimulator()->GetCurrentObjects().front();
    // Pasting with no copy in progress does nothing; copying only the hero does nothing.
    editor.ModeAs<LevelEditor>()->PasteItems();
    // The hero is the only object selected. Since a copy leaves the hero out, nothing remains to
    // be copied and no action may start.
    editor.Edits().SelectObject(hero);
    editor.ModeAs<LevelEditor>()->CopySelection();
    EXPECT_EQ(editor.Edits().GetCurrentAction(), nullptr);
    EXPECT_EQ(editor.GetHistory().Size(), 0u);
    // Copies and pastes take the collectibles too, past the toolbar's three: two gems copied
    // and pasted make four more.
    editor.Edits().ClearSelection();
    Object* gem = Make("gem", 400, 300);
    Object* other = Make("gem", 500, 300);
    editor.Edits().SelectObject(gem);
    editor.Edits().SelectObject(other);
    Send(editor, IET_Motion, 600, 400);
    editor.ModeAs<LevelEditor>()->CopySelection();
    ASSERT_NE(editor.Edits().GetCurrentAction(), nullptr);
    EXPECT_EQ(editor.Edits().GetCurrentAction()->GetObjects().size(), 2u);
    Send(editor, IET_Motion, 660, 200);
    editor.ModeAs<LevelEditor>()->PasteItems();
    // Two originals, two clones still held by the copy and two pasted. The copy is not let go
    // before the count, which is why the sum is six and not four.
    int gems = 0;
    for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
        gems += object->GetExtension<CollectibleExtension>() ? 1 : 0;
    EXPECT_EQ(gems, 6);
    EXPECT_EQ(editor.GetHistory().Size(), 1u) << "the paste is recorded";
}

// A copy takes every object of the selection but the hero: the goal and the treats come along
// (nothing is refused for the collectibles it brings); Escape or a right click lets go of a copy
// on the cursor without leaving anything behind.
TEST_F(LevelEditorTest, ACopyTakesTheGoalAndEveryTreatAndCanBeLetGo)
{
    // The goal is not among the blueprints of SetUp. It is written before the editor is made, so
    // that it can be created like the others.
    Blueprint("goal", "", "PhysicsExtension = {},");
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    editor.ModeAs<LevelEditor>()->OnHelpBoxClosed();
    Object* first = Make("gem", 400, 300);
    Object* second = Make("gem", 500, 300);
    Object* crate = Make("crate", 600, 300);
    Object* goal = Make("goal", 700, 300);
    // Five objects: the hero and the four placed here. Letting go of a copy must bring the level
    // back to this number.
    const size_t before = TestSupport::LevelSimulator()->GetCurrentObjects().size();

    // The two ways to drop a copy. For the key event the `button` field carries the key. The
    // second case runs in the same editor and so also shows that the first left it able to copy
    // again.
    struct Case
    {
        const char* how;
        InputEventType type;
        int button;
    } cases[] = {{"escape", IET_KeyDown, 9}, {"right click", IET_ButtonDown, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        editor.Edits().ClearSelection();
        for (Object* object : {first, second, crate, goal})
            editor.Edits().SelectObject(object);
        Send(editor, IET_Motion, 300, 400);
        editor.ModeAs<LevelEditor>()->CopySelection();
        ASSERT_NE(editor.Edits().GetCurrentAction(), nullptr);
        std::vector<std::string> copied;
        for (const Object* object : editor.Edits().GetCurrentAction()->GetObjects())
            copied.push_back(object->GetName());
        // Only what was copied matters here, not the order of the clones, so the names are sorted
        // before they are compared.
        std::sort(copied.begin(), copied.end());
        EXPECT_EQ(copied, (std::vector<std::string>{"crate", "gem", "gem", "goal"}));
        Send(editor, c.type, 300, 400, c.button);
        EXPECT_EQ(editor.Edits().GetCurrentAction(), nullptr);
        // The simulator takes objects in and out with a delay. Both queues are emptied before
        // counting, or a clone still waiting in one of them would escape the check or be counted
        // though it is already on its way out.
        TestSupport::LevelSimulator()->MergePendingObjects();
        TestSupport::LevelSimulator()->FlushPendingRemovals();
        EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects().size(), before);
        EXPECT_EQ(editor.GetHistory().Size(), 0u);
    }
}

TEST_F(LevelEditorTest, WinDialogChoicesRunAfterTheFade)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    // Set to false first, so that the check after the dialog shows the choice itself turning it on
    // again.
    editor.Play().SetPlayable(false);
    editor.ModeAs<LevelEditor>()->OnWinDialogClosed(LevelEditor::kWinCancel);
    EXPECT_TRUE(editor.Play().IsPlayable());
    // The choice is only noted at this point. Carrying it out at once would change the level while
    // it is still visible on the screen.
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetPendingCommand(), LevelEditor::kCommandStopTest);
    // The command waits for the screen's fade, then runs once.
    for (int i = 0;
         i < 400 && editor.ModeAs<LevelEditor>()->GetPendingCommand() != LevelEditor::kCommandNone;
         ++i)
    {
        // The screen's update moves the fade forward, and UpdateButtons runs the noted command
        // once the fade allows it; both are needed on each pass. The limit of 400 passes at 0.05
        // seconds gives the fade 20 seconds before the test fails instead of hanging.
        editor.GetScreen().Update(0.05f);
        editor.ModeAs<LevelEditor>()->UpdateButtons();
    }
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetPendingCommand(), LevelEditor::kCommandNone);
    // A result that stands for no choice of the dialog must leave nothing waiting.
    editor.ModeAs<LevelEditor>()->OnWinDialogClosed(4);
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetPendingCommand(), LevelEditor::kCommandNone);
}

TEST_F(LevelEditorTest, AFailedSaveIsShownToTheAuthor)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    LogCapture log;
    // A name that would leave the level folder is refused.
    const Filepath::Path target("escape", "../escape.vrk");
    EXPECT_FALSE(editor.ModeAs<LevelEditor>()->SaveToFolder(target, 0));
    // The author does not see the log, so the failure also has to reach the messages of the
    // editor's screen.
    EXPECT_FALSE(editor.GetScreen().messages.empty());
}

TEST_F(LevelEditorTest, ASavedNewLevelKeepsItsThreeHeroes)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    Object* crate = Make("crate", 300, 300);
    ASSERT_NE(crate, nullptr);
    // Written through the CLOUD alias and read back below by its real path, so the test looks at
    // the file itself and not at what the editor believes it wrote.
    ASSERT_TRUE(editor.Files().SaveLevel("CLOUD:custom levels/heroes.vrk", L"Heroes", nullptr));
    std::ifstream in(m_dir + "cloud/custom levels/heroes.vrk", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("EmotionManager"), std::string::npos);
    // The first and the last occurrence are at the same place only if the name does not appear
    // twice. A second one would mean that the hero was also written with the ordinary objects and
    // would be in the level twice after loading.
    EXPECT_EQ(text.find("vrik_happy"), text.rfind("vrik_happy"))
        << "the current hero is written once, by its manager";

    // The level is replaced and then emptied before loading, so that the heroes checked below can
    // only have come from the file.
    editor.ModeAs<LevelEditor>()->NewLevel();
    editor.Files().ResetLevel();
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetEmotions()->GetCurrentObject(), nullptr)
        << "the reset drops the heroes";
    ASSERT_TRUE(
        editor.Files().LoadLevel(Filepath::Path("Heroes", "heroes.vrk"), GameUtil::LD_User));
    EmotionManager& emotions = *editor.ModeAs<LevelEditor>()->GetEmotions();
    ASSERT_TRUE(emotions.HasAllHeroes());
    EXPECT_EQ(emotions.GetCurrentEmotion(), EMOTION_Happy);
    Object* happy = emotions.GetCurrentObject();
    EXPECT_EQ(happy->GetName(), "vrik_happy");
    EXPECT_EQ(happy->GetID(), 2);
    EXPECT_EQ(happy->GetPosition(), At(200, 200));
    EXPECT_TRUE(happy->GetExtension<LevelEditorExtension>()->IsLocked());
    EXPECT_EQ(Order(), (std::vector<std::string>{"vrik_happy", "crate"}));
    const auto& level = TestSupport::LevelSimulator()->GetCurrentObjects();
    // The manager holds all three heroes, but the level's list may hold only the current one. If
    // the others were in it, they would be part of the level beside the happy hero.
    for (const int other : {EMOTION_Scared, EMOTION_Angry})
        EXPECT_EQ(std::count(level.begin(), level.end(), emotions.GetObject(other)), 0)
            << "only the current hero is in the level's list";
    EXPECT_EQ(emotions.GetObject(EMOTION_Angry)->GetID(), 1);
    EXPECT_EQ(emotions.GetObject(EMOTION_Scared)->GetID(), 3);
}

// Saving into the level folder outside a run keeps every object where the author left it: the
// heroes of a new level and an object moved since it was placed.
TEST_F(LevelEditorTest, SavingIntoTheFolderKeepsTheLevelAsItStands)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    Object* crate = Make("crate", 300, 300);
    // Moved after it was placed, so its present position differs from its first one. A save that
    // put objects back to where they started would be seen at once.
    crate->ForcePosition(At(400, 320));
    Object* hero = editor.ModeAs<LevelEditor>()->GetEmotions()->GetCurrentObject();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(editor.Files().SaveLevelToFolder(Filepath::Path("Kept", "kept.vrk"),
                                                 GameUtil::LD_User, false));
    // The positions are checked twice: here on the live objects, which saving must not move, and
    // after loading on what the file holds.
    EXPECT_EQ(hero->GetPosition(), At(200, 200));
    EXPECT_EQ(crate->GetPosition(), At(400, 320));
    editor.Files().ResetLevel();
    ASSERT_TRUE(editor.Files().LoadLevel(Filepath::Path("Kept", "kept.vrk"), GameUtil::LD_User));
    ASSERT_NE(editor.ModeAs<LevelEditor>()->GetEmotions()->GetCurrentObject(), nullptr);
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetEmotions()->GetCurrentObject()->GetPosition(),
              At(200, 200));
    const auto& level = TestSupport::LevelSimulator()->GetCurrentObjects();
    // Loading makes new objects, so the crate pointer from before the reset no longer applies and
    // the crate is looked up by name.
    const auto moved = std::find_if(level.begin(), level.end(),
                                    [](const Object* o) { return o->GetName() == "crate"; });
    ASSERT_NE(moved, level.end());
    EXPECT_EQ((*moved)->GetPosition(), At(400, 320));
}

// A level saved into the player's folder keeps the name the player gave it, not its file's
// name, and its tile shows its treats as won, whatever the last run collected.
TEST_F(LevelEditorTest, SavingKeepsTheGivenNameAndShowsTheTreatsAsWon)
{
    CustomLevelLibrary library;
    ASSERT_TRUE(library.Load(Filepath::Path(m_dir + "cloud/custom levels/")));
    // The key is the file's name without its ending. The name given below is spelt differently,
    // which is what lets the test see which of the two ends up in the file.
    CustomLevelEntry* entry = library.AddEntry("tester_hop");
    ASSERT_NE(entry, nullptr);
    entry->name = L"Tester Hop";
    m_game.library = &library;
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    Make("gem", 300, 300);
    Make("gem", 360, 300);
    ASSERT_TRUE(editor.Files().SaveLevelToFolder(Filepath::Path("tester_hop", "tester_hop.vrk"),
                                                 GameUtil::LD_User, true));
    std::ifstream in(m_dir + "cloud/custom levels/tester_hop.vrk", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The name is kept as wide text, in the level file's encoding of it.
    EXPECT_NE(text.find(LuaTable::EncodeWide(L"Tester Hop")), std::string::npos);
    // The search uses the encoded form, because that is how names are stored. Looking for the
    // plain text would find nothing even if the wrong name had been written.
    EXPECT_EQ(text.find(LuaTable::EncodeWide(L"tester_hop")), std::string::npos)
        << "the file name is no name";
    // The entry is fetched again: saving works on the library, so the earlier pointer is not
    // relied on afterwards.
    entry = library.FindEntry("tester_hop");
    ASSERT_NE(entry, nullptr);
    // One for each gem placed. The level was never played, so the mark on them can only have been
    // set by the save.
    ASSERT_EQ(entry->collectibles.size(), 2u);
    for (const CustomLevelCollectible& treat : entry->collectibles)
        EXPECT_TRUE(treat.collected) << treat.blueprint;
    editor.Files().ResetLevel();
    // The library is a local of this test while m_game belongs to the fixture, so the pointer is
    // cleared before the library goes.
    m_game.library = nullptr;
}

// The game's own data: real pictures and collision shapes, the catalogue, the heroes.
class LevelEditorDataTest : public SimulatorTest::SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        // Set once the base fixture stands and cleared before it is taken down, so nothing keeps a
        // pointer to m_game after this fixture has ended.
        GameUtil::SetGameState(&m_game);
        InstallLuaLibGame();
    }
    void TearDown() override
    {
        GameUtil::SetGameState(nullptr);
        SimulatorFixture::TearDown();
    }
    static Vector2F At(int x, int y) { return Vector2F(Fixed(x), Fixed(y)); }
    static void Send(Creator& creator, InputEventType type, int x, int y, int button = 0)
    {
        LevelEditorTest::SendEvent(creator, type, x, y, button);
    }
    static std::vector<std::string> Order()
    {
        std::vector<std::string> names;
        for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
            names.push_back(object->GetName());
        return names;
    }
    EditorGame m_game;
};

TEST_F(LevelEditorDataTest, TheCatalogueListsEveryBlueprintAndEachLoads)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    ASSERT_TRUE(editor.ModeAs<LevelEditor>()->FillToolbarFromCatalogue());
    std::set<std::string> listed;
    for (unsigned i = 0; i < editor.GetToolbar().GetItemCount(); ++i)
    {
        const Toolbar::Item* item = editor.GetToolbar().GetItem(static_cast<int>(i));
        listed.insert(item->blueprint);
        EXPECT_NE(editor.GetToolbar().GetItemObject(static_cast<int>(i)), nullptr)
            << item->blueprint;
    }
    // Not offered: the heroes (a level has its own) and the terrain, which stands for the ground
    // the level's pieces make together and has no shape to place.
    const std::set<std::string> unlisted = {"hero", "vrik_angry", "vrik_happy", "vrik_scared",
                                            "terrain"};
    for (const auto& entry :
         std::filesystem::directory_iterator(TestSupport::SourcePath("data/data_common/objects")))
    {
        const std::string name = entry.path().stem().string();
        EXPECT_EQ(listed.count(name), unlisted.count(name) ? 0u : 1u) << name;
    }
}

// Every catalogue object carries the editor state, so the author can pick it up again, lock it
// and mark it as a hint (no blueprint declares it locked); platforms turn; the heroes are the
// level's main characters.
TEST_F(LevelEditorDataTest, CatalogueObjectsAndHeroesCarryTheEditorState)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    ASSERT_TRUE(editor.ModeAs<LevelEditor>()->FillToolbarFromCatalogue());
    // With an empty catalogue the loop below would pass without having looked at a single object.
    ASSERT_GT(editor.GetToolbar().GetItemCount(), 0u);
    for (unsigned i = 0; i < editor.GetToolbar().GetItemCount(); ++i)
    {
        Object* object = editor.GetToolbar().GetItemObject(static_cast<int>(i));
        ASSERT_NE(object, nullptr);
        SCOPED_TRACE(object->GetName());
        const auto* state = object->GetExtension<LevelEditorExtension>();
        ASSERT_NE(state, nullptr);
        // The goal and the treats are parts of the level the maker builds: a test run keeps
        // them where they were put instead of handing them to the player.
        const bool levelPart = object->GetName() == "goal" || object->GetName() == "treat" ||
                               object->GetName() == "treat_collectible";
        // The first is what the blueprint declares, the second the state the object is in. For an
        // object fresh from the toolbar, which no author has touched, they have to agree.
        EXPECT_EQ(state->IsLockedByBlueprint(), levelPart);
        EXPECT_EQ(state->IsLocked(), levelPart);
        EXPECT_FALSE(state->IsMainCharacter());
        EXPECT_FALSE(state->IsImmobile());
    }
    for (const char* name : {"platform", "terrain_floor", "box"})
    {
        Object* object = ObjectManager::GetInstance()->CreateObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->GetExtension<LevelEditorExtension>()->CanRotate()) << name;
        // These objects were created outside any level, so no level will clear them away and the
        // test removes them itself.
        ObjectManager::GetInstance()->RemoveObject(object);
    }
    for (const char* name : {"hero", "vrik_angry", "vrik_happy", "vrik_scared"})
    {
        Object* object = ObjectManager::GetInstance()->CreateObject(name);
        ASSERT_NE(object, nullptr) << name;
        const auto* state = object->GetExtension<LevelEditorExtension>();
        ASSERT_NE(state, nullptr) << name;
        EXPECT_TRUE(state->IsMainCharacter()) << name;
        EXPECT_FALSE(state->CanRotate()) << name;
        ObjectManager::GetInstance()->RemoveObject(object);
    }
}

// A level saved without editor state (the shipped levels) keeps every object fixed in place;
// once the editor has saved it, each object keeps the lock the author gave it.
TEST_F(LevelEditorDataTest, ObjectsSavedWithoutEditorStateAreFixedParts)
{
    // Lists each object's name with its lock, in the order of the level. Objects without editor
    // state and main characters are left out, because the hero is locked by other rules than the
    // parts of a level.
    const auto locks = []
    {
        std::vector<std::pair<std::string, bool>> out;
        for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
            if (const auto* state = object->GetExtension<LevelEditorExtension>();
                state && !state->IsMainCharacter())
                out.emplace_back(object->GetName(), state->IsLocked());
        return out;
    };
    const Filepath::Path shipped(
        TestSupport::SourcePath("data/loose/data/levels/game/forest_02.vrk"));
    std::string text;
    ASSERT_TRUE(ReadLevelFileText(shipped, &text));
    // The test only means something if the file carries no editor state. Should the level ever be
    // saved again by the editor, it fails here and not with a misleading result further down.
    ASSERT_EQ(text.find("LevelEditor"), std::string::npos) << "the fixture has no editor state";
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    ASSERT_TRUE(editor.Files().ReadLevel(text, nullptr));
    const auto loaded = locks();
    ASSERT_GE(loaded.size(), 3u);
    for (const auto& [name, locked] : loaded)
        EXPECT_TRUE(locked) << name;

    // The author frees the first treat; saved and read back, only it is free.
    Object* freed = nullptr;
    for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
        if (object->GetName() == "treat")
        {
            freed = object;
            break;
        }
    ASSERT_NE(freed, nullptr);
    // Set on the object itself and not through the ring, so no history is involved; what is tested
    // is that the save writes the lock and the reading takes it over.
    freed->GetExtension<LevelEditorExtension>()->SetLocked(false);
    ASSERT_TRUE(editor.Files().SaveLevel("DATA:freed.vrk", L"Freed", nullptr));
    editor.Files().ResetLevel();
    std::string saved;
    ASSERT_TRUE(ReadLevelFileText("DATA:freed.vrk", &saved));
    ASSERT_TRUE(editor.Files().ReadLevel(saved, nullptr));
    const auto reread = locks();
    // The same number of objects shows that none was lost on the way. Names may repeat in a level,
    // so the check below counts the free ones instead of looking for one by name.
    ASSERT_EQ(reread.size(), loaded.size());
    size_t free = 0;
    for (const auto& [name, locked] : reread)
        free += !locked;
    EXPECT_EQ(free, 1u);
    editor.Files().ResetLevel();
}

// Every catalogue object has a layer, so the collision filter never has to guess one while an
// object is dragged past another.
TEST_F(LevelEditorDataTest, DraggingAPlatformPastTheHeroLogsNoWarning)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.ModeAs<LevelEditor>()->NewLevel();
    Object* platform = ObjectManager::GetInstance()->CreateObject("platform");
    ASSERT_NE(platform, nullptr);
    platform->ForcePosition(At(500, 300));
    Sim().AddObject(platform);
    // An added object waits in a queue until it is merged. Without this the press below would find
    // nothing at (500, 300) and the drag would not begin.
    Sim().MergePendingObjects();

    // Started after the level is set up, so that only what the drag itself logs is examined.
    LogCapture log;
    Send(editor, IET_Motion, 500, 300);
    Send(editor, IET_ButtonDown, 500, 300, 1);
    // Fifteen motions from x = 480 down to 200 at y = 250, which end 50 below the hero at (200,
    // 200). The small steps let the platform be tested against the hero again and again on its
    // way.
    for (int x = 480; x >= 200; x -= 20)
        Send(editor, IET_Motion, x, 250);
    Send(editor, IET_ButtonUp, 200, 250, 1);
    // Had the press missed the platform, the log would be free of warnings too, and the test would
    // pass without having dragged anything.
    EXPECT_NE(platform->GetPosition(), At(500, 300)) << "the platform was dragged";
    EXPECT_FALSE(log.Contains("PositionExtension"));
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
    editor.Files().ResetLevel();
}

TEST_F(LevelEditorDataTest, ATestRunKeepsTheGoalAndTreatsWhereTheMakerPutThem)
{
    {
        // The editor lives in a block of its own: the test run further down is a second creator on
        // the same simulator, and the first must have emptied its level and gone before it starts.
        Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
        editor.ModeAs<LevelEditor>()->NewLevel();
        // Items as the catalogue's toolbar gives them out, put into the level.
        const std::vector<std::pair<const char*, int>> items = {
            {"goal", 800}, {"treat", 400}, {"treat_collectible", 500}, {"terrain_floor", 600}};
        for (const auto& [name, x] : items)
        {
            Object* object = ObjectManager::GetInstance()->CreateObject(name);
            ASSERT_NE(object, nullptr) << name;
            object->ForcePosition(At(x, 300));
            Sim().AddObject(object);
        }
        Sim().MergePendingObjects();
        ASSERT_TRUE(editor.Files().SaveLevel("DATA:made.vrk", L"Made", nullptr));
        editor.Files().ResetLevel();
    }
    std::string text;
    ASSERT_TRUE(ReadLevelFileText("DATA:made.vrk", &text));
    Creator test(TestSupport::LevelContext(), Builder::Maker(true));
    ASSERT_TRUE(test.Files().ReadLevel(text, nullptr));
    std::vector<std::string> inLevel = Order();
    std::sort(inLevel.begin(), inLevel.end());
    // The goal and both treats are locked by their blueprints and stay, as does the hero. The
    // floor is not locked, so the run takes it out of the level and hands it to the player as the
    // only toolbar item.
    EXPECT_EQ(inLevel,
              (std::vector<std::string>{"goal", "treat", "treat_collectible", "vrik_happy"}));
    ASSERT_EQ(test.GetToolbar().GetItemCount(), 1u);
    EXPECT_EQ(test.GetToolbar().GetItemObject(0)->GetName(), "terrain_floor");
    test.Files().ResetLevel();
}

TEST_F(LevelEditorDataTest, ALevelSavedAfterARunKeepsItsInputAndReplaysToTheSameHash)
{
    // The crate that hops aside when clicked: the run needs its click at the right step.
    const Filepath::Path solution(TestSupport::SourcePath("tests/data/solutions/desert_11.vrk"));
    constexpr uint32_t kClickStep = 450;
    constexpr uint32_t kSteps = 1300;
    uint64_t played = 0;
    uint32_t frames = 0;
    {
        Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
        std::string text;
        ASSERT_TRUE(ReadLevelFileText(solution, &text));
        ASSERT_TRUE(editor.Files().ReadLevel(text, nullptr));
        // The level's scripts reach the run as the game's would.
        SimulatorScriptHost host(&editor.GetSimulator(), &editor.GetCollectibles());
        const Simulator::ScriptHostScope handed(editor.GetSimulator(), &host);
        editor.Play().StartSimulation();
        // Ends when the simulation pauses, or after 1300 steps if it does not, so that a run which
        // goes wrong fails at the check for the win instead of going on for ever.
        for (uint32_t step = 0; step < kSteps && !Sim().IsPaused(); ++step)
        {
            if (step == kClickStep)
            {
                // Press and release are given at the same place before the same update, so both
                // fall into one step. That is why the recording is later expected to hold a single
                // frame with input, the one of step 450.
                InputEvent click;
                click.type = IET_ButtonDown;
                click.button = 1;
                click.x = 560;
                click.y = 584;
                editor.HandleInput(click);
                click.type = IET_ButtonUp;
                editor.HandleInput(click);
            }
            editor.Update();
        }
        // Result, hash and frame count are read before the simulation is stopped, because stopping
        // takes the level back to the state for editing and the end of the run would be lost.
        const bool won = Sim().IsWinFlagSet();
        played = Sim().ComputeStateHash();
        frames = editor.Play().GetInputRecorder()->GetFrameCounter();
        editor.Play().StopSimulation();
        ASSERT_TRUE(won) << "the clicked crate lets the hero through";
        ASSERT_TRUE(editor.Files().SaveLevel("DATA:recorded.vrk", L"Recorded", nullptr));
        editor.Files().ResetLevel();
    }
    std::string saved;
    ASSERT_TRUE(ReadLevelFileText("DATA:recorded.vrk", &saved));
    EXPECT_NE(saved.find("ReplayData"), std::string::npos);

    ReplayLevel kept;
    InputRecorder recorder;
    ASSERT_TRUE(LoadLevelForReplay("DATA:recorded.vrk", Sim(), &kept));
    ASSERT_TRUE(LoadReplayFile("DATA:recorded.vrk", recorder));
    // The replay must be as long as the run. A length that differed by even one step would end in
    // another state and so in another hash.
    EXPECT_EQ(recorder.GetReplayFrameCount(), frames);
    ASSERT_EQ(recorder.GetReplayFrames().size(), 1u);
    EXPECT_EQ(recorder.GetReplayFrames().begin()->first, kClickStep);
    const ReplayResult again = PlayReplay(Sim(), recorder, &kept);
    EXPECT_TRUE(again.won);
    EXPECT_EQ(again.steps, frames);
    // The hash covers the state at the end of the run. Winning in the same number of steps could
    // still hide objects in slightly different places; an equal hash rules that out.
    EXPECT_EQ(again.hash, played);
    Sim().Clear();
}

// The editor and the replay runner take a level in through one sink: a level of plain objects
// (no "EmotionManager") plays its "hero" object in a test run as in a replay, in the same order.
TEST_F(LevelEditorDataTest, ALevelWithAPlainHeroPlaysItInTheEditorAsInAReplay)
{
    const Filepath::Path level(SimulatorTest::FirstLevelPath());
    std::string text;
    ASSERT_TRUE(ReadLevelFileText(level, &text));
    ASSERT_EQ(text.find("EmotionManager"), std::string::npos) << "the fixture has no heroes";
    std::vector<std::string> edited;
    {
        Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
        ASSERT_TRUE(editor.Files().ReadLevel(text, nullptr));
        // Taken before the run starts, so the list is compared with the replay's at the same
        // point: read in, but not yet simulated.
        edited = Order();
        editor.Play().StartSimulation();
        const Object* hero = Sim().GetHero();
        ASSERT_NE(hero, nullptr) << "the test run plays the level's hero";
        EXPECT_EQ(hero->GetName(), "hero");
        editor.Play().StopSimulation();
        editor.Files().ResetLevel();
    }
    ReplayLevel kept;
    ASSERT_TRUE(LoadLevelForReplay(level, Sim(), &kept));
    EXPECT_EQ(Order(), edited);
    // An empty recorder is enough here. The test asks which object becomes the hero when the run
    // starts, and no step is played.
    Sim().StartSimulation(std::make_shared<InputRecorder>());
    const Object* hero = Sim().GetHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetName(), "hero");
    Sim().StopSimulation();
    Sim().Clear();
}

TEST_F(LevelEditorDataTest, AStoryLevelSavedByTheEditorKeepsItsHeroesAndItsReplay)
{
    const Filepath::Path solution(TestSupport::SourcePath("tests/data/solutions/forest_01.vrk"));
    // The level comes from the argument, but the input always from the original solution. The
    // saved level is therefore played with exactly the clicks of the original, and any difference
    // in the result comes from the level.
    const auto run = [this](const Filepath::Path& level)
    {
        ReplayResult result;
        ReplayLevel kept;
        InputRecorder recorder;
        EXPECT_TRUE(LoadLevelForReplay(level, Sim(), &kept));
        EXPECT_TRUE(LoadReplayFile(TestSupport::SourcePath("tests/data/solutions/forest_01.vrk"),
                                   recorder));
        // A replay on a level or an input that failed to load would say nothing, so the result
        // then stays at its defaults. The question covers the whole test so far, not just the two
        // loads above.
        if (!::testing::Test::HasFailure())
            result = PlayReplay(Sim(), recorder, &kept);
        Sim().Clear();
        return result;
    };
    const ReplayResult original = run(solution);
    ASSERT_TRUE(original.won);

    {
        Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
        std::string text;
        ASSERT_TRUE(ReadLevelFileText(solution, &text));
        ASSERT_TRUE(editor.Files().ReadLevel(text, nullptr));
        ASSERT_TRUE(editor.ModeAs<LevelEditor>()->GetEmotions()->HasAllHeroes());
        ASSERT_TRUE(editor.Files().SaveLevel("DATA:resaved.vrk", L"Resaved", nullptr));
        editor.Files().ResetLevel();
    }
    std::string resaved;
    ASSERT_TRUE(ReadLevelFileText("DATA:resaved.vrk", &resaved));
    EXPECT_NE(resaved.find("EmotionManager"), std::string::npos);

    ReplayLevel kept;
    // Loaded once by itself to look at the heroes, since run() clears the simulator before it
    // returns. It is cleared here as well, so that run() starts from an empty one.
    ASSERT_TRUE(LoadLevelForReplay("DATA:resaved.vrk", Sim(), &kept));
    EXPECT_TRUE(Sim().GetEmotions().HasAllHeroes());
    Sim().Clear();
    const ReplayResult again = run("DATA:resaved.vrk");
    EXPECT_TRUE(again.won);
    // The same treats, length and final state as the original: saving a story level in the editor
    // must not change how it plays in any way the simulation can notice.
    EXPECT_EQ(again.collected, original.collected);
    EXPECT_EQ(again.steps, original.steps);
    EXPECT_EQ(again.hash, original.hash);
}

} // namespace
