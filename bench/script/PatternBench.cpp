// The counted matcher of level scripts against Lua's own, side by side on the same work: a gsub
// of key=value pairs over a 4 KB text, a gmatch over its words and a plain find at its end.
#include "script/BoundLibraries.h"
#include "script/DataMode.h"
#include "script/LuaHost.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

namespace
{
const char kWork[] = R"lua(
local text = ("alpha=1, beta=22; gamma = 333 (delta) "):rep(100)
return function()
    local n = select(2, text:gsub("(%w+)%s*=%s*(%w+)", "%2=%1"))
    for word in text:gmatch("%a+") do n = n + 1 end
    return n + (text:find("(delta) alpha", 1, true) or 0)
end
)lua";

void RunWork(benchmark::State& state, bool counted)
{
    lua_State* L = Script::NewState();
    Script::PrepareScriptState(L);
    if (counted)
        Script::BoundStringLibrary(L);
    luaL_loadstring(L, kWork);
    lua_call(L, 0, 1);
    Script::RunLimits limits;
    limits.maxInstructions = UINT64_MAX / 2;
    for (auto _ : state)
    {
        // Each call of a level script's function runs under a budget of its own.
        Script::RunBudget budget(L, limits);
        lua_pushvalue(L, -1);
        lua_call(L, 0, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    Script::CloseState(L);
}

void BM_PatternsLuasOwn(benchmark::State& state)
{
    RunWork(state, false);
}
BENCHMARK(BM_PatternsLuasOwn)->Unit(benchmark::kMicrosecond);

void BM_PatternsCounted(benchmark::State& state)
{
    RunWork(state, true);
}
BENCHMARK(BM_PatternsCounted)->Unit(benchmark::kMicrosecond);
} // namespace
