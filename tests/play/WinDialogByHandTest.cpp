// The win dialog in a player's and a level maker's hands, each variant won by playing a level
// through the game's own input: a story level (Map on its first click, Escape restarts), a
// workshop level with and without treats, and the editor's Play and Test runs, which offer
// Restart alone in the middle of the dialog.
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "creator/ui/LevelEditorDialogs.h"
#include "gui/GUIScreen.h"
#include "gui/ModalExt.h"
#include "gui/Widget.h"
#include "play/ByHandFixture.h"
#include "play/CreatorByHand.h"
#include "progress/GameUtil.h"
#include "screens/WinDialog.h"
#include "simulator/Simulator.h"
#include "support/ScreenTestSupport.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"
#include "world/World.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
namespace fs = std::filesystem;
using Play::ByHandFixture;
using Play::CreatorByHand;

const char* const kButtons[] = {"WinDialogMenuButton", "WinDialogRestartButton",
                                "WinDialogNextButton"};

// The buttons of the win dialog on show.
std::vector<std::string> ShownButtons(GUIScreen& gui)
{
    std::vector<std::string> shown;
    for (const char* name : kButtons)
        if (Play::Shown(&gui, name))
            shown.push_back(name);
    return shown;
}

// A point on a button's picture well away from its label: 60 units left of its middle.
Vector2 EdgeOf(GUIScreen& gui, const char* name)
{
    const Widget* button = gui.FindWidget(name);
    const Vector2 at = button->GetScreenPosition();
    return Vector2(at.x - 60.0f, at.y);
}

class StoryWinByHand : public ByHandFixture
{
protected:
    // Wins the first level by hand; the win pays the first item, whose news comes over the
    // win dialog and rests there.
    void WinToTheNews()
    {
        StartGame("Forest", "forest_01");
        if (IsSkipped() || HasFatalFailure())
            return;
        const Play::HandResult result = PlayIt();
        ASSERT_GT(result.wonAt, 0u);
        Creator* builder = game->GetBuilder();
        ASSERT_NE(builder, nullptr);
        GUIScreen& gui = builder->GetScreen().GetGUI();
        ASSERT_TRUE(game->RunUntil(
            [&] { return Play::Resting(gui, "UnlockItemDialog") && Play::Shown(&gui, "UnlockOk"); },
            kPasses));
        // Its items come in one by one; then OK takes it away.
        game->RunUntil([&] { return false; }, 90);
    }
    // Wins, and OK sends the news away (it slides off); false when the test cannot go on.
    bool WinAndReadTheNews()
    {
        WinToTheNews();
        if (IsSkipped() || HasFatalFailure())
            return false;
        game->Click(*Play::Shown(&game->GetBuilder()->GetScreen().GetGUI(), "UnlockOk"));
        return true;
    }
};

// Map takes the player to the hub's map on the first click, wherever on its picture it lands,
// once the news of the item has gone.
TEST_F(StoryWinByHand, MapLeavesOnItsFirstClick)
{
    if (!WinAndReadTheNews())
        return;
    GUIScreen& gui = game->GetBuilder()->GetScreen().GetGUI();
    ASSERT_TRUE(game->RunUntil([&] { return Play::Resting(gui, "WinDialog"); }, kPasses));
    EXPECT_EQ(ShownButtons(gui), (std::vector<std::string>{kButtons[0], kButtons[1], kButtons[2]}));
    game->Click(EdgeOf(gui, "WinDialogMenuButton"));
    EXPECT_TRUE(game->RunUntil(
        [&] { return game->GetWorld().GetState() == World::kPuzzleMap && game->Settle(1); },
        kPasses))
        << "one click on Map's picture left the level";
}

// Escape on the win dialog restarts the level: the dialog goes and the level is built again.
TEST_F(StoryWinByHand, EscapeRestarts)
{
    if (!WinAndReadTheNews())
        return;
    Creator* builder = game->GetBuilder();
    GUIScreen& gui = builder->GetScreen().GetGUI();
    ASSERT_TRUE(game->RunUntil(
        [&]
        {
            return Play::Resting(gui, "WinDialog") &&
                   builder->ModeAs<Builder>()->GetWinDialog()->GetStage() == WinDialog::kIdle;
        },
        kPasses));
    game->KeyDown(SDL_SCANCODE_ESCAPE);
    game->KeyUp(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(game->RunUntil(
        [&]
        {
            return !builder->ModeAs<Builder>()->IsWinDialogOpen() &&
                   !builder->GetSimulator().IsSimulating();
        },
        kPasses));
    EXPECT_EQ(game->GetBuilder(), builder) << "the same level, restarted";
    EXPECT_FALSE(gui.HasOpenModal());
}

class FreeWinByHand : public CreatorByHand
{
protected:
    // The first level's solution as a level of the player's own (the items in their places),
    // written under `folder` of the save folder; without its treats when asked.
    std::string Write(const std::string& folder, const std::string& name, bool treats)
    {
        std::ifstream in(TestSupport::SourcePath("tests/data/solutions/forest_01.vrk"));
        std::stringstream text;
        text << in.rdbuf();
        std::string level = text.str();
        // Without treats: neither the table that names them nor the treats themselves.
        for (const char* drop : {"    Collectibles = {", "blueprint = \"treat\""})
            for (size_t at; !treats && (at = level.find(drop)) != std::string::npos;)
            {
                const size_t start = level.rfind('\n', at) + 1;
                level.erase(start, level.find('\n', at) - start + 1);
            }
        const std::string path = AppData() + folder;
        fs::create_directories(path);
        std::ofstream(path + "/" + name + ".vrk") << level;
        return path;
    }
    // Plays the level on show to its win dialog with the Play button.
    void PlayToTheWin()
    {
        ClickButton("PlayButton");
        ASSERT_FALSE(HasFatalFailure());
        Creator* creator = Current();
        ASSERT_NE(creator, nullptr);
        ASSERT_TRUE(game->RunUntil([&] { return Gui().HasOpenModal(); }, kRunPasses))
            << "no win dialog";
        ASSERT_EQ(Gui().GetTopModal(), Gui().FindWidget("WinDialog"));
    }
    // The dialog rests: only Restart on show, in the middle of the dialog: in the row of the
    // buttons under the level's treats, or larger in the middle of a level without them.
    void ExpectRestartAlone(const std::string& shot, bool treats)
    {
        ASSERT_TRUE(game->RunUntil([&] { return Play::Resting(Gui(), "WinDialog"); }, kPasses));
        Rest(120);
        Shot(shot);
        EXPECT_EQ(ShownButtons(Gui()), std::vector<std::string>{kButtons[1]});
        const Widget* dialog = Gui().FindWidget("WinDialog");
        const Widget* restart = Gui().FindWidget("WinDialogRestartButton");
        EXPECT_EQ(restart->GetScreenPosition().x, dialog->GetScreenPosition().x);
        EXPECT_EQ(restart->GetPosition().y, treats ? 120.0f : 10.0f);
        const std::optional<ScreenTest::Rect> panel = ScreenTest::PictureRect(dialog);
        const std::optional<ScreenTest::Rect> button = ScreenTest::AnimationRect(restart);
        ASSERT_TRUE(panel && button);
        EXPECT_TRUE(ScreenTest::Inside(*button, *panel));
    }
    // Restart on its first click once the dialog rests: the run ends and the level is built
    // again. While it settles, the dialog has come down but still sways into place: a click
    // then is taken by no button (they wait for the dialog to rest), and the level stays won.
    void RestartByClick(bool whileSettling)
    {
        Creator* creator = Current();
        const Widget* dialog = Gui().FindWidget("WinDialog");
        const ModalExt* modal = dialog->GetExt<ModalExt>();
        const auto clickRestart = [&]
        {
            // Pressed where the button is drawn in this very frame.
            game->MoveTo(EdgeOf(Gui(), "WinDialogRestartButton"));
            game->Press();
            game->Pass();
            game->Release();
            game->Pass();
        };
        if (whileSettling)
        {
            const float rest = modal->GetTargetPosition().y;
            ASSERT_TRUE(game->RunUntil(
                [&] { return modal->IsOpening() && dialog->GetScreenPosition().y > rest - 12.0f; },
                kPasses))
                << "the dialog never swayed into place";
            clickRestart();
            game->Passes(kSlidePasses);
            ASSERT_TRUE(Play::Resting(Gui(), "WinDialog")) << "a click while it settled acted";
            ASSERT_TRUE(creator->GetSimulator().IsSimulating());
        }
        ASSERT_TRUE(game->RunUntil([&] { return Play::Resting(Gui(), "WinDialog"); }, kPasses));
        clickRestart();
        ASSERT_TRUE(game->RunUntil(
            [&] { return !Gui().HasOpenModal() && !creator->GetSimulator().IsSimulating(); },
            kPasses))
            << "one click on Restart's picture";
        EXPECT_EQ(Current(), creator);
    }
};

// A workshop level won offers Restart alone, in the middle (with treats and without), and a
// click on it restarts at once once the dialog rests (not while it still slides in).
TEST_F(FreeWinByHand, AWorkshopLevelOffersRestartInTheMiddle)
{
    if (!StartGame())
        return;
    for (const bool treats : {true, false})
    {
        SCOPED_TRACE(treats ? "with treats" : "without treats");
        const std::string name = treats ? "shared" : "bare";
        Write("workshop", name, treats);
        ASSERT_TRUE(OpenLevel("Workshop", name, GameUtil::LD_Workshop));
        PlayToTheWin();
        ASSERT_FALSE(HasFatalFailure());
        if (treats)
            RestartByClick(true);
        else
        {
            ExpectRestartAlone("win_workshop_no_treats", false);
            RestartByClick(false);
        }
        ASSERT_FALSE(HasFatalFailure());
        PlayToTheWin();
        ASSERT_FALSE(HasFatalFailure());
        ExpectRestartAlone(treats ? "win_workshop" : "win_workshop_no_treats_again", treats);
        RestartByClick(false);
    }
}

// The editor's own run (Play) and its test run (Test, in the Builder) each end in a win dialog
// with Restart alone in the middle: Restart goes back to building the level; Escape does too.
TEST_F(FreeWinByHand, TheEditorsPlayAndTestWinsOfferRestart)
{
    if (!StartGame())
        return;
    Write("store/cloud/custom levels", "made", true);
    ASSERT_TRUE(OpenEditor("made"));
    ASSERT_NE(Editor(), nullptr);
    PlayToTheWin();
    ASSERT_FALSE(HasFatalFailure());
    ExpectRestartAlone("win_editor_play", true);
    RestartByClick(false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(Editor(), nullptr) << "back to building in the editor";
    // Test: the level plays in the Builder, as its player will meet it.
    ClickButton("TestButton");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(
        game->RunUntil([&] { return game->GetBuilder() != nullptr && game->Settle(1); }, kPasses));
    Gui().CloseAllModals();
    Rest();
    PlayToTheWin();
    ASSERT_FALSE(HasFatalFailure());
    ExpectRestartAlone("win_editor_test", true);
    Creator* builder = Current();
    game->KeyDown(SDL_SCANCODE_ESCAPE);
    game->KeyUp(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(game->RunUntil(
        [&] { return !Gui().HasOpenModal() && !builder->GetSimulator().IsSimulating(); }, kPasses))
        << "Escape restarts the test run";
}
} // namespace
