// The bridge's conversions between Lua values and C++ parameters and results.
//
// Parameters: numbers (saturating truncation toward zero for integers; a float parameter gets
// the number rounded to float; a number-like type such as Fixed is made from the double
// directly through NumberTraits), bool (Lua booleans only), const char* (nil gives null),
// std::string, bound classes by value, reference or pointer (nil gives null for pointers; an
// object whose target is gone is an error), std::shared_ptr of a bound class (objects held by
// shared_ptr only), Util::WeakHandle of a bound class (objects pushed from a handle only; nil
// and gone targets pass as empty or expired handles), and LuaRef.
// Results: the same, with pointers and references pushed as borrowed objects (the script must
// not keep them beyond the object's life), values copied into the userdata, shared_ptr kept,
// and a WeakHandle pushed as a weak object that checks its target at every use (nil when the
// handle is empty or its target already gone).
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

// The engine's value types that scripts see as classes of the "Object" library: a plain
// userdata holding the value, with the metatable registered under the class name. Fixed also
// takes a plain number (made from the double directly) and, in a state without the class, is
// returned as a number.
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
    !std::is_same_v<T, LuaRef>;

namespace detail
{
[[noreturn]] void ThrowArgument(lua_State* L, int index, const char* expected);

// The bound object at `index` as a T (subclasses allowed), checked to be alive: another value
// is an argument error, a gone object the error "the <Class> no longer exists".
template <class T> T* CheckObject(lua_State* L, int index)
{
    const Instance* instance = ToInstance(L, index);
    void* object = instance ? CastInstance(instance, &InfoOf<T>()) : nullptr;
    if (!object)
        ThrowArgument(L, index, InfoOf<T>().name ? InfoOf<T>().name : "object");
    CheckAlive(instance);
    return static_cast<T*>(object);
}

// The value inside a userdata of the named class, or null.
inline void* ToValueType(lua_State* L, int index, const char* name)
{
    void* p = lua_touserdata(L, index);
    if (!p || lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? p : nullptr;
}

// Pushes a copy of the value as its script class; false (nothing pushed) when the state has
// no such class.
template <class T> bool PushValueType(lua_State* L, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    luaL_getmetatable(L, ScriptValueType<T>::kName);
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

// Pushes a borrowed pointer, as its most derived bound class when it is polymorphic.
template <class T> void PushPointer(lua_State* L, T* object)
{
    if (!object)
    {
        lua_pushnil(L);
        return;
    }
    using U = std::remove_cv_t<T>;
    void* pointer = nullptr;
    const ClassInfo* info = MostDerived<U>(object, pointer);
    Instance* instance = NewInstance(L, info, 0);
    instance->object = pointer;
    instance->isConst = std::is_const_v<T>;
}

struct SharedStorage
{
    std::shared_ptr<void> keepAlive;
};

template <class T> void PushShared(lua_State* L, std::shared_ptr<T> object)
{
    if (!object)
    {
        lua_pushnil(L);
        return;
    }
    using U = std::remove_cv_t<T>;
    void* pointer = nullptr;
    const ClassInfo* info = MostDerived<U>(object.get(), pointer);
    Instance* instance = NewInstance(L, info, sizeof(SharedStorage));
    new (instance->Storage()) SharedStorage{std::const_pointer_cast<U>(object)};
    instance->object = pointer;
    instance->holder = Instance::kShared;
    instance->destroy = [](Instance* i)
    { static_cast<SharedStorage*>(i->Storage())->~SharedStorage(); };
}

// Pushes a weak object: the handle's target while it lives, checked at every use.
template <class T> void PushWeak(lua_State* L, const Util::WeakHandle<T>& handle)
{
    T* object = handle.Get();
    if (!object)
    {
        lua_pushnil(L);
        return;
    }
    using U = std::remove_cv_t<T>;
    void* pointer = nullptr;
    const ClassInfo* info = MostDerived<U>(object, pointer);
    Instance* instance = NewInstance(L, info, sizeof(WeakStorage));
    new (instance->Storage()) WeakStorage{Util::WeakHandle<const void>(handle)};
    instance->object = pointer;
    instance->isConst = std::is_const_v<T>;
    instance->holder = Instance::kWeak;
    instance->destroy = [](Instance* i)
    { static_cast<WeakStorage*>(i->Storage())->~WeakStorage(); };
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

// ---- Parameters ----
// Arg<P>: Cost (0 exact, higher for looser matches, -1 no match), Get (throws ArgumentError),
// Pass (the stored value as the parameter type).

template <class P, class = void> struct Arg;

template <class P> struct Arg<P, std::enable_if_t<std::is_same_v<Bare<P>, bool>>>
{
    using Stored = bool;
    static int Cost(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN ? 0 : -1; }
    static Stored Get(lua_State* L, int i)
    {
        if (lua_type(L, i) != LUA_TBOOLEAN)
            detail::ThrowArgument(L, i, "boolean");
        return lua_toboolean(L, i) != 0;
    }
    static Stored Pass(Stored s) { return s; }
};

template <class P>
struct Arg<P, std::enable_if_t<(std::is_arithmetic_v<Bare<P>> ||
                                std::is_enum_v<Bare<P>>)&&!std::is_same_v<Bare<P>, bool>>>
{
    using Stored = Bare<P>;
    static int Cost(lua_State* L, int i)
    {
        return lua_type(L, i) == LUA_TNUMBER ? 0 : (lua_isnumber(L, i) ? 1 : -1);
    }
    static Stored Get(lua_State* L, int i)
    {
        if (!lua_isnumber(L, i))
            detail::ThrowArgument(L, i, "number");
        const double x = lua_tonumber(L, i);
        if constexpr (std::is_floating_point_v<Stored>)
            return static_cast<Stored>(x);
        else if constexpr (std::is_enum_v<Stored>)
            return static_cast<Stored>(detail::SaturatingCast<std::underlying_type_t<Stored>>(x));
        else
            return detail::SaturatingCast<Stored>(x);
    }
    static Stored Pass(Stored s) { return s; }
};

template <class P> struct Arg<P, std::enable_if_t<NumberTraits<Bare<P>>::kIsNumber>>
{
    using Stored = Bare<P>;
    static int Cost(lua_State* L, int i)
    {
        if constexpr (IsScriptValueType<Stored>)
            if (detail::ToValueType(L, i, ScriptValueType<Stored>::kName))
                return 0;
        return lua_type(L, i) == LUA_TNUMBER ? 0 : (lua_isnumber(L, i) ? 1 : -1);
    }
    static Stored Get(lua_State* L, int i)
    {
        if constexpr (IsScriptValueType<Stored>)
            if (void* p = detail::ToValueType(L, i, ScriptValueType<Stored>::kName))
                return *static_cast<const Stored*>(p);
        if (!lua_isnumber(L, i))
            detail::ThrowArgument(L, i, "number");
        return NumberTraits<Stored>::FromDouble(lua_tonumber(L, i));
    }
    static const Stored& Pass(const Stored& s) { return s; }
};

// Engine value types other than numbers (Vector2, Colour): only their own script class.
template <class P>
struct Arg<P, std::enable_if_t<IsScriptValueType<Bare<P>> && !NumberTraits<Bare<P>>::kIsNumber &&
                               !std::is_pointer_v<P>>>
{
    using Stored = Bare<P>;
    static int Cost(lua_State* L, int i)
    {
        return detail::ToValueType(L, i, ScriptValueType<Stored>::kName) ? 0 : -1;
    }
    static Stored Get(lua_State* L, int i)
    {
        void* p = detail::ToValueType(L, i, ScriptValueType<Stored>::kName);
        if (!p)
            detail::ThrowArgument(L, i, ScriptValueType<Stored>::kName);
        return *static_cast<const Stored*>(p);
    }
    static const Stored& Pass(const Stored& s) { return s; }
};

template <class P> struct Arg<P, std::enable_if_t<std::is_same_v<std::decay_t<P>, const char*>>>
{
    using Stored = const char*;
    static int Cost(lua_State* L, int i)
    {
        const int t = lua_type(L, i);
        return t == LUA_TSTRING ? 0 : (t == LUA_TNUMBER || t == LUA_TNIL ? 1 : -1);
    }
    static Stored Get(lua_State* L, int i)
    {
        if (lua_isnil(L, i))
            return nullptr;
        if (!lua_isstring(L, i))
            detail::ThrowArgument(L, i, "string");
        return lua_tostring(L, i);
    }
    static Stored Pass(Stored s) { return s; }
};

template <class P> struct Arg<P, std::enable_if_t<std::is_same_v<Bare<P>, std::string>>>
{
    using Stored = std::string;
    static int Cost(lua_State* L, int i)
    {
        const int t = lua_type(L, i);
        return t == LUA_TSTRING ? 0 : (t == LUA_TNUMBER ? 1 : -1);
    }
    static Stored Get(lua_State* L, int i)
    {
        if (!lua_isstring(L, i))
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
    static int Cost(lua_State* L, int i)
    {
        const Instance* instance = ToInstance(L, i);
        return instance ? ClassDistance(instance->cls, &InfoOf<T>()) : -1;
    }
    static Stored Get(lua_State* L, int i) { return detail::CheckObject<T>(L, i); }
    static T& Pass(Stored s) { return *s; }
};

// Bound classes by pointer; nil is null.
template <class P>
struct Arg<P,
           std::enable_if_t<std::is_pointer_v<P> && IsBoundClass<Bare<std::remove_pointer_t<P>>>>>
{
    using T = Bare<std::remove_pointer_t<P>>;
    using Stored = T*;
    static int Cost(lua_State* L, int i)
    {
        if (lua_isnil(L, i))
            return 1;
        const Instance* instance = ToInstance(L, i);
        return instance ? ClassDistance(instance->cls, &InfoOf<T>()) : -1;
    }
    static Stored Get(lua_State* L, int i)
    {
        return lua_isnil(L, i) ? nullptr : detail::CheckObject<T>(L, i);
    }
    static Stored Pass(Stored s) { return s; }
};

// shared_ptr of a bound class; nil is an empty pointer. Only objects held by shared_ptr match.
template <class P> struct Arg<P, std::enable_if_t<IsSharedPtr<Bare<P>>::value>>
{
    using T = typename Bare<P>::element_type;
    using U = std::remove_cv_t<T>;
    using Stored = std::shared_ptr<T>;
    static const detail::SharedStorage* Holder(const Instance* instance)
    {
        return instance && instance->holder == Instance::kShared
                   ? static_cast<const detail::SharedStorage*>(
                         const_cast<Instance*>(instance)->Storage())
                   : nullptr;
    }
    static int Cost(lua_State* L, int i)
    {
        if (lua_isnil(L, i))
            return 1;
        const Instance* instance = ToInstance(L, i);
        return Holder(instance) ? ClassDistance(instance->cls, &InfoOf<U>()) : -1;
    }
    static Stored Get(lua_State* L, int i)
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

// WeakHandle of a bound class; nil is an empty handle. Only objects pushed from a WeakHandle
// match; a gone target passes as an expired handle (the function decides what that means).
template <class P> struct Arg<P, std::enable_if_t<IsWeakHandle<Bare<P>>::value>>
{
    using Stored = Bare<P>;
    using U = std::remove_cv_t<std::remove_pointer_t<decltype(Stored().Get())>>;
    static int Cost(lua_State* L, int i)
    {
        if (lua_isnil(L, i))
            return 1;
        const Instance* instance = ToInstance(L, i);
        return instance && instance->holder == Instance::kWeak
                   ? ClassDistance(instance->cls, &InfoOf<U>())
                   : -1;
    }
    static Stored Get(lua_State* L, int i)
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
} // namespace Script
