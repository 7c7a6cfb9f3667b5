// Overload sets, argument errors and the raising of translated exceptions.
#include "script/BindFunction.h"

#include <cstring>
#include <string>

namespace Script
{
namespace detail
{
namespace
{
const char kOverloadTag = 0;

// An overload set: upvalue 1 is the tag, upvalues 2.. the bindings. The lowest cost wins;
// on a tie the later binding (the derived class's) wins.
int Dispatch(lua_State* L)
{
    const Binding* best = nullptr;
    int bestCost = -1;
    for (int i = 2;; ++i)
    {
        const auto* binding = static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(i)));
        if (!binding)
            break;
        const int cost = binding->cost(L);
        if (cost >= 0 && (bestCost < 0 || cost <= bestCost))
        {
            best = binding;
            bestCost = cost;
        }
    }
    if (!best)
    {
        lua_pushstring(L, "no overload matches the arguments (");
        const int top = lua_gettop(L) - 1;
        for (int i = 1; i <= top; ++i)
        {
            lua_pushstring(L, DescribeValue(L, i));
            if (i < top)
                lua_pushstring(L, ", ");
        }
        lua_pushstring(L, ")");
        lua_concat(L, lua_gettop(L) - top);
        return RaiseError(L);
    }
    return best->call(L);
}

// Collects the bindings of the function at `index` (a single binding or an overload set)
// onto the stack; returns how many, 0 when it is not a bound function.
int PushBindingsOf(lua_State* L, int index)
{
    if (!lua_iscfunction(L, index))
        return 0;
    const lua_CFunction function = lua_tocfunction(L, index);
    if (function == Dispatch)
    {
        int n = 0;
        for (int i = 2; lua_getupvalue(L, index, i); ++i)
            ++n;
        return n;
    }
    if (!lua_getupvalue(L, index, 1))
        return 0;
    const auto* binding = static_cast<const Binding*>(lua_touserdata(L, -1));
    if (!binding || binding->call != function)
    {
        lua_pop(L, 1);
        return 0;
    }
    return 1;
}
} // namespace

void SetBinding(lua_State* L, int table, const char* name, const Binding* binding)
{
    lua_getfield(L, table, name);
    const int existing = lua_gettop(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kOverloadTag));
    const int count = PushBindingsOf(L, existing);
    if (count == 0)
    {
        lua_settop(L, existing - 1);
        lua_pushlightuserdata(L, const_cast<Binding*>(binding));
        lua_pushcclosure(L, binding->call, 1);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            if (lua_touserdata(L, existing + 2 + i) == binding)
            {
                // Bound twice under one name: keep the set as it is.
                lua_settop(L, existing - 1);
                return;
            }
        lua_pushlightuserdata(L, const_cast<Binding*>(binding));
        lua_pushcclosure(L, Dispatch, count + 2);
        lua_remove(L, existing);
    }
    lua_setfield(L, table, name);
}

void PushExceptionMessage(lua_State* L, const char* what)
{
    lua_pushstring(L, what ? what : "unknown C++ exception");
}

int RaiseError(lua_State* L)
{
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

void ThrowArgument(lua_State* L, int index, const char* expected)
{
    throw ArgumentError("bad argument #" + std::to_string(index) + " (" + expected +
                        " expected, got " + DescribeValue(L, index) + ")");
}

void CheckAlive(const Instance* instance)
{
    bool alive = TargetLives(instance);
    void* object = instance->object;
    for (const ClassInfo* c = instance->cls; c && alive; c = c->base)
    {
        if (c->alive && !c->alive(object))
            alive = false;
        if (!c->toBase)
            break;
        object = c->toBase(object);
    }
    if (!alive)
        throw ArgumentError(std::string("the ") +
                            (instance->cls->name ? instance->cls->name : "object") +
                            " no longer exists");
}
} // namespace detail
} // namespace Script

#include "script/ScriptCall.h"

namespace Script
{
namespace detail
{
void ProtectedCall(lua_State* L, int base, int argumentCount, int resultCount)
{
    if (lua_pcall(L, argumentCount, resultCount, base + 1) != 0)
    {
        const char* text = lua_tostring(L, -1);
        std::string message = text ? text : "(error object is not a string)";
        lua_settop(L, base);
        throw ScriptError(L, message);
    }
}
} // namespace detail
} // namespace Script
