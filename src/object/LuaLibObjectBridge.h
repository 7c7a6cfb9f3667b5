// Lets functions bound through the script bridge take and return game objects as the Object
// library's checked references. Include it before binding anything with Object* in it.
#pragma once

#include "object/LuaLibObject.h"
#include "script/BindConvert.h"

#include <string>

namespace Script
{
// An Object* parameter: nil gives null; a reference to a removed object is an argument error.
template <> struct Arg<Object*, void>
{
    using Stored = Object*;
    static int Cost(lua_State* L, int i)
    {
        if (lua_isnil(L, i))
            return 1;
        return IsScriptObject(L, i) ? 0 : -1;
    }
    static Stored Get(lua_State* L, int i)
    {
        if (lua_isnil(L, i))
            return nullptr;
        Object* object = ToScriptObject(L, i);
        if (!object)
            throw ArgumentError("bad argument #" + std::to_string(i) + " (Object expected, got " +
                                (IsScriptObject(L, i) ? "a removed object" : "another value") +
                                ")");
        return object;
    }
    static Stored Pass(Stored s) { return s; }
};

// Object* results become checked references (nil for null).
template <> inline void Push<Object*>(lua_State* L, Object*&& value)
{
    PushScriptObject(L, value);
}
template <> inline void Push<Object*&>(lua_State* L, Object*& value)
{
    PushScriptObject(L, value);
}
} // namespace Script
