// The bridge's conversions between Lua values and C++ parameters and results.
//
// Parameters: numbers (saturating truncation toward zero for integers; a float parameter gets
// the number rounded to float; a number-like type such as Fixed is made from the double
// directly through NumberTraits), Integer (a number the function checks against a range),
// bool (Lua booleans only), const char* (nil gives null), std::string, bound classes by value,
// reference or pointer (nil gives null for pointers; an object whose target is gone is an
// error), std::shared_ptr of a bound class (objects held by shared_ptr only), Util::WeakHandle
// of a bound class (weak objects only; nil and gone targets pass as empty or expired handles),
// LuaRef, and lua_State* (the calling state; it takes no script argument). Under the exact
// Checks, numbers, strings and fixed_float take only their own Lua type.
// Results: the same, with pointers and references pushed as borrowed objects (the script must
// not keep them beyond the object's life) or, for classes registered with Weak, as weak
// objects; values copied into the userdata, shared_ptr kept, a WeakHandle pushed as a weak
// object that checks its target at every use (nil when the handle is empty or its target
// already gone), and Pushed: the function pushed its results itself.
#pragma once

#include "math/Colour.h"
#include "math/Fixed.h"
#include "math/Vector2F.h"
#include "script/BindCore.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <lua.hpp>
#include <memory>
#include <string>
#include <type_traits>

namespace Script
{
class LuaRef;
// Specialize for number-like types (the fixed-point number):
//   static constexpr bool kIsNumber = true;
//   static T FromDouble(double);   static double ToDouble(const T&);
template <class T, class = void> struct NumberTraits
{
    static constexpr bool kIsNumber = false;
};

// A number passed to a Fixed parameter becomes Fixed from the double directly (truncated,
// saturated); to round through float first, declare the parameter float and convert.
template <> struct NumberTraits<Fixed>
{
    static constexpr bool kIsNumber = true;
    static Fixed FromDouble(double x) { return Fixed(x); }
    static double ToDouble(const Fixed& x) { return x.ToDouble(); }
};

// The engine's value types that scripts see as classes of the "Object" library ("value
// classes"): a plain userdata holding just the value, with the metatable the class registered.
// Fixed also takes a plain number (made from the double directly, except under the exact
// Checks) and, in a state without the class, is returned as a number.
template <class T> struct ScriptValueType
{
    static constexpr const char* kName = nullptr;
};
template <> struct ScriptValueType<Fixed>
{
    static constexpr const char* kName = "fixed_float";
};
template <> struct ScriptValueType<Vector2F>
{
    static constexpr const char* kName = "Vector2";
};
template <> struct ScriptValueType<Colour>
{
    static constexpr const char* kName = "Colour";
};
template <class T> constexpr bool IsScriptValueType = ScriptValueType<T>::kName != nullptr;

// A whole-number parameter whose valid range the function knows only when it runs: any Lua
// number arrives; In(low, high) gives it as an integer or throws the argument error
// "argument N (x) must be an integer from low to high".
struct Integer
{
    double value = 0;
    int index = 0; // stack index of the argument
    long long In(double low, double high) const;
};

// The result of a function that pushed its results itself (it takes a lua_State* parameter).
struct Pushed
{
    int count = 1;
};

template <class T> struct IsSharedPtr : std::false_type
{
};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type
{
};

template <class T> struct IsWeakHandle : std::false_type
{
};
template <class T> struct IsWeakHandle<Util::WeakHandle<T>> : std::true_type
{
};

template <class T> using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

// A bound class: a class type that is none of the types converted by value.
template <class T>
constexpr bool IsBoundClass =
    std::is_class_v<T> && !std::is_same_v<T, std::string> && !IsSharedPtr<T>::value &&
    !IsWeakHandle<T>::value && !NumberTraits<T>::kIsNumber && !IsScriptValueType<T> &&
    !std::is_same_v<T, LuaRef> && !std::is_same_v<T, lua_State> && !std::is_same_v<T, Integer> &&
    !std::is_same_v<T, Pushed>;

namespace detail
{
// Throws BadArgument (kType) for the value at `index`.
[[noreturn]] void ThrowArgument(lua_State* L, int index, const char* expected,
                                bool integral = false);
inline bool Exact(Checks checks)
{
    return checks != Checks::kCoercing;
}

// The value inside a userdata of the value class T, or null.
template <class T> T* ToValueType(lua_State* L, int index)
{
    void* p = lua_touserdata(L, index);
    if (!p || lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    PushClassMetatable(L, &InfoOf<T>());
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? static_cast<T*>(p) : nullptr;
}

// Pushes a copy of the value as its script class; false (nothing pushed) when the state has
// no such class.
template <class T> bool PushValueType(lua_State* L, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    PushClassMetatable(L, &InfoOf<T>());
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        return false;
    }
    void* storage = lua_newuserdata(L, sizeof(T));
    new (storage) T(value);
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    return true;
}

// The object at `index` as a Self: a value class's value or a bound object of Self or a
// subclass, alive when `alive` (argument errors otherwise).
template <class Self> Self* CheckSelf(lua_State* L, int index = 1, bool alive = true)
{
    if constexpr (IsScriptValueType<Self>)
    {
        Self* value = ToValueType<Self>(L, index);
        if (!value)
            ThrowArgument(L, index, ScriptValueType<Self>::kName);
        return value;
    }
    else
    {
        const Instance* instance = ToInstance(L, index);
        void* object = instance ? CastInstance(instance, &InfoOf<Self>()) : nullptr;
        if (!object)
            ThrowArgument(L, index, InfoOf<Self>().name ? InfoOf<Self>().name : "object");
        if (alive)
            CheckAlive(instance);
        return static_cast<Self*>(object);
    }
}

template <class I> I SaturatingCast(double x)
{
    if (std::isnan(x))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
    if (x <= lo)
        return std::numeric_limits<I>::min();
    if (x >= hi)
        return std::numeric_limits<I>::max();
    return static_cast<I>(x);
}

// The class an object is pushed as: its most derived bound class when it is polymorphic (with
// `pointer` moved to that class), else U.
template <class U> const ClassInfo* MostDerived(const U* object, void*& pointer)
{
    pointer = const_cast<U*>(object);
    if constexpr (std::is_polymorphic_v<U>)
    {
        if (typeid(*object) != typeid(U))
            if (const ClassInfo* dynamic = FindDynamicType(typeid(*object)))
            {
                pointer = dynamic_cast<void*>(const_cast<U*>(object));
                return dynamic;
            }
    }
    return &InfoOf<U>();
}

// Calls push(info, pointer) with the object's most derived bound class and the object typed as
// it; pushes nil for null.
template <class T, class Push> void PushAsMostDerived(lua_State* L, T* object, Push&& push)
{
    if (!object)
    {
        lua_pushnil(L);
        return;
    }
    void* pointer = nullptr;
    const ClassInfo* info = MostDerived<std::remove_cv_t<T>>(object, pointer);
    push(info, pointer);
}

// Pushes a borrowed pointer (weak for classes that take handles).
template <class T> void PushPointer(lua_State* L, T* object)
{
    PushAsMostDerived(L, object,
                      [&](const ClassInfo* info, void* pointer)
                      { PushObject(L, info, pointer, std::is_const_v<T>); });
}

struct SharedStorage
{
    std::shared_ptr<void> keepAlive;
};

template <class T> void PushShared(lua_State* L, std::shared_ptr<T> object)
{
    PushAsMostDerived(L, object.get(),
                      [&](const ClassInfo* info, void* pointer)
                      {
                          Instance* instance = NewInstance(L, info, sizeof(SharedStorage));
                          new (instance->Storage())
                              SharedStorage{std::const_pointer_cast<std::remove_cv_t<T>>(object)};
                          instance->object = pointer;
                          instance->holder = Instance::kShared;
                          instance->destroy = [](Instance* i)
                          { static_cast<SharedStorage*>(i->Storage())->~SharedStorage(); };
                      });
}

// Pushes a weak object: the handle's target while it lives, checked at every use.
template <class T> void PushWeak(lua_State* L, const Util::WeakHandle<T>& handle)
{
    PushAsMostDerived(L, handle.Get(),
                      [&](const ClassInfo* info, void* pointer) {
                          PushWeakObject(L, info, pointer, std::is_const_v<T>,
                                         Util::WeakHandle<const void>(handle));
                      });
}

template <class T> void PushValue(lua_State* L, T&& value)
{
    using U = Bare<T>;
    Instance* instance = NewInstance(L, &InfoOf<U>(), sizeof(U));
    U* object = new (instance->Storage()) U(std::forward<T>(value));
    instance->object = object;
    instance->holder = Instance::kValue;
    instance->destroy = [](Instance* i) { static_cast<U*>(i->object)->~U(); };
}
} // namespace detail

// ---- Results ----

template <class R> void Push(lua_State* L, R&& value)
{
    using U = Bare<R>;
    if constexpr (std::is_same_v<U, bool>)
        lua_pushboolean(L, value ? 1 : 0);
    else if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>)
        lua_pushnumber(L, static_cast<lua_Number>(value));
    else if constexpr (IsScriptValueType<U>)
    {
        if (!detail::PushValueType<U>(L, value))
        {
            if constexpr (NumberTraits<U>::kIsNumber)
                lua_pushnumber(L, NumberTraits<U>::ToDouble(value));
            else
                lua_pushnil(L);
        }
    }
    else if constexpr (NumberTraits<U>::kIsNumber)
        lua_pushnumber(L, NumberTraits<U>::ToDouble(value));
    else if constexpr (std::is_same_v<U, std::string>)
        lua_pushlstring(L, value.data(), value.size());
    else if constexpr (std::is_same_v<std::decay_t<R>, const char*> ||
                       std::is_same_v<std::decay_t<R>, char*>)
    {
        if (value)
            lua_pushstring(L, value);
        else
            lua_pushnil(L);
    }
    else if constexpr (std::is_pointer_v<U>)
        detail::PushPointer(L, value);
    else if constexpr (IsSharedPtr<U>::value)
        detail::PushShared(L, value);
    else if constexpr (IsWeakHandle<U>::value)
        detail::PushWeak(L, value);
    else if constexpr (std::is_lvalue_reference_v<R> &&
                       (!std::is_const_v<std::remove_reference_t<R>> ||
                        !std::is_copy_constructible_v<U>))
        detail::PushPointer(L, &value); // borrowed; const references to copyable values copy
    else
    {
        static_assert(IsBoundClass<U>, "no conversion to Lua for this type");
        detail::PushValue(L, std::forward<R>(value));
    }
}

// Pushes the handle's target as a weak object from outside a bound call (setting a global,
// handing an object to a script): nil when the handle is empty, its target gone or its class
// not registered in this state. Never throws.
template <class T> void PushHandle(lua_State* L, const Util::WeakHandle<T>& handle)
{
    using U = std::remove_cv_t<T>;
    T* object = handle.Get();
    void* pointer = nullptr;
    const ClassInfo* info = object ? detail::MostDerived<U>(object, pointer) : nullptr;
    if (info && !IsRegistered(L, info))
    {
        // The most derived class is bound in another state only: the declared class serves.
        info = &InfoOf<U>();
        pointer = const_cast<U*>(object);
    }
    if (info && IsRegistered(L, info))
        PushWeakObject(L, info, pointer, std::is_const_v<T>, Util::WeakHandle<const void>(handle));
    else
        lua_pushnil(L);
}

// ---- Parameters ----
// Arg<P>: Cost (0 exact, higher for looser matches, -1 no match), Get (throws BadArgument),
// Pass (the stored value as the parameter type); both see the binding's Checks. kTakes is the
// number of script arguments the parameter consumes.

template <class P, class = void> struct Arg;

template <class P> struct Arg<P, std::enable_if_t<std::is_same_v<Bare<P>, bool>>>
{
    using Stored = bool;
    static constexpr int kTakes = 1;
    static int Cost(lua_State* L, int i, Checks) { return lua_type(L, i) == LUA_TBOOLEAN ? 0 : -1; }
    static Stored Get(lua_State* L, int i, Checks)
    {
        if (lua_type(L, i) != LUA_TBOOLEAN)
            detail::ThrowArgument(L, i, "boolean");
        return lua_toboolean(L, i) != 0;
    }
    static Stored Pass(Stored s) { return s; }
};

namespace detail
{
// A Lua number (or, coercing, a numeric string): cost 0 or 1; -1 for anything else.
inline int NumberCost(lua_State* L, int i, Checks checks)
{
    if (lua_type(L, i) == LUA_TNUMBER)
        return 0;
    return !detail::Exact(checks) && lua_isnumber(L, i) ? 1 : -1;
}
inline double CheckNumber(lua_State* L, int i, Checks checks, bool integral)
{
    if (NumberCost(L, i, checks) < 0)
        ThrowArgument(L, i, "number", integral);
    return lua_tonumber(L, i);
}
// A float parameter: the number rounded to float, infinite beyond float's range.
inline float ToFloat(double x)
{
    if (x > static_cast<double>(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    if (x < -static_cast<double>(std::numeric_limits<float>::max()))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}
} // namespace detail

template <class P>
struct Arg<P, std::enable_if_t<(std::is_arithmetic_v<Bare<P>> ||
                                std::is_enum_v<Bare<P>>)&&!std::is_same_v<Bare<P>, bool>>>
{
    using Stored = Bare<P>;
    static constexpr int kTakes = 1;
    static int Cost(lua_State* L, int i, Checks checks) { return detail::NumberCost(L, i, checks); }
    static Stored Get(lua_State* L, int i, Checks checks)
    {
        const double x = detail::CheckNumber(L, i, checks, !std::is_floating_point_v<Stored>);
        if constexpr (std::is_same_v<Stored, float>)
            return detail::ToFloat(x);
        else if constexpr (std::is_floating_point_v<Stored>)
            return static_cast<Stored>(x);
        else if constexpr (std::is_enum_v<Stored>)
            return static_cast<Stored>(detail::SaturatingCast<std::underlying_type_t<Stored>>(x));
        else
            return detail::SaturatingCast<Stored>(x);
    }
    static Stored Pass(Stored s) { return s; }
};

template <class P> struct Arg<P, std::enable_if_t<std::is_same_v<Bare<P>, Integer>>>
{
    using Stored = Integer;
    static constexpr int kTakes = 1;
    static int Cost(lua_State* L, int i, Checks checks) { return detail::NumberCost(L, i, checks); }
    static Stored Get(lua_State* L, int i, Checks checks)
    {
        return Integer{detail::CheckNumber(L, i, checks, true), i};
    }
    static const Stored& Pass(const Stored& s) { return s; }
};

// Number-like types: their value class (fixed_float) or, coercing, a number.
template <class P> struct Arg<P, std::enable_if_t<NumberTraits<Bare<P>>::kIsNumber>>
{
    using Stored = Bare<P>;
    static constexpr int kTakes = 1;
    static int Cost(lua_State* L, int i, Checks checks)
    {
        if constexpr (IsScriptValueType<Stored>)
            if (detail::ToValueType<Stored>(L, i))
                return 0;
        // A number is a looser match for a Fixed than for a number parameter.
        if (detail::Exact(checks))
            return -1;
        const int cost = detail::NumberCost(L, i, checks);
        return cost < 0 ? -1 : cost + 1;
    }
    static Stored Get(lua_State* L, int i, Checks checks)
    {
        if constexpr (IsScriptValueType<Stored>)
        {
            if (const Stored* p = detail::ToValueType<Stored>(L, i))
                return *p;
            if (detail::Exact(checks))
                detail::ThrowArgument(L, i, ScriptValueType<Stored>::kName);
        }
        return NumberTraits<Stored>::FromDouble(detail::CheckNumber(L, i, checks, false));
    }
    static const Stored& Pass(const Stored& s) { return s; }
};

// Value classes other than numbers (Vector2, Colour): only their own class; references reach
// the value in the userdata.
template <class P>
struct Arg<P, std::enable_if_t<IsScriptValueType<Bare<P>> && !NumberTraits<Bare<P>>::kIsNumber &&
                               !std::is_pointer_v<P>>>
{
    using T = Bare<P>;
    using Stored = T*;
    static constexpr int kTakes = 1;
    static int Cost(lua_State* L, int i, Checks) { return detail::ToValueType<T>(L, i) ? 0 : -1; }
    static Stored Get(lua_State* L, int i, Checks) { return detail::CheckSelf<T>(L, i); }
    static T& Pass(Stored s) { return *s; }
};

template <class P> struct Arg<P, std::enable_if_t<std::is_same_v<std::decay_t<P>, const char*>>>
{
    using Stored = const char*;
    static constexpr int kTakes = 1;
    static int Cost(lua_State* L, int i, Checks checks)
    {
        const int t = lua_type(L, i);
        if (t == LUA_TSTRING)
            return 0;
        return !detail::Exact(checks) && (t == LUA_TNUMBER || t == LUA_TNIL) ? 1 : -1;
    }
    static Stored Get(lua_State* L, int i, Checks checks)
    {
        if (Cost(L, i, checks) < 0)
            detail::ThrowArgument(L, i, "string");
        return lua_isnil(L, i) ? nullptr : lua_tostring(L, i);
    }
    static Stored Pass(Stored s) { return s; }
};

template <class P> struct Arg<P, std::enable_if_t<std::is_same_v<Bare<P>, std::string>>>
{
    using Stored = std::string;
    static constexpr int kTakes = 1;
    static int Cost(lua_State* L, int i, Checks checks)
    {
        const int t = lua_type(L, i);
        return t == LUA_TSTRING ? 0 : (!detail::Exact(checks) && t == LUA_TNUMBER ? 1 : -1);
    }
    static Stored Get(lua_State* L, int i, Checks checks)
    {
        if (Cost(L, i, checks) < 0)
            detail::ThrowArgument(L, i, "string");
        size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        return std::string(s, n);
    }
    static const Stored& Pass(const Stored& s) { return s; }
};

// Bound classes by value or reference.
template <class P> struct Arg<P, std::enable_if_t<IsBoundClass<Bare<P>> && !std::is_pointer_v<P>>>
{
    using T = Bare<P>;
    using Stored = T*;
    static constexpr int kTakes = 1;
    static int Cost(lua_State* L, int i, Checks)
    {
        const Instance* instance = ToInstance(L, i);
        return instance ? ClassDistance(instance->cls, &InfoOf<T>()) : -1;
    }
    static Stored Get(lua_State* L, int i, Checks) { return detail::CheckSelf<T>(L, i); }
    static T& Pass(Stored s) { return *s; }
};

// Bound classes by pointer; nil is null.
template <class P>
struct Arg<P,
           std::enable_if_t<std::is_pointer_v<P> && IsBoundClass<Bare<std::remove_pointer_t<P>>>>>
{
    using T = Bare<std::remove_pointer_t<P>>;
    using Stored = T*;
    static constexpr int kTakes = 1;
    static int Cost(lua_State* L, int i, Checks)
    {
        if (lua_isnil(L, i))
            return 1;
        const Instance* instance = ToInstance(L, i);
        return instance ? ClassDistance(instance->cls, &InfoOf<T>()) : -1;
    }
    static Stored Get(lua_State* L, int i, Checks)
    {
        return lua_isnil(L, i) ? nullptr : detail::CheckSelf<T>(L, i);
    }
    static Stored Pass(Stored s) { return s; }
};

// shared_ptr of a bound class; nil is an empty pointer. Only objects held by shared_ptr match.
template <class P> struct Arg<P, std::enable_if_t<IsSharedPtr<Bare<P>>::value>>
{
    using T = typename Bare<P>::element_type;
    using U = std::remove_cv_t<T>;
    using Stored = std::shared_ptr<T>;
    static constexpr int kTakes = 1;
    static const detail::SharedStorage* Holder(const Instance* instance)
    {
        return instance && instance->holder == Instance::kShared
                   ? static_cast<const detail::SharedStorage*>(
                         const_cast<Instance*>(instance)->Storage())
                   : nullptr;
    }
    static int Cost(lua_State* L, int i, Checks)
    {
        if (lua_isnil(L, i))
            return 1;
        const Instance* instance = ToInstance(L, i);
        return Holder(instance) ? ClassDistance(instance->cls, &InfoOf<U>()) : -1;
    }
    static Stored Get(lua_State* L, int i, Checks)
    {
        if (lua_isnil(L, i))
            return nullptr;
        const Instance* instance = ToInstance(L, i);
        const detail::SharedStorage* holder = Holder(instance);
        void* object = holder ? CastInstance(instance, &InfoOf<U>()) : nullptr;
        if (!object)
            detail::ThrowArgument(L, i, "shared object");
        return std::shared_ptr<T>(holder->keepAlive, static_cast<T*>(object));
    }
    static const Stored& Pass(const Stored& s) { return s; }
};

// WeakHandle of a bound class; nil is an empty handle. Only weak objects match; a gone target
// passes as an expired handle (the function decides what that means).
template <class P> struct Arg<P, std::enable_if_t<IsWeakHandle<Bare<P>>::value>>
{
    using Stored = Bare<P>;
    using U = std::remove_cv_t<std::remove_pointer_t<decltype(Stored().Get())>>;
    static constexpr int kTakes = 1;
    static int Cost(lua_State* L, int i, Checks)
    {
        if (lua_isnil(L, i))
            return 1;
        const Instance* instance = ToInstance(L, i);
        return instance && instance->holder == Instance::kWeak
                   ? ClassDistance(instance->cls, &InfoOf<U>())
                   : -1;
    }
    static Stored Get(lua_State* L, int i, Checks)
    {
        if (lua_isnil(L, i))
            return Stored();
        const Instance* instance = ToInstance(L, i);
        const WeakStorage* weak = instance ? WeakStorageOf(instance) : nullptr;
        void* object = weak ? CastInstance(instance, &InfoOf<U>()) : nullptr;
        if (!object)
        {
            const std::string expected =
                std::string(InfoOf<U>().name ? InfoOf<U>().name : "object") + " held by a handle";
            detail::ThrowArgument(L, i, expected.c_str());
        }
        return Stored(weak->handle, static_cast<U*>(object));
    }
    static const Stored& Pass(const Stored& s) { return s; }
};

// The calling state; takes no script argument.
template <class P> struct Arg<P, std::enable_if_t<std::is_same_v<Bare<P>, lua_State*>>>
{
    using Stored = lua_State*;
    static constexpr int kTakes = 0;
    static int Cost(lua_State*, int, Checks) { return 0; }
    static Stored Get(lua_State* L, int, Checks) { return L; }
    static Stored Pass(Stored s) { return s; }
};
} // namespace Script
