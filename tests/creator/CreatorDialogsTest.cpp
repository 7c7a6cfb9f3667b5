// The dialogs of the Creator's screen on their real layouts: save-as trimming, the in-game
// menu's pause and leaving, the new item reveal, and the win dialog's stages with a fake level
// manager.
#include "animation/Animation.h"
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "creator/ui/GameMenuDialog.h"
#include "fxengine/FXManager.h"
#include "fxengine/LuaLibFX.h"
#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/MessageBoxDialog.h"
#include "gui/TextExt.h"
#include "progress/GameUtil.h"
#include "screens/NewItemDialog.h"
#include "screens/UnlockItemDialog.h"
#include "screens/WinDialog.h"
#include "script/LuaLibManager.h"
#include "simulator/Simulator.h"
#include "support/ScreenTestSupport.h"
#include "support/TestLevel.h"

#include <algorithm>

namespace
{
using ScreenTest::ScreenFixture;

class CreatorDialogsTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        SetUpScreens("data_game");
        screen = std::make_unique<GUIScreen>(sound, "DATA:gui/creator_dialogs.lua");
        target = [this](const InputEvent& e) { return screen->HandleInput(e); };
        tick = [this](float dt) { screen->Update(dt); };
        hubState.hub = "Hub1";
        GameUtil::SetGameState(&hubState);
    }
    void TearDown() override
    {
        GameUtil::SetGameState(nullptr);
        screen.reset();
        ScreenFixture::TearDown();
    }
    Widget* Find(const char* name) { return screen->FindWidget(name); }

    std::unique_ptr<GUIScreen> screen;
    ScreenTest::HubGameState hubState;
};

class CreatorWithSimulator : public CreatorDialogsTest
{
protected:
    void SetUp() override
    {
        CreatorDialogsTest::SetUp();
        level.emplace();
    }
    void TearDown() override
    {
        level.reset();
        CreatorDialogsTest::TearDown();
    }
    std::optional<TestSupport::LevelScope> level;
};

// What the menu asks of the Builder's Creator whose screen it stands on.
struct MenuHost : GameMenuDialog::Host
{
    explicit MenuHost(Creator& creator) : creator(creator) {}
    Simulator& Level() const override { return creator.GetSimulator(); }
    CreatorKind GetKind() const override { return creator.GetKind(); }
    bool SaveEditedLevel() override { return false; }
    std::string LevelName() const override { return creator.Files().GetLevelName(); }
    Creator& creator;
};

TEST_F(CreatorWithSimulator, GameMenuPausesAndRestoresThePause)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    MenuHost host(builder);
    GameMenuDialog menu(screen.get(), &host);
    for (bool pausedBefore : {false, true})
    {
        TestSupport::LevelSimulator()->SetPaused(pausedBefore);
        menu.Show();
        Tick(1.0f / 60.0f, 30);
        EXPECT_TRUE(TestSupport::LevelSimulator()->IsPaused());
        ClickWidget(Find("GameMenuReturn"));
        Tick(1.0f / 60.0f, 30);
        EXPECT_FALSE(menu.IsOpen());
        EXPECT_EQ(TestSupport::LevelSimulator()->IsPaused(), pausedBefore);
    }
}

TEST_F(CreatorWithSimulator, LeavingAskedForThePuzzleMapOfTheHub)
{
    flow.hub = "Hub1";
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    MenuHost host(builder);
    GameMenuDialog menu(screen.get(), &host);
    menu.Show();
    Tick(1.0f / 60.0f, 30);
    ClickWidget(Find("GameMenuPuzzleMap"));
    EXPECT_TRUE(flow.requests.empty()) << "only after the fade";
    Tick(1.0f / 60.0f, 30);
    ASSERT_EQ(flow.requests.size(), 1u);
    EXPECT_EQ(flow.requests[0], "puzzle map Hub1");
}

TEST_F(CreatorDialogsTest, NewItemRevealsAfterItsDelayAndIgnoresEarlyClicks)
{
    NewItemDialog dialog(screen.get());
    dialog.SetContent("box", "$1686", "$1684");
    dialog.Show();
    dialog.OnClick(); // during the delay
    for (int i = 1; i <= 3; ++i)
    {
        dialog.Update(0.1f);
        EXPECT_EQ(dialog.IsRevealed(), i == 3) << i;
    }
    EXPECT_EQ(std::count(sound->played.begin(), sound->played.end(), "vrik2/GUI/new_item"), 1);
    dialog.OnClick(); // the panel still moves
    EXPECT_FALSE(dialog.IsClosing());
    for (int i = 0; i < 10; ++i)
        dialog.Update(0.1f);
    EXPECT_EQ(dialog.GetSlide(), 0.0f);
    dialog.OnClick();
    EXPECT_TRUE(dialog.IsClosing());
    for (int i = 0; i < 10 && dialog.IsOpen(); ++i)
        dialog.Update(0.1f);
    EXPECT_FALSE(dialog.IsOpen());
}

// The effects of the game's files, with the script library their files use, for one test.
struct DialogEffectsScope
{
    DialogEffectsScope()
    {
        LuaLibManager::Create();
        InstallLuaLibFX();
        InitFXEngine(nullptr);
    }
    ~DialogEffectsScope()
    {
        FXManager::Destroy();
        LuaLibManager::Destroy();
    }
};

// A click sends the panel away; then, while the shine still turns behind the picture, the
// picture leaves in a puff (with its sound) and the dialog closes once that puff has ended.
// When the shine has already gone, no puff plays: the dialog closes as soon as no puff runs.
TEST_F(CreatorDialogsTest, NewItemLeavesInAPuffOnlyWhileItsShineTurns)
{
    DialogEffectsScope effects;
    tick = [this](float dt)
    {
        screen->Update(dt);
        FXManager::GetInstance()->UpdateWhilePaused(dt);
    };
    for (const bool shine : {true, false})
    {
        SCOPED_TRACE(shine ? "shine turning" : "shine gone");
        NewItemDialog dialog(screen.get());
        dialog.SetContent("box", "$1686", "$1684");
        dialog.Show();
        for (int i = 0; i < 120 && !(dialog.IsRevealed() && dialog.GetSlide() == 0.0f); ++i)
            Tick(1.0f / 60.0f);
        ASSERT_EQ(dialog.GetSlide(), 0.0f);
        ASSERT_GT(FXManager::GetInstance()->GetLiveCount(), 0u) << "the reveal's effects run";
        if (!shine)
            FXManager::GetInstance()->StopAllEffects();
        sound->played.clear();
        ClickWidget(Find("NewItemDialog"));
        ASSERT_TRUE(dialog.IsClosing());
        int ticks = 0;
        for (; ticks < 600 && dialog.IsOpen(); ++ticks)
            Tick(1.0f / 60.0f);
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_EQ(std::count(sound->played.begin(), sound->played.end(), "vrik2/GUI/poof"),
                  shine ? 1 : 0);
        // The panel leaves in a quarter of a second; the puff lasts longer than a second.
        if (shine)
            EXPECT_GT(ticks, 60) << "closed before the puff ended";
        else
            EXPECT_LE(ticks, 20);
        EXPECT_EQ(FXManager::GetInstance()->GetLiveCount(), 0u);
    }
}

TEST_F(CreatorDialogsTest, NewItemWithoutDelayRevealsAtOnce)
{
    ASSERT_TRUE(screen->GetLuaTable().RunString("NewItemDialogDelay = 0"));
    NewItemDialog dialog(screen.get());
    dialog.SetContent("box", "$1686", "$1684");
    dialog.Show();
    dialog.Update(0.1f);
    EXPECT_TRUE(dialog.IsRevealed());
    dialog.Close(0);
}

// The win dialog with its effects recorded.
class RecordingWinDialog : public WinDialog
{
public:
    using WinDialog::WinDialog;
    std::vector<std::string> effects;

protected:
    void SpawnEffect(const char* name, const Vector2&) override { effects.emplace_back(name); }
};

class Host : public IWinDialogHost
{
public:
    bool IsCampaignBuilder() const override { return campaign; }
    std::vector<Collectible> GetCollectibles() const override { return collectibles; }
    void HideCollectibles() override { ++hides; }
    bool campaign = true;
    std::vector<Collectible> collectibles;
    int hides = 0;
};

// True when `wanted` appears in `all` in this order (other entries may come between).
template <class T> bool InOrder(const std::vector<T>& all, const std::vector<T>& wanted)
{
    auto it = all.begin();
    for (const T& w : wanted)
    {
        it = std::find(it, all.end(), w);
        if (it == all.end())
            return false;
        ++it;
    }
    return true;
}

TEST_F(CreatorDialogsTest, WinDialogCountsCreditsIntoTheChestAndTheUnlockDialog)
{
    Host host;
    host.collectibles = {{"cherry", true}, {"cherry", true}};
    progress.credits = 3;
    progress.unlockables = {{"first", 0, 2, {"box"}}, {"second", 0, 5, {"ball"}}};
    RecordingWinDialog win(screen.get(), "WinDialog", true, &host);
    win.SetEarnedCredits(3);
    win.Show();
    // The panel shows the item the treats pay for, whichever it is.
    ASSERT_NE(Find("WinDialogProgressItem"), nullptr);
    const auto nextItem = [&win] { return win.GetNextItemShown(); };
    EXPECT_EQ(nextItem(), "box");
    std::vector<int> stages;
    bool unlockShown = false;
    for (int i = 0; i < 2000 && (win.GetStage() != WinDialog::kIdle || !unlockShown); ++i)
    {
        Tick(1.0f / 60.0f);
        if (stages.empty() || stages.back() != win.GetStage())
            stages.push_back(win.GetStage());
        UnlockItemDialog* unlock = win.GetUnlockItemDialog();
        if (unlock->IsOpen() && !unlock->IsOpening())
        {
            unlockShown = true;
            EXPECT_EQ(unlock->GetItemCount(), 1u);
            unlock->OnAccept();
        }
    }
    EXPECT_TRUE(unlockShown);
    EXPECT_EQ(win.GetStage(), WinDialog::kIdle);
    EXPECT_TRUE(InOrder<int>(stages, {1, 2, 3, 5, 7, 0})) << testing::PrintToString(stages);
    EXPECT_TRUE(InOrder<std::string>(sound->played,
                                     {"vrik2/GUI/completeStar_1st", "vrik2/GUI/completeStar_2nd",
                                      "vrik2/GUI/collectPoint_1st", "vrik2/GUI/collectPoint_2nd",
                                      "vrik2/GUI/chest_open", "vrik2/GUI/poof"}))
        << testing::PrintToString(sound->played);
    EXPECT_TRUE(InOrder<std::string>(win.effects, {"world/screen_shake", "world/hint",
                                                   "new_item/spark_shower", "world/screen_shake"}))
        << testing::PrintToString(win.effects);
    EXPECT_EQ(progress.credits, 0);
    EXPECT_EQ(progress.cursor, 1u);
    EXPECT_EQ(nextItem(), "ball") << "the next item once the first is paid";
    EXPECT_EQ(progress.unlockables[1].progress, 1);
    EXPECT_GE(progress.saves, 1);
    EXPECT_NE(
        std::find(sound->started.begin(), sound->started.end(), "vrik2/Items/Goal/Level Complete"),
        sound->started.end());
    EXPECT_GT(host.hides, 0) << "the level's collectibles go once the dialog is in";
    int result = -1;
    win.AddCloseHandler([&](int r) { result = r; }, 0, true);
    ClickWidget(Find("WinDialogNextButton"));
    Tick(1.0f / 60.0f, 120);
    EXPECT_EQ(result, WinDialog::kNext);
}

TEST_F(CreatorDialogsTest, RestartDuringTheRevealCompletesEveryStarWithOneSound)
{
    Host host;
    host.collectibles = {{"cherry", true}, {"cherry", true}, {"cherry", true}, {"cherry", true}};
    RecordingWinDialog win(screen.get(), "WinDialog", true, &host);
    win.Show();
    Tick(1.0f / 60.0f, 30);
    ASSERT_EQ(win.GetCollectedCount(), 3) << "only the first three count";
    sound->played.clear();
    int result = -1;
    win.AddCloseHandler([&](int r) { result = r; }, 0, true);
    win.Finish(WinDialog::kRestart);
    const long stars = std::count_if(sound->played.begin(), sound->played.end(),
                                     [](const std::string& s)
                                     { return s.rfind("vrik2/GUI/completeStar", 0) == 0; });
    EXPECT_LE(stars, 1);
    Tick(1.0f / 60.0f, 120);
    EXPECT_EQ(result, WinDialog::kRestart);
}

TEST_F(CreatorDialogsTest, OutsideTheCampaignOnlyRestartIsOffered)
{
    hubState.hub = "LevelEditor";
    Host host;
    host.campaign = false;
    RecordingWinDialog win(screen.get(), "WinDialog", false, &host);
    win.Show();
    EXPECT_TRUE(win.IsRestartOnly());
    EXPECT_TRUE(Find("WinDialogNextButton")->IsHidden());
    EXPECT_FLOAT_EQ(Find("WinDialogRestartButton")->GetPosition().y, 10.0f);
    win.OnNext(); // ignored
    EXPECT_EQ(win.GetStage(), WinDialog::kStart);
    win.Close(1);
}

// Each variant of the dialog is laid out whole: the campaign's three buttons stand in one row
// inside the panel, apart, Restart in the middle; outside the campaign (a workshop level, the
// player's own, the editor's test and play runs) Restart is offered alone, in the middle of the
// row when the level has treats to show above it, else larger in the middle of the panel. A
// click on whatever is offered answers at once.
TEST_F(CreatorDialogsTest, EachVariantLaysItsButtonsOutInThePanel)
{
    struct Case
    {
        const char* hub;
        bool campaign;
        std::vector<IWinDialogHost::Collectible> treats;
        std::vector<const char*> shown;
        float restartY;
        float restartScale;
    };
    const Case cases[] = {
        {"Hub1",
         true,
         {{"cherry", true}},
         {"WinDialogMenuButton", "WinDialogRestartButton", "WinDialogNextButton"},
         120.0f,
         1.0f},
        {"Workshop", false, {{"cherry", true}}, {"WinDialogRestartButton"}, 120.0f, 1.0f},
        {"Workshop", false, {}, {"WinDialogRestartButton"}, 10.0f, 1.2f},
        {"LevelEditor", false, {{"cherry", false}}, {"WinDialogRestartButton"}, 120.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.hub) + (c.treats.empty() ? " without treats" : " with treats"));
        hubState.hub = c.hub;
        Host host;
        host.campaign = c.campaign;
        host.collectibles = c.treats;
        RecordingWinDialog win(screen.get(), "WinDialog", c.campaign, &host);
        win.Show();
        Tick(1.0f / 60.0f, 200);
        for (const char* name :
             {"WinDialogMenuButton", "WinDialogRestartButton", "WinDialogNextButton"})
        {
            const bool wanted =
                std::find(c.shown.begin(), c.shown.end(), std::string(name)) != c.shown.end();
            EXPECT_EQ(!Find(name)->IsHidden(), wanted) << name;
        }
        const Widget* restart = Find("WinDialogRestartButton");
        EXPECT_FLOAT_EQ(restart->GetPosition().x, 0.0f) << "Restart stands in the middle";
        EXPECT_FLOAT_EQ(restart->GetPosition().y, c.restartY);
        EXPECT_FLOAT_EQ(restart->GetExt<ButtonExt>()->GetAdditionalScale(), c.restartScale);
        // Each shown button is drawn inside the panel and clear of the others, hovered too.
        // (The buttons are laid out left to right, so each is compared with those before it.)
        const std::optional<ScreenTest::Rect> panel = ScreenTest::PictureRect(Find("WinDialog"));
        ASSERT_TRUE(panel.has_value());
        std::vector<ScreenTest::Rect> drawn;
        for (const char* name : c.shown)
        {
            const std::optional<ScreenTest::Rect> rest = ScreenTest::AnimationRect(Find(name));
            ASSERT_TRUE(rest.has_value()) << name;
            // Hovered, a button grows by a ninth about its middle.
            const float cx = (rest->left + rest->right) / 2.0f,
                        cy = (rest->top + rest->bottom) / 2.0f;
            const float k = 1.1f / 0.9f;
            const ScreenTest::Rect r{cx - (cx - rest->left) * k, cy - (cy - rest->top) * k,
                                     cx + (rest->right - cx) * k, cy + (rest->bottom - cy) * k};
            EXPECT_TRUE(ScreenTest::Inside(r, *panel))
                << name << " " << ScreenTest::Describe(r) << " in " << ScreenTest::Describe(*panel);
            // One button hovers at a time: hovered, it stays clear of the others at rest.
            for (const ScreenTest::Rect& other : drawn)
                EXPECT_TRUE(r.right <= other.left + 0.5f || r.left + 0.5f >= other.right ||
                            r.bottom <= other.top || r.top >= other.bottom)
                    << name << " overlaps another button";
            drawn.push_back(*rest);
        }
        int result = -1;
        win.AddCloseHandler([&](int r) { result = r; }, 0, true);
        ClickWidget(Find(c.shown.front()));
        Tick(1.0f / 60.0f, 120);
        EXPECT_EQ(result, c.campaign ? WinDialog::kMenu : WinDialog::kRestart);
        EXPECT_FALSE(win.IsOpen());
    }
}

// A bonus level is won by its goal: the dialog shows the goal in one slot, in the middle, with
// the third star's sound, whether the level has treats or not.
TEST_F(CreatorDialogsTest, ABonusWinShowsItsGoalAlone)
{
    hubState.hub = "Bonus";
    Host host;
    RecordingWinDialog win(screen.get(), "WinDialog", true, &host);
    for (const bool treats : {true, false})
    {
        SCOPED_TRACE(treats ? "with treats" : "without treats");
        host.collectibles.clear();
        if (treats)
            host.collectibles = {{"treat", true}, {"treat", true}, {"treat", true}};
        sound->played.clear();
        win.Show();
        Tick(1.0f / 60.0f, 200);
        EXPECT_EQ(win.GetCollectedCount(), 1) << "the goal alone";
        EXPECT_FALSE(Find("Collectible1")->IsHidden());
        EXPECT_TRUE(Find("Collectible2")->IsHidden());
        EXPECT_TRUE(Find("Collectible3")->IsHidden());
        EXPECT_EQ(Find("Collectible1")->GetPosition().x, 0.0f) << "in the middle slot's place";
        const Anim::Animation goal("DATA:animations/goal/goal_win_filled.anim");
        const AnimExt* icon = Find("Collectible1")->GetExt<AnimExt>();
        ASSERT_TRUE(icon->GetAnimation() && icon->GetAnimation()->GetCurrentSprite());
        EXPECT_EQ(icon->GetAnimation()->GetCurrentSprite()->GetTexture(),
                  goal.GetCurrentSprite()->GetTexture())
            << "the goal's picture, filled";
        const std::vector<std::string> stars = {"vrik2/GUI/completeStar_3rd"};
        std::vector<std::string> played;
        for (const std::string& name : sound->played)
            if (name.rfind("vrik2/GUI/completeStar", 0) == 0)
                played.push_back(name);
        EXPECT_EQ(played, stars);
        win.Close(1);
        Tick(1.0f / 60.0f, 60);
    }
}

// A win that opens a bonus level tells it once a button is pressed, never by itself in front of
// the buttons: the reveal ends with the win dialog on top, the press brings the news, and the
// news's OK lets the button do what it says. A button pressed before the reveal ends does the
// same.
TEST_F(CreatorDialogsTest, TheBonusNewsComesAfterTheButtonWhichThenTakesEffect)
{
    const struct
    {
        const char* button;
        int result;
    } cases[] = {{"WinDialogNextButton", WinDialog::kNext},
                 {"WinDialogMenuButton", WinDialog::kMenu},
                 {"WinDialogRestartButton", WinDialog::kRestart}};
    Host host;
    host.collectibles = {{"cherry", true}};
    RecordingWinDialog win(screen.get(), "WinDialog", true, &host);
    for (const auto& c : cases)
    {
        progress.newBonus = 1;
        win.Show();
        Tick(1.0f / 60.0f, 200);
        ASSERT_EQ(win.GetStage(), WinDialog::kIdle) << c.button;
        EXPECT_EQ(screen->GetTopModal(), Find("WinDialog")) << c.button;
        EXPECT_EQ(progress.newBonus, 1) << c.button << ": not told yet";
        int result = -1;
        win.AddCloseHandler([&](int r) { result = r; }, 0, true);
        ClickWidget(Find(c.button));
        Tick(1.0f / 60.0f, 60);
        EXPECT_EQ(screen->GetTopModal(), Find("UnlockBonusDialog")) << c.button;
        EXPECT_EQ(progress.newBonus, 0) << c.button;
        EXPECT_EQ(result, -1) << c.button;
        ClickWidget(Find("UnlockBonusOk"));
        Tick(1.0f / 60.0f, 120);
        EXPECT_EQ(result, c.result) << c.button << ": one click, then the news's OK";
        EXPECT_FALSE(win.IsOpen()) << c.button;
        EXPECT_EQ(screen->GetTopModal(), nullptr) << c.button;
    }
    // Pressed during the reveal: the news, then the button's choice.
    progress.newBonus = 1;
    win.Show();
    Tick(1.0f / 60.0f, 20);
    ASSERT_NE(win.GetStage(), WinDialog::kIdle);
    int result = -1;
    win.AddCloseHandler([&](int r) { result = r; }, 0, true);
    ClickWidget(Find("WinDialogNextButton"));
    Tick(1.0f / 60.0f, 60);
    EXPECT_EQ(screen->GetTopModal(), Find("UnlockBonusDialog"));
    EXPECT_EQ(result, -1);
    ClickWidget(Find("UnlockBonusOk"));
    Tick(1.0f / 60.0f, 120);
    EXPECT_EQ(result, WinDialog::kNext);
    EXPECT_FALSE(win.IsOpen());
}

// The next level plays in the same Builder, so its new-item box opens on the screen the win and
// the bonus news used. Read news and a Next click leave nothing behind: the box waits for the
// player's click, whether Next was pressed once the reveal had ended or before, and whether the
// box opens as soon as the win closes or a second later.
TEST_F(CreatorDialogsTest, AfterTheBonusNewsAndNextTheNewItemWaitsForItsClick)
{
    const struct
    {
        bool duringReveal;
        int framesToNewItem;
    } cases[] = {{false, 1}, {false, 60}, {true, 1}, {true, 60}};
    Host host;
    host.collectibles = {{"cherry", true}};
    RecordingWinDialog win(screen.get(), "WinDialog", true, &host);
    NewItemDialog newItem(screen.get());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.duringReveal ? "Next during the reveal" : "Next at rest")
                     << ", box after " << c.framesToNewItem << " frames");
        progress.newBonus = 1;
        win.Show();
        int result = -1;
        win.AddCloseHandler([&](int r) { result = r; }, 0, true);
        if (c.duringReveal)
        {
            Tick(1.0f / 60.0f, 20);
            ASSERT_NE(win.GetStage(), WinDialog::kIdle);
            ClickWidget(Find("WinDialogNextButton"));
            Tick(1.0f / 60.0f, 60);
            ASSERT_EQ(screen->GetTopModal(), Find("UnlockBonusDialog"));
            ClickWidget(Find("UnlockBonusOk"));
        }
        else
        {
            Tick(1.0f / 60.0f, 200);
            ASSERT_EQ(screen->GetTopModal(), Find("WinDialog"));
            ClickWidget(Find("WinDialogNextButton"));
            Tick(1.0f / 60.0f, 60);
            ASSERT_EQ(screen->GetTopModal(), Find("UnlockBonusDialog"));
            ClickWidget(Find("UnlockBonusOk"));
        }
        for (int i = 0; i < 600 && win.IsOpen(); ++i)
            Tick(1.0f / 60.0f);
        ASSERT_EQ(result, WinDialog::kNext);
        Tick(1.0f / 60.0f, c.framesToNewItem);
        // The Builder shows the box only on a screen with no dialog open.
        ASSERT_EQ(screen->GetTopModal(), nullptr);
        int newItemCloses = 0;
        newItem.AddCloseHandler([&](int) { ++newItemCloses; }, 0, true);
        newItem.SetContent("box", "$1686", "$1684");
        newItem.Show();
        Tick(1.0f / 60.0f, 300);
        EXPECT_TRUE(newItem.IsOpen());
        EXPECT_TRUE(newItem.IsRevealed());
        EXPECT_FALSE(newItem.IsClosing());
        EXPECT_EQ(newItem.GetSlide(), 0.0f) << "its message rests in view";
        EXPECT_EQ(screen->GetTopModal(), Find("NewItemDialog"));
        EXPECT_EQ(newItemCloses, 0) << "closed before the player clicked";
        ClickWidget(Find("NewItemDialog"));
        for (int i = 0; i < 600 && newItem.IsOpen(); ++i)
            Tick(1.0f / 60.0f);
        EXPECT_FALSE(newItem.IsOpen()) << "the player's click closes it";
        EXPECT_EQ(newItemCloses, 1);
    }
}

// Escape on the win dialog is Restart, in every variant of it: at rest, and during the reveal
// (which it completes, as a click on Restart does).
TEST_F(CreatorDialogsTest, EscapeOnTheWinDialogRestarts)
{
    for (const bool campaign : {true, false})
        for (const int frames : {200, 20})
        {
            SCOPED_TRACE(std::string(campaign ? "campaign" : "free") + " after " +
                         std::to_string(frames) + " frames");
            hubState.hub = campaign ? "Hub1" : "Workshop";
            Host host;
            host.campaign = campaign;
            host.collectibles = {{"cherry", true}};
            RecordingWinDialog win(screen.get(), "WinDialog", campaign, &host);
            int result = -1;
            win.AddCloseHandler([&](int r) { result = r; }, 0, true);
            win.Show();
            Tick(1.0f / 60.0f, frames);
            Key(SDL_SCANCODE_ESCAPE);
            Tick(1.0f / 60.0f, 120);
            EXPECT_EQ(result, WinDialog::kRestart);
            EXPECT_FALSE(win.IsOpen());
        }
}

// The in-game menu is not named after one of its own buttons.
TEST_F(CreatorDialogsTest, TheGameMenuTitleIsNoneOfItsButtons)
{
    const std::u16string title = Find("GameMenuTitle")->GetExt<TextExt>()->GetText();
    for (const char* button : {"GameMenuReturn", "GameMenuPuzzleMap", "GameMenuOptions"})
        EXPECT_NE(Find(button)->GetExt<TextExt>()->GetText(), title) << button;
}

TEST_F(CreatorDialogsTest, AStoryHubWithoutAnUnlockableShowsNoPanel)
{
    Host host;
    host.collectibles = {{"cherry", true}};
    progress.credits = 2;
    RecordingWinDialog win(screen.get(), "WinDialog", true, &host);
    win.SetEarnedCredits(2);
    win.Show();
    EXPECT_FALSE(win.IsUnlockActive());
    Tick(1.0f / 60.0f, 200);
    EXPECT_EQ(win.GetStage(), WinDialog::kIdle);
    EXPECT_TRUE(Find("WinDialogProgressGroup")->IsHidden());
    win.Close(1);
}
} // namespace
