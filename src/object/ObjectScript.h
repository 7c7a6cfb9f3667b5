// How objects and extension defaults open their Lua states and run their script files.
#pragma once

#include <cstddef>
#include <string>

class LuaTable;
class Object;

namespace ObjectScript
{
// Closes any state of the table and opens a new one with the default script libraries.
void CreateState(LuaTable& table);
// CreateState, then runs the file at the aliased path. False (logged) when it cannot be run.
[[nodiscard]] bool LoadFile(LuaTable& table, const std::string& aliasPath);
// Runs the file in the table's current state. False (logged) when it cannot be run.
[[nodiscard]] bool RunFile(LuaTable& table, const std::string& aliasPath);
// Makes the global `this` of the table's state a checked reference to the object.
void BindThis(LuaTable& table, Object* object);
// Sets a global of the table's state to a checked reference to the object (nil for null).
void SetGlobalObject(LuaTable& table, const char* name, Object* object);
// A full garbage collection of the table's state.
void CollectGarbage(LuaTable& table);
// The bytes the table's state holds (0 without a state).
size_t HeapBytes(LuaTable& table);
} // namespace ObjectScript
