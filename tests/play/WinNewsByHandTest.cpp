// The news a win brings, in a player's hands on a fresh save folder from the first level on: the
// item the treats paid for (Forest 3) and the bonus level they opened (Forest 4). Next, clicked
// once at any point of the win dialog's reveal, leads on to the next level once the news is read;
// the bonus news waits for the click instead of coming up in front of the buttons; a news box
// takes no click while it slides in and closes on the first click on OK once it rests.
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/LevelFiles.h"
#include "gui/GUIScreen.h"
#include "gui/ModalExt.h"
#include "gui/Widget.h"
#include "play/ByHandFixture.h"
#include "screens/UnlockItemDialog.h"
#include "screens/WinDialog.h"
#include "world/World.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;
using Play::ByHandFixture;

const char* const kNews[] = {"UnlockItemDialog", "UnlockBonusDialog"};
const char* const kNewsOk[] = {"UnlockOk", "UnlockBonusOk"};

class WinNewsByHand : public ByHandFixture
{
protected:
    Creator* Shown() const { return Current() ? game->GetBuilder() : nullptr; }
    WinDialog* Win() const
    {
        return Shown() ? Shown()->ModeAs<Builder>()->GetWinDialog() : nullptr;
    }

    // The news box on top of the screen that rests with its OK waiting for a click (its index
    // in kNews), or -1.
    int RestingNews() const
    {
        Widget* top = Shown() ? Gui().GetTopModal() : nullptr;
        for (int i = 0; top && i < 2; ++i)
            if (top == Gui().FindWidget(kNews[i]) &&
                top->GetExt<ModalExt>()->GetState() == ModalExt::MS_Open &&
                !Gui().FindWidget(kNewsOk[i])->IsDisabled())
                return i;
        return -1;
    }
    // Wins the Forest level by hand.
    void WinLevel(const std::string& level)
    {
        solution = Play::ReadSolution("Forest", level);
        ASSERT_GT(PlayIt().wonAt, 0u) << level;
    }
    // Lets the win dialog run its reveal to its end, each news box read with its OK as it
    // rests; the number of boxes read.
    int ReadTheWin()
    {
        int read = 0;
        const bool rested = game->RunUntil(
            [&]
            {
                if (const int news = RestingNews(); news >= 0)
                {
                    ++read;
                    game->Click(*Play::Shown(&Gui(), kNewsOk[news]));
                    return false;
                }
                return Win() && Win()->GetStage() == WinDialog::kIdle &&
                       Play::Resting(Gui(), "WinDialog");
            },
            kRunPasses);
        EXPECT_TRUE(rested) << "the win dialog never came to rest";
        return read;
    }
    // The Forest levels before `level` won from the first, every news read; the saves are then
    // kept beside the save folder, for Again.
    void WinUpTo(const std::string& level)
    {
        StartGame("Forest", "forest_01");
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* before : {"forest_01", "forest_02", "forest_03"})
        {
            if (level == before)
                break;
            WinLevel(before);
            ASSERT_FALSE(HasFatalFailure());
            ReadTheWin();
        }
        game.reset();
        fs::remove_all(root + "/before");
        fs::copy(root + "/save", root + "/before", fs::copy_options::recursive);
    }
    // The game started again on the saves WinUpTo kept, and `level` won.
    void Again(const std::string& level)
    {
        game.reset();
        fs::remove_all(root + "/save");
        fs::copy(root + "/before", root + "/save", fs::copy_options::recursive);
        RestartGame();
        ASSERT_FALSE(HasFatalFailure());
        WinLevel(level);
    }
    // Where Next is drawn now.
    Vector2 Next() const { return Gui().FindWidget("WinDialogNextButton")->GetScreenPosition(); }

    // After one click on Next: each news box that comes is read with one click on its OK once it
    // rests, and the next level opens. The news read, in order.
    std::vector<std::string> OnToTheNextLevel(const std::string& next)
    {
        std::vector<std::string> read;
        const bool opened = game->RunUntil(
            [&]
            {
                if (game->GetWorld().GetState() == World::kCreator && Shown() &&
                    Shown()->Files().GetLevelFile().GetPath() == next + ".vrk")
                    return true;
                if (const int news = RestingNews(); news >= 0)
                {
                    read.push_back(kNews[news]);
                    Shot(std::string("win_news_") + kNews[news]);
                    game->Click(*Play::Shown(&Gui(), kNewsOk[news]));
                }
                return false;
            },
            kRunPasses);
        EXPECT_TRUE(opened) << next << " never opened after one click on Next";
        return read;
    }
};

// The win of Forest 3 pays for a new item: its box comes at the end of the count, whether Next
// was clicked before (the count then runs at once) or after it; either way one click on Next and
// one on the box's OK lead on to Forest 4.
TEST_F(WinNewsByHand, NextAtAnyPointOfTheRevealLeadsOnAfterTheNewItem)
{
    WinUpTo("forest_03");
    if (IsSkipped() || HasFatalFailure())
        return;
    const struct
    {
        const char* when;
        std::function<bool()> due;
    } cases[] = {
        {"as soon as the dialog rests", [&] { return Play::Resting(Gui(), "WinDialog"); }},
        {"while the treats are counted",
         [&] { return Win()->GetStage() == WinDialog::kProgress && Win()->GetDelay() <= 0.0f; }},
        {"once the reveal has ended", [&]
         { return Win()->GetStage() == WinDialog::kIdle && Play::Resting(Gui(), "WinDialog"); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.when);
        Again("forest_03");
        ASSERT_FALSE(HasFatalFailure());
        int boxesBefore = 0;
        ASSERT_TRUE(game->RunUntil(
            [&]
            {
                if (RestingNews() >= 0)
                {
                    // Once the reveal has ended, the box of the item came before: read it.
                    ++boxesBefore;
                    game->Click(*Play::Shown(&Gui(), kNewsOk[RestingNews()]));
                    return false;
                }
                return Win() && Play::Resting(Gui(), "WinDialog") && c.due();
            },
            kRunPasses));
        game->Click(Next());
        const std::vector<std::string> read = OnToTheNextLevel("forest_04");
        EXPECT_EQ(boxesBefore + int(read.size()), 1) << "the item is told once";
        if (!read.empty())
            EXPECT_EQ(read.front(), "UnlockItemDialog");
    }
}

// The win of Forest 4 opens the first bonus level. Its news waits for a button: the reveal ends
// with the win dialog on top, and the news comes after the click on Next, whenever it was
// clicked; its OK then leads on to Forest 5.
TEST_F(WinNewsByHand, TheBonusNewsComesAfterNextAndNextStillLeadsOn)
{
    WinUpTo("forest_04");
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const bool early : {true, false})
    {
        SCOPED_TRACE(early ? "Next as soon as the dialog rests" : "Next once the reveal ended");
        Again("forest_04");
        ASSERT_FALSE(HasFatalFailure());
        bool newsBeforeNext = false;
        ASSERT_TRUE(game->RunUntil(
            [&]
            {
                newsBeforeNext |= RestingNews() >= 0;
                return Win() && Play::Resting(Gui(), "WinDialog") &&
                       (early || Win()->GetStage() == WinDialog::kIdle);
            },
            kRunPasses));
        if (!early)
            game->Passes(kSlidePasses);
        EXPECT_FALSE(newsBeforeNext) << "the bonus news came before a button was pressed";
        EXPECT_EQ(Gui().GetTopModal(), Gui().FindWidget("WinDialog"));
        game->Click(Next());
        EXPECT_EQ(OnToTheNextLevel("forest_05"), std::vector<std::string>{"UnlockBonusDialog"});
    }
}

// The box of the first item (won with Forest 1): a click on OK while the box still slides in is
// taken by nothing and leaves it sliding in; once it rests, one click on OK closes it, and the
// win dialog's Next then leads on.
TEST_F(WinNewsByHand, TheNewItemBoxClosesOnItsFirstOkOnceItRests)
{
    StartGame("Forest", "forest_01");
    if (IsSkipped() || HasFatalFailure())
        return;
    WinLevel("forest_01");
    ASSERT_FALSE(HasFatalFailure());
    UnlockItemDialog* box = Win()->GetUnlockItemDialog();
    ASSERT_TRUE(game->RunUntil([&] { return box->IsOpen(); }, kRunPasses));
    game->Click(Gui().FindWidget("UnlockOk")->GetScreenPosition());
    EXPECT_TRUE(box->IsOpening()) << "the click ended the slide";
    EXPECT_FALSE(Gui().FindWidget("UnlockOk")->IsDisabled()) << "OK took a click while sliding";
    ASSERT_TRUE(game->RunUntil([&] { return Play::Resting(Gui(), "UnlockItemDialog"); }, kPasses));
    game->Click(*Play::Shown(&Gui(), "UnlockOk"));
    EXPECT_TRUE(game->RunUntil([&] { return !box->IsOpen(); }, kSlidePasses))
        << "one click on OK, at rest, did not close the box";
    ASSERT_TRUE(game->RunUntil([&] { return Play::Resting(Gui(), "WinDialog"); }, kPasses));
    Shot("win_after_news");
    game->Click(Next());
    EXPECT_TRUE(OnToTheNextLevel("forest_02").empty());
}
} // namespace
