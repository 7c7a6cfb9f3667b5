// A C++ handle on a Lua value (a script callback, a table) kept alive in the registry.
#pragma once

#include "script/BindConvert.h"
#include "script/LuaHost.h"
#include "script/ScriptError.h"

#include <utility>

namespace Script
{
// Copies share nothing: each holds its own registry reference. A LuaRef must be released
// (destroyed or Reset) before its state is closed.
class LuaRef
{
public:
    LuaRef() = default;
    // References the value at `index` of L.
    LuaRef(lua_State* L, int index) : m_state(L)
    {
        lua_pushvalue(L, index);
        m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    LuaRef(const LuaRef& other)
    {
        if (other.IsValid())
        {
            other.Push();
            m_state = other.m_state;
            m_ref = luaL_ref(m_state, LUA_REGISTRYINDEX);
        }
    }
    LuaRef(LuaRef&& other) noexcept
        : m_state(std::exchange(other.m_state, nullptr)),
          m_ref(std::exchange(other.m_ref, LUA_NOREF))
    {
    }
    LuaRef& operator=(LuaRef other) noexcept
    {
        std::swap(m_state, other.m_state);
        std::swap(m_ref, other.m_ref);
        return *this;
    }
    ~LuaRef() { Reset(); }

    void Reset()
    {
        if (m_state && m_ref != LUA_NOREF && m_ref != LUA_REFNIL)
            luaL_unref(m_state, LUA_REGISTRYINDEX, m_ref);
        m_state = nullptr;
        m_ref = LUA_NOREF;
    }
    bool IsValid() const { return m_state && m_ref != LUA_NOREF; }
    bool IsFunction() const
    {
        if (!IsValid())
            return false;
        Push();
        const bool function = lua_isfunction(m_state, -1);
        lua_pop(m_state, 1);
        return function;
    }
    lua_State* GetState() const { return m_state; }
    void Push() const { lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_ref); }

    // Calls the referenced function with the arguments in protected mode; a script error
    // throws ScriptError carrying the message built by LuaErrorHandler.
    template <class... A> void Call(A&&... args) const
    {
        if (!IsValid())
            throw ScriptError(m_state, "call through an empty script reference");
        const int base = lua_gettop(m_state);
        lua_pushcfunction(m_state, LuaErrorHandler);
        Push();
        (Script::Push<A>(m_state, std::forward<A>(args)), ...);
        if (lua_pcall(m_state, static_cast<int>(sizeof...(A)), 0, base + 1) != 0)
        {
            const char* text = lua_tostring(m_state, -1);
            std::string message = text ? text : "(error object is not a string)";
            lua_settop(m_state, base);
            throw ScriptError(m_state, message);
        }
        lua_settop(m_state, base);
    }

private:
    lua_State* m_state = nullptr;
    int m_ref = LUA_NOREF;
};

// Any value as a parameter: held by reference (nil gives an empty-valued reference).
template <class P> struct Arg<P, std::enable_if_t<std::is_same_v<Bare<P>, LuaRef>>>
{
    using Stored = LuaRef;
    static constexpr int kTakes = 1;
    static int Cost(lua_State*, int, Checks) { return 2; }
    static Stored Get(lua_State* L, int i, Checks) { return LuaRef(L, i); }
    static const Stored& Pass(const Stored& s) { return s; }
};
} // namespace Script
