// The bounded libraries of game-script states and the charged string functions of data states:
// every library function that works long in C takes its work from the run's budget first.
#include "script/BoundLibraries.h"

#include "script/CountedMatcher.h"
#include "script/DataMode.h"
#include "script/LuaHost.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <lua.hpp>

namespace
{
// Bytes of string arguments a charged library function may process per instruction charged:
// the string library walks its buffers a byte at a time, slower than an instruction runs.
constexpr size_t kBytesPerInstruction = 1;
// Bytes of the state a full collection walks per instruction charged.
constexpr size_t kCollectedBytesPerInstruction = 8;
// table.maxn looks at this many entries between two charges.
constexpr int kEntriesPerCharge = 100;

// Calls the function in upvalue 1 with the arguments given; answers what it answers.
int CallUpvalue(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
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
    Script::ChargeRun(L, 1 + bytes / kBytesPerInstruction);
    return CallUpvalue(L);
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
    Script::ChargeRun(L, 1 + static_cast<uint64_t>(total) / kBytesPerInstruction);
    const size_t times = static_cast<size_t>(count);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (size_t i = 0; i < times; ++i)
        luaL_addlstring(&buffer, text, length);
    luaL_pushresult(&buffer);
    return 1;
}

// getmetatable (upvalue 1) for everything but a userdata, whose metatable it keeps to itself.
int TableMetatable(lua_State* L)
{
    luaL_checkany(L, 1);
    if (lua_type(L, 1) == LUA_TUSERDATA)
    {
        lua_pushnil(L);
        return 1;
    }
    return CallUpvalue(L);
}

// A function of the table library (upvalue 1, its name in upvalue 2) charged for the entries
// of its table (argument 1) it may visit or move: a sort n log n of them, an insert or a
// remove at a place those from there to the end (an insert's place may lie far below the
// first), a concat all of them.
int TableCall(lua_State* L)
{
    uint64_t cost = 1;
    if (lua_type(L, 1) == LUA_TTABLE)
    {
        const uint64_t length = lua_objlen(L, 1);
        const char* name = lua_tostring(L, lua_upvalueindex(2));
        const bool insert = std::strcmp(name, "insert") == 0;
        if (std::strcmp(name, "sort") == 0)
        {
            uint64_t depth = 1;
            while (depth < 63 && (uint64_t{1} << depth) < length)
                ++depth;
            cost += length * depth;
        }
        else if (insert || std::strcmp(name, "remove") == 0)
        {
            // Without a place, an insert appends and a remove takes the last entry.
            const bool placed = lua_type(L, 2) == LUA_TNUMBER && (!insert || lua_gettop(L) == 3);
            const double moved =
                placed ? static_cast<double>(length) + 1 - lua_tonumber(L, 2) : 0.0;
            if (moved > 0)
                cost += moved < 1e18 ? static_cast<uint64_t>(moved)
                                     : uint64_t{1'000'000'000'000'000'000};
        }
        else
            cost += length;
    }
    Script::ChargeRun(L, cost);
    return CallUpvalue(L);
}

// table.maxn, charged as it goes: the whole table is walked, not only its list part.
int CountedMaxn(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Number most = 0;
    int entries = 0;
    lua_pushnil(L);
    while (lua_next(L, 1) != 0)
    {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > most)
            most = lua_tonumber(L, -1);
        if (++entries == kEntriesPerCharge)
        {
            entries = 0;
            Script::ChargeRun(L, kEntriesPerCharge);
        }
    }
    lua_pushnumber(L, most);
    return 1;
}

// collectgarbage (upvalue 1), charged for the memory a collection walks.
int ChargedCollect(lua_State* L)
{
    const char* option = luaL_optstring(L, 1, "collect");
    if (std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0)
        Script::ChargeRun(L, 1 + Script::GetStateMemory(L)->used / kCollectedBytesPerInstruction);
    return CallUpvalue(L);
}

// Sets the field `name` of the table on top of the stack to `function` with the field's old
// value as its upvalue 1 and `extra` values above it on the stack as the next ones (popped).
void WrapField(lua_State* L, const char* name, lua_CFunction function, int extra = 0)
{
    lua_getfield(L, -1 - extra, name);
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1 + extra);
        return;
    }
    lua_insert(L, -1 - extra);
    lua_pushcclosure(L, function, 1 + extra);
    lua_setfield(L, -2, name);
}
} // namespace

namespace Script
{
void ChargeFields(lua_State* L, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        lua_getfield(L, -1, name);
        if (!lua_isfunction(L, -1))
        {
            lua_pop(L, 1);
            continue;
        }
        lua_pushcclosure(L, ChargedCall, 1);
        lua_setfield(L, -2, name);
    }
}

void ChargeStringFunctions(lua_State* L)
{
    ChargeFields(L, {"format", "lower", "upper", "reverse", "sub"});
    lua_pushcfunction(L, CheckedRep);
    lua_setfield(L, -2, "rep");
}

void BoundStringLibrary(lua_State* L)
{
    lua_getglobal(L, LUA_STRLIBNAME);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    OpenCountedMatcher(L);
    ChargeStringFunctions(L);
    lua_pop(L, 1);
}

void BoundTableLibrary(lua_State* L)
{
    lua_getglobal(L, LUA_TABLIBNAME);
    if (lua_istable(L, -1))
    {
        for (const char* name : {"sort", "insert", "remove", "concat"})
        {
            lua_pushstring(L, name);
            WrapField(L, name, TableCall, 1);
        }
        lua_pushcfunction(L, CountedMaxn);
        lua_setfield(L, -2, "maxn");
    }
    lua_pop(L, 1);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    ChargeFields(L, {"loadstring", "print"});
    WrapField(L, "collectgarbage", ChargedCollect);
    lua_pop(L, 1);
}

void BoundFinalizers(lua_State* L)
{
    lua_pushnil(L);
    lua_setglobal(L, "newproxy");
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    WrapField(L, "getmetatable", TableMetatable);
    lua_pop(L, 1);
}

void BoundGameLibraries(lua_State* L)
{
    BoundStringLibrary(L);
    BoundTableLibrary(L);
    BoundFinalizers(L);
}
} // namespace Script
