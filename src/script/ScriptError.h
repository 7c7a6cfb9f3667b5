// The bridge's error type: a failed protected call into a script, carrying its message.
#pragma once

#include <stdexcept>
#include <string>

struct lua_State;

namespace Script
{
class ScriptError : public std::runtime_error
{
public:
    ScriptError(lua_State* L, const std::string& message) : std::runtime_error(message), m_state(L)
    {
    }
    // The state in which the script failed.
    lua_State* state() const { return m_state; }

private:
    lua_State* m_state;
};

// Thrown by argument conversion inside bound functions; the bridge turns it into a Lua error
// for the calling script once the C++ frames have ended.
class ArgumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
} // namespace Script
