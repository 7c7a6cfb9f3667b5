// Bounded runs of game scripts (a level's own script): the instruction budget (library functions
// that work long in C charged for their work, the matcher for its steps), the memory ceiling, the
// quit request, the pattern matcher's depth and the share of the time, each ending the run it
// bounds with the fault named, never a hang or a crash, whatever the script catches.
#include "script/DataMode.h"
#include "script/LuaHost.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>
#include <utility>

namespace
{
using Script::RunFault;

TEST(RunBudget, PatternDepthCountsWhatTheMatcherRecursesOn)
{
    struct Case
    {
        std::string pattern;
        size_t depth;
    };
    const Case cases[] = {
        {"abc", 0},
        {"^%d+$", 1},
        {"(%w+)=(%w+)", 6},  // two captures (four marks) and two repeated classes
        {"[%]a-]*x?", 2},    // a set holding "]" and "-", then an optional item
        {"%b()%f[%w]%1", 0}, // balance, frontier and back reference do not recurse
        {"a-b*c+d?", 4},
        {std::string(10, 'a') + "?", 1},
        {[]
         {
             std::string p;
             for (int i = 0; i < 300000; ++i)
                 p += "a?";
             return p;
         }(),
         300000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Script::PatternDepth(c.pattern.data(), c.pattern.size()), c.depth)
            << c.pattern.substr(0, 40);
}

class BoundedTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        Script::RunLimits limits;
        limits.maxInstructions = 2'000'000;
        limits.maxSeconds = 600; // the tests below meet the limit they name first
        limits.memoryCeiling = 16u << 20;
        limits.memoryHeadroom = 4u << 20;
        limits.interrupted = [] { return quitting; };
        table.SetRunLimits(limits);
        table.CreateState({});
        quitting = false;
    }
    void TearDown() override { SetDebugOutputEnabled(true); }

    // Defines the function `f` and calls it; answers the fault the call met.
    RunFault Call(const std::string& body)
    {
        EXPECT_TRUE(table.RunString(("function f() " + body + " end").c_str()));
        table.CallFunction("f");
        return table.TakeRunFault();
    }

    static inline bool quitting = false;
    LuaTable table;
};

TEST_F(BoundedTable, EachHostileCallEndsWithItsFault)
{
    struct Case
    {
        const char* name;
        const char* body;
        RunFault fault;
    };
    const Case cases[] = {
        {"loop", "while true do end", RunFault::Instructions},
        {"caught loop", "for i = 1, 1e9 do pcall(function() while true do end end) end",
         RunFault::Instructions},
        {"tables", "local t = {} while true do t[#t + 1] = {1, 2, 3, 4} end", RunFault::Memory},
        {"caught memory",
         "local t = {} pcall(function() while true do t[#t + 1] = {} end end) "
         "error(1)",
         RunFault::Memory},
        {"big string", "local s = ('x'):rep(2^40)", RunFault::None},
        {"deep pattern", "string.find(('a'):rep(10), ('a?'):rep(300000))", RunFault::Pattern},
        {"deep pattern, method", "local s = ('a'):rep(10) s:match(('a*'):rep(1000))",
         RunFault::Pattern},
        {"deep gsub", "string.gsub('aaa', ('(a)'):rep(200), '')", RunFault::Pattern},
        {"deep pattern caught", "pcall(string.gmatch, 'a', ('a?'):rep(300000)) while true do end",
         RunFault::Pattern},
        {"long calls", "local s = ('x'):rep(2^20) while true do local t = s:upper() end",
         RunFault::Instructions},
        // Patterns Lua's own matcher backtracks on for seconds to ages.
        {"backtracking", "string.find(('a'):rep(60), ('a?'):rep(60) .. ('a'):rep(60))",
         RunFault::Pattern},
        {"backtracking, short", "string.find(('a'):rep(26), ('a?'):rep(26) .. ('a'):rep(26))",
         RunFault::Pattern},
        {"repetitions", "string.match(('a'):rep(200), ('a*'):rep(150) .. 'b')", RunFault::Pattern},
        {"gsub in a loop",
         "for i = 1, 1e9 do string.gsub(('a'):rep(40), ('a-'):rep(40) .. 'b', '') end",
         RunFault::Pattern},
        {"gmatch", "for w in (('a'):rep(30)):gmatch(('(a*)'):rep(30) .. 'b') do end",
         RunFault::Pattern},
        {"balance", "local s = ('('):rep(2^18) s:find('%b()')", RunFault::Pattern},
        {"plain find", "local s = ('a'):rep(2^20) s:find(('a'):rep(2^19) .. 'b', 1, true)",
         RunFault::Pattern},
        {"back reference", "local s = ('a'):rep(2^16) s:find('(a*)%1%1b')", RunFault::Pattern},
        {"long set", "local s = ('x'):rep(2^16) s:find('[' .. ('%w'):rep(2^14) .. ']*y')",
         RunFault::Pattern},
        // Library functions that work long in C on large tables and texts.
        {"sort", "local t = {} for i = 1, 1e5 do t[i] = i end while true do table.sort(t) end",
         RunFault::Instructions},
        {"insert far below", "table.insert({}, -2147483647, 1)", RunFault::Instructions},
        {"maxn", "local t = {} for i = 1, 1e5 do t[i * 2] = i end while true do table.maxn(t) end",
         RunFault::Instructions},
        {"concat",
         "local t = {} for i = 1, 1e5 do t[i] = 'x' end while true do local s = table.concat(t) "
         "end",
         RunFault::Instructions},
        {"collect",
         "local t = {} for i = 1, 1e5 do t[i] = {} end while true do collectgarbage() end",
         RunFault::Instructions},
        {"compile", "local s = ('x = 1 '):rep(1e5) while true do loadstring(s) end",
         RunFault::Instructions},
        {"appending and taking",
         "local t = {} for i = 1, 1e4 do table.insert(t, i) end "
         "for i = 1, 1e4 do table.remove(t) end table.sort(t) table.concat(t)",
         RunFault::None},
        {"backtracking caught",
         "pcall(string.find, ('a'):rep(60), ('a?'):rep(60) .. ('a'):rep(60)) while true do end",
         RunFault::Pattern},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Call(c.body), c.fault) << c.name;
        // The next call has a budget of its own.
        EXPECT_EQ(Call("local n = 0 for i = 1, 1000 do n = n + i end"), RunFault::None)
            << "after " << c.name;
    }
}

TEST_F(BoundedTable, OrdinaryPatternsStillMatch)
{
    ASSERT_EQ(Call("result = string.gsub('a=1, b=2', '(%w+)=(%w+)', '%2=%1') "
                   "for w in ('x y z'):gmatch('%a') do result = result .. w end "
                   "found = string.find('a?b', ('?'):rep(1), 1, true)"),
              RunFault::None);
    std::string result;
    ASSERT_TRUE(table.GetString("result", &result));
    EXPECT_EQ(result, "1=a, 2=bxyz");
    int found = 0;
    EXPECT_TRUE(table.GetInt("found", &found));
    EXPECT_EQ(found, 2) << "a plain find takes any text";
}

TEST_F(BoundedTable, AQuitRequestEndsTheRunningCall)
{
    quitting = true;
    EXPECT_EQ(Call("while true do end"), RunFault::Interrupted);
    // Inside the matcher too: the call below runs no hook before the match.
    EXPECT_EQ(Call("string.find(('a'):rep(60), ('a?'):rep(60) .. ('a'):rep(60))"),
              RunFault::Interrupted);
    quitting = false;
    EXPECT_EQ(Call("local x = 1"), RunFault::None);
}

// A script whose every run stays within its own budget but which, run after run, takes more
// than its share of the time is stopped; one within its share never is.
TEST_F(BoundedTable, RunsThatTakeMoreThanTheirShareAreStopped)
{
    // A share of nothing is passed on any machine, and the whole of the time never is, in twice
    // as many runs.
    const auto runUntilStopped = [this](double fraction, int most)
    {
        Script::RunShare share;
        share.fraction = fraction;
        // A quarter of a second: more than a busy machine holds a thread off the processor
        // for, so no single run passes it alone.
        share.maxExcess = 0.25;
        Script::RunLimits limits;
        limits.maxInstructions = 2'000'000;
        limits.share = &share;
        table.SetRunLimits(limits);
        int runs = 0;
        RunFault fault = RunFault::None;
        while (fault == RunFault::None && runs < most)
        {
            ++runs;
            fault = Call("local n = 0 for i = 1, 5e4 do n = n + i end");
        }
        // The run that passes the share ends at its next look at the clock; a busy machine may
        // hold the thread off the processor a while before that look, so the bound is loose (a
        // share that stopped nothing would be far past it, a run's time each run).
        EXPECT_LE(share.excess, share.maxExcess + 0.5) << "the run went on past its share";
        return std::make_pair(fault, runs);
    };
    const auto [fault, runs] = runUntilStopped(0.0, 100000);
    EXPECT_EQ(fault, RunFault::Share);
    EXPECT_GT(runs, 1) << "a single run is within the share";
    const auto [fair, fairRuns] = runUntilStopped(1.0, 2 * runs);
    EXPECT_EQ(fair, RunFault::None) << "stopped after " << fairRuns << " runs";
}

// A run that calls back into its own state (a script function that leads to another call of
// the same table) stays under the first call's budget.
TEST(RunBudget, ANestedBudgetKeepsTheOuterOne)
{
    lua_State* L = Script::NewState();
    Script::RunLimits outer;
    outer.maxInstructions = 1000;
    {
        Script::RunBudget first(L, outer);
        Script::RunLimits generous;
        Script::RunBudget second(L, generous);
        luaL_loadstring(L, "while true do end");
        EXPECT_NE(lua_pcall(L, 0, 0, 0), 0);
        lua_pop(L, 1);
        EXPECT_EQ(second.GetFault(), RunFault::None) << "the inner budget is inert";
        EXPECT_EQ(first.GetFault(), RunFault::Instructions);
    }
    // Nothing of it stays: the state runs unbounded again.
    luaL_loadstring(L, "local n = 0 for i = 1, 100000 do n = n + 1 end");
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0);
    Script::CloseState(L);
}
} // namespace
