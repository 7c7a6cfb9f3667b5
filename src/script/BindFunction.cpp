// Overload sets, argument errors worded by each binding's Checks, and the raising of
// translated exceptions.
#include "script/BindFunction.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace Script
{
namespace detail
{
namespace
{
// Turns bindings into Lua closures and reports their failures. SetBinding stores a binding in a
// table, and bindings that share a name become one Dispatch closure, which asks each binding for
// its cost at a call and runs the cheapest. Single closures and sets both keep the Checks in
// upvalue 2 and the name in upvalue 3, so a binding run through Dispatch reads its set's wording
// the same way. Argument failures travel as BadArgument, whose fields PushFailure words before
// RaiseError raises the text. ProtectedCall goes the other way, from a Lua error to a ScriptError.
const char kOverloadTag = 0;
// Upvalues of a single binding: the Binding, the Checks, the name. An overload set has the
// tag, the Checks and the name, then its bindings.
constexpr int kFirstOverload = 4;

// Cuts the result at 511 characters, the buffer less its terminator. Texts joined with
// std::string, such as the name and e.what(), keep their full length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// A number as Lua 5.1 writes it ("%.14g").
std::string NumberText(double x)
{
    return Format("%.14g", x);
}

const char* NameOf(lua_State* L)
{
    const char* name = lua_tostring(L, lua_upvalueindex(3));
    return name ? name : "?";
}

std::string ArgumentTypes(lua_State* L, int top)
{
    std::string text;
    for (int i = 1; i <= top; ++i)
    {
        if (i > 1)
            text += ", ";
        text += DescribeValue(L, i);
    }
    return text;
}

// "Class:Method: argument 1 must be an integer, got string" and the rest of the named texts.
std::string WordNamed(const char* name, const std::exception& e, const BadArgument* bad, Kind kind)
{
    if (!bad)
        return std::string(name) + ": " + e.what();
    // Argument 1 of a method is the object, of a constructor the class table.
    const bool method = kind == Kind::kMethod;
    // Indices and counts include the object or class table, which this takes off again: a method's
    // index 2 reads "argument 1", and 2 expected with 3 given reads "expects 1 argument(s), got
    // 2". Functions and operators count from 1 unchanged.
    const int self = method || kind == Kind::kFactory ? 1 : 0;
    switch (bad->kind)
    {
    case BadArgument::kType:
    {
        if (method && bad->index == 1)
            return Format("%s: the object must be a %s (call it with ':')", name,
                          bad->expected.c_str());
        const std::string word = bad->integral ? "integer" : bad->expected;
        // The test for an empty word comes first because strchr also finds the terminator, which
        // would make an empty word count as a vowel.
        const bool vowel = !word.empty() && std::strchr("aeiouAEIOU", word[0]);
        return Format("%s: argument %d must be %s %s, got %s", name, bad->index - self,
                      vowel ? "an" : "a", word.c_str(), bad->given.c_str());
    }
    case BadArgument::kCount:
        return Format("%s: expects %d argument(s), got %d", name, bad->expectedCount - self,
                      bad->givenCount - self);
    case BadArgument::kRange:
        return Format("%s: argument %d (%s) must be an integer from %s to %s", name,
                      bad->index - self, NumberText(bad->value).c_str(),
                      NumberText(bad->low).c_str(), NumberText(bad->high).c_str());
    case BadArgument::kGone:
        // A dead object has no argument to name; it gets the function's name before the
        // exception's own text.
        break;
    }
    return std::string(name) + ": " + e.what();
}

// "no matching overload: Object:SetFlipped argument 2: boolean expected, got nil" and the
// rest of the overload texts; the engine's own errors keep their text.
std::string WordOverload(const char* name, const std::exception& e, const BadArgument* bad)
{
    if (!bad)
        return e.what();
    switch (bad->kind)
    {
    case BadArgument::kType:
        return Format("no matching overload: %s argument %d: %s expected, got %s", name, bad->index,
                      bad->expected.c_str(), bad->given.c_str());
    case BadArgument::kCount:
        return Format("no matching overload: %s takes %d argument(s), got %d", name,
                      bad->expectedCount, bad->givenCount);
    case BadArgument::kRange:
        return Format("no matching overload: %s argument %d: integer from %s to %s expected, "
                      "got %s",
                      name, bad->index, NumberText(bad->low).c_str(), NumberText(bad->high).c_str(),
                      NumberText(bad->value).c_str());
    case BadArgument::kGone:
        break;
    }
    return std::string(name) + ": " + e.what();
}

// An overload set: the lowest cost wins; on a tie the later binding (the derived class's).
int Dispatch(lua_State* L)
{
    const Binding* best = nullptr;
    int bestCost = -1;
    for (int i = kFirstOverload;; ++i)
    {
        // An index past the last upvalue reads as none, for which lua_touserdata gives null; that
        // ends the set without a stored count.
        const auto* binding = static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(i)));
        if (!binding)
            break;
        const int cost = binding->cost(L);
        // Costs of 2, -1, 0 and 0 choose the fourth binding: -1 never competes, and <= lets a
        // later equal replace an earlier one.
        if (cost >= 0 && (bestCost < 0 || cost <= bestCost))
        {
            best = binding;
            bestCost = cost;
        }
    }
    // A plain C++ call, so the arguments stay where they are and this set's closure remains the
    // running one.
    if (best)
        return best->call(L);
    const std::string types = ArgumentTypes(L, lua_gettop(L));
    switch (ChecksOf(L))
    {
    case Checks::kNamed:
        lua_pushfstring(L, "%s: no overload matches the arguments (%s)", NameOf(L), types.c_str());
        break;
    case Checks::kOverload:
        lua_pushfstring(L, "no matching overload: %s (%s)", NameOf(L), types.c_str());
        break;
    default:
        lua_pushfstring(L, "no overload matches the arguments (%s)", types.c_str());
        break;
    }
    return RaiseError(L);
}

// Collects the bindings of the function at `index` (a single binding or an overload set)
// onto the stack; returns how many, 0 when it is not a bound function.
int PushBindingsOf(lua_State* L, int index)
{
    // The index must be absolute, since the pushes below would shift a relative one. An absent
    // field is nil and ends here with 0.
    if (!lua_iscfunction(L, index))
        return 0;
    const lua_CFunction function = lua_tocfunction(L, index);
    if (function == Dispatch)
    {
        int n = 0;
        for (int i = kFirstOverload; lua_getupvalue(L, index, i); ++i)
            ++n;
        return n;
    }
    if (!lua_getupvalue(L, index, 1))
        return 0;
    const auto* binding = static_cast<const Binding*>(lua_touserdata(L, -1));
    // SetBinding makes a single closure from binding->call itself, so a different function means
    // the closure is not one of its own.
    if (!binding || binding->call != function)
    {
        lua_pop(L, 1);
        return 0;
    }
    return 1;
}
} // namespace

// Closures keep only the address of the binding, so it must outlive the Lua state.
void SetBinding(lua_State* L, int table, const char* name, const Binding* binding, Checks checks,
                const char* qualified)
{
    // lua_getfield follows __index, so where the table has one, an inherited binding joins the set
    // stored in this table.
    lua_getfield(L, table, name);
    const int existing = lua_gettop(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kOverloadTag));
    lua_pushinteger(L, static_cast<lua_Integer>(checks));
    lua_pushstring(L, qualified);
    const int count = PushBindingsOf(L, existing);
    if (count == 0)
    {
        // Drops the old value with the three upvalues pushed for a set; whatever else stood under
        // the name is replaced.
        lua_settop(L, existing - 1);
        lua_pushlightuserdata(L, const_cast<Binding*>(binding));
        lua_pushinteger(L, static_cast<lua_Integer>(checks));
        lua_pushstring(L, qualified);
        lua_pushcclosure(L, binding->call, 3);
    }
    else
    {
        // With the old value at slot 5, the tag, Checks and name fill 6 to 8 and the bindings
        // start at 9. A repeat is known by its address, and the existing function then keeps its
        // own Checks and name.
        for (int i = 0; i < count; ++i)
            if (lua_touserdata(L, existing + kFirstOverload + i) == binding)
            {
                // Bound twice under one name: keep the set as it is.
                lua_settop(L, existing - 1);
                return;
            }
        lua_pushlightuserdata(L, const_cast<Binding*>(binding));
        // The tag, Checks, name, old bindings and the new one: joining a second binding to a
        // single one gives 1 + 4 = 5 upvalues. The set takes the Checks and name of this latest
        // registration.
        lua_pushcclosure(L, Dispatch, count + kFirstOverload);
        lua_remove(L, existing);
    }
    lua_setfield(L, table, name);
}

void PushExceptionMessage(lua_State* L, const char* what)
{
    lua_pushstring(L, what ? what : "unknown C++ exception");
}

void PushFailure(lua_State* L, const std::exception& e, Kind kind)
{
    const Checks checks = ChecksOf(L);
    if (checks == Checks::kCoercing)
    {
        PushExceptionMessage(L, e.what());
        return;
    }
    // Null for any other exception; both wordings then fall back on e.what().
    const auto* bad = dynamic_cast<const BadArgument*>(&e);
    const std::string text = checks == Checks::kNamed ? WordNamed(NameOf(L), e, bad, kind)
                                                      : WordOverload(NameOf(L), e, bad);
    lua_pushlstring(L, text.data(), text.size());
}

int RaiseError(lua_State* L)
{
    // Level 1 is the function that called the running one, so the position is the script's. It is
    // pushed last and must move below the message before the two are joined.
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

// Fills both the finished coercing text and the separate fields, because the Checks that decide
// the wording are read only when the failure is pushed.
BadArgument TypeError(int index, const char* expected, const std::string& given)
{
    BadArgument error(BadArgument::kType, "bad argument #" + std::to_string(index) + " (" +
                                              expected + " expected, got " + given + ")");
    error.index = index;
    error.expected = expected;
    error.given = given;
    return error;
}

void ThrowArgument(lua_State* L, int index, const char* expected, bool integral)
{
    BadArgument error = TypeError(index, expected, DescribeValue(L, index));
    // Changes only the kNamed text, which then says "integer"; the others keep `expected`.
    error.integral = integral;
    throw error;
}

void CheckAlive(const Instance* instance)
{
    // Asked before any class test, so that neither a liveness test nor a base conversion receives
    // a target already gone.
    bool alive = TargetLives(instance);
    void* object = instance->object;
    // Each test needs the object typed as its own class, so the pointer is converted one base at a
    // time; the first failure stops the walk before the next conversion.
    for (const ClassInfo* c = instance->cls; c && alive; c = c->base)
    {
        if (c->alive && !c->alive(object))
            alive = false;
        if (!c->toBase)
            break;
        object = c->toBase(object);
    }
    if (!alive)
    {
        const char* name = instance->cls->name ? instance->cls->name : "object";
        BadArgument error(BadArgument::kGone, std::string("the ") + name + " no longer exists");
        error.expected = name;
        throw error;
    }
}
} // namespace detail

// Null texts become "value" and "nil". The index counts the object, as in every BadArgument.
void RefuseArgument(int index, const char* expected, const char* given)
{
    throw detail::TypeError(index, expected ? expected : "value", given ? given : "nil");
}

long long Integer::In(double low, double high) const
{
    // Both ends are included: for 0 to 255, 255 passes while 256, 3.5 and NaN are refused. The
    // bounds must themselves fit a long long for the cast to be defined.
    if (std::isfinite(value) && std::floor(value) == value && value >= low && value <= high)
        return static_cast<long long>(value);
    BadArgument error(BadArgument::kRange,
                      "bad argument #" + std::to_string(index) + " (" + detail::NumberText(value) +
                          " is not an integer from " + detail::NumberText(low) + " to " +
                          detail::NumberText(high) + ")");
    error.index = index;
    error.value = value;
    error.low = low;
    error.high = high;
    throw error;
}
} // namespace Script

#include "script/ScriptCall.h"

namespace Script
{
namespace detail
{
// Expects the message handler at base + 1, with the function and its arguments above it. On
// success the handler stays below the results, for the caller to remove.
void ProtectedCall(lua_State* L, int base, int argumentCount, int resultCount)
{
    if (lua_pcall(L, argumentCount, resultCount, base + 1) != 0)
    {
        const char* text = lua_tostring(L, -1);
        // Copied before the stack is cut, since Lua may free the string once it is popped. An
        // error value such as a table has no text and gets the fixed one.
        std::string message = text ? text : "(error object is not a string)";
        lua_settop(L, base);
        throw ScriptError(L, message);
    }
}
} // namespace detail
} // namespace Script
