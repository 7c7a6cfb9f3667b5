// Internals shared by the Object library's source files: checked argument conversion and the
// guard that turns C++ errors into script errors after the C++ frames have ended.
#pragma once

#include "math/Colour.h"
#include "math/Fixed.h"
#include "math/Vector2F.h"
#include "script/BindFunction.h"
#include "script/ScriptError.h"

#include <exception>
#include <lua.hpp>

namespace LuaLibObjectDetail
{
// A wrong argument or an impossible request of a bound function; becomes a script error.
using ArgumentError = Script::ArgumentError;

// Metatable names in the registry, also the global names scripts use.
inline constexpr const char* kVector2 = "Vector2";
inline constexpr const char* kFixed = "fixed_float";
inline constexpr const char* kColour = "Colour";
inline constexpr const char* kObject = "Object";

// Runs F; a C++ exception becomes a Lua error raised only after the try block (and every
// C++ object in it) is gone, because Lua 5.1 unwinds with longjmp.
template <int (*F)(lua_State*)> int Guarded(lua_State* L)
{
    {
        try
        {
            return F(L);
        }
        catch (const std::exception& e)
        {
            Script::detail::PushExceptionMessage(L, e.what());
        }
        catch (...)
        {
            Script::detail::PushExceptionMessage(L, "unknown C++ exception");
        }
    }
    return Script::detail::RaiseError(L);
}

// The userdata at index when its metatable is the registered one of that name, else null.
void* ToUserdata(lua_State* L, int index, const char* metatable);

// Argument checks; each throws ArgumentError naming the function and the position.
Fixed CheckFixed(lua_State* L, int index, const char* function);
Vector2F& CheckVector(lua_State* L, int index, const char* function);
bool IsFixed(lua_State* L, int index);
bool IsVector(lua_State* L, int index);
double CheckNumber(lua_State* L, int index, const char* function);
bool CheckBool(lua_State* L, int index, const char* function);
const char* CheckString(lua_State* L, int index, const char* function);
// A number given for a double parameter: x * 2^32 truncated, saturated, NaN gives 0.
Fixed FixedFromDouble(double x);
// A number given for a float parameter: rounded to float first (saturated), then converted.
Fixed FixedFromFloat(double x);
// Integer parameters: truncated toward zero, saturated to the type's range, NaN gives 0.
int IntFromNumber(double x);
std::uint8_t ByteFromNumber(double x);

void PushFixed(lua_State* L, Fixed value);
void PushVector(lua_State* L, const Vector2F& value);

// The value types: Vector2, fixed_float, fixed_math, Colour.
void RegisterValueTypes(lua_State* L);
// The class Object.
void RegisterObjectClass(lua_State* L);
} // namespace LuaLibObjectDetail
