// The level script a game level brings, hosted by the Builder: which levels run one, its screen
// over the creator screen taking the click first, a script that cannot be loaded and one whose
// functions fail.
#include "creator/LevelScriptHost.h"

#include "creator/Builder.h"
#include "creator/Creator.h"
#include "gui/GUIScreen.h"
#include "gui/InputEvent.h"
#include "gui/Widget.h"
#include "progress/GameUtil.h"
#include "simulator/GameScriptHost.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/CreatorServicesScope.h"
#include "support/LevelFolderTest.h"
#include "support/ScreenTestSupport.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace
{
using TestSupport::LogCapture;

class LevelScriptHostTest : public TestSupport::LevelFolderTest<ScreenTest::HubGameState>
{
protected:
    LevelScriptHostTest() : LevelFolderTest("level-script-") {}
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        Blueprint("crate");
        Blueprint("hintable");
    }
    // A level of one object of the blueprint.
    static std::string OneObjectLevel(const char* blueprint, int x, bool hintable = false)
    {
        return std::string("Level = { Version = 1000, Properties = {}, Objects = { [1] = {") +
               " blueprint = '" + blueprint + "', Object = { posx = " + std::to_string(x) +
               ", posy = 100, id = 1, Extensions = { LevelEditor = { hintable = " +
               (hintable ? "true" : "false") + " } } } } } }";
    }
};

TEST_F(LevelScriptHostTest, GameLevelsRunTheirLevelScriptCustomLevelsNever)
{
    const std::string level = OneObjectLevel("hintable", 30, true);
    const std::string script = "function OnInit() error('init ran') end\n"
                               "function OnGiveHelpButton() error('help ran') end\n";
    WriteFile("levels/game/scripted.vrk", level);
    WriteFile("levels/game/scripted.lua", script);
    WriteFile("cloud/custom levels/scripted.vrk", level);
    WriteFile("cloud/custom levels/scripted.lua", script);
    {
        Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
        LogCapture log;
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("scripted", "scripted.vrk"),
                                              GameUtil::LD_Game));
        EXPECT_FALSE(builder.Script().GetPath().empty());
        EXPECT_TRUE(log.Contains("init ran"));
        builder.ModeAs<Builder>()->ShowHints();
        EXPECT_TRUE(log.Contains("help ran"));
    }
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    LogCapture log;
    ASSERT_TRUE(
        builder.Files().LoadLevel(Filepath::Path("scripted", "scripted.vrk"), GameUtil::LD_User));
    EXPECT_TRUE(builder.Script().GetPath().empty());
    EXPECT_FALSE(log.Contains("init ran"));
}

// What a level script asks of the game: its own widgets through the Creator's host.
class ScriptGameHost : public GameScriptHost
{
public:
    CreatorKind GetCreatorKind() const override { return CreatorKind::kBuilder; }
    void ShowTutorialWidget(const char* name, bool visible) override
    {
        asked.emplace_back(name);
        if (creator)
            creator->Script().ShowWidget(name, visible);
    }
    // The Creator in play; null without one.
    Creator* creator = nullptr;
    // The widgets asked for, in order.
    std::vector<std::string> asked;
};

TEST_F(LevelScriptHostTest, LevelScriptScreenShowsItsPanelTakesTheClickFirstAndGoes)
{
    InstallLuaLibGame();
    ScriptGameHost host;
    const Simulator::ScriptHostScope handed(*TestSupport::LevelSimulator(), &host);
    WriteFile("levels/game/hinted.vrk", OneObjectLevel("crate", 500));
    // A panel over the middle of the screen that hides itself when clicked.
    WriteFile("levels/game/hinted.lua",
              "miscellaneous = { screen_bounds = { 1024, 768 } }\n"
              "widgets = { { name = 'HintPanel', position = { 300, 200 }, width = 400,\n"
              "  height = 200, hit_top_left = { 0, 0 }, hit_bottom_right = { 400, 200 },\n"
              "  button_ext = {} } }\n"
              "function OnWidgetClicked(name) World_ShowTutorialWidget(name, false) end\n");
    {
        Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
        host.creator = &builder;
        LogCapture log;
        ASSERT_TRUE(
            builder.Files().LoadLevel(Filepath::Path("hinted", "hinted.vrk"), GameUtil::LD_Game));
        GUIScreen* script = builder.Script().GetScreen();
        ASSERT_NE(script, nullptr);
        Widget* panel = script->FindWidget("HintPanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->IsHidden());
        // Past the creator screen's fade-in, which takes every input while it runs.
        for (int i = 0; i < 3; ++i)
            builder.UpdateGUI(0.5f);
        builder.GetScreen().RenderGUI(); // headless: nothing to draw on, nothing to fail

        // While a run goes, every click the level gets is recorded: the one on the panel is not.
        builder.Play().StartSimulation();
        InputRecorder& recorder = *builder.Play().GetInputRecorder();
        InputEvent press;
        press.type = IET_ButtonDown;
        press.button = 1;
        press.x = 500;
        press.y = 300;
        InputEvent release = press;
        release.type = IET_ButtonUp;
        builder.HandleInput(press);
        builder.HandleInput(release);
        EXPECT_EQ(recorder.GetPendingCount(), 0u);
        EXPECT_TRUE(panel->IsHidden());

        // Gone, it lets the same click through to the level.
        builder.HandleInput(press);
        builder.HandleInput(release);
        EXPECT_EQ(recorder.GetPendingCount(), 2u);
        for (const std::string& line : log.lines)
            EXPECT_TRUE(line.find("GUI:") == std::string::npos &&
                        line.find("rror") == std::string::npos)
                << line;
        host.creator = nullptr;
    }
}

// A script that fails as a script does (it does not parse, or it stops on an error while it
// loads) is no refusal: the level opens and plays without it, and what went wrong is told while
// it loads, never again.
TEST_F(LevelScriptHostTest, AScriptThatDoesNotLoadLeavesTheLevelPlayableAndIsToldOnce)
{
    struct Case
    {
        const char* name;
        const char* script;
        const char* error; // what the script's error says
    };
    const Case cases[] = {
        {"unparsed", "function OnInit(\n", "expected near '<eof>'"},
        {"failing", "function OnInit() end\nerror('no hint today')\n", "no hint today"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".vrk";
        const std::string script = std::string(c.name) + ".lua";
        WriteFile("levels/game/" + file, OneObjectLevel("crate", 500));
        WriteFile("levels/game/" + script, c.script);
        Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
        LogCapture log;
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path(c.name, file), GameUtil::LD_Game));
        EXPECT_TRUE(builder.Files().GetRefusal().empty());
        EXPECT_EQ(builder.Script().GetScreen(), nullptr);
        EXPECT_TRUE(builder.Script().GetPath().empty());
        // The Builder hands the level's unlocked object out as a toolbar item.
        EXPECT_EQ(builder.GetToolbar().GetItemCount(), 1u);
        const int errors = log.Count(c.error);
        const int mentions = log.Count(script);
        EXPECT_GT(errors, 0);

        // The level plays and stops as one without a script does.
        for (int i = 0; i < 3; ++i)
            builder.UpdateGUI(0.5f);
        builder.Play().StartSimulation();
        EXPECT_TRUE(builder.GetSimulator().IsSimulating());
        for (int i = 0; i < 5; ++i)
        {
            builder.Update();
            builder.UpdateGUI(1.0f / 30.0f);
        }
        builder.Play().StopSimulation();
        builder.Update();
        EXPECT_FALSE(builder.GetSimulator().IsSimulating());
        EXPECT_EQ(log.Count(c.error), errors);
        EXPECT_EQ(log.Count(script), mentions);
    }
}

// A function of the level script that fails each time it is called (the per-frame ones are called
// on every update) is told once with its error while the level plays, however many frames pass;
// the level plays on with its script. The level read again tells it again, once.
TEST_F(LevelScriptHostTest, AFunctionThatFailsEveryFrameIsToldOnceAndTheLevelPlaysOn)
{
    WriteFile("levels/game/stumbling.vrk", OneObjectLevel("crate", 500));
    WriteFile("levels/game/stumbling.lua",
              "function OnUpdateGUI(dt) error('no tick today') end\n"
              "function OnUpdateNotPlaying(step) error('no rest today') end\n"
              "function OnUpdatePlaying(step) error('no step today') end\n");
    const char* const errors[] = {"no tick today", "no rest today", "no step today"};
    Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
    LogCapture log;
    const auto frames = [&builder](int count)
    {
        for (int i = 0; i < count; ++i)
        {
            builder.Update();
            builder.UpdateGUI(1.0f / 30.0f);
        }
    };
    for (int reading = 1; reading <= 2; ++reading)
    {
        SCOPED_TRACE(reading);
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("stumbling", "stumbling.vrk"),
                                              GameUtil::LD_Game));
        frames(90);
        builder.Play().StartSimulation();
        frames(90);
        EXPECT_TRUE(builder.GetSimulator().IsSimulating()) << "the failing script ended the run";
        EXPECT_FALSE(builder.Script().GetPath().empty()) << "the script was dropped";
        EXPECT_TRUE(builder.Files().GetRefusal().empty());
        builder.Play().StopSimulation();
        frames(5);
        for (const char* error : errors)
            EXPECT_EQ(log.Count(error), reading) << error;
    }
}
// Lua runs a userdata's finalizer with hooks off, when the collector or the state's end gets
// to it, so one that looped would hold the game past every bound. A level script has no way to
// give one: newproxy is gone, and a value of the game's (a Vector2) shows it no metatable to add
// one to. Each script below says how far it came; a finalizer would say so too.
TEST_F(LevelScriptHostTest, ALevelScriptCannotGiveAFinalizer)
{
    InstallLuaLibGame();
    ScriptGameHost host;
    const Simulator::ScriptHostScope handed(*TestSupport::LevelSimulator(), &host);
    const char* const finalizer = "function() World_ShowTutorialWidget('finalizer', true) end";
    // Run as the level opens (the game's libraries are open by then).
    const std::string scripts[] = {
        std::string("function OnInit()\n"
                    "  World_ShowTutorialWidget('began', true)\n"
                    "  local p = newproxy(true)\n"
                    "  getmetatable(p).__gc = ") +
            finalizer + "\n  kept = p\nend\n",
        std::string("function OnInit()\n"
                    "  local v = Vector2(1, 2)\n"
                    "  World_ShowTutorialWidget('began', true)\n"
                    "  local meta = getmetatable(v)\n"
                    "  if meta then World_ShowTutorialWidget('metatable', true) end\n"
                    "  meta.__gc = ") +
            finalizer + "\n  kept = Vector2(3, 4)\n  v = nil\n  collectgarbage()\nend\n",
    };
    WriteFile("levels/game/finalized.vrk", OneObjectLevel("crate", 500));
    for (const std::string& script : scripts)
    {
        SCOPED_TRACE(script);
        WriteFile("levels/game/finalized.lua", script);
        host.asked.clear();
        {
            Creator builder(TestSupport::LevelContext(), Builder::Maker(false));
            LogCapture log;
            ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("finalized", "finalized.vrk"),
                                                  GameUtil::LD_Game));
            builder.UpdateGUI(0.5f);
            // The level is left: its script's state closes.
        }
        EXPECT_EQ(host.asked, std::vector<std::string>{"began"});
    }
}
} // namespace
