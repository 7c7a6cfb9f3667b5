// The text writer: its exact form, and round trips of generated tables that read back equal.
#include "script/LuaHost.h"
#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <sstream>
#include <string>

namespace
{
// Runs the code in a new state and returns the text written for the global called name. Each call
// has its own LuaTable, so no case sees another's globals. The stack check makes every test that
// comes through here also prove that writing leaves the Lua stack as it found it.
std::string Write(const char* code, const char* name = "T")
{
    LuaTable table;
    table.CreateState({});
    EXPECT_TRUE(table.RunString(code));
    std::string text;
    EXPECT_TRUE(table.WriteTable(text, name));
    EXPECT_EQ(lua_gettop(table.GetState()), 0);
    return text;
}

TEST(LuaTableWriter, ExampleTable)
{
    const std::string text = Write(
        "T = { name = 'abc', speed = 1.5, flag = true, pos = { 3, 4 }, items = { 'a', 'b' } }");
    // Searching backwards from position 0 can only match at position 0, so this is a test for a
    // prefix.
    EXPECT_EQ(text.rfind("T = \n{\n", 0), 0u) << text;
    EXPECT_EQ(text.back(), '}');
    // The fields may come out in any order, because Lua does not fix the order of keys in a table.
    // So each line is looked for on its own and the lengths are added up: 8 characters for the
    // frame plus every expected line. An equal total then shows that nothing else was written.
    size_t expectedSize = std::string("T = \n{\n}").size();
    for (const char* line :
         {"\tname = [[abc]],\n", "\tspeed = 1.500000,\n", "\tflag = true,\n",
          "\tpos =  {3.000000, 4.000000},\n", "\titems = \n\t{\n[[a]],\n[[b]],\n\t},\n"})
    {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
        expectedSize += std::string(line).size();
    }
    EXPECT_EQ(text.size(), expectedSize);
    // A list whose first two elements are numbers is written as a pair.
    EXPECT_EQ(Write("T = { items = { 10, 20, 30 } }"),
              "T = \n{\n\titems =  {10.000000, 20.000000},\n}");
}

TEST(LuaTableWriter, ExactForms)
{
    struct Case
    {
        const char* code;
        const char* expected;
    };
    // Numbers pass through single precision and get six decimals, so 16777217 (2^24 + 1) comes out
    // as 16777216. Functions are left out, and a global that is missing gives an empty table. A
    // string holding "]]" or ending in "]" needs the longer bracket, or it would close early. A
    // leading newline is doubled because Lua drops the first one after the opening bracket, and a
    // carriage return forces the quoted form because long brackets would read it back as a
    // newline. Keys that are not plain names, reserved words among them, go in square brackets.
    const Case cases[] = {
        {"T = {}", "T = \n{\n}"},
        {"X = 1", "T = \n{\n}"},
        {"T = { a = 0.1 }", "T = \n{\n\ta = 0.100000,\n}"},
        {"T = { a = 16777217 }", "T = \n{\n\ta = 16777216.000000,\n}"},
        {"T = { a = -2 }", "T = \n{\n\ta = -2.000000,\n}"},
        {"T = { c = { 255, 128, 0, 255 } }", "T = \n{\n\tc =  {255.000000, 128.000000},\n}"},
        {"T = { l = { { x = 1 } } }",
         "T = \n{\n\tl = \n\t{\n\n\t\t{\n\t\t\tx = 1.000000,\n\t\t},\n\t},\n}"},
        {"T = { f = function() end }", "T = \n{\n}"},
        {"T = { s = 'a]]b' }", "T = \n{\n\ts = [=[a]]b]=],\n}"},
        {"T = { s = 'x]' }", "T = \n{\n\ts = [=[x]]=],\n}"},
        {"T = { s = '\\nx' }", "T = \n{\n\ts = [[\n\nx]],\n}"},
        {"T = { ['a b'] = 1 }", "T = \n{\n\t[\"a b\"] = 1.000000,\n}"},
        {"T = { ['end'] = true }", "T = \n{\n\t[\"end\"] = true,\n}"},
        {"T = { [-1] = true }", "T = \n{\n\t[-1.000000] = true,\n}"},
        {"T = { s = 'a\\rb' }", "T = \n{\n\ts = \"a\\rb\",\n}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Write(c.code), c.expected) << c.code;
}

TEST(LuaTableWriter, LongStringsAreWrittenWhole)
{
    const std::string text = Write("T = { s = string.rep('x', 600) }");
    // The brackets are part of the search, so a string cut short or split into pieces would not
    // match.
    EXPECT_NE(text.find("[[" + std::string(600, 'x') + "]]"), std::string::npos);
}

TEST(LuaTableWriter, CyclesEndWithAWarning)
{
    // The warning is expected here, so it is kept out of the test output. The switch outlives this
    // test and has to be turned on again afterwards.
    SetDebugOutputEnabled(false);
    const std::string text = Write("T = { } T.self = T");
    SetDebugOutputEnabled(true);
    // Only the opening is checked; what matters is that the call returns, and Write itself
    // requires it to report success.
    EXPECT_EQ(text.rfind("T = \n{\n", 0), 0u);
}

// Generates nested tables of awkward strings in Lua, writes them, reads the text back in a
// data state and compares the two through a deep comparison in the first state.
TEST(LuaTableWriter, GeneratedTablesRoundTrip)
{
    // This state lives through the whole test: it holds the generator's results, the Equal
    // function and, later, each text that was read back.
    LuaTable table;
    table.CreateState({});
    // The fixed seed gives the same 200 cases on each run. Lists hold strings, booleans and tables
    // but no numbers, since a list that starts with two numbers would be written as a pair and
    // lose the rest. Numbers are quarters from 0 to 249.75, which six decimals hold exactly.
    // Tables stop nesting once depth passes 3, so generation ends. Equal walks both tables, so a
    // key missing on either side counts as a difference.
    ASSERT_TRUE(table.RunString(R"lua(
        local seed = 12345
        local function rnd(n) seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n end
        local pieces = { "]]", "]=]", "[[", "[=[", "\"", "'", "\n", "\r", "\\", "\0", "=", "]",
                         "[", "a", " ", "\t", "end", "\226\130\172" }
        local function str()
            local parts = {}
            for i = 1, rnd(8) do parts[#parts + 1] = pieces[rnd(#pieces) + 1] end
            return table.concat(parts)
        end
        local keys = { "a", "b_2", "end", "with space", "]]", "-x", "\n", "q\"", "Z" }
        local function gen(depth)
            local t = {}
            if rnd(2) == 0 then
                for i = 1, rnd(5) + 1 do
                    local v = rnd(3)
                    if v == 0 or depth > 3 then t[i] = str()
                    elseif v == 1 then t[i] = (rnd(2) == 0)
                    else t[i] = gen(depth + 1) end
                end
                if type(t[1]) == "number" then t[1] = str() end
            else
                for i = 1, rnd(6) do
                    local k = keys[rnd(#keys) + 1] .. str()
                    if k:match("^%d") then k = "k" .. k end
                    local v = rnd(4)
                    if v == 0 then t[k] = str()
                    elseif v == 1 then t[k] = rnd(1000) / 4
                    elseif v == 2 or depth > 3 then t[k] = (rnd(2) == 0)
                    else t[k] = gen(depth + 1) end
                end
            end
            return t
        end
        function Equal(a, b)
            if type(a) ~= type(b) then return false end
            if type(a) ~= "table" then return a == b end
            for k, v in pairs(a) do if not Equal(v, b[k]) then return false end end
            for k in pairs(b) do if a[k] == nil then return false end end
            return true
        end
        Cases = {}
        for i = 1, 200 do Cases[i] = gen(0) end
    )lua"));
    for (int i = 1; i <= 200; ++i)
    {
        // The writer finds its table by global name, so each case is first bound to Current.
        ASSERT_TRUE(table.RunString(("Current = Cases[" + std::to_string(i) + "]").c_str()));
        std::string text;
        ASSERT_TRUE(table.WriteTable(text, "Current"));
        // This only proves that the data reader accepts the text. Lua values cannot be compared
        // across two states, so the comparison below loads the text a second time.
        LuaTable back;
        ASSERT_TRUE(back.LoadDataBuffer(text.data(), text.size(), "written")) << text;
        // Hand the text to the first state too and compare there.
        lua_State* L = table.GetState();
        ASSERT_EQ(luaL_loadbuffer(L, text.data(), text.size(), "written"), 0) << text;
        // The chunk gets an empty environment, so its assignment to Current lands there and does
        // not overwrite the original it is to be compared with.
        lua_newtable(L);
        lua_setfenv(L, -2);
        // lua_call consumes the function it runs; the copy leaves one on the stack whose
        // environment can still be fetched.
        lua_pushvalue(L, -1);
        lua_call(L, 0, 0);
        lua_getfenv(L, -1);
        lua_getfield(L, -1, "Current");
        lua_getglobal(L, "Equal");
        // Moves Equal below the table read back, because lua_call expects the function beneath its
        // arguments. With the global Current pushed next, the call is Equal(read back, original).
        lua_insert(L, -2);
        lua_getglobal(L, "Current");
        lua_call(L, 2, 1);
        EXPECT_TRUE(lua_toboolean(L, -1)) << "case " << i << ":\n" << text;
        // Drops the chunk, its environment and the result, so the next case starts with an empty
        // stack.
        lua_settop(L, 0);
    }
}

TEST(LuaTableWriter, SaveTableReplacesTheFileAndCompiledFormStripsDebugInformation)
{
    const std::string dir = TestSupport::MakeScratchDir("writer");
    const std::string path = dir + "/saved.lua";
    // The temporary stream is closed at the end of the statement, so the old text is on disk
    // before CreateFile runs.
    std::ofstream(path) << "old contents";
    LuaTable table;
    ASSERT_TRUE(table.CreateFile(path, {}));
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), "old contents") << "CreateFile leaves the old file until the save";
    }
    ASSERT_TRUE(table.RunString("Profile = { name = 'p', level = 3 }"));
    std::vector<char> compiled;
    // One call does two things: it writes the readable text to path and fills compiled with the
    // binary form.
    ASSERT_TRUE(table.SaveCompiledTable(compiled, path, "Profile"));
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str().rfind("Profile = \n{\n", 0), 0u);
    // Also keeps the four-byte read below inside the buffer.
    ASSERT_GT(compiled.size(), 12u);
    // Precompiled Lua chunks start with an escape byte followed by "Lua".
    EXPECT_EQ(std::string(compiled.data(), compiled.data() + 4), "\x1bLua");
    // The string is built from iterators, so zero bytes in the chunk do not end the search early.
    EXPECT_EQ(std::string(compiled.begin(), compiled.end()).find("saved.lua"), std::string::npos)
        << "no source name";
    LuaTable back;
    Script::DataLimits limits;
    // Compiled input is refused unless the caller asks for it; the same bytes are loaded without
    // the flag further down.
    limits.allowCompiled = true;
    ASSERT_TRUE(back.LoadDataBuffer(compiled.data(), compiled.size(), "profile", limits));
    ASSERT_TRUE(back.PushTable("Profile"));
    int level = 0;
    EXPECT_TRUE(back.GetInt("level", &level));
    EXPECT_EQ(level, 3);
    back.PopTable();
    // Not allowed without the flag.
    SetDebugOutputEnabled(false);
    EXPECT_FALSE(back.LoadDataBuffer(compiled.data(), compiled.size(), "profile"));
    // The target folder does not exist, so the save has to report failure.
    EXPECT_FALSE(table.SaveTable(dir + "/missing/folder/x.lua", "Profile"));
    SetDebugOutputEnabled(true);
}
} // namespace

namespace
{
// A data file is written only when the game can read it back, and the file it replaces stays
// beside it as "<file>.bak" (unless that one no longer reads).
TEST(LuaTableWriter, SaveDataTableWritesOnlyWhatReadsBackAndKeepsABackup)
{
    const std::string dir = TestSupport::MakeScratchDir("datawriter");
    const std::string path = dir + "/index.lua";
    Script::DataLimits small;
    // At 64 KB the reader's limit lies well above the short tables and well below the
    // 200000-character string used further down.
    small.maxMemory = 64u << 10;
    // Returns the result of the save without checking it, since one of the calls below is meant to
    // fail. Each call builds a new table on the same path, as separate runs of a program would.
    auto save = [&](const char* code)
    {
        LuaTable table;
        EXPECT_TRUE(table.CreateFile(path, {}));
        EXPECT_TRUE(table.RunString(code));
        return table.SaveDataTable(path, "T", small);
    };
    ASSERT_TRUE(save("T = { v = 'first' }"));
    EXPECT_FALSE(std::ifstream(path + ".bak").good()) << "nothing to keep yet";
    ASSERT_TRUE(save("T = { v = 'second' }"));
    EXPECT_NE(TestSupport::ReadFileBytes(path).find("second"), std::string::npos);
    // The second save moved the first file's contents to the backup.
    EXPECT_NE(TestSupport::ReadFileBytes(path + ".bak").find("first"), std::string::npos);

    SetDebugOutputEnabled(false);
    TestSupport::LogCapture log;
    // Far beyond what the reader accepts: refused before anything is touched.
    EXPECT_FALSE(save("T = { v = string.rep('x', 200000) }"));
    // The capture still receives the message although debug output is switched off.
    EXPECT_TRUE(log.Contains("could not read it back"));
    EXPECT_NE(TestSupport::ReadFileBytes(path).find("second"), std::string::npos);
    EXPECT_NE(TestSupport::ReadFileBytes(path + ".bak").find("first"), std::string::npos);

    // A file that no longer reads never replaces a good backup.
    std::ofstream(path, std::ios::trunc) << "not lua at all";
    // The save itself succeeds, but the broken text it replaces is dropped, so the backup still
    // holds the first version and not the unreadable one.
    EXPECT_TRUE(save("T = { v = 'third' }"));
    EXPECT_NE(TestSupport::ReadFileBytes(path + ".bak").find("first"), std::string::npos);
    SetDebugOutputEnabled(true);
}
} // namespace
