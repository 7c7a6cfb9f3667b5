// Data mode: hostile data files end in a clear error and a neutral result, quickly.
#include "script/DataMode.h"

#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/Log.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

namespace
{
struct HostileCase
{
    const char* name;
    std::string text;
    const char* expected; // part of the error text; alternatives are split by '|'
};

// Whether the error names one of the alternatives.
bool NamesOneOf(const std::string& error, const std::string& alternatives)
{
    size_t begin = 0;
    for (;;)
    {
        const size_t end = alternatives.find('|', begin);
        if (error.find(alternatives.substr(begin, end - begin)) != std::string::npos)
            return true;
        if (end == std::string::npos)
            return false;
        begin = end + 1;
    }
}

class DataModeTest : public ::testing::TestWithParam<HostileCase>
{
protected:
    void SetUp() override { SetDebugOutputEnabled(false); }
    void TearDown() override { SetDebugOutputEnabled(true); }
};

TEST_P(DataModeTest, EndsInAClearError)
{
    const HostileCase& c = GetParam();
    // Each case meets the limit it names within a second; on a loaded machine the two-second
    // clock could come first and hide which limit ended it. The clock has a test of its own
    // (WallClockCapEndsSlowInstructions).
    Script::DataLimits limits;
    limits.maxSeconds = 60;
    LuaTable table;
    EXPECT_FALSE(table.LoadDataBuffer(c.text.data(), c.text.size(), "hostile.lua", limits));
    EXPECT_NE(table.GetLastError().find("hostile.lua"), std::string::npos) << table.GetLastError();
    EXPECT_TRUE(NamesOneOf(table.GetLastError(), c.expected)) << table.GetLastError();
    ASSERT_NE(table.GetState(), nullptr);
    EXPECT_EQ(lua_gettop(table.GetState()), 0);
    // The neutral result: the table a file failed to finish is read as missing keys.
    int value = 0;
    EXPECT_FALSE(table.GetInt("value", &value));
}

std::string Compiled()
{
    lua_State* L = luaL_newstate();
    luaL_loadstring(L, "value = 1");
    std::string bytes;
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t n, void* ud)
        {
            static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
            return 0;
        },
        &bytes);
    lua_close(L);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, DataModeTest,
    ::testing::Values(
        HostileCase{"os", "os.execute('touch /tmp/x') value = 1", "os"},
        HostileCase{"io", "io.open('/etc/passwd') value = 1", "io"},
        HostileCase{"loop", "while true do end", "instruction limit"},
        HostileCase{"recursion", "local function f() return f() end f()", "instruction limit"},
        HostileCase{"rep", "local s = string.rep('x', 2^30) value = 1", "too large"},
        HostileCase{"emptyRep", "local s = string.rep('', 2^31) error('after')", "after"},
        HostileCase{"concat", "local s = 'x' for i = 1, 40 do s = s .. s end value = 1", "memory"},
        HostileCase{"bytecode", Compiled(), "precompiled"},
        HostileCase{"dofile", "dofile('/etc/passwd')", "dofile"},
        HostileCase{"loadstring", "loadstring('value = 1')()", "loadstring"},
        HostileCase{"pcallEscape", "while true do pcall(function() while true do end end) end",
                    "pcall"},
        HostileCase{"metaMethod",
                    "setmetatable(_G, {__index = function(t, k) return t[k] end}) "
                    "local x = nothing",
                    "stack overflow"},
        HostileCase{"pattern", "string.find(string.rep('a', 100000), '.-.-.-.-.-b')", "find"},
        HostileCase{"syntax", "value = = 1", "unexpected symbol"},
        // Library functions that loop in C, out of reach of the instruction count: the table
        // library is not offered, nor the pattern functions under their older names.
        HostileCase{"tableInsert", "table.insert({}, -2147483647, 1) value = 1", "table"},
        HostileCase{"tableMaxn",
                    "local t = {} for i = 1, 100000 do t[i] = i end "
                    "while true do table.maxn(t) end",
                    "table"},
        HostileCase{"gfind", "for w in string.gfind(string.rep('a', 100000), 'a*') do end",
                    "gfind"},
        HostileCase{"randomseed", "math.randomseed(1) value = 1", "randomseed"},
        // Loops over functions that walk long strings: charged for the bytes, and timed.
        HostileCase{"longStringCalls",
                    "local s = string.rep('x', 2^22) while true do s:upper() end",
                    "limit exceeded"},
        HostileCase{"longRepCalls", "while true do local s = string.rep('x', 2^22) end",
                    "limit exceeded"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST(DataMode, LibraryCallsAreChargedForTheBytesTheyWalk)
{
    // A thousand calls, each walking a quarter of a megabyte in C: well within the instruction
    // budget by count, far beyond it by the bytes.
    const std::string text =
        "local s = string.rep('x', 2^18) for i = 1, 1000 do local t = s:upper() end value = 1";
    Script::DataLimits limits;
    limits.maxInstructions = 5'000'000;
    limits.maxSeconds = 600;
    LuaTable table;
    SetDebugOutputEnabled(false);
    EXPECT_FALSE(table.LoadDataBuffer(text.data(), text.size(), "walks.lua", limits));
    SetDebugOutputEnabled(true);
    EXPECT_NE(table.GetLastError().find("instruction limit"), std::string::npos)
        << table.GetLastError();
}

TEST(DataMode, WallClockCapEndsSlowInstructions)
{
    // Each concatenation copies two megabytes: few instructions, much time.
    const std::string text =
        "local s = string.rep('x', 2^20) for i = 1, 1e6 do local t = s .. s end value = 1";
    Script::DataLimits limits;
    limits.maxSeconds = 0.2;
    LuaTable table;
    SetDebugOutputEnabled(false);
    EXPECT_FALSE(table.LoadDataBuffer(text.data(), text.size(), "slow.lua", limits));
    SetDebugOutputEnabled(true);
    EXPECT_NE(table.GetLastError().find("time limit"), std::string::npos) << table.GetLastError();
}

TEST(DataMode, ReadsPlainDataAndLiftsLimitsAfterwards)
{
    LuaTable table;
    const std::string text = "Level = { name = 'x', items = { 1, 2, 3 } }";
    ASSERT_TRUE(table.LoadDataBuffer(text.data(), text.size(), "level.vrk"));
    ASSERT_TRUE(table.PushTable("Level"));
    std::string name;
    EXPECT_TRUE(table.GetString("name", &name));
    EXPECT_EQ(name, "x");
    table.PopTable();
    // Building after the load is not bound by the load's limits.
    EXPECT_TRUE(table.RunString("big = string.rep('y', 1000)"));
}

// Text saved by an editor that starts UTF-8 with a byte-order mark reads as the text.
TEST(DataMode, AByteOrderMarkIsSkipped)
{
    LuaTable table;
    const std::string text = "\xEF\xBB\xBFLevel = { Version = 1000 }";
    ASSERT_TRUE(table.LoadDataBuffer(text.data(), text.size(), "bom.vrk"));
    ASSERT_TRUE(table.PushTable("Level"));
    int version = 0;
    EXPECT_TRUE(table.GetInt("Version", &version));
    EXPECT_EQ(version, 1000);
}

TEST(DataMode, WrongTypeWhereATableIsExpectedIsAnErrorForThatCall)
{
    LuaTable table;
    const std::string text = "Level = 5 Name = 'n' Flag = true Inner = { x = 1 }";
    ASSERT_TRUE(table.LoadDataBuffer(text.data(), text.size(), "level.vrk"));
    SetDebugOutputEnabled(false);
    EXPECT_FALSE(table.PushTable("Level"));
    EXPECT_FALSE(table.RequireTable("Level"));
    EXPECT_EQ(table.GetLastError(), "level.vrk: 'Level' is a number, a table was expected");
    EXPECT_FALSE(table.RequireTable("Other"));
    EXPECT_EQ(table.GetLastError(), "level.vrk: 'Other' is missing, a table was expected");
    // A missing or non-numeric value leaves the output alone.
    int n = -1;
    EXPECT_FALSE(table.GetInt("x", &n));
    EXPECT_FALSE(table.GetInt("Name", &n));
    EXPECT_FALSE(table.GetInt("Inner", &n));
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(table.GetInt("Level", &n));
    EXPECT_EQ(n, 5);
    ASSERT_TRUE(table.PushTable("Inner"));
    EXPECT_TRUE(table.GetInt("x", &n));
    EXPECT_EQ(n, 1);
    table.PopTable();
    EXPECT_TRUE(table.IsAtGlobalLevel());
    // Each global that is not a table, read as if it were one while iterating: false, never a
    // panic, and the cursor stays at the global level.
    int tables = 0, others = 0;
    ASSERT_TRUE(table.BeginIteration());
    do
    {
        char key[64];
        ASSERT_TRUE(table.GetKeyText(key, sizeof key));
        if (table.GetType() == LuaTable::VT_Table)
        {
            ++tables;
            continue;
        }
        EXPECT_FALSE(table.PushTable(key)) << key;
        EXPECT_TRUE(table.IsAtGlobalLevel()) << key;
        ++others;
    } while (table.NextIteration());
    table.EndIteration();
    EXPECT_GE(tables, 1); // Inner
    EXPECT_GE(others, 3); // Level, Name, Flag
    SetDebugOutputEnabled(true);
    EXPECT_EQ(lua_gettop(table.GetState()), 0);
}

// Files that describe far more than they hold: a few lines that make one table hold a million
// references to another, or a cycle. Each is refused for what a reader would walk, with the
// reason.
INSTANTIATE_TEST_SUITE_P(
    Described, DataModeTest,
    ::testing::Values(
        // 500,000 hubs that are one table of 500,000 levels that are one table.
        HostileCase{"sharedHubs",
                    "local E = {level_index = 0} local L = {hub = 'Forest'} "
                    "for i = 1, 500000 do L[i] = E end L.Levels = L "
                    "local H = {} for i = 1, 500000 do H[i] = L end Profile = {Hubs = H}",
                    "hold over 4000000 entries"},
        // 400,000 index entries that share one list of 400,000 treats.
        HostileCase{
            "sharedTreats",
            "local C = {collected = true, blueprint = 'treat'} local T = {} "
            "for i = 1, 400000 do T[i] = C end local E = {filename = 'a', Collectibles = T} "
            "Levels = {} for i = 1, 400000 do Levels[i] = E end",
            "hold over 4000000 entries"},
        // A million owned unlockables that are one 900-byte name.
        HostileCase{"sharedName",
                    "local E = {unlockable = string.rep('x', 900)} local O = {} "
                    "for i = 1, 1000000 do O[i] = E end Profile = {Unlocks = {Owned = O}}",
                    "hold over 67108864 bytes"},
        // A million keys that are one 1,000-byte string, in tables of their own.
        HostileCase{"sharedKey",
                    "local k = string.rep('k', 1000) local t = {[k] = 1} X = {} "
                    "for i = 1, 100000 do X[i] = t end",
                    "bytes"},
        HostileCase{"cycle", "X = {} X.self = X", "nested deeper than 100"},
        HostileCase{"globalsAgain", "Profile = { hub = _G }", "nested deeper than 100"},
        HostileCase{"deepChain", "local t = {} for i = 1, 10000 do t = {t} end X = t",
                    "nested deeper than 100"},
        HostileCase{"librarySharedIntoData",
                    "local L = {} for i = 1, 300000 do L[i] = string end "
                    "X = {} for i = 1, 20 do X[i] = L end",
                    "entries"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// What a refused file built is not left to be read: only the libraries are.
TEST(DataMode, AFileRefusedForWhatItDescribesLeavesOnlyTheLibraries)
{
    const std::string text = "local t = {} for i = 1, 1000 do t[i] = t end Profile = {Hubs = t} "
                             "X = 1";
    LuaTable table;
    SetDebugOutputEnabled(false);
    EXPECT_FALSE(table.LoadDataBuffer(text.data(), text.size(), "shared.lua"));
    SetDebugOutputEnabled(true);
    EXPECT_FALSE(table.PushTable("Profile"));
    int x = 0;
    EXPECT_FALSE(table.GetInt("X", &x));
    int globals = 0;
    ASSERT_TRUE(table.BeginIteration());
    do
        ++globals;
    while (table.NextIteration());
    table.EndIteration();
    EXPECT_LE(globals, 19);
    EXPECT_TRUE(table.RunString("assert(type(string.rep) == 'function' and _G == _G._G)"));
}

// Sharing within the limits is data like any other: a reader sees each reference.
TEST(DataMode, TablesSharedWithinTheLimitsRead)
{
    LuaTable table;
    const std::string text = "local treat = {collected = false, blueprint = 'treat'} "
                             "Levels = { {filename = 'a', Collectibles = {treat, treat}}, "
                             "{filename = 'b', Collectibles = {treat}} }";
    ASSERT_TRUE(table.LoadDataBuffer(text.data(), text.size(), "index.vlq"));
    ASSERT_TRUE(table.PushTable("Levels"));
    ASSERT_TRUE(table.PushTable(1));
    ASSERT_TRUE(table.PushTable("Collectibles"));
    ASSERT_TRUE(table.PushTable(2));
    std::string blueprint;
    EXPECT_TRUE(table.GetString("blueprint", &blueprint));
    EXPECT_EQ(blueprint, "treat");
}

// Files only the game writes may refuse any table reached twice: a table shared between two
// places and a table inside itself are refused, a tree of tables reads.
TEST(DataMode, FilesThatMayNotShareTablesRefuseEveryTableReachedTwice)
{
    Script::DataLimits limits;
    limits.refuseSharedTables = true;
    const struct
    {
        const char* text;
        bool reads;
    } cases[] = {
        {"A = { {1}, {2, {3}} } B = { {4} }", true},
        {"local t = {1} A = {t, t}", false},
        {"local t = {1} A = {t} B = {t}", false},
        {"A = {} A.self = A", false},
        {"A = {} A[1] = _G", false},
    };
    for (const auto& c : cases)
    {
        LuaTable table;
        EXPECT_EQ(table.LoadDataBuffer(c.text, std::strlen(c.text), "profile.prf", limits), c.reads)
            << c.text;
        if (!c.reads)
        {
            EXPECT_NE(table.GetLastError().find("it describes more than it holds"),
                      std::string::npos)
                << table.GetLastError();
        }
    }
}

// The walk counts what the limits name, as it would for any reader: an index the game writes
// at its largest is read back, and the same index made with one table shared 2,000 times more
// is not.
TEST(DataMode, WalkLimitsCountEveryReference)
{
    Script::DataLimits limits;
    limits.maxWalkEntries = 10000;
    const std::string within = "local t = {1, 2, 3, 4} X = {} for i = 1, 1000 do X[i] = t end";
    const std::string beyond = "local t = {1, 2, 3, 4} X = {} for i = 1, 3000 do X[i] = t end";
    LuaTable table;
    EXPECT_TRUE(table.LoadDataBuffer(within.data(), within.size(), "within.lua", limits));
    SetDebugOutputEnabled(false);
    EXPECT_FALSE(table.LoadDataBuffer(beyond.data(), beyond.size(), "beyond.lua", limits));
    SetDebugOutputEnabled(true);
    EXPECT_NE(table.GetLastError().find("over 10000 entries"), std::string::npos);
}

TEST(DataMode, FilesOnDisk)
{
    const std::string dir = TestSupport::MakeScratchDir("datamode");
    const std::string good = dir + "/alias.lua";
    std::ofstream(good) << "Aliases = { DATA = 'data/' }";
    LuaTable table;
    EXPECT_TRUE(table.LoadDataFile(good));
    SetDebugOutputEnabled(false);
    EXPECT_FALSE(table.LoadDataFile(dir + "/missing.lua"));
    SetDebugOutputEnabled(true);
    EXPECT_NE(table.GetLastError().find("missing.lua"), std::string::npos);
    // A 1 GiB file (sparse) is refused from its size, without reading it.
    const std::string huge = dir + "/huge.lua";
    std::ofstream(huge) << "Level = [[";
    std::filesystem::resize_file(huge, std::uintmax_t(1) << 30);
    SetDebugOutputEnabled(false);
    EXPECT_FALSE(table.LoadDataFile(huge));
    SetDebugOutputEnabled(true);
    EXPECT_NE(table.GetLastError().find("too large"), std::string::npos);
    EXPECT_FALSE(table.PushTable("Level"));
}
} // namespace
