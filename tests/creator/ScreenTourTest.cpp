// A tour of what the player sees, drawn on a real window (Xvfb and Mesa) from the game's own
// data: every puzzle-map level opened in the Builder, its solution's items placed and its run
// played to the win dialog; the main menu with its credits and options, the hub list and each
// hub's level map, the name box of a new level and of a renamed one, the Builder's in-game menu
// and its unlock and new-item boxes. Every view fails on the missing-picture stand-in drawn, a
// warning in the log, a text wider than the box it sits in, a text its drop shadow doubles and a
// widget drawn off the screen. A picture of every menu view and of one level per
// hub is saved under <build>/screens/ for a person to look at. Each level's run in the Builder
// collects the treats and wins on the step the headless runner's does.
#include "support/ScreenTour.h"

#include "animation/LuaLibAnimation.h"
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/CreatorPreload.h"
#include "creator/ui/GameMenuDialog.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/LuaLibExtensions.h"
#include "extensions/SimulationView.h"
#include "fxengine/FXManager.h"
#include "fxengine/LuaLibFX.h"
#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "gui/AnimExt.h"
#include "gui/GUIScreen.h"
#include "gui/InputManager.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"
#include "gui/SpriteExt.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "level/LevelFile.h"
#include "object/ExtensionRegistry.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "progress/GameUtil.h"
#include "progress/LevelManager.h"
#include "screens/LevelMapDialog.h"
#include "screens/MainMenu.h"
#include "screens/NewItemDialog.h"
#include "screens/PuzzleMap.h"
#include "screens/ScreenHelpers.h"
#include "screens/UnlockItemDialog.h"
#include "screens/WinDialog.h"
#include "script/GlobalSettings.h"
#include "script/LuaLibManager.h"
#include "script/LuaObjectManager.h"
#include "script/LuaTable.h"
#include "shell/ModuleServices.h"
#include "shell/ReplayRunner.h"
#include "shell/ServiceCheck.h"
#include "simulator/GameScriptHost.h"
#include "simulator/InputRecorder.h"
#include "simulator/LevelRenderer.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorScriptHost.h"
#include "sound/SoundInterpreter.h"
#include "support/CreatorServicesScope.h"
#include "support/TestLevel.h"
#include "util/HashString.h"
#include "util/MessageRouter.h"
#include "util/RepoBrowser.h"
#include "util/StringPool.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ScreenTour;
using TestSupport::LogCapture;
namespace fs = std::filesystem;

// Seconds of one simulation step.
constexpr float kStepSeconds = 1.0f / 30.0f;
// Longer than the longest solution's run.
constexpr int kMaxSteps = 6000;

// A level's solution as the table of pinned results has it: treats collected and the final state
// hash, as hex digits (no treats and no hash when the level has no line there).
struct PinnedResult
{
    int treats = -1;
    std::string hash;
};

// A dialog covers a button under it whole or leaves it whole: a sliver of a button showing
// under a dialog's edge reads as a broken screen. Empty when it does.
std::string HalfCovered(const Widget* dialog, const Widget* button)
{
    if (!dialog || !button)
        return "a widget is missing";
    const std::optional<Rect> cover = PictureRect(dialog);
    if (!cover)
        return dialog->GetName() + " draws no picture";
    const Vector2 p = button->GetScreenPosition();
    const float w = button->GetWidth() / 2.0f, h = button->GetHeight() / 2.0f;
    const Rect r{p.x - w, p.y - h, p.x + w, p.y + h};
    const bool apart = r.right <= cover->left || r.left >= cover->right || r.bottom <= cover->top ||
                       r.top >= cover->bottom;
    const bool covered = r.left >= cover->left && r.right <= cover->right && r.top >= cover->top &&
                         r.bottom <= cover->bottom;
    return apart || covered ? "" : button->GetName() + " shows at the edge of " + dialog->GetName();
}

PinnedResult PinnedSolution(const std::string& level)
{
    std::ifstream table(TestSupport::SourcePath("tests/data/solutions/expected.txt"));
    for (std::string name, line; std::getline(table, line);)
    {
        std::istringstream in(line);
        PinnedResult pinned;
        if (in >> name >> pinned.treats >> pinned.hash && name == level)
            return pinned;
    }
    return {};
}

// What the headless runner makes of a solution, played in this process on the same services as
// the Builder: its treats, the step of the level's win (0 when it never comes) and the final
// state hash. The Simulator is empty again afterwards.
struct RunnerResult
{
    int treats = 0;
    uint32_t wonAt = 0;
    std::string hash;
};

RunnerResult RunSolutionHeadless(const std::string& solution)
{
    RunnerResult out;
    Simulator& simulator = *TestSupport::LevelSimulator();
    InputRecorder recorder;
    {
        ReplayLevel level;
        EXPECT_TRUE(LoadLevelForReplay(Filepath::Path(solution), simulator, &level));
        EXPECT_TRUE(LoadReplayFile(Filepath::Path(solution), recorder));
        const ReplayResult result = PlayReplay(simulator, recorder, &level,
                                               [&](uint32_t steps)
                                               {
                                                   if (out.wonAt == 0 && simulator.IsWinFlagSet())
                                                       out.wonAt = steps;
                                               });
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(result.hash));
        out.hash = hash;
        out.treats = result.collected;
        simulator.Clear();
    }
    return out;
}

class ScreenTourTest : public TourFixture
{
};
} // namespace

TEST_F(ScreenTourTest, EveryLevelIsBuiltAndPlayedToTheWinCleanly)
{
    // The services that shape a run are the game's own, as the World runs on them (a run on a
    // neutral one plays apart from the game's).
    const std::set<std::string> run = {"object hook hitTestUsesBody",
                                       "script hook createEffect",
                                       "object hook setCollisionsEnabled",
                                       "object hook isCollisionEnabled",
                                       "object hook pushCollisionReports",
                                       "object hook setAltCollision",
                                       "script hook terrain",
                                       "script hook objectsInPlay",
                                       "object hook canCollide",
                                       "module Messaging System",
                                       "module Object Manager",
                                       "module Object Extension Manager",
                                       "module Physics",
                                       "module FX Engine",
                                       "simulation view",
                                       "game state"};
    // The module services as the tour's fixture made them (the game's tables hold the same).
    ModuleServices modules;
    modules.strings = StringPool::GetInstance();
    modules.scriptCache = LuaObjectManager::GetInstance();
    modules.libraries = LuaLibManager::GetInstance();
    modules.repository = RepoBrowser::GetInstance();
    modules.messages = MessageRouter::GetInstance();
    modules.settings = GlobalSettings::GetInstance();
    modules.graphics = IGraphicsEngine::GetInstance();
    modules.input = InputManager::GetInstance();
    modules.objects = ObjectManager::GetInstance();
    modules.extensions = ExtensionRegistry::GetInstance();
    modules.sound = SoundInterpreter::GetInstance();
    modules.effects = FXManager::GetInstance();
    for (const std::string& neutral : FindNeutralServices(modules))
        EXPECT_EQ(run.count(neutral), 0u) << "the run's service is neutral: " << neutral;
    // The tour's level stands for the World's running level: the view the objects see is it.
    ASSERT_NE(TestSupport::LevelSimulator(), nullptr);
    EXPECT_EQ(GetSimulationView(), TestSupport::LevelSimulator());

    const auto levels = PuzzleMapLevels();
    ASSERT_GE(levels.size(), 40u);
    // An item group being paid for, so the win dialog shows its credit meter.
    progress.unlockables = {{"$1810", 1, 10, {"balloon"}}};
    progress.credits = 1;
    std::string lastHub;
    for (const auto& [hub, file] : levels)
    {
        SCOPED_TRACE(hub + "/" + file);
        const std::string name = file.substr(0, file.find('.'));
        const bool save = hub != lastHub;
        lastHub = hub;
        state.hub = hub;
        LogCapture log;
        // The solution: the level with its toolbar items placed, and the run's input. The
        // headless runner plays it first, and must give the pinned result.
        const std::string solution =
            TestSupport::SourcePath("tests/data/solutions/" + name + ".vrk");
        const PinnedResult pinned = PinnedSolution(name);
        const RunnerResult runner = RunSolutionHeadless(solution);
        EXPECT_EQ(runner.treats, pinned.treats);
        EXPECT_EQ(runner.hash, pinned.hash);
        EXPECT_GT(runner.wonAt, 0u) << "the runner's run does not win";
        {
            Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
            ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path(file, file), GameUtil::LD_Game));
            PreloadResources(builder);
            Use(builder);
            Tick(1.0f / 60.0f, 10);
            // A new item's box opens over the level first: it is looked at and closed.
            GUIScreen& gui = builder.GetScreen().GetGUI();
            for (int i = 0; i < 4 && builder.GetScreen().HasOpenModal(); ++i)
            {
                Tick(1.0f / 60.0f, 30);
                Look("level_" + name + "_dialog_" + std::to_string(i), Draw(builder), {&gui}, save);
                gui.CloseAllModals();
                Tick(1.0f / 60.0f, 30);
            }
            Look("level_" + name, Draw(builder), {&gui}, save);

            std::string text;
            ASSERT_TRUE(ReadLevelFileText(Filepath::Path(solution), &text));
            ASSERT_TRUE(builder.Files().ReadLevel(text, nullptr));
            PreloadResources(builder);
            Tick(1.0f / 60.0f, 2);
            gui.CloseAllModals();
            Look("level_" + name + "_placed", Draw(builder), {&gui}, save);

            // The run's scripts reach the game through a host over the Builder's tray, as the
            // World's does.
            SimulatorScriptHost host(&builder.GetSimulator(), &builder.GetCollectibles());
            HostScope hostScope(&host);
            builder.Play().StartSimulation();
            InputRecorder& recorder = *builder.Play().GetInputRecorder();
            ASSERT_TRUE(LoadReplayFile(Filepath::Path(solution), recorder));
            const uint32_t frames = recorder.GetReplayFrameCount();
            Simulator& simulator = *TestSupport::LevelSimulator();
            uint32_t wonAt = 0;
            for (int step = 0; step < kMaxSteps && !builder.GetScreen().HasOpenModal(); ++step)
            {
                // A simulation step and an interface tick, effects included, as the World runs
                // them.
                builder.Update();
                if (simulator.IsSimulating() && !simulator.IsPaused())
                    FXManager::GetInstance()->Update(kStepSeconds);
                builder.UpdateGUI(kStepSeconds);
                FXManager::GetInstance()->UpdateWhilePaused(kStepSeconds);
                // The level's own win, before the recording ran out (past its end the
                // Creator ends the run as won).
                if (simulator.IsWinFlagSet() && wonAt == 0)
                    wonAt = recorder.GetFrameCounter();
                if (step == 200)
                    Look("level_" + name + "_running", Draw(builder), {&gui}, save);
            }
            // The win dialog comes at the level's own win or, at the latest, where the
            // recording ends; the Builder's run wins on the runner's step with its treats.
            EXPECT_TRUE(wonAt > 0 && wonAt <= frames)
                << "the run did not win within its recording: won at " << wonAt << " of " << frames;
            EXPECT_EQ(wonAt, runner.wonAt) << "the step of the win, in the Builder and the runner";
            EXPECT_EQ(builder.GetCollectibles().CountCollected(), runner.treats)
                << "treats collected in the Builder and by the runner";
            ASSERT_NE(builder.ModeAs<Builder>()->GetWinDialog(), nullptr);
            Tick(1.0f / 60.0f, 120);
            Look("level_" + name + "_won", Draw(builder), {&gui}, save);
            builder.Play().StopSimulation();
            target = nullptr;
            tick = nullptr;
        }
        EXPECT_EQ(TourProblems(log.lines), "");
    }
}

TEST_F(ScreenTourTest, EveryMenuScreenAndDialogIsDrawnCleanly)
{
    // A player who won the first two forest levels, one with a treat left behind.
    LevelManager levels;
    levels.SetAchievementSink([](const std::vector<LevelManager::AchievementReport>&) {});
    levels.SetCurrentHub("Forest");
    const auto treat = [](bool collected) {
        return CollectibleRecord{collected, HashString("treat"), "treat"};
    };
    levels.CompleteLevel({"forest_01", "forest_01.vrk"}, {treat(true), treat(false), treat(true)},
                         5);
    levels.CompleteLevel({"forest_02", "forest_02.vrk"}, {treat(true), treat(true), treat(true)},
                         5);
    SetMenuProgress(&levels);
    state.levels = &levels;
    LogCapture log;
    {
        MainMenu menu;
        menu.OnEnter();
        target = [&menu](const InputEvent& e) { return menu.HandleInput(e); };
        tick = [&menu](float dt) { menu.Update(dt); };
        const auto draw = [&menu] { menu.Render(); };
        Tick(1.0f / 60.0f, 90);
        Look("menu_main", draw, {&menu.GetScreen()});
        menu.GetOptions().Show();
        Tick(1.0f / 60.0f, 60);
        Look("menu_options", draw, {&menu.GetScreen()});
        for (const char* name :
             {"StartButton", "EditorButton", "WorkshopButton", "OptionsButton", "ExitButton"})
            EXPECT_EQ(HalfCovered(menu.GetScreen().FindWidget("OptionsDialog"),
                                  menu.GetScreen().FindWidget(name)),
                      "");
        menu.GetOptions().Close(0);
        Tick(1.0f / 60.0f, 60);
        menu.GetCredits().Show();
        Tick(1.0f / 60.0f, 400);
        Look("menu_credits", draw, {&menu.GetScreen()});
        menu.GetCredits().Close(0);
        Tick(1.0f / 60.0f, 60);
        target = nullptr;
        tick = nullptr;
    }
    {
        // The drawing order (loaded by the fixture) lets won tiles show their treats.
        PuzzleMap map;
        target = [&map](const InputEvent& e) { return map.HandleInput(e); };
        tick = [&map](float dt) { map.Update(dt); };
        const auto draw = [&map] { map.Render(); };
        map.ShowPuzzleMapDialog();
        Tick(1.0f / 60.0f, 60);
        Look("map_hubs", draw, {&map.GetScreen()});
        // The player's own levels: one that opens and one refused for its size, whose reason
        // must be readable on its tile.
        {
            const std::string folder = scratch + "/cloud/custom levels/";
            const std::string shipped =
                TestSupport::SourcePath("data/loose/data/levels/game/forest_01.vrk");
            fs::copy_file(shipped, folder + "my level.vrk");
            fs::copy_file(shipped, folder + "crowded.vrk");
            std::ofstream(folder + "crowded.vrk", std::ios::app)
                << "\nfor i=1,25000 do Level.Objects[i]={blueprint=\"treat\"} end\n";
        }
        // The workshop's hub asks a store, which this test has none of.
        std::vector<std::string> hubs;
        for (const std::string& hub : levels.GetHubOrder())
            if (hub != "Workshop")
                hubs.push_back(hub);
        hubs.push_back("LevelEditor");
        for (const std::string& hub : hubs)
        {
            levels.SetCurrentHub(hub.c_str());
            flow.hub = hub;
            map.OpenHub(hub.c_str());
            Tick(1.0f / 60.0f, 60);
            Look("map_" + hub, draw, {&map.GetScreen()});
        }
        // The name box over the player's own levels: for a new level (the New tile), and for a
        // level's new name (a click on the name on its tile), saying why it refuses no name;
        // then the tile with the name it took.
        LevelMapDialog& levelMap = map.GetLevelMap();
        ClickWidget(map.GetScreen().FindWidget("NewButton"));
        Tick(1.0f / 60.0f, 60);
        Look("map_LevelEditor_new_name", draw, {&map.GetScreen()});
        Key(SDL_SCANCODE_ESCAPE);
        Tick(1.0f / 60.0f, 60);
        ClickWidget(FindNamedChild(levelMap.FindLevelItem("my level"), "Name"));
        Tick(1.0f / 60.0f, 60);
        ASSERT_TRUE(levelMap.GetSaveAs().IsOpen());
        Look("map_LevelEditor_rename", draw, {&map.GetScreen()});
        for (size_t i = levelMap.GetSaveAs().GetText().size(); i > 0; --i)
            Key(SDL_SCANCODE_BACKSPACE);
        Key(SDL_SCANCODE_RETURN);
        Tick(1.0f / 60.0f, 30);
        Look("map_LevelEditor_rename_refused", draw, {&map.GetScreen()});
        Type("Hilltop Walk");
        Key(SDL_SCANCODE_RETURN);
        Tick(1.0f / 60.0f, 60);
        EXPECT_NE(levelMap.FindLevelItem("hilltop_walk"), nullptr);
        Look("map_LevelEditor_renamed", draw, {&map.GetScreen()});
        target = nullptr;
        tick = nullptr;
    }
    {
        state.hub = "Forest";
        Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("forest_03", "forest_03.vrk"),
                                              GameUtil::LD_Game));
        PreloadResources(builder);
        Use(builder);
        GUIScreen& gui = builder.GetScreen().GetGUI();
        Tick(1.0f / 60.0f, 10);
        gui.CloseAllModals();
        Tick(1.0f / 60.0f, 30);
        builder.GetScreen().OpenCreatorMenu();
        Tick(1.0f / 60.0f, 60);
        Look("builder_menu", Draw(builder), {&gui});
        // Its options, over the level.
        ASSERT_NE(builder.GetScreen().GetGameMenu(), nullptr);
        builder.GetScreen().GetGameMenu()->GetOptions().Show();
        Tick(1.0f / 60.0f, 60);
        Look("builder_options", Draw(builder), {&gui});
        gui.CloseAllModals();
        Tick(1.0f / 60.0f, 30);
        // The level's first toolbar item, as a level script hands it out.
        ASSERT_GT(builder.GetToolbar().GetItemCount(), 0u);
        const std::string item = builder.GetToolbar().GetItemObject(0)->GetName();
        // (forest_03 hands out the slope first: its own new-item texts.)
        builder.ModeAs<Builder>()->ShowNewItem(item.c_str(), "$3302", "$3303");
        Tick(1.0f / 60.0f, 90);
        // The dialog stands for the level: only the background is drawn behind it.
        EXPECT_FALSE(TestSupport::LevelSimulator()->GetDrawLevel());
        Look("builder_new_item", Draw(builder), {&gui});
        gui.CloseAllModals();
        Tick(1.0f / 60.0f, 30);
        EXPECT_TRUE(TestSupport::LevelSimulator()->GetDrawLevel()) << "the level is drawn again";
        // The unlock-item dialog over the win dialog, as a win that pays an item shows it.
        ASSERT_NE(builder.ModeAs<Builder>()->GetWinDialog(), nullptr);
        builder.ModeAs<Builder>()->GetWinDialog()->Show();
        Tick(1.0f / 60.0f, 60);
        UnlockItemDialog* unlock = builder.ModeAs<Builder>()->GetWinDialog()->GetUnlockItemDialog();
        ASSERT_NE(unlock, nullptr);
        unlock->SetItems({"flyer", "nest"});
        unlock->Show();
        Tick(1.0f / 60.0f, 240);
        Look("builder_unlock", Draw(builder), {&gui});
        {
            // The win's title stays in sight above it.
            const Widget* title = gui.FindWidget("WinDialogTitle");
            const TextExt* text = title ? title->GetExt<TextExt>() : nullptr;
            const std::optional<Rect> cover = PictureRect(gui.FindWidget("UnlockItemDialog"));
            ASSERT_NE(text, nullptr);
            ASSERT_TRUE(cover.has_value());
            EXPECT_LE(TextRect(title, *text).bottom, cover->top)
                << "the win dialog's title under the unlock dialog";
        }
        unlock->Close(0);
        Tick(1.0f / 60.0f, 60);
        // The news of a bonus level opened, over the win dialog: the win's title and its
        // buttons each stay whole in sight.
        builder.GetScreen().OpenModal("UnlockBonusDialog");
        Tick(1.0f / 60.0f, 60);
        Look("builder_bonus", Draw(builder), {&gui});
        {
            const Widget* bonus = gui.FindWidget("UnlockBonusDialog");
            const Widget* title = gui.FindWidget("WinDialogTitle");
            const TextExt* text = title ? title->GetExt<TextExt>() : nullptr;
            const std::optional<Rect> cover = PictureRect(bonus);
            ASSERT_NE(text, nullptr);
            ASSERT_TRUE(cover.has_value());
            EXPECT_LE(TextRect(title, *text).bottom, cover->top)
                << "the win dialog's title under the bonus news";
            for (const char* name :
                 {"WinDialogNextButton", "WinDialogRestartButton", "WinDialogMenuButton"})
                EXPECT_EQ(HalfCovered(bonus, gui.FindWidget(name)), "");
        }
        gui.CloseAllModals();
        Tick(1.0f / 60.0f, 30);
        target = nullptr;
        tick = nullptr;
    }
    SetMenuProgress(&progress);
    state.levels = nullptr;
    // The refusal of the crowded level is the one warning expected.
    EXPECT_EQ(TourProblems(log.lines, {"crowded"}), "");
}

// The buttons round a selection stay on screen wherever the item lies, at the edges too.
TEST_F(ScreenTourTest, TheItemButtonsStayOnScreenAtEveryEdge)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    ASSERT_TRUE(
        builder.Files().LoadLevel(Filepath::Path("forest_01", "forest_01.vrk"), GameUtil::LD_Game));
    PreloadResources(builder);
    Use(builder);
    GUIScreen& gui = builder.GetScreen().GetGUI();
    Tick(1.0f / 60.0f, 10);
    gui.CloseAllModals();
    Object* treat = nullptr;
    for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
        if (object->GetName() == "treat")
            treat = object;
    ASSERT_NE(treat, nullptr);
    treat->GetExtension<LevelEditorExtension>()->SetLocked(false);
    const Vector2F corners[] = {{Fixed(4), Fixed(4)},
                                {Fixed(1020), Fixed(4)},
                                {Fixed(4), Fixed(600)},
                                {Fixed(1020), Fixed(600)}};
    for (const Vector2F& at : corners)
    {
        const std::string where =
            "at " + std::to_string(at.x.ToInt()) + "," + std::to_string(at.y.ToInt());
        treat->ForcePosition(at);
        builder.Edits().SelectObject(treat);
        builder.Update();
        Tick(1.0f / 60.0f, 2);
        ASSERT_NE(gui.FindWidget("RadialMenu"), nullptr);
        EXPECT_FALSE(gui.FindWidget("RadialMenu")->IsHidden()) << where;
        Look("builder_radial_" + std::to_string(at.x.ToInt()) + "_" + std::to_string(at.y.ToInt()),
             Draw(builder), {&gui}, false);
        builder.Edits().ClearSelection();
        builder.Update();
    }
    target = nullptr;
    tick = nullptr;
}
