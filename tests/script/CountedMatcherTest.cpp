// The counted matcher of bounded states: the same answers as Lua's own matcher for ordinary
// patterns, subjects and replacements (errors included), and a stop within the budget for the
// patterns that backtrack without end in Lua's own.
#include "script/CountedMatcher.h"

#include "script/BoundLibraries.h"
#include "script/DataMode.h"
#include "script/LuaHost.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <sstream>
#include <string>

namespace
{
using Script::RunFault;

// Calls every pattern function on every pattern and subject below (find at several starts and
// plain, match, every gmatch result, gsub with each kind of replacement and a limit) and writes
// one line per call: what it returned, or the error it raised.
const char kDriver[] = R"lua(
local subjects = { "", "a", "aaa", "hello world", "  key = value  ", "a.b.c", "x\0y\0",
    "(foo(bar))baz", "THE (quick) fox_1", "123abc456", "%d+[]^-$", "caf\233 na\239ve",
    "f(a,b) g(c) h()", "one two  three   four", "$^", "ab" }
local patterns = { "", "a", ".", "%a+", "%d*", "(%w+)", "()", "(a)(b)?", "^a", "a$", "^$", "$",
    "^(%s*)(.-)%s*$", "[%a_][%w_]*", "[^%s]+", "[]]", "[^]]", "[a-c]+", "[%-]", "[a-]", "[-a]",
    "[^-a]+", "%b()", "%b((", "%f[%w]%w+", "%f[%W]", "(a*(.)%w(%s*))", "(%w)%1", "(.)%1*",
    "%", "[a", "[%", "(", ")", "%1", "(()", "(a)%2", "%b", "%bx", "%f", "%fx", "a-b", "a-",
    ".-$", "%z", "[%z]", "%Z+", "x%zy", "(.-)%.", "[%]]", "%x%X", "%p+", "%P", "%c", "%C+",
    "%u%U", "%l+", "%L", "%s+", "%S+", "%A", "%D+", "%W+", "a?b?c?", "a*a*a*b", "a+$",
    "(h)(e)(l)(l)(o)", "%$", "%^", "%.", "%%", "^%(", "x\0y", "[\0-\31]", "\0", "%f[%z]",
    "(%d+)(%a+)(%d+)", "((a)(b))", "()a()", "%bxy", "[%a-z]", "[a-%z]", "[]", "[^]", "^",
    "a-$", "(.-)b(.-)$", "%w+%s*=%s*%w+", "^(%w+)" }
local function pack(...) return { n = select('#', ...), ... } end
local out = {}
local function show(tag, ok, ...)
    local r = pack(...)
    local parts = { tag, ok and "ok" or "error" }
    for i = 1, r.n do parts[#parts + 1] = type(r[i]) .. ":" .. tostring(r[i]) end
    out[#out + 1] = table.concat(parts, "|")
end
local function cap(s) return "<" .. s .. ">" end
local lookup = { a = "A", hello = false, ["1"] = 1, key = true, b = {} }
for si, s in ipairs(subjects) do
    for pi, p in ipairs(patterns) do
        local tag = si .. "/" .. pi .. " "
        for _, init in ipairs({ 1, -3, 0, 2, 100 }) do
            show(tag .. "find " .. init, pcall(string.find, s, p, init))
        end
        show(tag .. "find plain", pcall(string.find, s, p, 2, true))
        show(tag .. "match", pcall(string.match, s, p))
        show(tag .. "match 3", pcall(string.match, s, p, 3))
        show(tag .. "gmatch", pcall(function()
            local found, n = {}, 0
            for a, b, c in string.gmatch(s, p) do
                n = n + 1
                found[#found + 1] = tostring(a) .. "," .. tostring(b) .. "," .. tostring(c)
                if n > 40 then break end
            end
            return table.concat(found, ";")
        end))
        for ri, r in ipairs({ "<%0>", "%1", "%2-%1", "%%", "x%", "%a", "", cap, lookup, 7,
                              function() return false end, function(x) return {} end }) do
            show(tag .. "gsub " .. ri, pcall(string.gsub, s, p, r))
        end
        show(tag .. "gsub limited", pcall(string.gsub, s, p, "-", 1))
        show(tag .. "gsub bad", pcall(string.gsub, s, p, true))
    end
end
show("method", pcall(function() return ("key=val"):match("(%w+)=(%w+)") end))
show("number subject", pcall(string.find, 12345, 3))
show("number pattern", pcall(string.gsub, 12345, 3, 9))
show("no subject", pcall(string.find))
show("bad limit", pcall(string.gsub, "a", "a", "b", "x"))
return table.concat(out, "\n")
)lua";

// Runs the driver in `L` and answers what it returned (or its error).
std::string RunDriver(lua_State* L)
{
    // The text returned on failure is short, so the size check in the first test catches a broken
    // driver even if both states fail alike.
    if (luaL_loadstring(L, kDriver) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        return std::string("driver failed: ") + lua_tostring(L, -1);
    size_t length = 0;
    // Subjects and captures contain zero bytes, so the length has to come from Lua; a plain C
    // string would end at the first of them.
    const char* text = lua_tolstring(L, -1, &length);
    // Copied before the pop, because the pointer is good only while the string is on the stack.
    std::string result(text, length);
    lua_pop(L, 1);
    return result;
}

TEST(CountedMatcher, GivesWhatLuasOwnMatcherGives)
{
    SetDebugOutputEnabled(false);
    // The reference run: this state never gets the counted functions, so the driver calls the
    // matcher that comes with Lua.
    lua_State* own = Script::NewState();
    Script::PrepareScriptState(own);
    const std::string expected = RunDriver(own);
    Script::CloseState(own);

    lua_State* counted = Script::NewState();
    Script::PrepareScriptState(counted);
    // Comes after PrepareScriptState, so the counted functions replace those that the prepared
    // state already has.
    Script::BoundStringLibrary(counted);
    std::string got;
    {
        Script::RunLimits generous;
        // Far more than the driver needs. With a tight limit the run would be cut short and look
        // like a wrong answer from the matcher.
        generous.maxInstructions = 1'000'000'000;
        generous.maxSeconds = 600;
        // In force until the end of this block, which is why the run after it counts as unbounded.
        Script::RunBudget budget(counted, generous);
        got = RunDriver(counted);
        // Rules out that the output merely looks complete while a limit was in fact reached.
        EXPECT_EQ(budget.GetFault(), RunFault::None);
    }
    // Outside a bounded run too.
    EXPECT_EQ(RunDriver(counted), got);
    Script::CloseState(counted);
    SetDebugOutputEnabled(true);

    // Guards the comparison itself: two equally short error texts would otherwise pass as
    // agreement. The first 200 characters are printed, enough to show why a driver failed.
    ASSERT_GT(expected.size(), 100000u) << expected.substr(0, 200);
    // Compared line by line and not as a whole, so that a failure names the first call that
    // differs, by its tag and line number.
    std::istringstream want(expected);
    std::istringstream have(got);
    std::string line;
    std::string ours;
    int lines = 0;
    while (std::getline(want, line))
    {
        ++lines;
        std::getline(have, ours);
        ASSERT_EQ(ours, line) << "line " << lines;
    }
    // The loop ends with the expected lines, so surplus lines from the counted matcher would go
    // unnoticed without this.
    EXPECT_FALSE(std::getline(have, ours)) << "more results than Lua's own matcher gave";
}

// No RunBudget is created here, so the stop has to come from the matcher's own limit.
TEST(CountedMatcher, OutsideABoundedRunAMatchStillEnds)
{
    SetDebugOutputEnabled(false);
    lua_State* L = Script::NewState();
    Script::PrepareScriptState(L);
    Script::BoundStringLibrary(L);
    // The subject has just enough letters for the 60 required ones, so a match exists only when
    // all 60 optional ones take nothing. Each optional letter first tries to take one, and a
    // backtracking matcher would go through a number of combinations that grows exponentially
    // before it got there.
    luaL_loadstring(L, "return string.find(('a'):rep(60), ('a?'):rep(60) .. ('a'):rep(60))");
    // Any status but 0 will do here; the next line makes sure that it was the complexity limit and
    // no other error.
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("pattern too complex"), std::string::npos);
    // The error message is still on the stack and goes away with the state.
    Script::CloseState(L);
    SetDebugOutputEnabled(true);
}
} // namespace
