// Calls from C++ into script functions through the bridge; a failure throws ScriptError.
#pragma once

#include "script/BindConvert.h"
#include "script/LuaHost.h"

#include <string>

namespace Script
{
namespace detail
{
// Runs the function and arguments pushed above `base` (the handler sits at base + 1) in
// protected mode; on failure pops everything above `base` and throws ScriptError.
void ProtectedCall(lua_State* L, int base, int argumentCount, int resultCount);
} // namespace detail

// Calls the global function `name` with the arguments; R (void, a number, bool or a string)
// is its first result. Errors, including "not a function", throw ScriptError whose text is
// the message built by LuaErrorHandler. The stack is left as it was.
template <class R = void, class... A> R CallGlobal(lua_State* L, const char* name, A&&... args)
{
    const int base = lua_gettop(L);
    lua_pushcfunction(L, LuaErrorHandler);
    lua_getglobal(L, name);
    (Push<A>(L, std::forward<A>(args)), ...);
    detail::ProtectedCall(L, base, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1);
    if constexpr (std::is_void_v<R>)
    {
        lua_settop(L, base);
    }
    else
    {
        struct Restore
        {
            lua_State* L;
            int base;
            ~Restore() { lua_settop(L, base); }
        } restore{L, base};
        if (Arg<R>::Cost(L, -1, Checks::kCoercing) < 0)
            throw ScriptError(L, std::string("script function ") + name +
                                     " returned a value of the wrong type");
        typename Arg<R>::Stored value = Arg<R>::Get(L, lua_gettop(L), Checks::kCoercing);
        return value;
    }
}
} // namespace Script
