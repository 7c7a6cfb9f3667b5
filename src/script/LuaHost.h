// The Lua host's shared pieces: state creation on the scripting allocator, error reporting,
// the panic function and the hooks through which later services join in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;

namespace Script
{
// Memory accounting of one state. Every state made by NewState carries one as its allocator's
// user data; a request that would take `used` above `limit` fails as Lua's out-of-memory error.
struct SmallBlockPool;
struct StateMemory
{
    size_t used = 0;
    size_t limit = static_cast<size_t>(-1);
    uint64_t refusals = 0;          // requests refused for the limit
    SmallBlockPool* pool = nullptr; // small blocks of this state, freed with it
    bool inHeap = false;            // its blocks come from the scripting heap (set when made)
};

// A new state whose allocator is LuaAlloc, with LuaPanic installed and nothing opened.
// Null when even the state itself cannot be allocated.
lua_State* NewState(size_t memoryLimit = static_cast<size_t>(-1));
// lua_close plus the release of the accounting record. Null is ignored.
void CloseState(lua_State* L);
// The accounting record of a state made by NewState.
StateMemory* GetStateMemory(lua_State* L);

// Opens the standard libraries of a game-script state and removes what game scripts may not
// use: os, io, package, debug, the file loaders and bytecode loading. `_TRACEBACK` is set to
// the traceback function before debug goes.
void PrepareScriptState(lua_State* L);

// Compiles a text chunk; refuses precompiled chunks. Same results as luaL_loadbuffer.
int LoadTextChunk(lua_State* L, const char* data, size_t size, const char* chunkName);

// The chunk name of the nearest Lua function that called the running C function (C functions
// in between, such as pcall, are passed over); empty when no Lua function is on the stack.
std::string GetCallingChunk(lua_State* L);
// Raises `message`, with the calling script's position, as a Lua error from a hand-written C
// function. Never returns; the caller must hold no object that needs destroying.
int RaiseScriptError(lua_State* L, const char* message);

// Where the text of a "$n" reference comes from: an installed resolver (tests), else the
// string pool while it exists; without either, texts are returned as they stand.
using StringResolver = std::string (*)(const std::string& text);
void SetStringResolver(StringResolver resolver);
// The localized text: a text starting with "$" goes through the installed resolver.
std::string Localize(const std::string& text);

// Hook for the usage metric "Error:Lua/<message>", installed by the metrics service.
using ScriptErrorMetricHook = void (*)(const std::string& text);
void SetScriptErrorMetricHook(ScriptErrorMetricHook hook);
} // namespace Script

// The scripting allocator (lua_Alloc). All scripting memory goes through this one function,
// so switching it to the tracking heap for scripts is a change here only. `ud` is the state's
// StateMemory.
void* LuaAlloc(void* ud, void* block, size_t oldSize, size_t newSize);

// Logs "LuaError: <message> " and sends the metric "Error:Lua/<message>" when metrics exist.
// The message is data, never a format.
void ReportLuaError(const char* message);

// Panic function of every state: reports the message on top of the stack and pops it.
int LuaPanic(lua_State* L);

// Error callback for protected calls into scripts: replaces the message on top of the stack
// with "<source>:<line>(<kind> <name>) <message>" for the function that raised it.
int LuaErrorHandler(lua_State* L);
