// The restricted environment and the instruction and memory limits of data files.
#include "script/DataMode.h"

#include "script/LuaHost.h"

#include <cstring>
#include <lua.hpp>

namespace
{
constexpr int kHookInterval = 1000;

// Instruction budget of the chunk running in a state. Only one data chunk runs at a time per
// state, and the hook is removed when it ends.
struct Budget
{
    uint64_t left = 0;
};

const char kBudgetKey = 0;

void CountHook(lua_State* L, lua_Debug*)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kBudgetKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* budget = static_cast<Budget*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!budget)
        return;
    if (budget->left <= static_cast<uint64_t>(kHookInterval))
    {
        budget->left = 0;
        luaL_error(L, "instruction limit exceeded");
    }
    budget->left -= kHookInterval;
}

// string.rep that refuses results beyond the state's memory limit before building them
// (the library's own loop would run for minutes on an empty string repeated 2^31 times).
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
    const size_t times = static_cast<size_t>(count);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (size_t i = 0; i < times; ++i)
        luaL_addlstring(&buffer, text, length);
    luaL_pushresult(&buffer);
    return 1;
}

void RemoveFields(lua_State* L, const char* table, std::initializer_list<const char*> names)
{
    if (table)
        lua_getglobal(L, table);
    else
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (const char* name : names)
    {
        lua_pushnil(L);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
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
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    RemoveFields(L, nullptr,
                 {"dofile", "loadfile", "load", "loadstring", "require", "module", "setfenv",
                  "getfenv", "collectgarbage", "gcinfo", "newproxy", "pcall", "xpcall", "print",
                  "coroutine", "os", "io", "package", "debug"});
    // Pattern matching recurses on the C stack without a bound in this Lua version, and
    // dump makes bytecode; data never needs either.
    RemoveFields(L, "string", {"find", "match", "gmatch", "gsub", "dump"});
    lua_getglobal(L, "string");
    lua_pushcfunction(L, CheckedRep);
    lua_setfield(L, -2, "rep");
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
    const bool compiled = size > 0 && data[0] == LUA_SIGNATURE[0];
    if (compiled && !limits.allowCompiled)
        return fail(std::string(name) + ": precompiled chunks are not accepted");

    const int top = lua_gettop(L);
    Budget budget{limits.maxInstructions};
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
    if (status != 0)
    {
        if (message.compare(0, std::strlen(name), name) != 0)
            message = std::string(name) + ": " + message;
        return fail(message);
    }
    return true;
}
} // namespace Script
