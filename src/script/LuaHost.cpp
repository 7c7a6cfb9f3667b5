// State creation, the scripting allocator, error reporting and the host's hooks.
#include "script/LuaHost.h"

#include "util/Log.h"
#include "util/StringPool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

namespace
{
std::atomic<Script::StringResolver> g_resolver{nullptr};
std::atomic<Script::ScriptErrorMetricHook> g_metricHook{nullptr};

// A precompiled chunk starts with the escape character and "Lua".
bool IsPrecompiled(const char* data, size_t size)
{
    return size > 0 && data[0] == LUA_SIGNATURE[0];
}

int SafeLoadString(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* name = luaL_optstring(L, 2, text);
    if (Script::LoadTextChunk(L, text, size, name) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}
} // namespace

void* LuaAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    auto* memory = static_cast<Script::StateMemory*>(ud);
    if (newSize == 0)
    {
        std::free(block);
        if (memory && block)
            memory->used -= oldSize;
        return nullptr;
    }
    const size_t held = block ? oldSize : 0;
    if (memory && newSize > held && newSize - held > memory->limit - memory->used)
        return nullptr;
    void* result = std::realloc(block, newSize);
    if (result && memory)
        memory->used = memory->used - held + newSize;
    return result;
}

namespace Script
{
lua_State* NewState(size_t memoryLimit)
{
    auto* memory = new StateMemory;
    memory->limit = memoryLimit;
    lua_State* L = lua_newstate(LuaAlloc, memory);
    if (!L)
    {
        delete memory;
        return nullptr;
    }
    lua_atpanic(L, LuaPanic);
    return L;
}

void CloseState(lua_State* L)
{
    if (!L)
        return;
    StateMemory* memory = GetStateMemory(L);
    lua_close(L);
    delete memory;
}

StateMemory* GetStateMemory(lua_State* L)
{
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<StateMemory*>(ud);
}

void PrepareScriptState(lua_State* L)
{
    luaL_openlibs(L);
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_setglobal(L, "_TRACEBACK");
    lua_pop(L, 1);
    static const char* const kRemoved[] = {"os",     "io",   "package", "debug",   "require",
                                           "module", "load", "dofile",  "loadfile"};
    for (const char* name : kRemoved)
    {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_pushcfunction(L, SafeLoadString);
    lua_setglobal(L, "loadstring");
}

int LoadTextChunk(lua_State* L, const char* data, size_t size, const char* chunkName)
{
    if (IsPrecompiled(data, size))
    {
        lua_pushfstring(L, "%s: precompiled chunks are not accepted", chunkName ? chunkName : "?");
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, data, size, chunkName);
}

void SetStringResolver(StringResolver resolver)
{
    g_resolver.store(resolver);
}

std::string Localize(const std::string& text)
{
    if (text.empty() || text[0] != '$')
        return text;
    if (StringResolver resolver = g_resolver.load())
        return resolver(text);
    if (const StringPool* pool = StringPool::GetInstance())
        return pool->Resolve(text.c_str());
    return text;
}

void SetScriptErrorMetricHook(ScriptErrorMetricHook hook)
{
    g_metricHook.store(hook);
}
} // namespace Script

void ReportLuaError(const char* message)
{
    if (!message)
        message = "(no message)";
    Warning("LuaError: %s ", message);
    if (Script::ScriptErrorMetricHook hook = g_metricHook.load())
        hook(std::string("Error:Lua/") + message);
}

int LuaPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    ReportLuaError(message ? message : "(error object is not a string)");
    lua_pop(L, 1);
    return 0;
}

int LuaErrorHandler(lua_State* L)
{
    lua_Debug info;
    std::memset(&info, 0, sizeof info);
    const bool haveFrame = lua_getstack(L, 1, &info) && lua_getinfo(L, "Sln", &info);
    const char* text = lua_tostring(L, -1);
    // Keep the message alive on the stack while the new text is built.
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    if (haveFrame)
    {
        luaL_addstring(&buffer, info.short_src);
        lua_pushfstring(L, ":%d", info.currentline);
        luaL_addvalue(&buffer);
        if (info.name)
        {
            lua_pushfstring(L, "(%s %s)", info.namewhat, info.name);
            luaL_addvalue(&buffer);
        }
    }
    luaL_addchar(&buffer, ' ');
    luaL_addstring(&buffer, text ? text : "(error object is not a string)");
    luaL_pushresult(&buffer);
    lua_remove(L, -2);
    return 1;
}
