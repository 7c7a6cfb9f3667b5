// Script view of the engine's numbers: Vector2, fixed_float, the fixed_math table and Colour.
#include "math/FixedMath.h"
#include "object/LuaLibObjectDetail.h"
#include "util/FixedRandom.h"
#include "util/Random.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace LuaLibObjectDetail
{
namespace
{
[[noreturn]] void ArgumentFailure(lua_State* L, int index, const char* function,
                                  const char* expected)
{
    char text[256];
    const char* given = lua_typename(L, lua_type(L, index));
    if (lua_type(L, index) == LUA_TUSERDATA && lua_getmetatable(L, index))
    {
        lua_getfield(L, -1, "__name");
        if (lua_isstring(L, -1))
            given = lua_tostring(L, -1);
        lua_pop(L, 2);
    }
    std::snprintf(text, sizeof(text), "no matching overload: %s argument %d: %s expected, got %s",
                  function, index, expected, given);
    throw ArgumentError(text);
}

Fixed& FixedAt(lua_State* L, int index)
{
    return *static_cast<Fixed*>(ToUserdata(L, index, kFixed));
}

// ---- Vector2 ----

int VectorNew(lua_State* L)
{
    // Called through the class table's __call: argument 1 is the class table.
    const int count = lua_gettop(L) - 1;
    Vector2F value;
    if (count == 2)
    {
        value.x = IsFixed(L, 2) ? FixedAt(L, 2) : FixedFromDouble(CheckNumber(L, 2, "Vector2"));
        value.y = IsFixed(L, 3) ? FixedAt(L, 3) : FixedFromDouble(CheckNumber(L, 3, "Vector2"));
    }
    else if (count != 0)
        throw ArgumentError("no matching overload: Vector2 takes 0 or 2 arguments");
    PushVector(L, value);
    return 1;
}

int VectorIndex(lua_State* L)
{
    Vector2F& v = CheckVector(L, 1, "Vector2.__index");
    const char* key = lua_tostring(L, 2);
    if (key && std::strcmp(key, "x") == 0)
        PushFixed(L, v.x);
    else if (key && std::strcmp(key, "y") == 0)
        PushFixed(L, v.y);
    else
    {
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(1));
    }
    return 1;
}

int VectorNewIndex(lua_State* L)
{
    Vector2F& v = CheckVector(L, 1, "Vector2.__newindex");
    const char* key = lua_tostring(L, 2);
    const Fixed value =
        IsFixed(L, 3) ? FixedAt(L, 3) : FixedFromDouble(CheckNumber(L, 3, "Vector2.__newindex"));
    if (key && std::strcmp(key, "x") == 0)
        v.x = value;
    else if (key && std::strcmp(key, "y") == 0)
        v.y = value;
    else
        throw ArgumentError("Vector2 has no property to set but x and y");
    return 0;
}

int VectorAdd(lua_State* L)
{
    PushVector(L, CheckVector(L, 1, "Vector2.__add") + CheckVector(L, 2, "Vector2.__add"));
    return 1;
}

int VectorSub(lua_State* L)
{
    PushVector(L, CheckVector(L, 1, "Vector2.__sub") - CheckVector(L, 2, "Vector2.__sub"));
    return 1;
}

int VectorMul(lua_State* L)
{
    const Vector2F& v = CheckVector(L, 1, "Vector2.__mul");
    const Fixed s =
        IsFixed(L, 2) ? FixedAt(L, 2) : FixedFromFloat(CheckNumber(L, 2, "Vector2.__mul"));
    PushVector(L, v * s);
    return 1;
}

int VectorNormalize(lua_State* L)
{
    CheckVector(L, 1, "Vector2.Normalize").Normalize();
    lua_pushvalue(L, 1);
    return 1;
}

int VectorLength(lua_State* L)
{
    PushFixed(L, CheckVector(L, 1, "Vector2.Length").Length());
    return 1;
}

int VectorLengthSqr(lua_State* L)
{
    PushFixed(L, CheckVector(L, 1, "Vector2.LengthSqr").LengthSqr());
    return 1;
}

int VectorDot(lua_State* L)
{
    PushFixed(L, CheckVector(L, 1, "Vector2.Dot").Dot(CheckVector(L, 2, "Vector2.Dot")));
    return 1;
}

int VectorPerpDot(lua_State* L)
{
    PushVector(L, CheckVector(L, 1, "Vector2.PerpDot").PerpDot());
    return 1;
}

// ---- fixed_float ----

int FixedNew(lua_State* L)
{
    const int count = lua_gettop(L) - 1;
    Fixed value;
    if (count == 1)
        value = FixedFromDouble(CheckNumber(L, 2, "fixed_float"));
    else if (count != 0)
        throw ArgumentError("no matching overload: fixed_float takes 0 or 1 argument");
    PushFixed(L, value);
    return 1;
}

// The right operand of an operator: a fixed_float, or a number converted through float. The
// left operand must be a fixed_float (there are no forms with the number on the left).
void Operands(lua_State* L, const char* op, Fixed& a, Fixed& b)
{
    a = CheckFixed(L, 1, op);
    b = IsFixed(L, 2) ? FixedAt(L, 2) : FixedFromFloat(CheckNumber(L, 2, op));
}

int FixedAdd(lua_State* L)
{
    Fixed a, b;
    Operands(L, "fixed_float.__add", a, b);
    PushFixed(L, a + b);
    return 1;
}

int FixedSub(lua_State* L)
{
    Fixed a, b;
    Operands(L, "fixed_float.__sub", a, b);
    PushFixed(L, a - b);
    return 1;
}

int FixedMul(lua_State* L)
{
    Fixed a, b;
    Operands(L, "fixed_float.__mul", a, b);
    PushFixed(L, Fixed::Multiply(a, b));
    return 1;
}

int FixedDiv(lua_State* L)
{
    Fixed a, b;
    Operands(L, "fixed_float.__div", a, b);
    PushFixed(L, Fixed::Divide(a, b));
    return 1;
}

int FixedUnm(lua_State* L)
{
    PushFixed(L, -CheckFixed(L, 1, "fixed_float.__unm"));
    return 1;
}

// Comparisons also take a number on either side, converted through float.
void CompareOperands(lua_State* L, const char* op, Fixed& a, Fixed& b)
{
    a = IsFixed(L, 1) ? FixedAt(L, 1) : FixedFromFloat(CheckNumber(L, 1, op));
    b = IsFixed(L, 2) ? FixedAt(L, 2) : FixedFromFloat(CheckNumber(L, 2, op));
    if (!IsFixed(L, 1) && !IsFixed(L, 2))
        throw ArgumentError(std::string("no matching overload: ") + op);
}

int FixedLt(lua_State* L)
{
    Fixed a, b;
    CompareOperands(L, "fixed_float.__lt", a, b);
    lua_pushboolean(L, a < b);
    return 1;
}

int FixedLe(lua_State* L)
{
    Fixed a, b;
    CompareOperands(L, "fixed_float.__le", a, b);
    lua_pushboolean(L, a <= b);
    return 1;
}

int FixedEq(lua_State* L)
{
    Fixed a, b;
    CompareOperands(L, "fixed_float.__eq", a, b);
    lua_pushboolean(L, a == b);
    return 1;
}

int FixedToString(lua_State* L)
{
    // A text stream's default form of a double: six significant digits, %g style.
    char text[64];
    std::snprintf(text, sizeof(text), "%g", CheckFixed(L, 1, "fixed_float.__tostring").ToDouble());
    lua_pushstring(L, text);
    return 1;
}

// ---- fixed_math ----

template <Fixed (*F)()> int MathNullary(lua_State* L)
{
    PushFixed(L, F());
    return 1;
}

template <Fixed (*F)(Fixed)> int MathUnary(lua_State* L)
{
    PushFixed(L, F(CheckFixed(L, 1, "fixed_math")));
    return 1;
}

template <Fixed (*F)(Fixed, Fixed)> int MathBinary(lua_State* L)
{
    PushFixed(L, F(CheckFixed(L, 1, "fixed_math"), CheckFixed(L, 2, "fixed_math")));
    return 1;
}

Fixed MathMax(Fixed a, Fixed b)
{
    return fixed_math::max(a, b);
}
Fixed MathMin(Fixed a, Fixed b)
{
    return fixed_math::min(a, b);
}
Fixed MathFloor(Fixed x)
{
    return fixed_math::floor(x);
}
Fixed MathCeil(Fixed x)
{
    return fixed_math::ceil(x);
}
Fixed MathAbs(Fixed x)
{
    return fixed_math::abs(x);
}
Fixed MathMaxInt()
{
    return fixed_math::maxint();
}
Fixed MathMaxFlt()
{
    return fixed_math::maxflt();
}

int MathRandomIntRange(lua_State* L)
{
    const int a = IntFromNumber(CheckNumber(L, 1, "fixed_math.random_int_range"));
    const int b = IntFromNumber(CheckNumber(L, 2, "fixed_math.random_int_range"));
    lua_pushnumber(L, Random::GetIntRange(VRIK_RANDOM_TAG("GET RANDOM INT RANGE"), a, b));
    return 1;
}

// ---- Colour ----

int ColourNew(lua_State* L)
{
    const int count = lua_gettop(L) - 1;
    Colour value;
    if (count == 3 || count == 4)
    {
        value.r = ByteFromNumber(CheckNumber(L, 2, "Colour"));
        value.g = ByteFromNumber(CheckNumber(L, 3, "Colour"));
        value.b = ByteFromNumber(CheckNumber(L, 4, "Colour"));
        value.a = count == 4 ? ByteFromNumber(CheckNumber(L, 5, "Colour")) : 255;
    }
    else if (count != 0)
        throw ArgumentError("no matching overload: Colour takes 0, 3 or 4 arguments");
    auto* storage = static_cast<Colour*>(lua_newuserdata(L, sizeof(Colour)));
    *storage = value;
    luaL_getmetatable(L, kColour);
    lua_setmetatable(L, -2);
    return 1;
}

std::uint8_t* ColourChannel(Colour& c, const char* key)
{
    if (!key || key[0] == 0 || key[1] != 0)
        return nullptr;
    switch (key[0])
    {
    case 'r':
        return &c.r;
    case 'g':
        return &c.g;
    case 'b':
        return &c.b;
    case 'a':
        return &c.a;
    default:
        return nullptr;
    }
}

Colour& CheckColour(lua_State* L, int index, const char* function)
{
    auto* c = static_cast<Colour*>(ToUserdata(L, index, kColour));
    if (!c)
        ArgumentFailure(L, index, function, kColour);
    return *c;
}

int ColourIndex(lua_State* L)
{
    Colour& c = CheckColour(L, 1, "Colour.__index");
    if (std::uint8_t* channel = ColourChannel(c, lua_tostring(L, 2)))
        lua_pushnumber(L, *channel);
    else
        lua_pushnil(L);
    return 1;
}

int ColourNewIndex(lua_State* L)
{
    Colour& c = CheckColour(L, 1, "Colour.__newindex");
    std::uint8_t* channel = ColourChannel(c, lua_tostring(L, 2));
    if (!channel)
        throw ArgumentError("Colour has no property to set but r, g, b and a");
    *channel = ByteFromNumber(CheckNumber(L, 3, "Colour.__newindex"));
    return 0;
}

// Makes a class table callable as its constructor and gives its metatable a name.
void NewClass(lua_State* L, const char* name, lua_CFunction constructor)
{
    luaL_newmetatable(L, name);
    lua_pushstring(L, name);
    lua_setfield(L, -2, "__name");
    lua_pop(L, 1);
    lua_newtable(L); // the global class table
    lua_newtable(L); // its metatable
    lua_pushcfunction(L, constructor);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    lua_setglobal(L, name);
}

void SetFunction(lua_State* L, int table, const char* name, lua_CFunction f)
{
    lua_pushcfunction(L, f);
    lua_setfield(L, table < 0 ? table - 1 : table, name);
}
} // namespace

void* ToUserdata(lua_State* L, int index, const char* metatable)
{
    void* p = lua_touserdata(L, index);
    if (!p || lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    lua_getfield(L, LUA_REGISTRYINDEX, metatable);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? p : nullptr;
}

bool IsFixed(lua_State* L, int index)
{
    return ToUserdata(L, index, kFixed) != nullptr;
}

bool IsVector(lua_State* L, int index)
{
    return ToUserdata(L, index, kVector2) != nullptr;
}

Fixed CheckFixed(lua_State* L, int index, const char* function)
{
    auto* f = static_cast<Fixed*>(ToUserdata(L, index, kFixed));
    if (!f)
        ArgumentFailure(L, index, function, kFixed);
    return *f;
}

Vector2F& CheckVector(lua_State* L, int index, const char* function)
{
    auto* v = static_cast<Vector2F*>(ToUserdata(L, index, kVector2));
    if (!v)
        ArgumentFailure(L, index, function, kVector2);
    return *v;
}

double CheckNumber(lua_State* L, int index, const char* function)
{
    if (lua_type(L, index) != LUA_TNUMBER)
        ArgumentFailure(L, index, function, "number");
    return lua_tonumber(L, index);
}

bool CheckBool(lua_State* L, int index, const char* function)
{
    if (lua_type(L, index) != LUA_TBOOLEAN)
        ArgumentFailure(L, index, function, "boolean");
    return lua_toboolean(L, index) != 0;
}

const char* CheckString(lua_State* L, int index, const char* function)
{
    if (lua_type(L, index) != LUA_TSTRING)
        ArgumentFailure(L, index, function, "string");
    return lua_tostring(L, index);
}

Fixed FixedFromDouble(double x)
{
    return Fixed(x);
}

Fixed FixedFromFloat(double x)
{
    if (std::isnan(x))
        return Fixed();
    if (x > FLT_MAX)
        return Fixed::FromRaw(INT64_MAX);
    if (x < -FLT_MAX)
        return Fixed::FromRaw(INT64_MIN);
    return Fixed(static_cast<float>(x));
}

int IntFromNumber(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return INT32_MAX;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int>(x);
}

std::uint8_t ByteFromNumber(double x)
{
    if (std::isnan(x) || x <= 0.0)
        return 0;
    if (x >= 255.0)
        return 255;
    return static_cast<std::uint8_t>(x);
}

void PushFixed(lua_State* L, Fixed value)
{
    auto* storage = static_cast<Fixed*>(lua_newuserdata(L, sizeof(Fixed)));
    *storage = value;
    luaL_getmetatable(L, kFixed);
    lua_setmetatable(L, -2);
}

void PushVector(lua_State* L, const Vector2F& value)
{
    auto* storage = static_cast<Vector2F*>(lua_newuserdata(L, sizeof(Vector2F)));
    *storage = value;
    luaL_getmetatable(L, kVector2);
    lua_setmetatable(L, -2);
}

void RegisterValueTypes(lua_State* L)
{
    // Vector2: properties x and y through __index, methods in the upvalue table.
    NewClass(L, kVector2, Guarded<VectorNew>);
    luaL_getmetatable(L, kVector2);
    lua_newtable(L);
    SetFunction(L, -1, "Normalize", Guarded<VectorNormalize>);
    SetFunction(L, -1, "Length", Guarded<VectorLength>);
    SetFunction(L, -1, "LengthSqr", Guarded<VectorLengthSqr>);
    SetFunction(L, -1, "Dot", Guarded<VectorDot>);
    SetFunction(L, -1, "PerpDot", Guarded<VectorPerpDot>);
    // Methods are reachable through the class table too (Vector2.Length(v)).
    lua_getglobal(L, kVector2);
    lua_pushnil(L);
    while (lua_next(L, -3))
    {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    lua_pop(L, 1);
    lua_pushcclosure(L, Guarded<VectorIndex>, 1);
    lua_setfield(L, -2, "__index");
    SetFunction(L, -1, "__newindex", Guarded<VectorNewIndex>);
    SetFunction(L, -1, "__add", Guarded<VectorAdd>);
    SetFunction(L, -1, "__sub", Guarded<VectorSub>);
    SetFunction(L, -1, "__mul", Guarded<VectorMul>);
    lua_pop(L, 1);

    NewClass(L, kFixed, Guarded<FixedNew>);
    luaL_getmetatable(L, kFixed);
    SetFunction(L, -1, "__mul", Guarded<FixedMul>);
    SetFunction(L, -1, "__div", Guarded<FixedDiv>);
    SetFunction(L, -1, "__add", Guarded<FixedAdd>);
    SetFunction(L, -1, "__sub", Guarded<FixedSub>);
    SetFunction(L, -1, "__unm", Guarded<FixedUnm>);
    SetFunction(L, -1, "__lt", Guarded<FixedLt>);
    SetFunction(L, -1, "__le", Guarded<FixedLe>);
    SetFunction(L, -1, "__eq", Guarded<FixedEq>);
    SetFunction(L, -1, "__tostring", Guarded<FixedToString>);
    lua_pop(L, 1);

    lua_newtable(L);
    SetFunction(L, -1, "maxint", Guarded<MathNullary<MathMaxInt>>);
    SetFunction(L, -1, "maxflt", Guarded<MathNullary<MathMaxFlt>>);
    SetFunction(L, -1, "max", Guarded<MathBinary<MathMax>>);
    SetFunction(L, -1, "min", Guarded<MathBinary<MathMin>>);
    SetFunction(L, -1, "mod", Guarded<MathBinary<fixed_math::mod>>);
    SetFunction(L, -1, "random", Guarded<MathNullary<fixed_math::random>>);
    SetFunction(L, -1, "random_int_range", Guarded<MathRandomIntRange>);
    SetFunction(L, -1, "random_range", Guarded<MathBinary<fixed_math::random_range>>);
    SetFunction(L, -1, "floor", Guarded<MathUnary<MathFloor>>);
    SetFunction(L, -1, "ceil", Guarded<MathUnary<MathCeil>>);
    SetFunction(L, -1, "abs", Guarded<MathUnary<MathAbs>>);
    SetFunction(L, -1, "sqrt", Guarded<MathUnary<fixed_math::sqrt>>);
    SetFunction(L, -1, "acos", Guarded<MathUnary<fixed_math::acos>>);
    SetFunction(L, -1, "cos", Guarded<MathUnary<fixed_math::cos>>);
    SetFunction(L, -1, "asin", Guarded<MathUnary<fixed_math::asin>>);
    SetFunction(L, -1, "sin", Guarded<MathUnary<fixed_math::sin>>);
    SetFunction(L, -1, "atan2", Guarded<MathBinary<fixed_math::atan2>>);
    SetFunction(L, -1, "atan", Guarded<MathUnary<fixed_math::atan>>);
    lua_setglobal(L, "fixed_math");

    NewClass(L, kColour, Guarded<ColourNew>);
    luaL_getmetatable(L, kColour);
    SetFunction(L, -1, "__index", Guarded<ColourIndex>);
    SetFunction(L, -1, "__newindex", Guarded<ColourNewIndex>);
    lua_pop(L, 1);
}
} // namespace LuaLibObjectDetail
