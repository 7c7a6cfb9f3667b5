// The bridge's call machinery: one C function per bound C++ function (the pointer is a
// template argument, so a call costs the conversions only), overload sets chosen by argument
// match, and the translation of C++ exceptions into Lua errors.
#pragma once

#include "script/BindConvert.h"

#include <tuple>
#include <utility>

namespace Script
{
// Every bound function is a closure whose first upvalue points at its Binding, so a second
// binding under the same name can join it into an overload set.
struct Binding
{
    lua_CFunction call;
    int (*cost)(lua_State* L); // -1 when the arguments on the stack do not fit
};

namespace detail
{
// Pushes `binding` under `name` into the table at `table` (absolute index); when the table
// already holds a binding of that name the two become an overload set.
void SetBinding(lua_State* L, int table, const char* name, const Binding* binding);

// Turns the message on top of the stack into a Lua error at the script's position. Call only
// after every C++ frame with destructors has ended.
int RaiseError(lua_State* L);
void PushExceptionMessage(lua_State* L, const char* what);

template <class F> struct Signature;

template <class R, class... A> struct Signature<R (*)(A...)>
{
    using Result = R;
    using Class = void;
    using Args = std::tuple<A...>;
    static constexpr int kArity = sizeof...(A);
};
template <class R, class... A> struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)>
{
};
template <class R, class C, class... A> struct Signature<R (C::*)(A...)>
{
    using Result = R;
    using Class = C;
    using Args = std::tuple<A...>;
    static constexpr int kArity = sizeof...(A);
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)>
{
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)>
{
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...)>
{
};

// The object a method runs on: argument 1, checked for class and liveness.
template <class Self> Self* CheckSelf(lua_State* L)
{
    const Instance* instance = ToInstance(L, 1);
    void* object = instance ? CastInstance(instance, &InfoOf<Self>()) : nullptr;
    if (!object)
        ThrowArgument(L, 1, InfoOf<Self>().name ? InfoOf<Self>().name : "object");
    CheckAlive(instance);
    return static_cast<Self*>(object);
}

template <class Args, int First, size_t... I>
int ArgumentCost([[maybe_unused]] lua_State* L, std::index_sequence<I...>)
{
    int total = 0;
    bool ok = true;
    (
        [&]
        {
            const int c = Arg<std::tuple_element_t<I, Args>>::Cost(L, First + static_cast<int>(I));
            if (c < 0)
                ok = false;
            total += c;
        }(),
        ...);
    return ok ? total : -1;
}

inline void CheckArity(lua_State* L, int expected, bool allowExtra)
{
    const int given = lua_gettop(L);
    if (given < expected || (!allowExtra && given > expected))
        throw ArgumentError("wrong number of arguments: " + std::to_string(given) + " given, " +
                            std::to_string(expected) + " expected");
}

// Calls F with the converted arguments (F a function or member function; for members the
// object is argument 1 and is taken as Self).
template <auto F, class Self, bool AllowExtra, size_t... I>
int Invoke(lua_State* L, std::index_sequence<I...>)
{
    using S = Signature<decltype(F)>;
    using Args = typename S::Args;
    constexpr bool kMember = !std::is_void_v<typename S::Class>;
    constexpr int kFirst = kMember ? 2 : 1;
    CheckArity(L, S::kArity + (kMember ? 1 : 0), AllowExtra);
    auto call = [&](auto&&... stored) -> decltype(auto)
    {
        if constexpr (kMember)
        {
            typename S::Class* self = CheckSelf<Self>(L);
            return (self->*F)(Arg<std::tuple_element_t<I, Args>>::Pass(stored)...);
        }
        else
            return F(Arg<std::tuple_element_t<I, Args>>::Pass(stored)...);
    };
    // Braced initialisation converts the arguments left to right.
    std::tuple<typename Arg<std::tuple_element_t<I, Args>>::Stored...> stored{
        Arg<std::tuple_element_t<I, Args>>::Get(L, kFirst + static_cast<int>(I))...};
    if constexpr (std::is_void_v<typename S::Result>)
    {
        std::apply(call, stored);
        return 0;
    }
    else
    {
        Push<typename S::Result>(L, std::apply(call, stored));
        return 1;
    }
}

// The C function of one binding. Exceptions end inside the inner block; the Lua error is
// raised after it, so Lua's longjmp never crosses a frame with live destructors.
template <auto F, class Self, bool AllowExtra> int Thunk(lua_State* L)
{
    int results = 0;
    {
        bool failed = false;
        try
        {
            using S = Signature<decltype(F)>;
            results = Invoke<F, Self, AllowExtra>(L, std::make_index_sequence<S::kArity>());
        }
        catch (const std::exception& e)
        {
            PushExceptionMessage(L, e.what());
            failed = true;
        }
        catch (...)
        {
            PushExceptionMessage(L, "unknown C++ exception");
            failed = true;
        }
        if (!failed)
            return results;
    }
    return RaiseError(L);
}

template <auto F, class Self, bool AllowExtra> int Cost(lua_State* L)
{
    using S = Signature<decltype(F)>;
    constexpr bool kMember = !std::is_void_v<typename S::Class>;
    const int expected = S::kArity + (kMember ? 1 : 0);
    const int given = lua_gettop(L);
    if (given < expected || (!AllowExtra && given > expected))
        return -1;
    int self = 0;
    if constexpr (kMember)
    {
        const Instance* instance = ToInstance(L, 1);
        self = instance ? ClassDistance(instance->cls, &InfoOf<Self>()) : -1;
        if (self < 0)
            return -1;
    }
    const int args = ArgumentCost < typename S::Args,
              kMember ? 2 : 1 > (L, std::make_index_sequence<S::kArity>());
    return args < 0 ? -1 : args + self;
}

template <auto F, class Self, bool AllowExtra>
inline constexpr Binding kBinding{&Thunk<F, Self, AllowExtra>, &Cost<F, Self, AllowExtra>};

// A constructor: argument 1 is the class table (called through __call).
template <class T, bool Shared, class... A> struct Constructor
{
    template <size_t... I> static int Make(lua_State* L, std::index_sequence<I...>)
    {
        CheckArity(L, 1 + static_cast<int>(sizeof...(A)), false);
        std::tuple<typename Arg<A>::Stored...> stored{Arg<A>::Get(L, 2 + static_cast<int>(I))...};
        if constexpr (Shared)
            PushShared(L, std::make_shared<T>(Arg<A>::Pass(std::get<I>(stored))...));
        else
            PushValue(L, T(Arg<A>::Pass(std::get<I>(stored))...));
        return 1;
    }
    static int Call(lua_State* L)
    {
        int results = 0;
        {
            bool failed = false;
            try
            {
                results = Make(L, std::index_sequence_for<A...>());
            }
            catch (const std::exception& e)
            {
                PushExceptionMessage(L, e.what());
                failed = true;
            }
            if (!failed)
                return results;
        }
        return RaiseError(L);
    }
    static int Cost(lua_State* L)
    {
        if (lua_gettop(L) != 1 + static_cast<int>(sizeof...(A)))
            return -1;
        return ArgumentCost<std::tuple<A...>, 2>(L, std::index_sequence_for<A...>());
    }
    static constexpr Binding kBinding{&Call, &Cost};
};
} // namespace detail
} // namespace Script
