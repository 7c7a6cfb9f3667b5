// The "Game" script library: each World_ function in each state of the game, the random
// numbers, nil objects, LoadFile and the functions kept for the game's own scripts.
#include "simulator/LuaLibGame.h"

#include "object/LuaLibObject.h"
#include "script/LuaLibManager.h"
#include "script/LuaObjectManager.h"
#include "script/LuaTable.h"
#include "simulator/GameScriptHost.h"
#include "sound/LuaLibSound.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"
#include "util/Random.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>
#include <vector>

namespace
{
// Drives the World_, Creator_, GameUtil and LoadFile script functions against a host that can pose
// as the game in five states. A test builds a FakeHost, passes it to Open, which makes a fresh
// script state under it, and then evaluates Lua text through Eval or ErrorOf. What the library let
// through is read from the host's call list and fields, and what it refused from the captured log.
// A table of calls covers the guards state by state, and the later tests cover values that change,
// nil arguments and files.
enum class GameState
{
    kNone,       // main menu: no Creator, no Simulator
    kEditor,     // the level editor, not simulating
    kBuilder,    // a story level in the Builder, not simulating
    kSimulating, // the level editor while the simulation runs
    kBusy,       // the level editor with a modal dialog open
};

// A game that records what the library asks of it.
class FakeHost : public GameScriptHost
{
public:
    explicit FakeHost(GameState state) : state(state) {}

    bool IsInMainMenu() const override { return state == GameState::kNone; }
    int GetGameSpeed() const override { return speed; }
    void SetGameSpeed(int s) override { speed = s; }
    // Simulating and busy fall to the default and count as the level editor, which is why
    // World_IsInLevelEditor is true for E, S and Y in the table.
    CreatorKind GetCreatorKind() const override
    {
        switch (state)
        {
        case GameState::kNone:
            return CreatorKind::kNone;
        case GameState::kBuilder:
            return CreatorKind::kBuilder;
        default:
            return CreatorKind::kLevelEditor;
        }
    }
    bool HasOpenModal() const override { return state == GameState::kBusy; }
    // World_SaveLevel takes no name from the script; the name in the expected "save mine 0 1"
    // comes from here.
    FileListEntry GetCreatorLevel() const override { return {"mine", "mine.vrk"}; }
    // Succeeds whenever it is reached, so a false from World_SaveLevel must come from the
    // library's own guard.
    bool SaveLevelToFolder(const char* name, int directory, int flag) override
    {
        Log("save " + std::string(name) + " " + std::to_string(directory) + " " +
            std::to_string(flag));
        return true;
    }
    void LoadLevel(const FileListEntry& key, int directory) override
    {
        Log("load " + key.name + " " + key.filename + " " + std::to_string(directory));
    }
    void CopySelection() override { Log("copy"); }
    void PasteItems() override { Log("paste"); }
    void SelectAll() override { Log("select"); }
    void UnlockToolbar() override { Log("unlock toolbar"); }
    void Undo() override { Log("undo"); }
    void ReloadLevel() override { Log("reload"); }
    void ShowClickables(bool show) override { Log(show ? "clickables on" : "clickables off"); }
    void CallTutorialFunction(const char* name) override { Log("tutorial " + std::string(name)); }
    void CollectItem(uint32_t hash) override { Log("collect " + std::to_string(hash)); }
    // A simulator exists in every state but the main menu, even when it is not running. Gravity
    // can therefore be read in the editor without a warning, while the win flag needs
    // IsSimulating.
    bool HasSimulator() const override { return state != GameState::kNone; }
    bool IsSimulating() const override { return state == GameState::kSimulating; }
    bool IsPaused() const override { return paused; }
    void SetPaused(bool p) override { paused = p; }
    void SetWinFlag() override { Log("win"); }
    Vector2F GetGravity() const override { return gravity; }
    void SetGravity(const Vector2F& g) override { gravity = g; }
    bool CreateExplosion(const Vector2F&, Fixed, Fixed, Fixed, Fixed) override
    {
        Log("explosion");
        return true;
    }
    void AddEmotion(unsigned emotion, unsigned amount) override
    {
        Log("emotion " + std::to_string(emotion) + " " + std::to_string(amount));
    }

    void Log(const std::string& line) const { calls.push_back(line); }

    GameState state;
    int speed = 1;
    bool paused = false;
    // Points straight down with a length other than one, so the plain and the normalized gravity
    // give different answers: 500 and 1.
    Vector2F gravity{0, 500};
    mutable std::vector<std::string> calls;
};

class LuaLibGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        // The manager must exist before the libraries are installed into it, and the libraries
        // before Open creates a state that asks for them by name.
        LuaLibManager::Create();
        InstallLuaLibObject();
        InstallLuaLibGame();
        RegisterLuaLibSound();
    }
    void TearDown() override
    {
        table.Close();
        // The hosts are locals of the test bodies, so the library must not keep a pointer to one
        // into the next test.
        GameScript::SetHost(nullptr);
        LuaLibManager::Destroy();
        SetDebugOutputEnabled(true);
    }
    // A state with the libraries, under the given host.
    void Open(FakeHost& host)
    {
        // Drops the state of an earlier Open, so globals such as Result cannot carry over from one
        // host to the next.
        table.Close();
        GameScript::SetHost(&host);
        table.CreateState({LuaLibManager::kObject, LuaLibManager::kGame, LuaLibManager::kSound});
    }
    // Runs `return tostring(<expression>)`; the result, or "error: <message>".
    std::string Eval(const std::string& expression)
    {
        // The inner parentheses cut the expression to exactly one value. A function that returns
        // nothing then gives nil, where tostring without an argument would raise an error; this is
        // how the table can expect "nil" for plain actions.
        const std::string chunk = "Result = tostring((" + expression + "))";
        // A failed chunk gives the bare word error, which no row of the table expects, so the
        // comparison fails instead of reading an old Result.
        if (!table.RunString(chunk.c_str()))
            return "error";
        std::string result;
        lua_State* L = table.GetState();
        lua_getglobal(L, "Result");
        // The text belongs to Lua and is sure to live only while the value is on the stack, so it
        // is copied before the pop.
        if (const char* text = lua_tostring(L, -1))
            result = text;
        lua_pop(L, 1);
        return result;
    }
    // Runs a statement in protected mode; the error message, empty when it ran.
    std::string ErrorOf(const std::string& statement)
    {
        lua_State* L = table.GetState();
        // An empty string is true in Lua, so the and/or pair yields '' on success and the message
        // otherwise.
        const std::string chunk = "local ok, e = pcall(function() " + statement +
                                  " end) Failure = ok and '' or tostring(e)";
        // Errors raised by the statement are caught by pcall inside the chunk, so this fails for
        // text that does not compile, not for a refused argument.
        EXPECT_TRUE(table.RunString(chunk.c_str()));
        lua_getglobal(L, "Failure");
        // The question mark keeps a missing message apart from the empty string that means
        // success.
        std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return result;
    }
    LuaTable table;
};

// One call in every state: the result (as tostring gives it), the warning and the calls the
// game saw. "" means no warning and no call.
struct CallCase
{
    const char* call;
    GameState state;
    const char* result;
    // Part of a log line is enough, as the text is searched for and not compared whole.
    const char* warning;
    // Holds a single entry, so a row can expect one call to the game or none, but not two.
    const char* seen;
};

// Short names keep a row of the table on one line; Y is the busy state because B is the Builder.
constexpr GameState N = GameState::kNone;
constexpr GameState E = GameState::kEditor;
constexpr GameState B = GameState::kBuilder;
constexpr GameState S = GameState::kSimulating;
constexpr GameState Y = GameState::kBusy;

const char* const kNotInCreator = "World_IsInLevelEditor: not in creator";
const char* const kNoWin = "World_SetWinFlag called when not simulating!";
const char* const kNoGravity = "can only get gravity during simulation";
const char* const kNoExplosion = "can only create explosion during simulation";
const char* const kNoSave = "Trying to save when not in LevelEditor";
const char* const kBusySave = "Trying to save when creator, simulator, or gui is busy";
const char* const kNoLoad = "Trying to load when not in LevelEditor";
const char* const kNoBegin = "World_BeginCollectItem called when not simulating!";
const char* const kNoEnd = "World_EndCollectItem called when not simulating!";

// Rows for the same function sit together so its states can be compared. Saving while simulating
// or busy warns, while loading in those states is ignored silently. In "load Tower Tower 1" the
// script's name serves as both name and filename, and 1 is LD_Game; the sum 0 + 10 * 1 = 10
// further down pins both directory constants. Names holding a path or an alias are turned away
// before the game sees them.
const CallCase kCalls[] = {
    {"World_IsInMainMenu()", N, "true", "", ""},
    {"World_IsInMainMenu()", E, "false", "", ""},
    {"World_IsInLevelEditor()", N, "false", kNotInCreator, ""},
    {"World_IsInLevelEditor()", E, "true", "", ""},
    {"World_IsInLevelEditor()", B, "false", "", ""},
    {"World_IsInLevelEditor()", S, "true", "", ""},
    {"World_IsInLevelEditor()", Y, "true", "", ""},
    {"World_IsSimulating()", N, "false", "", ""},
    {"World_IsSimulating()", E, "false", "", ""},
    {"World_IsSimulating()", S, "true", "", ""},
    {"World_SetWinFlag()", N, "nil", kNoWin, ""},
    {"World_SetWinFlag()", B, "nil", kNoWin, ""},
    {"World_SetWinFlag()", S, "nil", "", "win"},
    {"World_GetGravity().y == fixed_float(0)", N, "true", kNoGravity, ""},
    {"World_GetGravity().y == fixed_float(500)", E, "true", "", ""},
    {"World_GetNormalizedGravity().y == fixed_float(0)", N, "true", kNoGravity, ""},
    {"World_GetNormalizedGravity().y == fixed_float(1)", S, "true", "", ""},
    {"World_CreateExplosion(Vector2(1, 2), fixed_float(1), fixed_float(1), fixed_float(1), "
     "fixed_float(1))",
     N, "false", kNoExplosion, ""},
    {"World_CreateExplosion(Vector2(1, 2), fixed_float(1), fixed_float(1), fixed_float(1), "
     "fixed_float(1))",
     S, "true", "", "explosion"},
    {"World_ChangeEmotion(2, 5)", N, "nil", "", ""},
    {"World_ChangeEmotion(2, 5)", S, "nil", "", "emotion 2 5"},
    {"World_GetVrik()", N, "nil", "", ""},
    {"World_GetObjectByID(4)", S, "nil", "", ""},
    {"World_SaveLevel()", N, "false", kNoSave, ""},
    {"World_SaveLevel()", B, "false", kNoSave, ""},
    {"World_SaveLevel()", E, "true", "", "save mine 0 1"},
    {"World_SaveLevel()", S, "false", kBusySave, ""},
    {"World_SaveLevel()", Y, "false", kBusySave, ""},
    {"World_LoadLevel('Tower', GameUtil.LD_Game)", N, "nil", kNoLoad, ""},
    {"World_LoadLevel('Tower', GameUtil.LD_Game)", B, "nil", kNoLoad, ""},
    {"World_LoadLevel('Tower', GameUtil.LD_Game)", E, "nil", "", "load Tower Tower 1"},
    {"World_LoadLevel('Tower', GameUtil.LD_User)", S, "nil", "", ""},
    {"World_LoadLevel('Tower', GameUtil.LD_User)", Y, "nil", "", ""},
    {"World_LoadLevel('../../profiles/profile.prf', 0)", E, "nil", "is not a level name", ""},
    {"World_LoadLevel('CLOUD:x', 0)", E, "nil", "is not a level name", ""},
    {"World_BeginCollectItem(0)", E, "nil", kNoBegin, ""},
    {"World_BeginCollectItem(0)", S, "nil", "", ""},
    {"World_EndCollectItem(5)", B, "nil", kNoEnd, ""},
    {"World_EndCollectItem(5)", S, "nil", "", "collect 5"},
    {"World_CopyItem()", N, "nil", "", ""},
    {"World_CopyItem()", B, "nil", "", ""},
    {"World_CopyItem()", E, "nil", "", "copy"},
    {"World_PasteItem()", Y, "nil", "", "paste"},
    {"World_SelectAll()", S, "nil", "", "select"},
    {"Creator_Undo()", N, "nil", "", ""},
    {"Creator_Undo()", E, "nil", "", "undo"},
    {"Creator_Undo()", B, "nil", "", "undo"},
    {"Creator_Undo()", S, "nil", "", ""},
    {"Creator_Undo()", Y, "nil", "", ""},
    {"Creator_ReloadLevel()", B, "nil", "", "reload"},
    {"Creator_ReloadLevel()", S, "nil", "", ""},
    {"World_ShowClickables(true)", N, "nil", "", ""},
    {"World_ShowClickables(true)", S, "nil", "", "clickables on"},
    {"World_CallTutorialFunction('Step')", N, "nil", "", ""},
    {"World_CallTutorialFunction('Step')", B, "nil", "", "tutorial Step"},
    {"World_ShowNewItem('fan', 'a', 'b')", E, "nil", "", ""},
    {"World_ShowNewItem('fan', 'a', 'b')", B, "nil", "", ""}, // no level manager here
    {"World_IsPaused()", N, "false", "", ""},
    {"World_HashString('goal') == World_HashString('goal')", N, "true", "", ""},
    {"GetVersion()", N, "WIN32", "", ""},
    {"GameUtil.LD_User + 10 * GameUtil.LD_Game", N, "10", "", ""},
    {"Sound_PlayMusic('x', true)", N, "nil", "", ""},
    {"(function() local h = Sound_CreateSound('x', false, 1, Vector2(0, 0)) h:StopPatch() "
     "return 'stopped' end)()",
     N, "stopped", "", ""},
};

class CallTest : public LuaLibGameTest, public ::testing::WithParamInterface<CallCase>
{
};

// Checks result, log and host calls together, because a guard can return the right value and still
// warn wrongly or let the call through.
TEST_P(CallTest, GuardsAnswerForTheState)
{
    const CallCase& c = GetParam();
    FakeHost host(c.state);
    Open(host);
    TestSupport::LogCapture log;
    EXPECT_EQ(Eval(c.call), c.result);
    // A row without a warning must leave the log free of any, so an unexpected one fails the row
    // too.
    if (*c.warning)
        EXPECT_TRUE(log.Contains(c.warning)) << c.call;
    else
        EXPECT_FALSE(log.Contains("Warning"))
            << c.call << ": " << ::testing::PrintToString(log.lines);
    const std::vector<std::string> seen =
        *c.seen ? std::vector<std::string>{c.seen} : std::vector<std::string>{};
    // The whole list is compared, which also catches a second or unrelated call.
    EXPECT_EQ(host.calls, seen) << c.call;
}

// Rows become separate tests with their own fixture, so a failing one neither stops nor affects
// the others.
INSTANTIATE_TEST_SUITE_P(Calls, CallTest, ::testing::ValuesIn(kCalls));

TEST_F(LuaLibGameTest, SpeedPauseAndGravity)
{
    FakeHost host(GameState::kSimulating);
    Open(host);
    // The toggle goes to 3 from the other speeds tried, 0 and 2, and from 3 back to 1; it does not
    // restore the speed it started from.
    for (auto [before, after] : {std::pair{0, 3}, std::pair{2, 3}, std::pair{3, 1}})
    {
        host.speed = before;
        Eval("World_ToggleDebugSlowMo()");
        EXPECT_EQ(host.speed, after) << before;
    }
    EXPECT_EQ(Eval("World_SetGameSpeed(2)"), "nil");
    EXPECT_EQ(host.speed, 2);

    // One function both pauses and resumes, so it is called twice to see the flag go up and down.
    Eval("World_Pause()");
    EXPECT_TRUE(host.paused);
    Eval("World_Pause()");
    EXPECT_FALSE(host.paused);

    // Normalizing keeps no more than the sign of y: (7, -0.5) gives (0, -1), where a true unit
    // vector would be about (0.997, -0.071).
    Eval("World_SetGravity(Vector2(fixed_float(7), fixed_float(-0.5)))");
    EXPECT_EQ(Eval("World_GetNormalizedGravity().x == fixed_float(0)"), "true");
    EXPECT_EQ(Eval("World_GetNormalizedGravity().y == fixed_float(-1)"), "true");
    // With no vertical part the answer is 0, not a direction along x.
    Eval("World_SetGravity(Vector2(3, 0))");
    EXPECT_EQ(Eval("World_GetNormalizedGravity().y == fixed_float(0)"), "true");
}

// Seeds the generator, draws from C++, seeds it again with the same number and draws through the
// script. Both sides must draw five integers and then one fixed value, since a draw more, less or
// in another order would shift what follows.
TEST_F(LuaLibGameTest, DeterministicNumbersComeFromTheEngineGenerator)
{
    TestSupport::RandomStateScope keep;
    FakeHost host(GameState::kSimulating);
    Open(host);
    Random::SetSeed("test", 1234);
    std::string fromEngine;
    for (int i = 0; i < 5; ++i)
        fromEngine += std::to_string(Random::GetIntRange("test", -3, 20)) + " ";
    Fixed value;
    Random::GetFixedRaw(&value, "test");

    Random::SetSeed("test", 1234);
    std::string fromScript;
    // Eval runs a chunk per number, so the sequence must also continue across separate chunks.
    for (int i = 0; i < 5; ++i)
        fromScript += Eval("World_GetDeterministicIntRange(-3, 20)") + " ";
    EXPECT_EQ(fromScript, fromEngine);
    char expected[64];
    // Dividing the raw value by 2 to the power 32 gives its real value, for example 2147483648
    // becomes 0.5. Seventeen significant digits carry a double through text without loss, so the
    // script can test for exact equality.
    std::snprintf(expected, sizeof expected, "%.17g",
                  static_cast<double>(value.GetRaw()) / 4294967296.0);
    EXPECT_EQ(Eval(std::string("World_GetDeterministicDouble() == fixed_float(") + expected + ")"),
              "true");
}

// The simulation is reported as running, so these calls are not stopped by a state guard before
// their arguments are looked at.
TEST_F(LuaLibGameTest, NilObjectsAreScriptErrors)
{
    FakeHost host(GameState::kSimulating);
    Open(host);
    // Refused as the bridge refuses any argument: its own type error, naming the argument.
    const struct
    {
        const char* call;
        const char* text;
    } cases[] = {
        {"World_WakeUpNearbyObjects(nil)", "bad argument #1 (Object expected, got nil)"},
        {"World_CheckGoal(nil)", "bad argument #1 (Object expected, got nil)"},
        {"World_CheckGoalRing(nil, fixed_float(40))", "bad argument #1 (Object expected, got nil)"},
        {"World_ScanForGoal(nil, fixed_float(1), true)",
         "bad argument #1 (Object expected, got nil)"},
        {"World_ScanForClosestEdible(nil, Vector2(1, 0), 1, 1, true)",
         "bad argument #1 (Object expected, got nil)"},
        {"World_CreateVortex(nil, fixed_float(1), fixed_float(1), fixed_float(1), fixed_float(1))",
         "bad argument #1 (Object expected, got nil)"},
        {"World_CreateReflector(nil, fixed_float(1), 0)",
         "bad argument #1 (Object expected, got nil)"},
        {"World_CreateObject(nil, Vector2(0, 0))", "bad argument #1 (string expected, got nil)"},
        {"World_CallFunctionOnObjects(1, nil)", "bad argument #2 (string expected, got nil)"},
    };
    // Looks for the message inside the error text, since Lua may put the chunk name and line in
    // front of it.
    for (const auto& c : cases)
        EXPECT_NE(ErrorOf(c.call).find(c.text), std::string::npos)
            << c.call << ": " << ErrorOf(c.call);
    // Without a simulation the area effects and scans do nothing.
    EXPECT_EQ(ErrorOf("World_CreateWind(Vector2(0, 0), fixed_float(0), fixed_float(0), "
                      "fixed_float(1), fixed_float(0), fixed_float(1), fixed_float(1), "
                      "Vector2(1, 0), fixed_float(1), fixed_float(1)) "
                      "World_CreateAntigravity(fixed_float(1)) World_CancelAntigravity()"),
              "");
    // The loop body raises an error for any object, so an empty message proves that the iterator
    // is valid and yields nothing.
    EXPECT_EQ(ErrorOf("for o in World_GetObjects() do error('none expected') end"), "");
}

class LuaLibGameFilesTest : public LuaLibGameTest
{
protected:
    void SetUp() override
    {
        LuaLibGameTest::SetUp();
        root = TestSupport::MakeScratchDir("lualibgame");
        std::filesystem::create_directories(root + "/data/scripts");
        std::filesystem::create_directories(root + "/cloud");
        // The two folders lie side by side, so DATA:../cloud/evil.lua names a file that really
        // exists. Its refusal is then due to the path and not to a missing file.
        Filepath::RegisterAlias("DATA", root + "/data/");
        Filepath::RegisterAlias("CLOUD", root + "/cloud/");
    }
    // Binary mode matters for the compiled script: text mode on Windows would turn newline bytes
    // into two and damage it.
    void Write(const std::string& relative, const std::string& text)
    {
        std::ofstream(root + "/" + relative, std::ios::binary) << text;
    }
    // Tells whether a script ran by the global it would have set; a value of false would still
    // count as set, since nil alone means absent.
    bool Global(const char* name)
    {
        lua_State* L = table.GetState();
        lua_getglobal(L, name);
        const bool set = !lua_isnil(L, -1);
        lua_pop(L, 1);
        return set;
    }
    TestSupport::AliasTableScope aliases;
    std::string root;
};

// Tries a good script first, then one outside the data folder, one reached by climbing out of it,
// and a compiled one inside it. The scripts set different globals, so a file that ran by mistake
// can be told from the rest.
TEST_F(LuaLibGameFilesTest, LoadFileRunsTextScriptsOfTheGameDataOnly)
{
    FakeHost host(GameState::kNone);
    Open(host);
    Write("data/scripts/helper.lua", "Helper = 1");
    Write("cloud/evil.lua", "Evil = 1");
    std::string dump;
    {
        // The bytecode is made in a state of its own, which keeps Bytes and the function out of
        // the state under test.
        LuaTable compiler;
        compiler.CreateState({});
        ASSERT_TRUE(compiler.RunString("Bytes = string.dump(function() Compiled = 1 end)"));
        lua_getglobal(compiler.GetState(), "Bytes");
        size_t size = 0;
        // Compiled code contains zero bytes, so the length has to come from Lua; building the
        // string from the pointer alone would cut it short.
        const char* bytes = lua_tolstring(compiler.GetState(), -1, &size);
        if (bytes)
            dump.assign(bytes, size);
        lua_pop(compiler.GetState(), 1);
    }
    // Lies in the same folder as the helper that loads, so its content is the remaining reason to
    // refuse it.
    Write("data/scripts/compiled.lua", dump);

    TestSupport::LogCapture log;
    EXPECT_EQ(ErrorOf("LoadFile('DATA:scripts/helper.lua')"), "");
    EXPECT_TRUE(Global("Helper"));
    // A refused file raises no error, so the empty message says nothing by itself; the unset
    // global and the log line show the refusal.
    EXPECT_EQ(ErrorOf("LoadFile('CLOUD:evil.lua')"), "");
    EXPECT_EQ(ErrorOf("LoadFile('DATA:../cloud/evil.lua')"), "");
    EXPECT_FALSE(Global("Evil"));
    EXPECT_EQ(ErrorOf("LoadFile('DATA:scripts/compiled.lua')"), "");
    EXPECT_FALSE(Global("Compiled"));
    EXPECT_TRUE(log.Contains("is not a script of the game's data"));

    // Exactly one string is accepted: no argument, a second argument, a table and nil are script
    // errors, unlike a refused path.
    for (const char* call :
         {"LoadFile()", "LoadFile('DATA:scripts/helper.lua', 2)", "LoadFile({})", "LoadFile(nil)"})
        EXPECT_NE(ErrorOf(call).find("incorrect argument to function `LoadFile'"),
                  std::string::npos)
            << call;
}

// Runs the same two functions from three origins: a file under CLOUD, a string handed to the
// state, and a file under DATA. The refused origins come first, because the log is never cleared
// and the last one writes the line they must not.
TEST_F(LuaLibGameFilesTest, ProgressCheatsAreForTheGameScriptsOnly)
{
    FakeHost host(GameState::kEditor);
    Open(host);
    Write("data/scripts/cheat.lua", "World_UnlockAll() World_CompleteHub()");
    Write("cloud/level.lua", "World_UnlockAll() World_CompleteHub() "
                             "pcall(World_CompleteHub)");
    TestSupport::LogCapture log;
    // A custom level's script: refused, also through pcall.
    EXPECT_TRUE(LuaObjectManager::LoadScriptUncached(table.GetState(), "CLOUD:level.lua"));
    EXPECT_TRUE(host.calls.empty());
    // One refusal for World_UnlockAll, one for World_CompleteHub and one for the call wrapped in
    // pcall make three.
    EXPECT_EQ(log.Count("refused: only the game's own scripts may call it"), 3);
    EXPECT_FALSE(log.Contains("Unlocking all levels"));
    // Straight from C++ or the command line: refused as well.
    EXPECT_EQ(ErrorOf("World_CompleteHub()"), "");
    EXPECT_FALSE(log.Contains("Unlocking all levels"));
    // The game's own script.
    EXPECT_TRUE(LuaObjectManager::LoadScriptUncached(table.GetState(), "DATA:scripts/cheat.lua"));
    // World_UnlockAll reaches the host as a single toolbar call. The earlier refusals left nothing
    // here, so the list holds this entry alone.
    EXPECT_EQ(host.calls, std::vector<std::string>{"unlock toolbar"});
    EXPECT_TRUE(log.Contains("Unlocking all levels"));
}
} // namespace
