// The Builder on its real screen files: the widgets it binds, the toolbar as a list of live
// objects, a drag from the toolbar into the level, play and stop by their buttons, the menu
// on Escape, the win dialog after a story win and the hover over clickables while playing.
#include "animation/Animation.h"
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/CreatorProgress.h"
#include "creator/edit/CreatorActions.h"
#include "creator/ui/GameMenuDialog.h"
#include "creator/ui/PartFixture.h"
#include "extensions/ExtensionSetup.h"
#include "gui/AnimExt.h"
#include "gui/ListBoxExt.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ParentExt.h"
#include "gui/TextExt.h"
#include "gui/TooltipExt.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "progress/GameUtil.h"
#include "screens/WinDialog.h"
#include "script/LuaLibManager.h"
#include "simulator/Simulator.h"
#include "support/ScreenTestSupport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
class CreatorScreenTest : public CreatorUi::PartFixture
{
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        std::filesystem::create_directories(scratch + "/levels/game");
        std::filesystem::create_directories(scratch + "/cloud/custom levels");
    }
    // A level with a floor (not an item: it cannot be placed) and, in the toolbar, one box.
    void WriteLevel(const std::string& file)
    {
        std::ofstream(scratch + "/" + file, std::ios::binary)
            << "Level = { Version = 1000, Properties = {}, Objects = {"
               "[1] = { blueprint = 'terrain_floor', Object = { id = 1, posx = 300, posy = 500 } } "
               "},"
               "ToolbarItems = { [1] = { blueprint = 'box' } } }";
    }
    Widget* Find(Creator& builder, const char* name)
    {
        return builder.GetScreen().GetGUI().FindWidget(name);
    }
    // Presses on a toolbar item and moves into the level to `to` in ten steps; the button stays
    // down.
    static void PressAndDrag(Creator& builder, const Vector2& item, const Vector2& to)
    {
        Send(builder, IET_Motion, item.x, item.y);
        Send(builder, IET_ButtonDown, item.x, item.y);
        for (int i = 1; i <= 10; ++i)
            Send(builder, IET_Motion, item.x + (to.x - item.x) * i / 10.0f,
                 item.y + (to.y - item.y) * i / 10.0f);
    }
    // Plays a level of the game's folder on the Builder's screen and wins it: the updates run
    // until the win dialog opens (a story win waits a moment first).
    void Win(Creator& builder, const std::string& file)
    {
        Use(builder);
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("L1", file), GameUtil::LD_Game));
        builder.Play().StartSimulation();
        TestSupport::LevelSimulator()->SetWinFlag();
        for (int i = 0; i < 20 && !builder.ModeAs<Builder>()->IsWinDialogOpen(); ++i)
            builder.Update();
    }
};

TEST_F(CreatorScreenTest, BothBuilderScreensHaveEveryWidgetTheBuilderBinds)
{
    const char* const names[] = {"BottomGroup",
                                 "VrikDeadDialog",
                                 "VrikDeadDialogTryAgain",
                                 "CreatorButtonsGroup",
                                 "TestButton",
                                 "PlayButton",
                                 "StopButton",
                                 "MenuButton",
                                 "MenuButtonBadge",
                                 "ConveyerListBox",
                                 "ScrollBar",
                                 "BottomBar",
                                 "BottomBarBehind",
                                 "BottomBarVertical",
                                 "CollectiblesGroup",
                                 "RadialSendBackwardButton",
                                 "RadialBringForwardButton",
                                 "RadialFlipButton",
                                 "RadialRotateButton",
                                 "SpeedSlowButton",
                                 "SpeedMediumButton",
                                 "SpeedFastButton",
                                 "RadialMenu",
                                 "ShowHintablesButton",
                                 "ItemTooltipContainer",
                                 "WinDialog",
                                 "GameMenuDialog",
                                 "MessageBox"};
    for (bool custom : {true, false})
    {
        SCOPED_TRACE(custom ? "free" : "story");
        Creator builder(TestSupport::LevelContext(), Builder::Maker(custom));
        EXPECT_TRUE(builder.GetScreen().IsLoaded());
        for (const char* name : names)
            EXPECT_NE(Find(builder, name), nullptr) << name;
        // The item tooltip's texts live in its tip.
        const TooltipExt* tooltip = builder.GetTooltip().GetWidget();
        ASSERT_NE(tooltip, nullptr);
        ASSERT_NE(tooltip->GetTipWidget(), nullptr);
        const ParentExt* tip = tooltip->GetTipWidget()->GetExt<ParentExt>();
        ASSERT_NE(tip, nullptr);
        for (const char* name : {"ItemTTHeader", "ItemTTBody"})
            EXPECT_NE(FindWidgetInList(tip->GetChildren(), name), nullptr) << name;
        EXPECT_NE(builder.ModeAs<Builder>()->GetWinDialog(), nullptr);
        EXPECT_NE(builder.GetScreen().GetGameMenu(), nullptr);
        EXPECT_EQ(builder.ModeAs<Builder>()->GetNewItemDialog() != nullptr, !custom);
        EXPECT_TRUE(builder.GetToolbar().IsListBound());
        // The message box binds to the dialogs file's layout.
        builder.GetScreen().ShowMessage("$01610");
        ASSERT_NE(builder.GetScreen().GetGUI().GetMessageBox(), nullptr);
        EXPECT_TRUE(builder.GetScreen().GetGUI().GetMessageBox()->IsOpen());
        // The win dialog's tuning comes from the dialogs file.
        float delay = 0.0f;
        EXPECT_TRUE(
            builder.GetScreen().GetGUI().GetLuaTable().GetFloat("CollectibleDelay", &delay));
    }
}

TEST_F(CreatorScreenTest, AToolbarItemDraggedIntoTheLevelIsPlacedAndPlayStartsTheRun)
{
    WriteLevel("cloud/custom levels/drag.vrk");
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    Use(builder);
    ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("Drag", "drag.vrk"), GameUtil::LD_User));
    Simulator* simulator = TestSupport::LevelSimulator();
    ASSERT_EQ(simulator->GetCurrentObjects().size(), 1u) << "the floor stays in the level";
    ListBoxExt* list = Find(builder, "ConveyerListBox")->GetExt<ListBoxExt>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    Tick(1.0f / 60.0f, 30); // past the level's fade-in
    const Vector2 item = CentreOf(list->GetItem(0));
    EXPECT_GT(item.y, EditControl::kBottomGroupTop + EditControl::kToolbarDropOffset)
        << "items sit below the drop line";

    // Press on the item, move into the level, release: the box is placed there and its slot
    // shows as taken.
    PressAndDrag(builder, item, Vector2(400.0f, 300.0f));
    ASSERT_NE(builder.Edits().GetCurrentAction(), nullptr) << "the press gave out a box";
    Send(builder, IET_ButtonUp, 400.0f, 300.0f);
    EXPECT_EQ(builder.Edits().GetCurrentAction(), nullptr);
    simulator->MergePendingObjects();
    const std::vector<Object*> level = simulator->GetCurrentObjects();
    ASSERT_EQ(level.size(), 2u);
    EXPECT_EQ(level[1]->GetName(), "box");
    EXPECT_EQ(level[1]->GetPosition(), Vector2F(Fixed(400), Fixed(300)));
    EXPECT_EQ(builder.GetToolbar().CountAvailable(), 0u);

    // Play by its button: the run starts, the toolbar and the play button hide, stop shows.
    ClickWidget(Find(builder, "PlayButton"));
    EXPECT_TRUE(simulator->IsSimulating());
    EXPECT_FALSE(builder.GetScreen().IsVisible("PlayButton") &&
                 builder.GetScreen().IsVisible("CreatorButtonsGroup"));
    EXPECT_TRUE(builder.GetScreen().IsVisible("StopButton"));
    EXPECT_TRUE(Find(builder, "ConveyerListBox")->IsHidden());
    // Stop fades out, then the level is back as it was built.
    ClickWidget(Find(builder, "StopButton"));
    Tick(1.0f / 60.0f, 30);
    EXPECT_FALSE(simulator->IsSimulating());
    EXPECT_TRUE(builder.GetScreen().IsVisible("PlayButton"));
    EXPECT_FALSE(Find(builder, "ConveyerListBox")->IsHidden());
    EXPECT_EQ(simulator->GetCurrentObjects()[1]->GetPosition(), Vector2F(Fixed(400), Fixed(300)));
}

// An object of the level whose blueprint has no level-editor extension is not locked: the
// Builder hands it out as a toolbar item, and a drag from the toolbar places it as any item.
TEST_F(CreatorScreenTest, AnObjectWithoutTheEditorExtensionBecomesAnItemThatIsPlaced)
{
    std::ifstream box(TestSupport::SourcePath("data/data_common/objects/box.lua"));
    std::string text((std::istreambuf_iterator<char>(box)), std::istreambuf_iterator<char>());
    const std::string extension = "LevelEditorExtension = { rotate_divisions = 0 },";
    ASSERT_NE(text.find(extension), std::string::npos);
    text.erase(text.find(extension), extension.size());
    std::ofstream(scratch + "/data/objects/bare_box.lua", std::ios::binary) << text;
    std::ofstream(scratch + "/cloud/custom levels/bare.vrk", std::ios::binary)
        << "Level = { Version = 1000, Properties = {}, Objects = {"
           "[1] = { blueprint = 'terrain_floor', Object = { id = 1, posx = 300, posy = 500 } }, "
           "[2] = { blueprint = 'bare_box', Object = { id = 2, posx = 600, posy = 300, "
           "Extensions = { LevelEditor = { locked = false } } } } } }";
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    Use(builder);
    ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("Bare", "bare.vrk"), GameUtil::LD_User));
    Simulator* simulator = TestSupport::LevelSimulator();
    ASSERT_EQ(simulator->GetCurrentObjects().size(), 1u) << "the floor stays in the level";
    ASSERT_EQ(builder.GetToolbar().GetItemCount(), 1u);
    EXPECT_EQ(builder.GetToolbar().GetItem(0)->blueprint, "bare_box");
    ListBoxExt* list = Find(builder, "ConveyerListBox")->GetExt<ListBoxExt>();
    Tick(1.0f / 60.0f, 30);
    const Vector2 item = CentreOf(list->GetItem(0));
    PressAndDrag(builder, item, Vector2(400.0f, 300.0f));
    Send(builder, IET_ButtonUp, 400.0f, 300.0f);
    simulator->MergePendingObjects();
    const std::vector<Object*> level = simulator->GetCurrentObjects();
    ASSERT_EQ(level.size(), 2u);
    EXPECT_EQ(level[1]->GetName(), "bare_box");
    EXPECT_EQ(level[1]->GetPosition(), Vector2F(Fixed(400), Fixed(300)));
    EXPECT_EQ(builder.GetToolbar().CountAvailable(), 0u);
}

TEST_F(CreatorScreenTest, EscapeOpensTheGameMenuAndSpeedButtonsSetTheSpeed)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    Use(builder);
    Tick(1.0f / 60.0f, 3);
    // The chosen speed's button shows its active picture, the others theirs at rest.
    const auto look = [&](const char* button)
    {
        const AnimExt* anim = Find(builder, button)->GetExt<AnimExt>();
        const Anim::Animation* shown = anim ? anim->GetAnimation() : nullptr;
        std::string path = shown ? shown->GetPath() : "(none)";
        std::transform(path.begin(), path.end(), path.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        return path.substr(path.rfind('/') + 1);
    };
    struct Case
    {
        const char* clicked;
        const char* slow;
        const char* medium;
        const char* fast;
    };
    const Case cases[] = {
        {"SpeedFastButton", "button_speed_slow.anim", "button_speed_medium.anim",
         "button_speed_fast_active.anim"},
        {"SpeedSlowButton", "button_speed_slow_active.anim", "button_speed_medium.anim",
         "button_speed_fast.anim"},
        {"SpeedMediumButton", "button_speed_slow.anim", "button_speed_medium_active.anim",
         "button_speed_fast.anim"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clicked);
        ClickWidget(Find(builder, c.clicked));
        EXPECT_EQ(look("SpeedSlowButton"), c.slow);
        EXPECT_EQ(look("SpeedMediumButton"), c.medium);
        EXPECT_EQ(look("SpeedFastButton"), c.fast);
    }

    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(builder.GetScreen().HasOpenModal());
    Tick(1.0f / 60.0f, 30);
    ASSERT_NE(builder.GetScreen().GetGameMenu(), nullptr);
    EXPECT_TRUE(builder.GetScreen().GetGameMenu()->IsOpen());
    EXPECT_FALSE(builder.GetScreen().IsVisible("MenuButton"));
    ClickWidget(Find(builder, "GameMenuReturn"));
    Tick(1.0f / 60.0f, 30);
    EXPECT_FALSE(builder.GetScreen().HasOpenModal());
    EXPECT_TRUE(builder.GetScreen().IsVisible("MenuButton"));
}

// Only a dialog that asks for it dims the music (a message leaves it be, the game menu dims it);
// closing the menu finds what the cursor rests on; closing the lost-hero dialog fades out from
// the dialog's own dimming.
TEST_F(CreatorScreenTest, DialogsDimTheMusicOnlyWhenAskedAndClosingThemLeavesNoJump)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    Use(builder);
    Tick(1.0f / 60.0f, 30);
    sound->volume = -300;
    builder.GetScreen().ShowMessage("$01610");
    ASSERT_TRUE(builder.GetScreen().GetGUI().GetTopModal());
    builder.Update();
    EXPECT_EQ(sound->volume, -300) << "a message keeps the music";
    builder.GetScreen().GetGUI().GetMessageBox()->Close(0);
    Tick(1.0f / 60.0f, 30);

    builder.GetScreen().OpenModal("VrikDeadDialog");
    builder.Play().OnVrikDeadDialogClosed();
    EXPECT_EQ(builder.GetScreen().GetGUI().GetFadeStartAlpha(), 90u)
        << "the fade starts from the dialog's own dimming";
    builder.Play().OnFadeOutDone(PlayControl::kFadeEndRun);
    Tick(1.0f / 60.0f, 30);

    builder.GetScreen().OpenCreatorMenu();
    Tick(1.0f / 60.0f, 30);
    builder.Update();
    EXPECT_EQ(sound->volume, -1500) << "the game menu asks for quiet";
    // The cursor comes to rest on the play button while the menu covers it.
    const Vector2 play = CentreOf(Find(builder, "PlayButton"));
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = int(play.x);
    e.motion.y = int(play.y);
    input->HandleSDLEvent(&e);
    Pump();
    EXPECT_NE(builder.GetScreen().GetGUI().GetHover(), Find(builder, "PlayButton"));
    builder.GetScreen().GetGameMenu()->Close(0);
    Tick(1.0f / 60.0f, 30);
    EXPECT_FALSE(builder.GetScreen().HasOpenModal());
    EXPECT_EQ(builder.GetScreen().GetGUI().GetHover(), Find(builder, "PlayButton"))
        << "closing the menu finds the hover again";
    builder.Update();
    EXPECT_EQ(sound->volume, -1450) << "then the music comes back";
}

// The menu button's badge shows its count while it is enabled and the count is above 0; the
// Creator's own badge (count 0) stays hidden, and the menu disables it while open.
TEST_F(CreatorScreenTest, TheMenuBadgeShowsOnlyACountWhileEnabled)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    Use(builder);
    Widget* widget = Find(builder, "MenuButtonBadge");
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(builder.GetScreen().GetMenuBadge().IsShown());
    EXPECT_TRUE(widget->IsHidden());
    CountBadge badge;
    badge.Bind(&builder.GetScreen().GetGUI(), "MenuButtonBadge", 2);
    EXPECT_TRUE(widget->IsHidden()) << "hidden until it is enabled";
    std::string text;
    for (char16_t c : widget->GetExt<TextExt>()->GetText())
        text += char(c);
    EXPECT_EQ(text, "2");
    badge.SetEnabled(true);
    EXPECT_FALSE(widget->IsHidden());
    badge.SetEnabled(false);
    EXPECT_TRUE(widget->IsHidden());
}

TEST_F(CreatorScreenTest, AStoryWinShowsTheWinDialogAndNextAsksForTheNextLevel)
{
    WriteLevel("levels/game/l1.vrk");
    WriteLevel("levels/game/l2.vrk");
    struct Progress : CreatorProgress
    {
        int completed = 0;
        int CompleteLevel(const std::string&, int, int64_t) override
        {
            ++completed;
            return 0;
        }
        bool IsNextLevelUnlocked(const std::string&) override { return true; }
    } progress;
    const int& completed = progress.completed;
    Creator builder(TestSupport::LevelContext(nullptr, &progress), Builder::Maker(false));
    Win(builder, "l1.vrk");
    EXPECT_EQ(completed, 1);
    ASSERT_TRUE(builder.ModeAs<Builder>()->IsWinDialogOpen());
    Tick(1.0f / 60.0f, 60);
    EXPECT_TRUE(builder.ModeAs<Builder>()->GetWinDialog()->IsOpen());
    builder.ModeAs<Builder>()->GetWinDialog()->Finish(WinDialog::kNext);
    Tick(1.0f / 60.0f, 60);
    EXPECT_FALSE(builder.ModeAs<Builder>()->IsWinDialogOpen());
    EXPECT_EQ(builder.ModeAs<Builder>()->GetPendingWinChoice(), Builder::kChoiceNextLevel);
}

// Next, clicked on the win dialog, fades the screen from the dialog's own dimming and then opens
// the next level; when the next level has no file the level just won is played again, and the
// log says why.
TEST_F(CreatorScreenTest, NextFadesFromTheWinDialogAndGoesOnOrPlaysTheLevelAgain)
{
    WriteLevel("levels/game/l1.vrk");
    WriteLevel("levels/game/l2.vrk");
    struct Progress : CreatorProgress
    {
        std::string nextFile;
        bool IsNextLevelUnlocked(const std::string&) override { return true; }
        bool FindNextLevel(const std::string&, Filepath::Path* next, std::string* hub) override
        {
            *next = Filepath::Path("L2", nextFile);
            *hub = "Forest";
            return true;
        }
    };
    const struct
    {
        const char* nextFile;
        const char* request;
    } cases[] = {{"l2.vrk", "level L2|l2.vrk 1"}, {"gone.vrk", "level L1|l1.vrk 1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nextFile);
        Progress progress;
        progress.nextFile = c.nextFile;
        flow.hub = "Forest";
        flow.requests.clear();
        Creator builder(TestSupport::LevelContext(nullptr, &progress, &flow),
                        Builder::Maker(false));
        Win(builder, "l1.vrk");
        ASSERT_TRUE(builder.ModeAs<Builder>()->IsWinDialogOpen());
        Tick(1.0f / 60.0f, 240); // the reveal runs its course
        ClickWidget(Find(builder, "WinDialogNextButton"));
        for (int i = 0; i < 120 && builder.ModeAs<Builder>()->IsWinDialogOpen(); ++i)
            Tick(1.0f / 60.0f);
        ASSERT_FALSE(builder.ModeAs<Builder>()->IsWinDialogOpen());
        ASSERT_EQ(builder.ModeAs<Builder>()->GetPendingWinChoice(), Builder::kChoiceNextLevel);
        EXPECT_EQ(builder.GetScreen().GetGUI().GetFadeStartAlpha(),
                  static_cast<uint32_t>(builder.GetScreen().GetDialogFadeAlpha("WinDialog")));
        EXPECT_LT(builder.GetScreen().GetGUI().GetFadeStartAlpha(), 255u);
        TestSupport::LogCapture log;
        for (int i = 0;
             i < 120 && builder.ModeAs<Builder>()->GetPendingWinChoice() != Builder::kChoiceNone;
             ++i)
        {
            Tick(1.0f / 60.0f);
            builder.Update();
        }
        EXPECT_EQ(flow.requests, std::vector<std::string>{c.request});
        EXPECT_EQ(log.Contains("the level after L1 has no file (gone.vrk); it is played again"),
                  std::string(c.nextFile) == "gone.vrk");
    }
}

// While playing, the clickable under the cursor lights up; the light goes when the cursor
// leaves it, and a won run clears it before the win dialog opens.
TEST_F(CreatorScreenTest, TheHoveredClickableLightsUpUntilTheCursorLeavesOrTheRunIsWon)
{
    std::ofstream(scratch + "/levels/game/hover.vrk", std::ios::binary)
        << "Level = { Version = 1000, Properties = {}, Objects = {"
           "[1] = { blueprint = 'terrain_floor', Object = { id = 1, posx = 300, posy = 620 } }, "
           "[2] = { blueprint = 'trapdoor', Object = { id = 2, posx = 700, posy = 400 } } "
           "} }";
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    Use(builder);
    ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("Hover", "hover.vrk"), GameUtil::LD_Game));
    Tick(1.0f / 60.0f, 30); // past the level's fade-in
    builder.Play().StartSimulation();
    Simulator* simulator = TestSupport::LevelSimulator();
    ASSERT_TRUE(simulator->IsSimulating());
    Object* door = simulator->GetObjectByID(2);
    ASSERT_NE(door, nullptr);

    Send(builder, IET_Motion, 700.0f, 400.0f);
    EXPECT_EQ(builder.GetHover().GetHoveredObject(), door);
    Send(builder, IET_Motion, 100.0f, 100.0f); // empty space
    EXPECT_EQ(builder.GetHover().GetHoveredObject(), nullptr);
    // A press keeps the object as the hovered one; its release lights it up again.
    Send(builder, IET_Motion, 700.0f, 400.0f);
    Send(builder, IET_ButtonDown, 700.0f, 400.0f);
    Send(builder, IET_ButtonUp, 700.0f, 400.0f);
    EXPECT_EQ(builder.GetHover().GetHoveredObject(), door);

    simulator->SetWinFlag();
    for (int i = 0; i < 20 && !builder.ModeAs<Builder>()->IsWinDialogOpen(); ++i)
        builder.Update();
    ASSERT_TRUE(builder.ModeAs<Builder>()->IsWinDialogOpen());
    EXPECT_EQ(builder.GetHover().GetHoveredObject(), nullptr) << "the won run let go of the hover";
}
} // namespace
