// include(path) for the game's own scripts: a shared script of the game's data, once per state.
#include "script/ScriptInclude.h"

#include "script/Bind.h"
#include "script/LuaObjectManager.h"
#include "util/Filepath.h"

#include <lua.hpp>
#include <string>

namespace
{
// The registry field listing the files a state has included.
constexpr const char* kIncludedKey = "script.included";

// include(path): runs a script of the game's data in the calling state, once per state.
void IncludeScript(lua_State* L, const char* text)
{
    const Filepath::Path path(text ? text : "");
    if (!text || !LuaObjectManager::IsGameScript(path))
        throw Script::ArgumentError(std::string("include: ") + (text ? text : "nil") +
                                    " is not a script of the game's data");
    const std::string key = path.ToString();
    lua_getfield(L, LUA_REGISTRYINDEX, kIncludedKey);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kIncludedKey);
    }
    lua_getfield(L, -1, key.c_str());
    const bool done = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (done)
    {
        lua_pop(L, 1);
        return;
    }
    // Marked before it runs, so a file that includes itself ends.
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, key.c_str());
    lua_pop(L, 1);
    if (!LuaObjectManager::RunGameScript(L, path))
        throw Script::ArgumentError("include: " + key + " could not be run");
}
} // namespace

namespace Script
{
void OfferInclude(lua_State* L)
{
    if (L)
        Module(L).Def<&IncludeScript>("include");
}
} // namespace Script
