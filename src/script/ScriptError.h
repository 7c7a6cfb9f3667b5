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

// An argument the bridge refused, described so that each binding can word it its own way
// (see Script::Checks); what() is the bridge's plain wording.
class BadArgument : public ArgumentError
{
public:
    enum Kind : unsigned char
    {
        kType,  // the value at `index` is not a `expected` (`given` describes it)
        kGone,  // the object at `index` no longer exists; `expected` names its class
        kCount, // `givenCount` arguments where the function takes `expectedCount`
        kRange, // the number `value` at `index` is not an integer from `low` to `high`
    };
    BadArgument(Kind k, const std::string& text) : ArgumentError(text), kind(k) {}

    Kind kind;
    int index = 0; // stack index: 1 is the object of a method
    std::string expected;
    std::string given;
    bool integral = false; // the parameter takes whole numbers
    int expectedCount = 0;
    int givenCount = 0;
    double value = 0;
    double low = 0;
    double high = 0;
};

// The one way a bound function refuses an argument it cannot use (a nil where it needs a
// value): the bridge's own type error for argument `index` (1-based, as the script counts),
// "bad argument #<index> (<expected> expected, got <given>)", worded by the registration's
// Checks like any conversion failure.
[[noreturn]] void RefuseArgument(int index, const char* expected, const char* given);
} // namespace Script
