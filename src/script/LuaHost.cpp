// State creation, the scripting allocator, error reporting and the host's hooks.
#include "script/LuaHost.h"

#include "util/Heap.h"
#include "util/Log.h"
#include "util/StringPool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>
#include <vector>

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

namespace Script
{
// Small blocks (most of a state: strings, closures, table nodes) come from per-state free
// lists over large chunks, which makes creating and closing a state cheap. Larger blocks and
// the chunks themselves come from SystemAllocate, the one place to switch to the scripting
// heap.
struct SmallBlockPool
{
    static constexpr size_t kGranule = 16;
    static constexpr size_t kClasses = 16; // up to 256 bytes
    static constexpr size_t kChunkSize = 16384;
    struct FreeBlock
    {
        FreeBlock* next;
    };
    FreeBlock* free[kClasses] = {};
    std::vector<void*> chunks;
    char* cursor = nullptr;
    char* end = nullptr;
};
} // namespace Script

namespace
{
// Scripting memory lives in tracking heap 1 when the program has made it (the game
// executable); elsewhere (tests, tools) it is the system allocator's. A state keeps to the one
// it was made with, so a heap made or removed later never holds part of an older state.
constexpr unsigned kScriptHeap = 1;

void* SystemAllocate(size_t size, bool inHeap)
{
    return inHeap ? Heap::AllocateWithFallback(size, 16, kScriptHeap, nullptr) : std::malloc(size);
}

void SystemFree(void* block)
{
    if (block)
        Heap::ReleaseAnywhere(block);
}

void* SystemResize(void* block, size_t oldSize, size_t newSize, bool inHeap)
{
    if (!block)
        return SystemAllocate(newSize, inHeap);
    if (!inHeap)
        return std::realloc(block, newSize);
    void* result = SystemAllocate(newSize, inHeap);
    if (!result)
        return nullptr;
    std::memcpy(result, block, oldSize < newSize ? oldSize : newSize);
    SystemFree(block);
    return result;
}

size_t SizeClass(size_t size)
{
    return (size + Script::SmallBlockPool::kGranule - 1) / Script::SmallBlockPool::kGranule - 1;
}

bool IsSmall(size_t size)
{
    return size > 0 && size <= Script::SmallBlockPool::kGranule * Script::SmallBlockPool::kClasses;
}

void* PoolAllocate(Script::SmallBlockPool& pool, size_t size, bool inHeap)
{
    const size_t c = SizeClass(size);
    if (Script::SmallBlockPool::FreeBlock* block = pool.free[c])
    {
        pool.free[c] = block->next;
        return block;
    }
    const size_t bytes = (c + 1) * Script::SmallBlockPool::kGranule;
    if (static_cast<size_t>(pool.end - pool.cursor) < bytes)
    {
        void* chunk = SystemAllocate(Script::SmallBlockPool::kChunkSize, inHeap);
        if (!chunk)
            return nullptr;
        pool.chunks.push_back(chunk);
        pool.cursor = static_cast<char*>(chunk);
        pool.end = pool.cursor + Script::SmallBlockPool::kChunkSize;
    }
    void* result = pool.cursor;
    pool.cursor += bytes;
    return result;
}

void PoolFree(Script::SmallBlockPool& pool, void* block, size_t size)
{
    auto* freed = static_cast<Script::SmallBlockPool::FreeBlock*>(block);
    const size_t c = SizeClass(size);
    freed->next = pool.free[c];
    pool.free[c] = freed;
}

// Allocation without accounting: pool for small blocks when the state has one.
void* Reallocate(Script::SmallBlockPool* pool, bool inHeap, void* block, size_t oldSize,
                 size_t newSize)
{
    if (!pool)
    {
        if (newSize == 0)
        {
            SystemFree(block);
            return nullptr;
        }
        return SystemResize(block, oldSize, newSize, inHeap);
    }
    const bool oldSmall = block && IsSmall(oldSize);
    if (newSize == 0)
    {
        if (oldSmall)
            PoolFree(*pool, block, oldSize);
        else
            SystemFree(block);
        return nullptr;
    }
    if (!block)
        return IsSmall(newSize) ? PoolAllocate(*pool, newSize, inHeap)
                                : SystemAllocate(newSize, inHeap);
    if (oldSmall && IsSmall(newSize) && SizeClass(oldSize) == SizeClass(newSize))
        return block;
    if (!oldSmall && !IsSmall(newSize))
        return SystemResize(block, oldSize, newSize, inHeap);
    void* result =
        IsSmall(newSize) ? PoolAllocate(*pool, newSize, inHeap) : SystemAllocate(newSize, inHeap);
    if (!result)
        return nullptr;
    std::memcpy(result, block, oldSize < newSize ? oldSize : newSize);
    if (oldSmall)
        PoolFree(*pool, block, oldSize);
    else
        SystemFree(block);
    return result;
}
} // namespace

void* LuaAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    auto* memory = static_cast<Script::StateMemory*>(ud);
    Script::SmallBlockPool* pool = memory ? memory->pool : nullptr;
    const bool inHeap = memory ? memory->inHeap : Heap::Get(kScriptHeap) != nullptr;
    if (newSize == 0)
    {
        Reallocate(pool, inHeap, block, oldSize, 0);
        if (memory && block)
            memory->used -= oldSize;
        return nullptr;
    }
    const size_t held = block ? oldSize : 0;
    if (memory && newSize > held && newSize - held > memory->limit - memory->used)
    {
        ++memory->refusals;
        return nullptr;
    }
    void* result = Reallocate(pool, inHeap, block, held, newSize);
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
    memory->pool = new SmallBlockPool;
    memory->inHeap = Heap::Get(kScriptHeap) != nullptr;
    lua_State* L = lua_newstate(LuaAlloc, memory);
    if (!L)
    {
        for (void* chunk : memory->pool->chunks)
            SystemFree(chunk);
        delete memory->pool;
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
    if (memory->pool)
    {
        for (void* chunk : memory->pool->chunks)
            SystemFree(chunk);
        delete memory->pool;
    }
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
    // Only the libraries game scripts keep are opened (a state is made per object, so this
    // is on the path of every object creation); debug is opened for its traceback alone.
    static const luaL_Reg kLibraries[] = {{"", luaopen_base},
                                          {LUA_TABLIBNAME, luaopen_table},
                                          {LUA_STRLIBNAME, luaopen_string},
                                          {LUA_MATHLIBNAME, luaopen_math},
                                          {LUA_DBLIBNAME, luaopen_debug}};
    for (const luaL_Reg& library : kLibraries)
    {
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_setglobal(L, "_TRACEBACK");
    lua_pop(L, 1);
    static const char* const kRemoved[] = {"debug",    "load",   "dofile",
                                           "loadfile", "module", "require"};
    for (const char* name : kRemoved)
    {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_pushcfunction(L, SafeLoadString);
    lua_setglobal(L, "loadstring");
    // The libraries add a few hundred globals; a globals table made large enough once saves
    // the repeated growth of the standard one.
    lua_createtable(L, 0, 256);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX))
    {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "_G");
    lua_replace(L, LUA_GLOBALSINDEX);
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

std::string GetCallingChunk(lua_State* L)
{
    lua_Debug info;
    for (int level = 1; lua_getstack(L, level, &info); ++level)
    {
        if (!lua_getinfo(L, "S", &info))
            break;
        if (info.what && std::strcmp(info.what, "C") != 0)
            return info.source ? info.source : "";
    }
    return {};
}

int RaiseScriptError(lua_State* L, const char* message)
{
    luaL_where(L, 1);
    lua_pushstring(L, message ? message : "");
    lua_concat(L, 2);
    return lua_error(L);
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
