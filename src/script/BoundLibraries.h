// The libraries of states whose runs go under a RunBudget (a level's own script, data files):
// what works long in C is charged for its work, patterns are matched step by step, and no value
// gets a finalizer, so a run ends at its bounds wherever it spends its time.
#pragma once

#include <initializer_list>

struct lua_State;

namespace Script
{
// Bounds the libraries of a game-script state whose runs go under a RunBudget: all of the below.
void BoundGameLibraries(lua_State* L);

// find, match, gmatch and gsub are the counted matcher's (CountedMatcher.h: every step taken
// from the budget, patterns past kMaxPatternDepth refused), and the rest as
// ChargeStringFunctions. Method calls on strings reach the same functions.
void BoundStringLibrary(lua_State* L);
// table.sort, concat, insert and remove are charged for the length of their table (a sort for
// n log n), table.maxn for every entry it looks at, loadstring for the bytes it compiles and
// collectgarbage for the memory it walks.
void BoundTableLibrary(lua_State* L);
// Leaves the state no way to give a userdata a finalizer: Lua runs finalizers with hooks off,
// at any allocation or when the state closes, so one that looped would hold the game past every
// bound. newproxy goes, and getmetatable answers nil for a userdata (the bridge's metatables
// stay its own).
void BoundFinalizers(lua_State* L);

// For the string table on top of the stack: format, lower, upper, reverse and sub charged for
// the bytes of their string arguments, and a rep that refuses results beyond the memory limit
// before building them.
void ChargeStringFunctions(lua_State* L);
// Replaces each listed function of the table on top of the stack by a call of it charged for
// the bytes of its string arguments.
void ChargeFields(lua_State* L, std::initializer_list<const char*> names);
} // namespace Script
