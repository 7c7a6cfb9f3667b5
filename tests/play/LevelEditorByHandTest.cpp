// The level editor in a maker's hands, in the whole game: items dragged from the toolbar (the
// wheel bringing them into view), Play and Test pressed, the win dialog's buttons clicked, the
// level saved with Control+S; then the saved file as the headless runner and the workshop see
// it; and a level file that cannot be written on the way out, or no longer reads on the way into
// a test run.
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "creator/ui/Toolbar.h"
#include "extensions/LevelEditorExtension.h"
#include "gui/GUIScreen.h"
#include "gui/ParentExt.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "level/LevelDescription.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "play/CreatorByHand.h"
#include "play/LevelByHand.h"
#include "progress/VrikWorkshop.h"
#include "screens/ScreenHelpers.h"
#include "simulator/Simulator.h"
#include "support/GameTestPlayer.h"
#include "support/ScreenTestSupport.h"
#include "support/TestSupport.h"
#include "world/World.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Play::PositionText;

// The text a widget shows (plain ASCII is enough for the checks here).
std::string TextOf(const Widget* widget)
{
    const TextExt* text = widget ? widget->GetExt<TextExt>() : nullptr;
    std::string out;
    if (text)
        for (const char16_t c : text->GetText())
            out += c < 128 ? char(c) : '?';
    return out;
}

class LevelEditorByHand : public Play::CreatorByHand
{
protected:
    void SetUp() override { StartGame(); }

    // A new level made as a maker makes one: the main menu's Editor, the level map's New level,
    // the level's name typed into the name dialog, then the new level's tile.
    void MakeNewLevel(const std::string& name)
    {
        GUIScreen* map = EnterPuzzleMap("EditorButton");
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(game->RunUntil(
            [&]
            {
                Widget* tile = map->FindWidget("LevelMapNewItem");
                const Widget* button = tile ? FindNamedChild(tile, "NewButton") : nullptr;
                return button && !button->IsHidden();
            },
            kPasses))
            << "no New level tile";
        game->Passes(kSlidePasses);
        game->Click(
            FindNamedChild(map->FindWidget("LevelMapNewItem"), "NewButton")->GetScreenPosition());
        ClickWhenShown(*map, "SaveAsEditBox");
        game->Type(name);
        ClickWhenShown(*map, "SaveAsAcceptButton");
        OpenTile(*map, name);
    }

    // A level of the player's own as its maker reaches it again: its tile on the editor's level
    // map plays it, and the test run's Test button takes it into the editor.
    void OpenOwnLevel(const std::string& name)
    {
        GUIScreen* map = EnterPuzzleMap("EditorButton");
        ASSERT_NE(map, nullptr);
        m_name = name;
        ClickWhenShown(*map, name);
        ASSERT_TRUE(game->RunUntil([&] { return game->GetBuilder() != nullptr; }, kPasses));
        ASSERT_TRUE(game->Settle());
        ClickButton("TestButton");
        ASSERT_TRUE(game->RunUntil([&] { return Editor() != nullptr; }, kPasses))
            << "Test did not take the level into the editor";
        ASSERT_TRUE(game->Settle());
        CloseHelpBox();
    }

    // The level's tile opens a new level in the editor.
    void OpenTile(GUIScreen& map, const std::string& name)
    {
        m_name = name;
        ClickWhenShown(map, name);
        ASSERT_TRUE(game->RunUntil([&] { return Editor() != nullptr; }, kPasses));
        ASSERT_TRUE(game->Settle());
        CloseHelpBox();
    }

    // The editor's Test button, until the test run is up and at rest.
    void StartTestRun()
    {
        ClickButton("TestButton");
        ASSERT_TRUE(game->RunUntil(
            [&] { return game->GetBuilder() && !game->GetWorld().IsCreatorSwitchPending(); },
            kRunPasses))
            << "Test did not start the test run";
        ASSERT_TRUE(game->Settle());
    }

    // Passes until the World shows the puzzle map, no transition left; false when it never does.
    bool ReachesTheMap()
    {
        return game->RunUntil(
            [&]
            {
                return game->GetWorld().GetState() == World::kPuzzleMap &&
                       game->GetWorld().GetPendingTransition() == World::kNoTransition;
            },
            kPasses);
    }

    // The editor's help box, shown at a new player's first visit, closed by its button.
    void CloseHelpBox()
    {
        ClickButton("LevelEditorHelpBoxCloseButton");
        ASSERT_TRUE(game->RunUntil(
            [&] { return !Shown("LevelEditorHelpBoxCloseButton").has_value(); }, kPasses));
    }

    // Space starts a run; true once it is won (the win dialog is up).
    bool PlayToTheWin()
    {
        game->Tap(SDL_SCANCODE_SPACE);
        if (!Editor()->GetSimulator().IsSimulating())
        {
            ADD_FAILURE() << "Space did not start the run";
            return false;
        }
        if (!game->RunUntil([&] { return Shown("WinDialogRestartButton").has_value(); },
                            kRunPasses))
        {
            ADD_FAILURE() << "the run was not won";
            return false;
        }
        return true;
    }

    // Ground under the new level's hero and on to a goal, with a treat lying on the way: a
    // level its hero wins by walking, eating the treat.
    void MakeWinnableLevel(const std::string& name)
    {
        MakeNewLevel(name);
        ASSERT_FALSE(HasFatalFailure());
        for (const float x : {200.0f, 520.0f, 840.0f})
            ASSERT_NE(Lay("terrain_floor", Vector2(x, 620.0f)), nullptr);
        ASSERT_NE(Lay("goal", Vector2(900.0f, 572.0f)), nullptr);
        ASSERT_NE(Lay("treat", Vector2(520.0f, 588.0f)), nullptr);
    }

    // Plays the level to its win, the treat eaten on the way, and starts again with the win
    // dialog's Restart.
    void WinAndRestart()
    {
        ASSERT_TRUE(PlayToTheWin());
        EXPECT_EQ(Editor()->GetCollectibles().CountCollected(), 1) << "the treat was not eaten";
        ClickButton("WinDialogRestartButton");
        ASSERT_TRUE(game->RunUntil(
            [&]
            {
                return !Editor()->GetSimulator().IsSimulating() &&
                       !Editor()->GetScreen().HasOpenModal() && !Gui().IsFadeActive();
            },
            kPasses));
    }

    // The level file as saved in the custom levels' folder.
    std::string LevelFile() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(root + "/save"))
            if (entry.path().filename() == m_name + ".vrk" &&
                entry.path().string().find("custom levels") != std::string::npos)
                return entry.path().string();
        return std::string();
    }

    // The store's shared workshop folder under the save folder.
    std::string WorkshopFolder() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(root + "/save"))
            if (entry.is_directory() && entry.path().filename() == "items")
                return entry.path().parent_path().string();
        return std::string();
    }

    // The labels of the level properties' list of pictures or presets.
    std::vector<std::string> ListLabels() const
    {
        std::vector<std::string> labels;
        const Widget* list = Gui().FindWidget("ImageSelectListBox");
        const ParentExt* items = list ? list->GetExt<ParentExt>() : nullptr;
        if (items)
            for (const auto& item : items->GetChildren())
                labels.push_back(TextOf(item.get()));
        return labels;
    }

private:
    std::string m_name;
};

// A level made by hand and won by its own Play keeps that run when it is saved with Control+S
// after Restart, also when it was saved before the run; the headless runner wins the saved file
// with the run it kept. An edit after the run makes the run stale: the next save leaves it out,
// until a new run is played.
TEST_F(LevelEditorByHand, ASavedLevelKeepsTheRunItWon)
{
    MakeWinnableLevel("made");
    ASSERT_FALSE(HasFatalFailure());
    game->Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_S);
    ASSERT_FALSE(Editor()->GetHistory().IsDirty());
    const std::string file = LevelFile();
    ASSERT_FALSE(file.empty());

    WinAndRestart();
    ASSERT_FALSE(HasFatalFailure());
    game->Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_S);
    Play::RunnerResult replay = Play::RunReplay(file, file);
    EXPECT_TRUE(replay.ran);
    EXPECT_TRUE(replay.won) << "the saved level did not win with the run it kept";
    EXPECT_EQ(replay.treats, 1);

    // A box behind the hero: the level changed after its run.
    ASSERT_NE(Lay("box", Vector2(60.0f, 300.0f)), nullptr);
    game->Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_S);
    replay = Play::RunReplay(file, file);
    EXPECT_FALSE(replay.ran) << "a run of the level before the change was kept";

    WinAndRestart();
    ASSERT_FALSE(HasFatalFailure());
    game->Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_S);
    replay = Play::RunReplay(file, file);
    EXPECT_TRUE(replay.won) << "the new run was not kept";

    // Undo takes the box out again: the run was played with it.
    ClickButton("UndoButton");
    game->Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_S);
    replay = Play::RunReplay(file, file);
    EXPECT_FALSE(replay.ran) << "a run of the level before the undo was kept";
}

// The level published to the workshop from the player's levels, as the level map's publish button
// does, is downloaded by another player's sync; the downloaded file wins with the run its maker
// kept.
TEST_F(LevelEditorByHand, AWorkshopDownloadWinsWithTheKeptRun)
{
    MakeWinnableLevel("shared");
    ASSERT_FALSE(HasFatalFailure());
    WinAndRestart();
    ASSERT_FALSE(HasFatalFailure());
    game->Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_S);
    const std::vector<uint8_t> saved = GameTest::ReadFileBytes(LevelFile());
    ASSERT_FALSE(saved.empty());

    VrikWorkshop publisher;
    PublishedFileId id = 0;
    bool published = false;
    publisher.PublishNew(Filepath::Path("shared", "shared.vrk"),
                         [&](PublishedFileId result)
                         {
                             id = result;
                             published = true;
                         });
    ASSERT_TRUE(game->RunUntil([&] { return published; }, kPasses));
    ASSERT_NE(id, 0u);
    const std::string shared = WorkshopFolder();
    ASSERT_FALSE(shared.empty());
    // One player at a time in this process.
    game.reset();

    std::string downloaded;
    {
        GameTest::TestPlayer other(root + "/other/", shared);
        int32_t subscribed = -1;
        other.Store()->GetWorkshop()->SubscribePublishedFile(
            id, [&](const SubscriptionResult* r, bool) { subscribed = r ? r->result : -1; });
        ASSERT_TRUE(other.Pump([&] { return subscribed != -1; }));
        ASSERT_EQ(subscribed, kStoreOK);
        VrikWorkshop sync(other.Store(), [&other](int kind) { return other.Library(kind); });
        bool synced = false;
        sync.SyncSubscriptions([&](PublishedFileId) { synced = true; });
        ASSERT_TRUE(other.Pump([&] { return synced; }));
        downloaded = other.root + "workshop/" + std::to_string(id) + ".vrk";
    }
    EXPECT_EQ(GameTest::ReadFileBytes(downloaded), saved);
    const Play::RunnerResult replay = Play::RunReplay(downloaded, downloaded);
    EXPECT_TRUE(replay.won) << "the downloaded level did not win with its run";
    EXPECT_EQ(replay.treats, 1);
}

// The hero dragged onto the toolbar is refused there (its X mark shows while it is over it) and,
// let go, slides back into the level: it never becomes a toolbar item. A click on it then opens
// its ring, and Test plays the level with it.
TEST_F(LevelEditorByHand, TheHeroDraggedOntoTheToolbarComesBack)
{
    MakeNewLevel("hero");
    ASSERT_FALSE(HasFatalFailure());
    Object* hero = Editor()->GetCurrentHero();
    ASSERT_NE(hero, nullptr);
    const Vector2 start = hero->GetPosition().ToFloats();
    HoldAndMove(start, Vector2(500.0f, 728.0f), 20);
    EXPECT_NE(hero->GetBlockedMark(), 0) << "the hero over the toolbar is not refused";
    game->Release();
    game->Pass();
    const auto* editor = hero->GetExtension<LevelEditorExtension>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(game->RunUntil([&] { return !editor->IsSliding(); }, kPasses));
    Shot("editor_hero_back");
    ASSERT_EQ(Editor()->GetCurrentHero(), hero) << "the hero left the level";
    EXPECT_FALSE(Editor()->Edits().IsAnyObjectOverToolbar({hero}))
        << "the hero stays over the toolbar";
    Toolbar& items = Editor()->GetToolbar();
    for (unsigned i = 0; i < items.GetItemCount(); ++i)
        EXPECT_EQ(items.GetItem(int(i))->blueprint.rfind("vrik", 0), std::string::npos)
            << "the toolbar holds " << items.GetItem(int(i))->blueprint;

    game->Click(hero->GetPosition().ToFloats());
    EXPECT_TRUE(game->RunUntil([&] { return Shown("RadialMenu").has_value(); }, kPasses))
        << "a click on the hero did not open its ring";
    game->Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_S);
    StartTestRun();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(game->GetBuilder()->GetCurrentHero(), nullptr) << "the test run has no hero";
}

// However the hero is let go by the toolbar it ends in the level wholly above the toolbar's top
// edge, where the maker sees all of it: dragged onto the toolbar, with left Shift held there
// (which keeps other items over the toolbar), let go with its feet behind the toolbar's edge
// and its middle above it, or nudged down towards the toolbar with the arrow key.
TEST_F(LevelEditorByHand, TheHeroEndsWhollyAboveTheToolbar)
{
    MakeNewLevel("edge");
    ASSERT_FALSE(HasFatalFailure());
    Object* hero = Editor()->GetCurrentHero();
    ASSERT_NE(hero, nullptr);
    const auto* editor = hero->GetExtension<LevelEditorExtension>();
    ASSERT_NE(editor, nullptr);
    const float edge = EditControl::kBottomGroupTop + EditControl::kToolbarDropOffset;
    // No solid pixel of the hero's shape lies at or below the toolbar's top edge.
    const auto whollyAbove = [&]
    {
        const Vector2F from(Fixed(-1000), Fixed(int(edge)));
        const Vector2F to(Fixed(2024), Fixed(1768));
        return !hero->GetModel()->IsBoxSolid(from, to);
    };
    const auto settle = [&]
    { EXPECT_TRUE(game->RunUntil([&] { return !editor->IsSliding(); }, kPasses)); };
    struct Case
    {
        const char* how;
        float y;    // where the hand lets go
        bool shift; // left Shift held over the drop
    };
    const Case cases[] = {{"onto the toolbar", 728.0f, false},
                          {"onto the toolbar, Shift held", 728.0f, true},
                          {"its feet behind the edge", edge - 12.0f, false},
                          {"its feet behind the edge, Shift held", edge - 12.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        const Vector2 start = hero->GetPosition().ToFloats();
        if (c.shift)
            game->KeyDown(SDL_SCANCODE_LSHIFT);
        game->Drag(start, Vector2(500.0f, c.y));
        if (c.shift)
            game->KeyUp(SDL_SCANCODE_LSHIFT);
        settle();
        Shot(std::string("editor_hero_let_go_") + (c.shift ? "shift_" : "") +
             std::to_string(int(c.y)));
        ASSERT_EQ(Editor()->GetCurrentHero(), hero) << "the hero left the level";
        EXPECT_TRUE(whollyAbove()) << "the hero stands at " << PositionText(hero->GetPosition())
                                   << ", partly behind the toolbar";
        EXPECT_LT(hero->GetPosition().y.ToFloat(), edge) << "the hero was let go under the toolbar";
        // From the middle of the level again for the next case.
        game->Drag(hero->GetPosition().ToFloats(), Vector2(500.0f, 400.0f));
        settle();
    }

    // Nudged down from just above the edge: each press moves the hero down a unit while all of
    // it stays in view, and then no further.
    game->Drag(hero->GetPosition().ToFloats(), Vector2(500.0f, edge - 60.0f));
    settle();
    ASSERT_TRUE(whollyAbove());
    game->Click(hero->GetPosition().ToFloats());
    ASSERT_TRUE(Editor()->Edits().IsSelected(hero));
    const float before = hero->GetPosition().y.ToFloat();
    for (int press = 0; press < 60; ++press)
        game->Tap(SDL_SCANCODE_DOWN);
    settle();
    Shot("editor_hero_nudged_down");
    EXPECT_GT(hero->GetPosition().y.ToFloat(), before) << "the arrow key did not move the hero";
    EXPECT_TRUE(whollyAbove()) << "the hero was nudged to " << PositionText(hero->GetPosition())
                               << ", partly behind the toolbar";
}

// A level file without its hero (as the editor could save one before) opened from the level
// map: the editor puts the hero back at its start and says so; the level saved holds it again.
TEST_F(LevelEditorByHand, ALevelWithoutItsHeroGetsItBack)
{
    const std::vector<uint8_t> lost = GameTest::MakeLevelFile(L"lost", {}, true);
    std::string cloud;
    for (const auto& entry : fs::recursive_directory_iterator(root + "/save"))
        if (entry.is_directory() && entry.path().filename() == "cloud")
            cloud = entry.path().string();
    ASSERT_FALSE(cloud.empty());
    ASSERT_TRUE(GameTest::WriteFileBytes(cloud + "/custom levels/lost.vrk", lost));

    OpenOwnLevel("lost");
    ASSERT_FALSE(HasFatalFailure());
    Object* hero = Editor()->GetCurrentHero();
    ASSERT_NE(hero, nullptr) << "the level has no hero in the editor";
    EXPECT_EQ(hero->GetPosition().ToFloats(), Vector2(200.0f, 200.0f));
    EXPECT_TRUE(Editor()->GetHistory().IsDirty());
    ASSERT_TRUE(Shown("MessageBoxText")) << "the maker is not told";
    Rest(kSlidePasses);
    Shot("editor_hero_restored");
    EXPECT_NE(TextOf(Gui().FindWidget("MessageBoxText")).find("Vrik"), std::string::npos);
    ClickButton("MessageBoxOk");
    ASSERT_TRUE(game->RunUntil([&] { return !Editor()->GetScreen().HasOpenModal(); }, kPasses));

    game->Drag(Vector2(200.0f, 205.0f), Vector2(300.0f, 405.0f));
    game->Passes(30);
    game->Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_S);
    std::string text;
    LevelDescription saved;
    ASSERT_TRUE(ReadLevelFileText(Filepath::Path(LevelFile()), &text));
    ASSERT_TRUE(ParseLevelDescription(text, "lost", &saved));
    EXPECT_TRUE(saved.hasHeroes) << "the saved level has no hero";
}

// Test plays the level's file, so it never plays one it could not write or opens one it could
// not read: a level whose save fails (a directory stands where the file's temporary goes) is
// not tested, and the maker is told and stays in the editor; a file another hand replaced with
// garbage during the test run is kept as it is, and Test starts a new level in the editor and
// says why.
TEST_F(LevelEditorByHand, TestNeverPlaysALevelItCouldNotWriteNorOpensOneItCouldNotRead)
{
    MakeWinnableLevel("switched");
    ASSERT_FALSE(HasFatalFailure());
    const std::string file = LevelFile();
    ASSERT_FALSE(file.empty());
    const std::string blocked = file + ".vrik-tmp";
    fs::create_directories(blocked + "/held");
    ClickButton("TestButton");
    ASSERT_TRUE(game->RunUntil([&] { return Shown("MessageBoxText").has_value(); }, kPasses))
        << "the maker is not told";
    EXPECT_NE(TextOf(Gui().FindWidget("MessageBoxText")).find("could not be saved"),
              std::string::npos);
    Rest(kSlidePasses);
    Shot("editor_not_saved_for_test");
    EXPECT_NE(Editor(), nullptr) << "the level was tested";
    EXPECT_FALSE(game->GetWorld().IsCreatorSwitchPending());
    ClickButton("MessageBoxOk");
    ASSERT_TRUE(game->RunUntil([&] { return !Editor()->GetScreen().HasOpenModal(); }, kPasses));

    fs::remove_all(blocked);
    StartTestRun();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'l', 'e', 'v', 'e', 'l'};
    ASSERT_TRUE(GameTest::WriteFileBytes(file, garbage));
    ClickButton("TestButton");
    ASSERT_TRUE(game->RunUntil(
        [&] { return Editor() && !game->GetWorld().IsCreatorSwitchPending(); }, kRunPasses))
        << "Test did not go back to the editor";
    ASSERT_TRUE(game->RunUntil([&] { return Shown("MessageBoxText").has_value(); }, kPasses))
        << "the maker is not told";
    Rest(kSlidePasses);
    Shot("editor_unreadable_after_test");
    EXPECT_NE(TextOf(Gui().FindWidget("MessageBoxText")).find("cannot be opened"),
              std::string::npos);
    EXPECT_NE(Editor()->GetCurrentHero(), nullptr) << "no new level in the editor";
    EXPECT_EQ(Count("goal"), 0u) << "the editor holds the old level";
    std::string kept = TestSupport::ReadFileBytes(file);
    EXPECT_EQ(std::vector<uint8_t>(kept.begin(), kept.end()), garbage) << "the file was replaced";
}

// The file Test saved is read again for the test run; one another hand replaces with garbage
// between the save and the run is refused as its tile on the level map would refuse it: the maker
// reads why, nothing of it plays, the file is kept as it is, and OK goes back to the level map.
TEST_F(LevelEditorByHand, ATestRunOfAFileThatNoLongerReadsIsRefusedAsOpeningIt)
{
    MakeWinnableLevel("swapped");
    ASSERT_FALSE(HasFatalFailure());
    const std::string file = LevelFile();
    ASSERT_FALSE(file.empty());
    ClickButton("TestButton");
    ASSERT_TRUE(game->RunUntil([&] { return game->GetWorld().IsCreatorSwitchPending(); }, kPasses))
        << "Test did not save the level for its run";
    const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'l', 'e', 'v', 'e', 'l'};
    ASSERT_TRUE(GameTest::WriteFileBytes(file, garbage));
    ASSERT_TRUE(game->RunUntil(
        [&] { return game->GetBuilder() && !game->GetWorld().IsCreatorSwitchPending(); },
        kRunPasses))
        << "Test did not go to the test run";
    ASSERT_TRUE(game->RunUntil([&] { return Shown("MessageBoxText").has_value(); }, kPasses))
        << "the maker is not told";
    Rest(kSlidePasses);
    Shot("test_run_unreadable");
    EXPECT_EQ(TextOf(Gui().FindWidget("MessageBoxText")).rfind(ResolveText("$01404"), 0), 0u)
        << TextOf(Gui().FindWidget("MessageBoxText"));
    EXPECT_TRUE(game->GetBuilder()->Files().GetLevelFile().IsEmpty());
    EXPECT_EQ(Count("goal"), 0u) << "the test run holds the old level";
    EXPECT_EQ(Count("treat"), 0u);
    const std::string kept = TestSupport::ReadFileBytes(file);
    EXPECT_EQ(std::vector<uint8_t>(kept.begin(), kept.end()), garbage) << "the file was replaced";
    ClickButton("MessageBoxOk");
    ASSERT_TRUE(ReachesTheMap()) << "OK did not go back to the level map";
}

// Leaving the editor by its menu's Puzzle Map saves the level; a save that fails (a directory
// stands where the file's temporary goes) is told, and the level stays open with its changes,
// whether the menu came by its button or by Escape. Once the file can be written, leaving keeps
// the changes in the file. (The editor's win dialog offers Restart alone, no way out.)
TEST_F(LevelEditorByHand, ALevelThatCannotBeSavedOnLeavingStaysOpenWithItsChanges)
{
    MakeWinnableLevel("unleft");
    ASSERT_FALSE(HasFatalFailure());
    const std::string file = LevelFile();
    ASSERT_FALSE(file.empty());
    const std::string before = TestSupport::ReadFileBytes(file);
    const std::string blocked = file + ".vrik-tmp";
    fs::create_directories(blocked + "/held");
    struct Way
    {
        const char* what;
        std::function<void()> openMenu;
    };
    const Way ways[] = {
        {"the menu button", [&] { ClickButton("MenuButton"); }},
        {"Escape", [&] { game->Tap(SDL_SCANCODE_ESCAPE); }},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.what);
        way.openMenu();
        ClickWhenShown(Gui(), "GameMenuPuzzleMap");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(game->RunUntil([&] { return Shown("MessageBoxText").has_value(); }, kPasses))
            << "the maker is not told";
        Rest(kSlidePasses);
        Shot("leave_not_saved");
        std::string told = TextOf(Gui().FindWidget("MessageBoxText"));
        std::replace(told.begin(), told.end(), '\n', ' ');
        EXPECT_EQ(told, ResolveText("$1689"));
        ASSERT_NE(Editor(), nullptr) << "the editor was left";
        EXPECT_EQ(game->GetWorld().GetPendingTransition(), World::kNoTransition);
        EXPECT_EQ(Count("goal"), 1u);
        EXPECT_EQ(Count("treat"), 1u);
        EXPECT_TRUE(Editor()->GetHistory().IsDirty()) << "the changes count as saved";
        EXPECT_EQ(TestSupport::ReadFileBytes(file), before) << "the file changed";
        ClickButton("MessageBoxOk");
        ClickWhenShown(Gui(), "GameMenuReturn");
        ASSERT_TRUE(game->RunUntil(
            [&] { return !Editor()->GetScreen().HasOpenModal() && !Gui().IsFadeActive(); },
            kPasses));
    }
    fs::remove_all(blocked);
    ClickButton("MenuButton");
    ClickWhenShown(Gui(), "GameMenuPuzzleMap");
    ASSERT_TRUE(ReachesTheMap()) << "the editor was not left";
    std::string text;
    LevelDescription saved;
    ASSERT_TRUE(ReadLevelFileText(Filepath::Path(file), &text));
    ASSERT_TRUE(ParseLevelDescription(text, "unleft", &saved));
    const auto laid = [&saved](const char* blueprint)
    {
        return std::count_if(saved.objects.begin(), saved.objects.end(),
                             [&](const LevelObjectEntry& entry)
                             { return entry.blueprint == blueprint; });
    };
    EXPECT_EQ(laid("goal"), 1) << "the goal was lost";
    EXPECT_EQ(laid("treat"), 1) << "the treat was lost";
}

// A box left over the toolbar (dropped there with left Shift held), then clicked, slides back
// onto the toolbar and goes into it as a step of the history, which keeps it: undoing the steps
// that name it finds it alive, one step at a time.
TEST_F(LevelEditorByHand, AnItemThatSlidesIntoTheToolbarComesBackWithUndo)
{
    MakeNewLevel("box");
    ASSERT_FALSE(HasFatalFailure());
    Object* box = Lay("box", Vector2(500.0f, 400.0f));
    ASSERT_NE(box, nullptr);
    game->KeyDown(SDL_SCANCODE_LSHIFT);
    game->Drag(Vector2(500.0f, 400.0f), Vector2(500.0f, 700.0f));
    game->KeyUp(SDL_SCANCODE_LSHIFT);
    game->Pass();
    ASSERT_TRUE(Editor()->Edits().IsAnyObjectOverToolbar({box}))
        << "Shift let the box go into the toolbar";
    const size_t steps = Editor()->GetHistory().Size();

    game->Click(Vector2(500.0f, 700.0f));
    ASSERT_TRUE(game->RunUntil(
        [&]
        {
            const auto& level = Editor()->GetSimulator().GetCurrentObjects();
            return std::find(level.begin(), level.end(), box) == level.end();
        },
        kPasses))
        << "the box did not go into the toolbar";
    EXPECT_EQ(Editor()->GetHistory().Size(), steps + 1) << "the return is no step of the history";
    EXPECT_TRUE(Editor()->Edits().GetSelection().empty());

    // The first undo takes back the return alone: the box lies over the toolbar again, where
    // Shift left it; the next takes back that drop, and the last takes the box out of the level.
    const ObjectHandle alive = box->GetHandle();
    ClickButton("UndoButton");
    ASSERT_NE(alive.Get(), nullptr);
    const auto& level = Editor()->GetSimulator().GetCurrentObjects();
    EXPECT_NE(std::find(level.begin(), level.end(), box), level.end()) << "Undo did not bring it";
    EXPECT_EQ(box->GetPosition().ToFloats(), Vector2(500.0f, 700.0f))
        << "one undo took back more than the return";
    EXPECT_EQ(Editor()->GetHistory().Size(), steps);
    game->Passes(30);
    EXPECT_NE(std::find(level.begin(), level.end(), box), level.end())
        << "the box given back went into the toolbar again by itself";
    ClickButton("UndoButton");
    ASSERT_NE(alive.Get(), nullptr);
    EXPECT_EQ(box->GetPosition().ToFloats(), Vector2(500.0f, 400.0f));
    EXPECT_EQ(Editor()->GetHistory().Size(), steps - 1);
    ClickButton("UndoButton");
    EXPECT_EQ(alive.Get(), nullptr);
    EXPECT_TRUE(Editor()->GetHistory().Empty());
}

// While the level runs (Play), the editor's buttons are away, Undo with them: a click where Undo
// stands takes back nothing of the level under the run, and Undo comes back with Stop.
TEST_F(LevelEditorByHand, UndoIsAwayWhileTheLevelRuns)
{
    MakeWinnableLevel("running");
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<Vector2> undo = Shown("UndoButton");
    ASSERT_TRUE(undo) << "no Undo while building";
    const size_t steps = Editor()->GetHistory().Size();
    ASSERT_GT(steps, 0u);
    const size_t objects = Editor()->GetSimulator().GetCurrentObjects().size();

    game->Tap(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(Editor()->GetSimulator().IsSimulating());
    Rest(kSlidePasses);
    Shot("editor_running");
    EXPECT_FALSE(Shown("UndoButton")) << "Undo is on show while the level runs";
    game->Click(*undo);
    game->Passes(30);
    EXPECT_EQ(Editor()->GetHistory().Size(), steps) << "a step was undone under the run";
    EXPECT_TRUE(Editor()->GetSimulator().IsSimulating());

    ClickButton("StopButton");
    ASSERT_TRUE(game->RunUntil(
        [&]
        {
            return !Editor()->GetSimulator().IsSimulating() && !Gui().IsFadeActive() &&
                   Shown("UndoButton").has_value();
        },
        kPasses))
        << "Undo did not come back with Stop";
    EXPECT_EQ(Editor()->GetSimulator().GetCurrentObjects().size(), objects)
        << "the level built is not the level that ran";
}

// The level's properties through their buttons: the background list names its pictures (a
// picture of no theme by its own name, never its file's), and an ambience chosen from its list
// shows on the level at once and stays when it is accepted.
TEST_F(LevelEditorByHand, TheLevelPropertiesShowTheirNamesAndTheAmbience)
{
    MakeWinnableLevel("ambience");
    ASSERT_FALSE(HasFatalFailure());
    ClickButton("PropertiesButton");
    ClickButton("LevelPropertiesBackgroundButton");
    ASSERT_TRUE(game->RunUntil([&] { return !ListLabels().empty(); }, kPasses));
    Rest(kSlidePasses);
    Shot("editor_background_list");
    const std::vector<std::string> backgrounds = ListLabels();
    EXPECT_NE(std::find(backgrounds.begin(), backgrounds.end(), "Night"), backgrounds.end());
    for (const std::string& label : backgrounds)
        EXPECT_EQ(label.find('_'), std::string::npos) << "a file's name is listed: " << label;
    ClickButton("CancelImageSelectButton");
    ClickButton("LevelPropertiesAmbientButton");
    ASSERT_TRUE(game->RunUntil([&] { return !ListLabels().empty(); }, kPasses));
    Rest(kSlidePasses);
    Shot("editor_ambience_list");
    // The list stands clear of the editor's second row of buttons.
    const std::optional<ScreenTest::Rect> panel =
        ScreenTest::PictureRect(Gui().FindWidget("ImageSelectDialog"));
    ASSERT_TRUE(panel.has_value());
    for (const char* name : {"PropertiesButton", "HelpButton", "SaveButton", "SelectAllButton",
                             "CopyButton", "PasteButton", "UndoButton"})
    {
        const std::optional<ScreenTest::Rect> button =
            ScreenTest::AnimationRect(Gui().FindWidget(name));
        ASSERT_TRUE(button.has_value()) << name;
        EXPECT_GE(panel->top, button->bottom) << name << " under the list";
    }
    const std::vector<std::string> presets = ListLabels();
    EXPECT_NE(std::find(presets.begin(), presets.end(), "Drifting Clouds"), presets.end());
    ClickButton("clouds_drift");
    Simulator& level = Editor()->GetSimulator();
    EXPECT_EQ(level.GetAmbientPreset(), "clouds_drift.amb");
    EXPECT_EQ(level.GetBackgroundImages().size(), 2u) << "the preview shows no clouds";
    ClickButton("AcceptImageSelectButton");
    ASSERT_TRUE(game->RunUntil([&] { return !Editor()->GetScreen().HasOpenModal(); }, kPasses));
    Rest(kSlidePasses);
    Shot("editor_ambience");
    EXPECT_EQ(level.GetBackgroundImages().size(), 2u);
    // A run moves the clouds along.
    const float start = level.GetBackgroundImages()[0].offset[0];
    game->Tap(SDL_SCANCODE_SPACE);
    game->Passes(60);
    Shot("editor_ambience_running");
    EXPECT_NE(level.GetBackgroundImages()[0].offset[0], start);
}
} // namespace
