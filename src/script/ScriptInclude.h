// include(path) for the game's own scripts (screen files, object blueprints): the one way such a
// script takes in a shared script of the game's data.
#pragma once

struct lua_State;

namespace Script
{
// Offers the global include(path) in L. It runs the script at `path` in L, once per state
// (later calls with the same path do nothing), when the path names a script of the game's
// data (LuaObjectManager::IsGameScript). Any other path, a missing file or a script that
// fails raises a script error in the caller.
void OfferInclude(lua_State* L);
} // namespace Script
