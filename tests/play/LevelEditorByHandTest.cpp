// The level editor in a maker's hands, in the whole game: items dragged from the toolbar (the
// wheel bringing them into view), Play and Test pressed, the win dialog's buttons clicked, the
// level saved with Control+S; then the saved file as the headless runner and the workshop see
// it.
#include "creator/LevelEditor.h"
#include "creator/ui/Toolbar.h"
#include "gui/GUIScreen.h"
#include "gui/ParentExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "play/GameSession.h"
#include "play/LevelByHand.h"
#include "progress/VrikWorkshop.h"
#include "screens/MainMenu.h"
#include "screens/PuzzleMap.h"
#include "screens/ScreenHelpers.h"
#include "simulator/Simulator.h"
#include "support/GameTestPlayer.h"
#include "support/TestSupport.h"
#include "world/World.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>

namespace
{
namespace fs = std::filesystem;
using Play::Shown;

// Passes a dialog takes to come up or go, and a run to be won.
constexpr int kDialogPasses = 300;
constexpr int kRunPasses = 3000;

class LevelEditorByHand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
        m_root = TestSupport::MakeScratchDir(
            std::string("editor-by-hand-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        game.emplace(m_root + "/save", std::initializer_list<const char*>{"-nometrics"});
        ASSERT_TRUE(game->Settle()) << "the main menu never came";
    }
    void TearDown() override { game.reset(); }

    LevelEditor* Editor() const
    {
        World& world = game->GetWorld();
        return world.GetState() == World::kCreator ? dynamic_cast<LevelEditor*>(world.GetCreator())
                                                   : nullptr;
    }
    GUIScreen& Screen() const { return Editor()->GetScreen().GetGUI(); }

    // The way a maker makes a level: Editor on the main menu, the level map's New level, the
    // level's name typed into the name dialog, the new level's tile; the editor's help box
    // closed by its button.
    void OpenEditor(const std::string& name)
    {
        m_name = name;
        World& world = game->GetWorld();
        ASSERT_NE(world.GetMainMenu(), nullptr);
        ClickWhenShown(world.GetMainMenu()->GetScreen(), "EditorButton");
        // The menu fades out before it asks for the map.
        ASSERT_TRUE(
            game->RunUntil([&] { return world.GetState() == World::kPuzzleMap; }, kDialogPasses));
        ASSERT_TRUE(game->Settle());
        GUIScreen& map = world.GetPuzzleMap()->GetScreen();
        Widget* newLevel = nullptr;
        ASSERT_TRUE(game->RunUntil(
            [&]
            {
                Widget* tile = map.FindWidget("LevelMapNewItem");
                newLevel = tile ? FindNamedChild(tile, "NewButton") : nullptr;
                return newLevel && !newLevel->IsHidden();
            },
            kDialogPasses))
            << "no New level tile";
        Rest();
        game->Click(newLevel->GetScreenPosition());
        ClickWhenShown(map, "SaveAsEditBox");
        game->Type(name);
        ClickWhenShown(map, "SaveAsAcceptButton");
        ClickWhenShown(map, name.c_str());
        ASSERT_TRUE(
            game->RunUntil([&] { return world.GetState() == World::kCreator; }, kDialogPasses));
        ASSERT_TRUE(game->Settle());
        ASSERT_NE(Editor(), nullptr) << "the level's tile did not open the editor";
        ClickWhenShown(Screen(), "LevelEditorHelpBoxCloseButton");
        ASSERT_TRUE(
            game->RunUntil([&] { return !Editor()->GetScreen().HasOpenModal(); }, kDialogPasses));
    }

    // Passes while screens fade and dialogs slide in.
    void Rest()
    {
        for (int pass = 0; pass < 60; ++pass)
            game->Pass();
    }

    void ClickWhenShown(GUIScreen& screen, const char* name)
    {
        ASSERT_TRUE(game->RunUntil([&] { return Shown(&screen, name).has_value(); }, kDialogPasses))
            << name << " never came";
        Rest();
        game->Click(*Shown(&screen, name));
    }

    // The screen has faded in and no dialog is sliding.
    bool Rested() { return true; }

    // The toolbar's slot of the blueprint, brought into view with the wheel.
    std::optional<Vector2> Slot(const std::string& blueprint)
    {
        Toolbar& toolbar = Editor()->GetToolbar();
        int index = -1;
        for (unsigned i = 0; i < toolbar.GetItemCount(); ++i)
            if (toolbar.GetItem(int(i))->blueprint == blueprint)
                index = int(i);
        Widget* list = Screen().FindWidget(Creator::kToolbarList);
        const ParentExt* items = list ? list->GetExt<ParentExt>() : nullptr;
        if (index < 0 || !items || size_t(index) >= items->GetChildren().size())
            return std::nullopt;
        const Widget* slot = items->GetChildren()[size_t(index)].get();
        game->MoveTo(Vector2(512.0f, 728.0f));
        game->Pass();
        for (int turn = 0; turn < 80; ++turn)
        {
            const Vector2 at = slot->GetScreenPosition();
            if (!slot->IsHidden() && at.x > 40.0f && at.x < 984.0f)
                return at;
            game->Wheel(at.x < 512.0f ? 1 : -1);
            // Each notch glides the list one item on.
            for (int pass = 0; pass < 20; ++pass)
                game->Pass();
        }
        return std::nullopt;
    }

    // Drags the catalogue's item into the level; the object it became.
    Object* Take(const std::string& blueprint, const Vector2& at)
    {
        const std::optional<Vector2> slot = Slot(blueprint);
        if (!slot)
        {
            ADD_FAILURE() << "no toolbar slot shows " << blueprint;
            return nullptr;
        }
        std::set<Object*> before;
        for (Object* object : Editor()->GetSimulator().GetCurrentObjects())
            before.insert(object);
        game->Drag(*slot, at);
        for (int pass = 0; pass < 20; ++pass)
            game->Pass();
        for (Object* object : Editor()->GetSimulator().GetCurrentObjects())
            if (!before.count(object) && object->GetName() == blueprint)
                return object;
        ADD_FAILURE() << blueprint << " dragged to (" << at.x << ", " << at.y
                      << ") did not stay in the level";
        return nullptr;
    }

    void Tap(SDL_Scancode key)
    {
        game->KeyDown(key);
        game->Pass();
        game->KeyUp(key);
        game->Pass();
    }

    // Space starts a run; true once the win dialog is up and resting.
    bool PlayToTheWin()
    {
        Tap(SDL_SCANCODE_SPACE);
        if (!Editor()->GetSimulator().IsSimulating())
        {
            ADD_FAILURE() << "Space did not start the run";
            return false;
        }
        if (!game->RunUntil([&] { return Shown(&Screen(), "WinDialogRestartButton").has_value(); },
                            kRunPasses))
        {
            ADD_FAILURE() << "the run was not won";
            return false;
        }
        return true;
    }

    void ClickButton(const char* name) { ClickWhenShown(Screen(), name); }

    // Ground under the new level's hero and on to a goal: a level its hero wins by walking.
    void MakeWinnableLevel(const std::string& name)
    {
        OpenEditor(name);
        ASSERT_FALSE(HasFatalFailure());
        for (const float x : {200.0f, 520.0f, 840.0f})
            ASSERT_NE(Take("terrain_floor", Vector2(x, 620.0f)), nullptr);
        ASSERT_NE(Take("goal", Vector2(900.0f, 572.0f)), nullptr);
    }

    // Plays the level to its win and starts again with the win dialog's Restart.
    void WinAndRestart()
    {
        ASSERT_TRUE(PlayToTheWin());
        ClickButton("WinDialogRestartButton");
        ASSERT_TRUE(game->RunUntil(
            [&]
            {
                return !Editor()->GetSimulator().IsSimulating() &&
                       !Editor()->GetScreen().HasOpenModal() && !Screen().IsFadeActive();
            },
            kDialogPasses));
    }

    // The level file as saved in the custom levels' folder.
    std::string LevelFile() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(m_root + "/save"))
            if (entry.path().filename() == m_name + ".vrk" &&
                entry.path().string().find("custom levels") != std::string::npos)
                return entry.path().string();
        return std::string();
    }

    // The store's shared workshop folder under the save folder.
    std::string WorkshopFolder() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(m_root + "/save"))
            if (entry.is_directory() && entry.path().filename() == "items")
                return entry.path().parent_path().string();
        return std::string();
    }

    std::optional<Play::GameSession> game;
    std::string m_root;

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

    // A box behind the hero: the level changed after its run.
    ASSERT_NE(Take("box", Vector2(60.0f, 300.0f)), nullptr);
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
    ASSERT_TRUE(game->RunUntil([&] { return published; }, kDialogPasses));
    ASSERT_NE(id, 0u);
    const std::string shared = WorkshopFolder();
    ASSERT_FALSE(shared.empty());
    // One player at a time in this process.
    game.reset();

    std::string downloaded;
    {
        GameTest::TestPlayer other(m_root + "/other/", shared);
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
}
} // namespace
