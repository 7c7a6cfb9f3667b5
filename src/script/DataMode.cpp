// The restricted environment and the instruction and memory limits of data files.
#include "script/DataMode.h"

#include "script/LuaHost.h"
#include "util/Timer.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <lua.hpp>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
// The hook runs every this many instructions; it also watches the clock, so a chunk whose
// instructions are slow (long string concatenations) is caught within a few of them.
constexpr int kHookInterval = 100;
// Bytes of string arguments a charged library function may process per instruction charged:
// the string library walks its buffers a byte at a time, slower than an instruction runs.
constexpr size_t kBytesPerInstruction = 1;

// The time guard counts the processor time of the calling thread (GetThreadProcessorSeconds):
// the work the chunk makes, not the time other processes take from it on a busy machine, so a
// file is not refused for the load beside it. Reading that clock is a system call: it is read
// every this many charges of the hook (and at every charge of a library call, whose cost may
// be large), and about this many times per second of the limit at least, since one charge can
// stand for much work (a hundred concatenations of long strings) and a short limit must not be
// overshot by a multiple of itself.
constexpr uint32_t kChargesPerClockRead = 64;
constexpr double kClockReadsPerSecond = 32.0;

// Budget of the chunk running in a state. Only one data chunk runs at a time per state, and
// the budget is removed when it ends.
struct Budget
{
    uint64_t left = 0;
    double deadline = 0; // in GetThreadProcessorSeconds()
    uint32_t charges = 0;
    uint32_t chargesPerClockRead = kChargesPerClockRead;
};

const char kBudgetKey = 0;

Budget* GetBudget(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kBudgetKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* budget = static_cast<Budget*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return budget;
}

// Takes `cost` instructions from the running chunk's budget; raises the limit errors. Nothing
// happens outside a data chunk (the limits are lifted then).
void Charge(lua_State* L, uint64_t cost)
{
    Budget* budget = GetBudget(L);
    if (!budget)
        return;
    if (budget->left <= cost)
    {
        budget->left = 0;
        luaL_error(L, "instruction limit exceeded");
    }
    budget->left -= cost;
    const bool readClock = cost > static_cast<uint64_t>(kHookInterval) ||
                           ++budget->charges % budget->chargesPerClockRead == 0;
    if (readClock && GetThreadProcessorSeconds() >= budget->deadline)
        luaL_error(L, "time limit exceeded");
}

void CountHook(lua_State* L, lua_Debug*)
{
    Charge(L, kHookInterval);
}

// Calls the library function in upvalue 1 after charging the bytes of its string arguments,
// so a loop over a function that walks a long string in C counts against the budget.
int ChargedCall(lua_State* L)
{
    const int count = lua_gettop(L);
    size_t bytes = 0;
    for (int i = 1; i <= count; ++i)
    {
        if (lua_type(L, i) == LUA_TSTRING)
            bytes += lua_objlen(L, i);
    }
    Charge(L, 1 + bytes / kBytesPerInstruction);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
}

// string.rep that refuses results beyond the state's memory limit before building them
// (the library's own loop would run for minutes on an empty string repeated 2^31 times), and
// charges the bytes it builds.
int CheckedRep(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const lua_Number count = luaL_checknumber(L, 2);
    if (!(count >= 1) || length == 0)
    {
        lua_pushliteral(L, "");
        return 1;
    }
    Script::StateMemory* memory = Script::GetStateMemory(L);
    const double total = static_cast<double>(length) * count;
    if (total > static_cast<double>(memory->limit - memory->used))
        return luaL_error(L, "string.rep result too large");
    Charge(L, 1 + static_cast<uint64_t>(total) / kBytesPerInstruction);
    const size_t times = static_cast<size_t>(count);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (size_t i = 0; i < times; ++i)
        luaL_addlstring(&buffer, text, length);
    luaL_pushresult(&buffer);
    return 1;
}

// The globals a data state offers.
constexpr std::initializer_list<const char*> kGlobalNames = {
    "_G",       "_VERSION",     "assert",       "error",  "type",   "tostring", "tonumber",
    "select",   "unpack",       "next",         "pairs",  "ipairs", "rawget",   "rawset",
    "rawequal", "getmetatable", "setmetatable", "string", "math"};

bool IsListed(const char* name, std::initializer_list<const char*> names)
{
    for (const char* listed : names)
    {
        if (std::strcmp(listed, name) == 0)
            return true;
    }
    return false;
}

// Keeps only the listed string keys of the table on top of the stack (or only the unlisted
// ones when `keep` is false).
void FilterFields(lua_State* L, std::initializer_list<const char*> names, bool keep)
{
    std::vector<std::string> remove;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        lua_pop(L, 1);
        const bool listed = lua_type(L, -1) == LUA_TSTRING && IsListed(lua_tostring(L, -1), names);
        if (listed != keep)
            remove.emplace_back(lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "");
    }
    for (const std::string& name : remove)
    {
        lua_pushnil(L);
        lua_setfield(L, -2, name.c_str());
    }
}

// Replaces each listed function of the table on top of the stack by a charged call of it.
void ChargeFields(lua_State* L, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, ChargedCall, 1);
        lua_setfield(L, -2, name);
    }
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// Walks every table reachable from the globals as readers would, a table reached twice walked
// twice, and stops at the first limit it passes: so the walk itself costs at most the limits.
// It needs no clock, so a file is refused for the same reason on any machine, however busy.
// Raw access only (readers never run metamethods); keys that are tables are counted but not
// entered (no reader enters a key). The (table, key) pairs of the path are on the Lua stack.
bool WalkWithinLimits(lua_State* L, const Script::DataLimits& limits, std::string* reason)
{
    const int maxDepth = std::max(1, limits.maxWalkDepth);
    const int top = lua_gettop(L);
    auto refuse = [&](std::string text)
    {
        lua_settop(L, top);
        *reason = std::move(text);
        return false;
    };
    if (!lua_checkstack(L, 2 * maxDepth + 4))
        return refuse("no stack for the walk");
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const void* globals = lua_topointer(L, -1);
    lua_pushnil(L);
    uint64_t entries = 1;
    uint64_t bytes = 0;
    int depth = 1;
    std::unordered_set<const void*> seen;
    while (depth > 0)
    {
        if (lua_next(L, -2) == 0)
        {
            lua_pop(L, 1);
            --depth;
            continue;
        }
        ++entries;
        if (lua_type(L, -2) == LUA_TSTRING)
            bytes += lua_objlen(L, -2);
        const int type = lua_type(L, -1);
        if (type == LUA_TSTRING)
            bytes += lua_objlen(L, -1);
        if (entries > limits.maxWalkEntries)
            return refuse("it describes more than it holds: its tables, each counted every "
                          "time it is reached, hold over " +
                          std::to_string(limits.maxWalkEntries) + " entries");
        if (bytes > limits.maxWalkBytes)
            return refuse("it describes more than it holds: its strings, each counted every "
                          "time it is reached, hold over " +
                          std::to_string(limits.maxWalkBytes) + " bytes");
        // The globals' own "_G" is the one way back to the root that is not walked again.
        const bool root = depth == 1 && lua_topointer(L, -1) == globals &&
                          lua_type(L, -2) == LUA_TSTRING &&
                          std::strcmp(lua_tostring(L, -2), "_G") == 0;
        if (type == LUA_TTABLE && !root)
        {
            if (limits.refuseSharedTables && !seen.insert(lua_topointer(L, -1)).second)
                return refuse("it describes more than it holds: one of its tables is reached "
                              "from more than one place, which no file the game writes does");
            if (depth >= maxDepth)
                return refuse("its tables are nested deeper than " + std::to_string(maxDepth) +
                              " levels");
            ++depth;
            lua_pushnil(L);
            continue;
        }
        lua_pop(L, 1);
    }
    return true;
}

// Leaves the state with the libraries alone, as a fresh data state: what a refused chunk built
// is not there to be read by a caller that reads on.
void KeepOnlyLibraries(lua_State* L)
{
    lua_newtable(L);
    for (const char* name : kGlobalNames)
    {
        lua_getglobal(L, name);
        lua_setfield(L, -2, name);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "_G");
    lua_replace(L, LUA_GLOBALSINDEX);
}
} // namespace

namespace Script
{
lua_State* NewDataState(const DataLimits& limits)
{
    lua_State* L = NewState(limits.maxMemory);
    if (!L)
        return nullptr;
    // The cap applies only while a chunk runs (RunDataChunk sets it).
    StateMemory* memory = GetStateMemory(L);
    memory->limit = static_cast<size_t>(-1);
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);

    lua_pushvalue(L, LUA_GLOBALSINDEX);
    FilterFields(L, kGlobalNames, true);
    ChargeFields(L, {"tonumber"});
    lua_pop(L, 1);

    // Pattern matching recurses on the C stack without a bound in this Lua version, and dump
    // makes bytecode: data never needs either. What stays works in proportion to its
    // arguments and is charged for them.
    lua_getglobal(L, "string");
    FilterFields(L, {"byte", "char", "format", "len", "lower", "upper", "rep", "reverse", "sub"},
                 true);
    ChargeFields(L, {"format", "lower", "upper", "reverse", "sub"});
    lua_pushcfunction(L, CheckedRep);
    lua_setfield(L, -2, "rep");
    lua_pop(L, 1);

    // The C library generator is process-wide state a data file has no business touching.
    lua_getglobal(L, "math");
    FilterFields(L, {"random", "randomseed"}, false);
    lua_pop(L, 1);
    return L;
}

bool RunDataChunk(lua_State* L, const char* data, size_t size, const char* chunkName,
                  const DataLimits& limits, std::string* error)
{
    const char* name = chunkName ? chunkName : "?";
    auto fail = [&](const std::string& text)
    {
        if (error)
            *error = text;
        return false;
    };
    if (!L)
        return fail(std::string(name) + ": no script state");
    if (!data && size)
        return fail(std::string(name) + ": no data");
    if (size > limits.maxMemory)
        return fail(std::string(name) + ": file too large");
    // Editors may begin a UTF-8 text with a byte-order mark; it is no part of the data.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
    {
        data += 3;
        size -= 3;
    }
    const bool compiled = size > 0 && data[0] == LUA_SIGNATURE[0];
    if (compiled && !limits.allowCompiled)
        return fail(std::string(name) + ": precompiled chunks are not accepted");

    const int top = lua_gettop(L);
    Budget budget;
    budget.left = limits.maxInstructions;
    const double seconds = limits.maxSeconds > 0 ? std::min(limits.maxSeconds, 3600.0) : 3600.0;
    budget.deadline = GetThreadProcessorSeconds() + seconds;
    budget.chargesPerClockRead = static_cast<uint32_t>(
        std::clamp(seconds * kClockReadsPerSecond, 1.0, static_cast<double>(kChargesPerClockRead)));
    lua_pushlightuserdata(L, const_cast<char*>(&kBudgetKey));
    lua_pushlightuserdata(L, &budget);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookInterval);
    // The cap applies from here on: everything below runs inside the protected call or
    // frees memory only.
    StateMemory* memory = GetStateMemory(L);
    memory->limit = memory->used + limits.maxMemory;

    int status =
        compiled ? luaL_loadbuffer(L, data, size, name) : LoadTextChunk(L, data, size, name);
    if (status == 0)
        status = lua_pcall(L, 0, 0, 0);
    std::string message;
    if (status != 0)
    {
        const char* text = lua_tostring(L, -1);
        message = text ? text : "(error object is not a string)";
        if (status == LUA_ERRMEM)
            message = std::string(name) + ": memory limit exceeded";
    }

    lua_sethook(L, nullptr, 0, 0);
    lua_pushlightuserdata(L, const_cast<char*>(&kBudgetKey));
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    memory->limit = static_cast<size_t>(-1);
    lua_settop(L, top);
    if (status == 0 && !WalkWithinLimits(L, limits, &message))
    {
        KeepOnlyLibraries(L);
        status = LUA_ERRRUN;
    }
    if (status != 0)
    {
        if (message.compare(0, std::strlen(name), name) != 0)
            message = std::string(name) + ": " + message;
        return fail(message);
    }
    return true;
}
} // namespace Script
