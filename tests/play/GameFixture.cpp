// The fixture every play test stands on.
#include "play/GameFixture.h"

#include "creator/Creator.h"
#include "creator/ui/CreatorScreen.h"
#include "gui/GUIScreen.h"
#include "play/LevelByHand.h"
#include "screens/MainMenu.h"
#include "screens/PuzzleMap.h"
#include "util/Filepath.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace Play
{
// Start holds the gtest macros, since a skip or a failed ASSERT returns from the function it
// stands in, which must be void. This wrapper turns the outcome into a bool that the test can
// return on.
bool GameFixture::StartGame()
{
    Start();
    return !IsSkipped() && !HasFatalFailure();
}

void GameFixture::Start()
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
    // A second start ends the first session before its scratch folder is made again.
    game.reset();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("by-hand-") + test->test_suite_name() + "-" + test->name();
    // A parameterized test has a slash in its suite name and in its own (Shipped/EveryLevelByHand,
    // then a name ending in /cave_06). As dashes they keep the scratch folder a single folder.
    std::replace(name.begin(), name.end(), '/', '-');
    root = TestSupport::MakeScratchDir(name);
    game.emplace(root + "/save", std::initializer_list<const char*>{"-nometrics"});
    ASSERT_TRUE(game->Settle()) << "the main menu never came";
}

void GameFixture::RestartGame()
{
    game.reset();
    // The last argument keeps the save folder, which the constructor would otherwise delete. It
    // reuses the root that Start set, so StartGame has to come first.
    game.emplace(root + "/save", std::initializer_list<const char*>{"-nometrics"}, true);
    ASSERT_TRUE(game->Settle()) << "the main menu never came";
}

void GameFixture::TearDown()
{
    // The session ends before the log is searched, so errors reported during shutdown count too.
    // After a skipped start there is no session and this does nothing.
    game.reset();
    for (const std::string& line : log.lines)
        if (line.find("Error:Fatal") != std::string::npos)
            ADD_FAILURE() << line;
}

bool GameFixture::OpenLevel(const std::string& hub, const std::string& name, int directory)
{
    Open(hub, name, directory);
    return !HasFatalFailure();
}

void GameFixture::Open(const std::string& hub, const std::string& name, int directory)
{
    World& world = game->GetWorld();
    world.SetCurrentHub(hub.c_str());
    world.RequestLevel(Filepath::Path(name, name + ".vrk"), directory);
    ASSERT_TRUE(game->Settle());
    // GetBuilder is also null when the Creator runs in another mode, so a level that opened in the
    // level editor fails here.
    ASSERT_NE(game->GetBuilder(), nullptr) << "the level did not open in the Builder";
    // The level's screen takes clicks once it has faded in.
    game->RunUntil([this] { return !Gui().IsFadeActive(); }, kPasses);
    game->Passes(30);
}

GUIScreen* GameFixture::EnterPuzzleMap(const char* menuButton)
{
    World& world = game->GetWorld();
    // A failed ASSERT inside ClickWhenShown ends only that call, so HasFatalFailure is asked right
    // after it and spares the two waits that follow.
    ClickWhenShown([&world]
                   { return world.GetMainMenu() ? &world.GetMainMenu()->GetScreen() : nullptr; },
                   menuButton);
    // The menu fades out before it asks for the map.
    if (HasFatalFailure() ||
        !game->RunUntil([&] { return world.GetState() == World::kPuzzleMap; }, kPasses) ||
        !game->Settle())
    {
        ADD_FAILURE() << "the puzzle map never came";
        return nullptr;
    }
    return &world.GetPuzzleMap()->GetScreen();
}

Creator* GameFixture::Current() const
{
    World& world = game->GetWorld();
    if (world.GetState() != World::kCreator || world.GetPendingTransition() != World::kNoTransition)
        return nullptr;
    return world.GetCreator();
}

GUIScreen& GameFixture::Gui() const
{
    // Needs a Creator on show, as Current() is dereferenced untested. Shown and ClickButton ask
    // Current() first; Open asserts that there is a Builder.
    return Current()->GetScreen().GetGUI();
}

std::optional<Vector2> GameFixture::Shown(const std::string& widget) const
{
    return Current() ? Play::Shown(&Gui(), widget) : std::nullopt;
}

void GameFixture::ClickWhenShown(const std::function<GUIScreen*()>& screen, const std::string& name)
{
    const auto shown = [&]() -> std::optional<Vector2>
    {
        GUIScreen* gui = screen();
        return gui && !gui->IsFadeActive() ? Play::Shown(gui, name) : std::nullopt;
    };
    ASSERT_TRUE(game->RunUntil([&] { return shown().has_value(); }, kPasses))
        << name << " never came";
    game->Passes(kSlidePasses);
    // The place is asked for a second time: the first answer only told that the widget was on
    // show, perhaps still sliding, and a click there could miss it.
    const std::optional<Vector2> at = shown();
    ASSERT_TRUE(at) << name << " went away";
    game->Click(*at);
}

void GameFixture::ClickWhenShown(GUIScreen& screen, const std::string& name)
{
    ClickWhenShown([&screen] { return &screen; }, name);
}

void GameFixture::ClickButton(const std::string& name)
{
    ClickWhenShown([this] { return Current() ? &Gui() : nullptr; }, name);
}

void GameFixture::Shot(const std::string& name)
{
    const std::string folder = std::string(VRIK_BINARY_DIR) + "/screens/by-hand";
    std::filesystem::create_directories(folder);
    if (!game->Screenshot(folder + "/" + name + ".png"))
        ADD_FAILURE() << "could not save the picture " << name;
}
} // namespace Play
