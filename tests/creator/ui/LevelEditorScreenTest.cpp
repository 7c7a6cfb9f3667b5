// The level editor on its real screen file with the shipped catalogue: the toolbar holds every
// catalogue object, and a press on an item gives one out that follows the drag into the level;
// the radial menu's buttons sit apart round the selection wherever it is.
#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/CreatorProgress.h"
#include "creator/LevelEditor.h"
#include "creator/edit/CreatorActions.h"
#include "creator/edit/CreatorLinks.h"
#include "creator/ui/PartFixture.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PlatformExtension.h"
#include "fxengine/FXBase.h"
#include "fxengine/FXManager.h"
#include "gui/GUIScreen.h"
#include "gui/InputEvent.h"
#include "gui/ListBoxExt.h"
#include "gui/TooltipExt.h"
#include "gui/Widget.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "progress/GameUtil.h"
#include "script/LuaLibManager.h"
#include "simulator/Simulator.h"
#include "support/ScreenTestSupport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
class LevelEditorScreenTest : public CreatorUi::PartFixture
{
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        std::filesystem::create_directories(scratch + "/cloud/custom levels");
    }
    // The index of the toolbar item showing `blueprint`, or -1.
    static int ItemOf(const ListBoxExt& list, const char* blueprint)
    {
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (const Object* object = list.GetItemObject(i);
                object && object->GetName() == blueprint)
                return i;
        return -1;
    }
    // Objects of the level with that blueprint.
    static size_t CountInLevel(const char* blueprint)
    {
        Simulator* simulator = TestSupport::LevelSimulator();
        simulator->MergePendingObjects();
        size_t n = 0;
        for (const Object* object : simulator->GetCurrentObjects())
            n += object->GetName() == blueprint;
        return n;
    }
};

// Press on a catalogue item, drag it into the level and release: the object is placed where it
// was let go, the catalogue item stays for the next one, and the undo button takes it back.
TEST_F(LevelEditorScreenTest, AToolbarItemDraggedIntoTheLevelIsPlaced)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Use(editor);
    ASSERT_TRUE(editor.GetScreen().IsLoaded());
    editor.ModeAs<LevelEditor>()->NewLevel();
    Tick(1.0f / 60.0f, 30); // past the level's fade-in
    Widget* listWidget = editor.GetScreen().GetGUI().FindWidget("ConveyerListBox");
    ASSERT_NE(listWidget, nullptr);
    ListBoxExt* list = listWidget->GetExt<ListBoxExt>();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetItemCount(), 2);

    struct Case
    {
        const char* blueprint;
        Vector2 drop;
    };
    const Case cases[] = {{"platform", Vector2(500.0f, 300.0f)},
                          {"treat", Vector2(300.0f, 250.0f)}};
    size_t undo = editor.GetHistory().Size();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blueprint);
        int index = ItemOf(*list, c.blueprint);
        ASSERT_GE(index, 0);
        // Scroll the list until the item is on show.
        for (int guard = 0; guard < 100 && list->GetItem(index)->IsHidden(); ++guard)
        {
            list->ScrollNext(true);
            list->UpdateLayout();
        }
        Widget* item = list->GetItem(index);
        ASSERT_FALSE(item->IsHidden());
        const Vector2 at = CentreOf(item);
        const size_t before = CountInLevel(c.blueprint);
        Send(editor, IET_Motion, at.x, at.y);
        Send(editor, IET_ButtonDown, at.x, at.y);
        ASSERT_NE(editor.Edits().GetCurrentAction(), nullptr) << "the press gave out an object";
        for (int i = 1; i <= 10; ++i)
            Send(editor, IET_Motion, at.x + (c.drop.x - at.x) * i / 10.0f,
                 at.y + (c.drop.y - at.y) * i / 10.0f);
        Send(editor, IET_ButtonUp, c.drop.x, c.drop.y);
        EXPECT_EQ(editor.Edits().GetCurrentAction(), nullptr);
        EXPECT_EQ(CountInLevel(c.blueprint), before + 1);
        EXPECT_EQ(ItemOf(*list, c.blueprint), index) << "the catalogue keeps its item";
        EXPECT_EQ(editor.GetHistory().Size(), ++undo);
    }

    // The undo button, disabled in the screen file, takes clicks while the history holds a step:
    // one click takes the treat back.
    Widget* undoButton = editor.GetScreen().GetGUI().FindWidget("UndoButton");
    ASSERT_NE(undoButton, nullptr);
    editor.ModeAs<LevelEditor>()->UpdateButtons();
    EXPECT_FALSE(undoButton->IsDisabled());
    ClickWidget(undoButton);
    EXPECT_EQ(editor.GetHistory().Size(), undo - 1);
    EXPECT_EQ(CountInLevel("treat"), 0u);
    EXPECT_EQ(CountInLevel("platform"), 1u);
    editor.Edits().Undo();
    editor.ModeAs<LevelEditor>()->UpdateButtons();
    EXPECT_EQ(editor.GetHistory().Size(), 0u);
    EXPECT_TRUE(undoButton->IsDisabled());
}

// The radial menu of a selected platform and of a treat, in the middle and near each edge of
// the screen: the ring stands on the object, its shown buttons on the ring widget's circle, apart
// from each other and wholly where they can be clicked: on the screen, below the buttons along
// the top and above the toolbar (the ring moves in near them).
TEST_F(LevelEditorScreenTest, TheShownRadialButtonsStayOnTheScreenApartFromEachOther)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Use(editor);
    ASSERT_TRUE(editor.GetScreen().IsLoaded());
    editor.ModeAs<LevelEditor>()->NewLevel();
    Tick(1.0f / 60.0f, 30);
    GUIScreen& gui = editor.GetScreen().GetGUI();
    const char* const buttons[] = {"RadialRotateButton",
                                   "RadialCopyButton",
                                   "RadialFlipButton",
                                   "RadialLockButton",
                                   "RadialSetHintableButton",
                                   "RadialEmotionButton",
                                   "RadialPlatformPropertiesButton",
                                   "RadialBringForwardButton",
                                   "RadialSendBackwardButton"};
    const Vector2 places[] = {{512, 340}, {30, 340}, {994, 340}, {512, 30},
                              {512, 740}, {40, 40},  {984, 730}};
    float topBar = 0.0f;
    for (const CreatorLinks::Box& box : editor.GetLinks().ButtonsAlongTop())
        topBar = std::max(topBar, box.high.y);
    ASSERT_GT(topBar, 100.0f);
    const float floor = editor.Edits().GetToolbarEdge();
    // A platform and a small item the player may be handed (the treats and the goal are locked
    // by their blueprints and show fewer buttons).
    for (const char* blueprint : {"platform", "treat_happy"})
        for (const Vector2& at : places)
        {
            SCOPED_TRACE(testing::Message() << blueprint << " at " << at.x << ", " << at.y);
            Object* object = ObjectManager::GetInstance()->CreateObject(blueprint);
            ASSERT_NE(object, nullptr);
            object->ForcePosition(Vector2F(Fixed(int(at.x)), Fixed(int(at.y))));
            TestSupport::LevelSimulator()->AddObject(object);
            TestSupport::LevelSimulator()->MergePendingObjects();
            editor.Edits().ClearSelection();
            editor.Edits().SelectObject(object);
            editor.GetRing().Update();
            ASSERT_TRUE(editor.GetScreen().IsVisible("RadialMenu"));
            const Vector2 centre = gui.FindWidget("RadialMenu")->GetScreenPosition();
            // Round the object, moved in only near an edge, the top row or the toolbar.
            EXPECT_LE(std::fabs(centre.x - at.x), 104.0f);
            if (at.x > 104.0f && at.x < 920.0f && at.y > topBar + 104.0f && at.y < floor - 104.0f)
            {
                EXPECT_EQ(centre, at);
            }
            std::vector<std::pair<Vector2, Vector2>> shown;
            for (const char* name : buttons)
            {
                const Widget* button = gui.FindWidget(name);
                ASSERT_NE(button, nullptr) << name;
                if (button->IsHidden())
                    continue;
                const Vector2 c = button->GetScreenPosition();
                EXPECT_NEAR(std::hypot(c.x - centre.x, c.y - centre.y), 80.0f, 0.01f) << name;
                const Vector2 a(c.x - 24.0f, c.y - 24.0f), b(c.x + 24.0f, c.y + 24.0f);
                EXPECT_TRUE(a.x >= -0.01f && a.y >= topBar - 0.01f && b.x <= 1024.01f &&
                            b.y <= floor + 0.01f)
                    << name << " out of view at " << c.x << ", " << c.y;
                for (const auto& [oa, ob] : shown)
                    EXPECT_FALSE(a.x < ob.x && oa.x < b.x && a.y < ob.y && oa.y < b.y)
                        << name << " overlaps another button";
                shown.emplace_back(a, b);
            }
            EXPECT_GE(shown.size(), std::string(blueprint) == "platform" ? 6u : 3u);
            // The cursor resting on the selected item (as after its drop) shows no tooltip
            // over its buttons.
            Send(editor, IET_Motion, at.x, at.y);
            Tick(1.0f / 60.0f, 2);
            EXPECT_EQ(editor.GetTooltip().GetTarget(), nullptr);
        }
}

// The radial rotate button turns the selection while it is held (the drag turns it, the release
// records the turn) and its right click sets a single object upright again.
TEST_F(LevelEditorScreenTest, TheRadialRotateButtonTurnsWhileHeldAndItsRightClickResets)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Use(editor);
    ASSERT_TRUE(editor.GetScreen().IsLoaded());
    editor.ModeAs<LevelEditor>()->NewLevel();
    Tick(1.0f / 60.0f, 30);
    Object* platform = ObjectManager::GetInstance()->CreateObject("platform");
    ASSERT_NE(platform, nullptr);
    platform->ForcePosition(Vector2F(Fixed(500), Fixed(400)));
    TestSupport::LevelSimulator()->AddObject(platform);
    TestSupport::LevelSimulator()->MergePendingObjects();
    editor.Edits().SelectObject(platform);
    editor.GetRing().Update();
    Tick(1.0f / 60.0f, 30);
    const Widget* rotate = editor.GetScreen().GetGUI().FindWidget("RadialRotateButton");
    ASSERT_NE(rotate, nullptr);
    ASSERT_FALSE(rotate->IsHidden());
    const Vector2 at = rotate->GetScreenPosition();
    const size_t undo = editor.GetHistory().Size();

    Send(editor, IET_Motion, at.x, at.y);
    Send(editor, IET_ButtonDown, at.x, at.y);
    ASSERT_NE(editor.Edits().GetCurrentAction(), nullptr);
    EXPECT_STREQ(editor.Edits().GetCurrentAction()->GetName(), "Rotate");
    // A quarter turn round the platform, from the button on.
    const float start = std::atan2(at.y - 400.0f, at.x - 500.0f);
    const float radius = std::hypot(at.x - 500.0f, at.y - 400.0f);
    ASSERT_GT(radius, 20.0f) << "the button stands on the platform's centre";
    Vector2 hand = at;
    for (int i = 1; i <= 10; ++i)
    {
        const float angle = start + 1.5707963f * float(i) / 10.0f;
        hand = Vector2(500.0f + radius * std::cos(angle), 400.0f + radius * std::sin(angle));
        Send(editor, IET_Motion, hand.x, hand.y);
        editor.Update();
    }
    Send(editor, IET_ButtonUp, hand.x, hand.y);
    EXPECT_EQ(editor.Edits().GetCurrentAction(), nullptr);
    EXPECT_EQ(editor.GetHistory().Size(), undo + 1);
    EXPECT_NE(platform->GetRawFacing().y, Fixed(0)) << "the platform turned";

    // A turned platform, selected: the right click sets it upright.
    Object* turned = ObjectManager::GetInstance()->CreateObject("platform");
    ASSERT_NE(turned, nullptr);
    turned->ForcePosition(Vector2F(Fixed(700), Fixed(300)));
    turned->ForceFacing(Vector2F(Fixed(0), Fixed(1)));
    TestSupport::LevelSimulator()->AddObject(turned);
    TestSupport::LevelSimulator()->MergePendingObjects();
    editor.Edits().ClearSelection();
    editor.Edits().SelectObject(turned);
    editor.GetRing().Update();
    ASSERT_FALSE(rotate->IsHidden());
    const Vector2 again = rotate->GetScreenPosition();
    InputEvent right;
    right.Clear();
    right.type = IET_Motion;
    right.x = int(again.x);
    right.y = int(again.y);
    editor.HandleInput(right);
    right.type = IET_ButtonDown;
    right.button = 2;
    const size_t beforeRight = editor.GetHistory().Size();
    editor.HandleInput(right);
    EXPECT_EQ(editor.GetHistory().Size(), beforeRight + 1);
    right.type = IET_ButtonUp;
    editor.HandleInput(right);
    EXPECT_EQ(editor.Edits().GetCurrentAction(), nullptr);
    editor.Edits().StopAllSlides(); // the slide to the reset facing arrives
    EXPECT_EQ(turned->GetRawFacing().y, Fixed(0)) << "upright again";
    EXPECT_GT(turned->GetRawFacing().x, Fixed(0));
}
} // namespace

namespace
{
// Control held with a key, as SDL reports it.
void ControlKey(InputManager& input, SDL_Scancode scancode)
{
    for (uint32_t type : {uint32_t(SDL_KEYDOWN), uint32_t(SDL_KEYUP)})
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        e.key.keysym.mod = KMOD_LCTRL;
        input.HandleSDLEvent(&e);
    }
}
} // namespace

// Select all, copy and paste by Control and a key and by the editor's buttons; save by its
// button, which says whether the level is saved.
TEST_F(LevelEditorScreenTest, SelectAllCopyPasteAndSaveByKeyAndByButton)
{
    std::filesystem::create_directories(scratch + "/cloud/custom levels");
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Use(editor);
    ASSERT_TRUE(editor.GetScreen().IsLoaded());
    editor.ModeAs<LevelEditor>()->NewLevel();
    Tick(1.0f / 60.0f, 30);
    std::vector<Object*> crates;
    for (int x : {300, 500})
    {
        Object* crate = ObjectManager::GetInstance()->CreateObject("box");
        ASSERT_NE(crate, nullptr);
        crate->ForcePosition(Vector2F(Fixed(x), Fixed(400)));
        TestSupport::LevelSimulator()->AddObject(crate);
        crates.push_back(crate);
    }
    TestSupport::LevelSimulator()->MergePendingObjects();
    const size_t all = TestSupport::LevelSimulator()->GetCurrentObjects().size(); // with the hero
    GUIScreen& gui = editor.GetScreen().GetGUI();
    const auto clickButton = [&](const char* name)
    {
        const Widget* button = gui.FindWidget(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_FALSE(button->IsHidden()) << name;
        ClickWidget(button);
        Tick(1.0f / 60.0f, 2);
    };
    const auto copying = [&editor]
    {
        const CreatorAction* action = editor.Edits().GetCurrentAction();
        return action && std::string(action->GetName()) == "Copy";
    };
    const auto drop = [&](float x, float y)
    {
        Send(editor, IET_Motion, x, y);
        Send(editor, IET_ButtonDown, x, y);
        Send(editor, IET_ButtonUp, x, y);
        EXPECT_EQ(editor.Edits().GetCurrentAction(), nullptr);
    };

    struct Way
    {
        const char* name;
        std::function<void()> selectAll, copy, paste;
        float dropY, stampY, secondDropY; // where each way's sets go, apart from the others'
    };
    const Way ways[] = {
        {"keys", [&] { ControlKey(*input, SDL_SCANCODE_A), Pump(); },
         [&] { ControlKey(*input, SDL_SCANCODE_C), Pump(); },
         [&] { ControlKey(*input, SDL_SCANCODE_V), Pump(); }, 250, 200, 150},
        {"buttons", [&] { clickButton("SelectAllButton"); }, [&] { clickButton("CopyButton"); },
         [&] { clickButton("PasteButton"); }, 480, 320, 270},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        editor.Edits().ClearSelection();
        way.selectAll();
        EXPECT_EQ(editor.Edits().GetSelection().size(),
                  TestSupport::LevelSimulator()->GetCurrentObjects().size());
        // The two crates copied hang under the cursor.
        editor.Edits().ClearSelection();
        for (Object* crate : crates)
            editor.Edits().SelectObject(crate);
        way.copy();
        ASSERT_TRUE(copying());
        EXPECT_EQ(editor.Edits().GetCurrentAction()->GetObjects().size(), 2u);
        drop(700, way.dropY);
        // With no copy hanging, paste hangs the last copied objects under the cursor again.
        const size_t undo = editor.GetHistory().Size();
        way.paste();
        ASSERT_TRUE(copying());
        EXPECT_EQ(editor.Edits().GetCurrentAction()->GetObjects().size(), 2u);
        // While a copy hangs, the paste key stamps another set where it is.
        Send(editor, IET_Motion, 300, way.stampY);
        ControlKey(*input, SDL_SCANCODE_V);
        Pump();
        EXPECT_EQ(editor.GetHistory().Size(), undo + 1);
        EXPECT_STREQ(editor.GetHistory().Entry(0)->GetName(), "Paste");
        drop(300, way.secondDropY);
    }
    // Two copies dropped, two pasted by key, two dropped after the paste: six crates more.
    EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects().size(), all + 2 * 6);

    // Saving: a level with a file keeps the changes and says so beside the button.
    ASSERT_TRUE(editor.Files().SaveLevelToFolder(Filepath::Path("Mine", "mine.vrk"),
                                                 GameUtil::LD_User, false));
    Tick(1.0f / 60.0f, 1);
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetSaveStatus(), "$2069");
    editor.GetHistory().MarkDirty();
    editor.Update();
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetSaveStatus(), "$2070");
    const std::string file = scratch + "/cloud/custom levels/mine.vrk";
    std::filesystem::remove(file);
    clickButton("SaveButton");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(editor.GetHistory().IsDirty());
    EXPECT_EQ(editor.ModeAs<LevelEditor>()->GetSaveStatus(), "$2069");
    ControlKey(*input, SDL_SCANCODE_S);
    editor.GetHistory().MarkDirty();
    Pump();
    EXPECT_FALSE(editor.GetHistory().IsDirty()) << "Control+S saves too";
    editor.Files().ResetLevel();
}

namespace
{
// The current animation an object shows.
const Anim::Animation* Shown(const Object* object)
{
    const Anim::MotionModel* model = object ? object->GetMotionModel() : nullptr;
    const Anim::Motion* motion = model ? model->GetCurrentMotion() : nullptr;
    return motion ? motion->GetCurrentAnim() : nullptr;
}

int IndexOf(Toolbar& toolbar, const char* blueprint)
{
    for (unsigned i = 0; i < toolbar.GetItemCount(); ++i)
        if (toolbar.GetItem(static_cast<int>(i))->blueprint == blueprint)
            return static_cast<int>(i);
    return -1;
}
} // namespace

// The picture a save takes of the level shows the level, not the editor's marks on it: the
// glow of a selected object is put out before the capture, and the next update lights it again.
TEST_F(LevelEditorScreenTest, SavingPutsOutTheSelectionGlowBeforeThePictureIsTaken)
{
    TestSupport::EffectsScope effects;
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Use(editor);
    editor.ModeAs<LevelEditor>()->NewLevel();
    Tick(1.0f / 60.0f, 30);
    Simulator* simulator = TestSupport::LevelSimulator();
    Object* box = ObjectManager::GetInstance()->CreateObject("box");
    ASSERT_NE(box, nullptr);
    box->ForcePosition(Vector2F(Fixed(400), Fixed(400)));
    simulator->AddObject(box);
    simulator->MergePendingObjects();
    const auto* mark = box->GetExtension<LevelEditorExtension>();
    ASSERT_NE(mark, nullptr);
    editor.Edits().SelectObject(box);
    simulator->UpdateEditing(1.0f / 30.0f);
    ASSERT_TRUE(mark->GetHighlightEffect().IsValid()) << "the selection glows";
    ASSERT_TRUE(editor.Files().SaveLevelToFolder(Filepath::Path("Glow", "glow.vrk"),
                                                 GameUtil::LD_User, false));
    EXPECT_TRUE(std::filesystem::exists(scratch + "/cloud/custom levels/glow.vrk"));
    EXPECT_FALSE(mark->GetHighlightEffect().IsValid()) << "no glow for the picture";
    simulator->UpdateEditing(1.0f / 30.0f);
    EXPECT_TRUE(mark->GetHighlightEffect().IsValid()) << "the selection glows again";
    editor.Files().ResetLevel();
}

// The toolbar asks the player's progress which catalogue items are unlocked: a locked one shows
// its outline, keeps its tooltip to itself and answers a click with the lock message, until
// World_UnlockAll makes every item usable.
TEST_F(LevelEditorScreenTest, LockedItemsShowTheirOutlineAndTheLockMessageUntilAllAreUnlocked)
{
    struct Progress : CreatorProgress
    {
        bool IsItemUnlocked(const std::string& blueprint) override
        {
            return blueprint != "balloon";
        }
    } progress;
    Creator editor(TestSupport::LevelContext(nullptr, &progress), LevelEditor::Maker());
    Use(editor);
    editor.ModeAs<LevelEditor>()->NewLevel();
    Tick(1.0f / 60.0f, 30);
    Toolbar& toolbar = editor.GetToolbar();
    ListBoxExt* list =
        editor.GetScreen().GetGUI().FindWidget("ConveyerListBox")->GetExt<ListBoxExt>();
    const int balloon = IndexOf(toolbar, "balloon");
    const int box = IndexOf(toolbar, "box");
    ASSERT_GE(balloon, 0);
    ASSERT_GE(box, 0);
    const struct
    {
        int index;
        bool unlocked;
    } cases[] = {{balloon, false}, {box, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(toolbar.GetItem(c.index)->blueprint);
        EXPECT_EQ(toolbar.GetItem(c.index)->available, c.unlocked);
        EXPECT_STREQ(toolbar.GetItemObject(c.index)->GetMotionModel()->GetCurrentMotionName(),
                     c.unlocked ? "toolbar" : "outline");
        const TooltipExt* tooltip = list->GetItem(c.index)->GetExt<TooltipExt>();
        ASSERT_NE(tooltip, nullptr) << "every catalogue item explains itself";
        EXPECT_EQ(tooltip->IsEnabled(), c.unlocked);
    }
    editor.GetScreen().messages.clear();
    ClickWidget(list->GetItem(balloon));
    ASSERT_FALSE(editor.GetScreen().messages.empty());
    EXPECT_EQ(editor.GetScreen().messages.back(), "$00324");
    EXPECT_EQ(editor.Edits().GetCurrentAction(), nullptr) << "a locked item gives nothing out";

    TestSupport::EffectsScope effects;
    sound->played.clear();
    toolbar.UnlockAll();
    // "World/hint" plays at the item that became usable.
    ASSERT_EQ(FXManager::GetInstance()->GetLiveCount(), 1u);
    const Vector2F at = toolbar.GetItemObject(balloon)->GetPosition();
    EXPECT_EQ(FXManager::GetInstance()->GetLiveEffects().front()->GetPosition(),
              Vector2(at.x.ToFloat(), at.y.ToFloat()));
    EXPECT_TRUE(toolbar.GetItem(balloon)->available);
    EXPECT_STREQ(toolbar.GetItemObject(balloon)->GetMotionModel()->GetCurrentMotionName(),
                 "toolbar");
    EXPECT_TRUE(list->GetItem(balloon)->GetExt<TooltipExt>()->IsEnabled());
    EXPECT_NE(std::find(sound->played.begin(), sound->played.end(), "vrik2/GUI/remove"),
              sound->played.end());
}

// The platform item shows the ledge of the level's theme, follows a new background, and a
// platform taken from it wears that ledge in the level.
TEST_F(LevelEditorScreenTest, ThePlatformItemAndThePlatformsItGivesOutFollowTheTheme)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Use(editor);
    editor.ModeAs<LevelEditor>()->NewLevel();
    Toolbar& toolbar = editor.GetToolbar();
    const int platform = IndexOf(toolbar, "platform");
    ASSERT_GE(platform, 0);
    const struct
    {
        const char* background;
        uint32_t frame;
        const char* ledge;
    } cases[] = {{"desert_dunes.png", 1, "kaboom_platform8.png"},
                 {"cave_hollow.png", 2, "caves_platform_09.png"},
                 {"peaks_summit.png", 3, "peaks_platform_08.png"},
                 {"forest_glade.png", 0, "forest_platform_08.png"},
                 {"misc_night.png", 0, "forest_platform_08.png"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.background);
        editor.Edits().SetBackgroundPicture(c.background);
        const Anim::Animation* icon = Shown(toolbar.GetItemObject(platform));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->FrameCount(), 4u) << "one ledge per theme";
        EXPECT_EQ(icon->GetCurrentFrame(), c.frame);
        toolbar.ClickItem(platform, Vector2F(Fixed(500), Fixed(300)));
        ASSERT_NE(editor.Edits().GetCurrentAction(), nullptr);
        const Object* placed = editor.Edits().GetCurrentAction()->GetObjects().front();
        EXPECT_EQ(placed->GetExtension<PlatformExtension>()->GetBaseImage(),
                  std::string("DATA:Animations/Platforms/") + c.ledge);
        editor.Edits().FinishCurrentAction();
    }
}
