// Internals shared by the Object library's source files, and checked reads of its values for
// C++ code that holds a script value.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"

struct lua_State;

namespace LuaLibObjectDetail
{
// The value of a fixed_float or a Vector2 at the stack index; Script::ArgumentError for any
// other value. `function` is unused (kept for callers that name themselves).
Fixed CheckFixed(lua_State* L, int index, const char* function);
Vector2F CheckVector(lua_State* L, int index, const char* function);

// The value classes: Vector2, fixed_float, fixed_math, Colour.
void RegisterValueTypes(lua_State* L);
// The class Object.
void RegisterObjectClass(lua_State* L);
} // namespace LuaLibObjectDetail
