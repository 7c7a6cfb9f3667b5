// A level won twice by hand: the first win pays for an item and shows it in the new-item box;
// the second win, in the same run and after a restart of the game, shows it no more.
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "gui/ModalDialog.h"
#include "play/ByHandFixture.h"
#include "screens/UnlockItemDialog.h"
#include "screens/WinDialog.h"
#include "world/World.h"

#include <gtest/gtest.h>

namespace
{
using Play::ByHandFixture;

class WinAgain : public ByHandFixture
{
protected:
    // Passes while the win dialog counts the treats into the chest; each new-item box that opens
    // is counted and closed with its OK, as a player does. Ends once the dialog waits for a
    // button, or (`untilBox`) as soon as a box is up.
    int RevealWin(bool untilBox = false)
    {
        int boxes = 0;
        const bool idle = game->RunUntil(
            [&]
            {
                Creator* builder = game->GetBuilder();
                WinDialog* win = builder ? builder->ModeAs<Builder>()->GetWinDialog() : nullptr;
                if (!win)
                    return true;
                UnlockItemDialog* box = win->GetUnlockItemDialog();
                if (box && box->IsOpen() && !box->IsOpening())
                {
                    ++boxes;
                    if (untilBox)
                        return true;
                    if (const auto ok = Play::Shown(&builder->GetScreen().GetGUI(), "UnlockOk"))
                        game->Click(*ok);
                    game->RunUntil([&] { return !box->IsOpen(); }, 600);
                }
                return win->GetStage() == WinDialog::kIdle && !(box && box->IsOpen());
            },
            3000);
        EXPECT_TRUE(idle) << "the win dialog never came to rest";
        return boxes;
    }
};

TEST_F(WinAgain, TheNewItemBoxShowsOnlyForTheWinThatPaysForIt)
{
    StartGame("Forest", "forest_01");
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_GT(PlayIt().wonAt, 0u);
    EXPECT_EQ(RevealWin(), 1) << "the first win pays for the balloons and shows them";

    // Again in the same run.
    ASSERT_GT(PlayIt().wonAt, 0u);
    EXPECT_EQ(RevealWin(), 0) << "the balloons were shown already";

    // And after the game was closed and started again on the same saves.
    RestartGame();
    ASSERT_GT(PlayIt().wonAt, 0u);
    EXPECT_EQ(RevealWin(), 0) << "the balloons were shown already, before the restart";
}

// The game closed while the new item is on show: the item was paid for and saved with the box
// (the chest opens with the save), so the next win of the next start has nothing new to show.
TEST_F(WinAgain, AnItemShownBeforeTheGameClosedIsNotShownAgain)
{
    StartGame("Forest", "forest_01");
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_GT(PlayIt().wonAt, 0u);
    ASSERT_EQ(RevealWin(true), 1);
    RestartGame();
    ASSERT_GT(PlayIt().wonAt, 0u);
    EXPECT_EQ(RevealWin(), 0) << "the balloons were shown already, before the game closed";
}
} // namespace
