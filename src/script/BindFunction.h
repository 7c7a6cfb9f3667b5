// The bridge's call machinery: one C function per bound C++ function (the pointer is a
// template argument, so a call costs the conversions only), overload sets chosen by argument
// match, and the translation of C++ exceptions into Lua errors worded by the binding's Checks.
#pragma once

#include "script/BindConvert.h"

#include <array>
#include <tuple>
#include <utility>

namespace Script
{
// Every bound function is a closure whose upvalues are its Binding, its Checks and its name
// as scripts call it ("Animation:FrameCount"), so a second binding under the same name can
// join it into an overload set and an error can name the function.
struct Binding
{
    lua_CFunction call;
    int (*cost)(lua_State* L); // -1 when the arguments on the stack do not fit
};

namespace detail
{
// What a binding is to the script: a plain function, a method (argument 1 is the object,
// checked first), an operator (either operand may be the object; extra operands ignored) or
// a factory (argument 1 is the class table, the result the new object).
enum class Kind : unsigned char
{
    kFunction,
    kMethod,
    kOperator,
    kFactory,
};

// Pushes `binding` under `name` into the table at `table` (absolute index); when the table
// already holds a binding of that name the two become an overload set. `qualified` is the
// name errors give.
void SetBinding(lua_State* L, int table, const char* name, const Binding* binding, Checks checks,
                const char* qualified);

// Turns the message on top of the stack into a Lua error at the script's position. Call only
// after every C++ frame with destructors has ended.
int RaiseError(lua_State* L);
void PushExceptionMessage(lua_State* L, const char* what);
// Pushes the message of a failed call of the running binding, worded by its Checks.
void PushFailure(lua_State* L, const std::exception& e, Kind kind);

// The Checks of the running binding (its second upvalue; coercing for a plain C function).
inline Checks ChecksOf(lua_State* L)
{
    return static_cast<Checks>(lua_tointeger(L, lua_upvalueindex(2)));
}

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

// Offsets of the parameters' script arguments from the first (parameters that take none,
// such as lua_State*, share the next one's), and how many script arguments they take.
template <class Args, size_t... I>
constexpr std::array<int, sizeof...(I)> ArgumentOffsets(std::index_sequence<I...>)
{
    std::array<int, sizeof...(I)> offsets{};
    [[maybe_unused]] int next = 0;
    ((offsets[I] = next, next += Arg<std::tuple_element_t<I, Args>>::kTakes), ...);
    return offsets;
}
template <class Args> constexpr int ArgumentsTaken()
{
    constexpr size_t n = std::tuple_size_v<Args>;
    constexpr auto offsets = ArgumentOffsets<Args>(std::make_index_sequence<n>());
    if constexpr (n == 0)
        return 0;
    else
        return offsets[n - 1] + Arg<std::tuple_element_t<n - 1, Args>>::kTakes;
}

template <class Args, int First, size_t... I>
int ArgumentCost([[maybe_unused]] lua_State* L, [[maybe_unused]] Checks checks,
                 std::index_sequence<I...>)
{
    [[maybe_unused]] constexpr auto offsets = ArgumentOffsets<Args>(std::index_sequence<I...>());
    int total = 0;
    bool ok = true;
    (
        [&]
        {
            const int c = Arg<std::tuple_element_t<I, Args>>::Cost(L, First + offsets[I], checks);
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
    {
        BadArgument error(BadArgument::kCount,
                          "wrong number of arguments: " + std::to_string(given) + " given, " +
                              std::to_string(expected) + " expected");
        error.expectedCount = expected;
        error.givenCount = given;
        throw error;
    }
}

template <auto F> struct Traits
{
    using S = Signature<decltype(F)>;
    using Args = typename S::Args;
    static constexpr bool kMember = !std::is_void_v<typename S::Class>;
    static constexpr int kTaken = ArgumentsTaken<Args>();
};

// Calls F with the converted arguments (F a function or member function; for members the
// object is argument 1 and is taken as Self).
template <auto F, class Self, Kind K, size_t... I>
int Invoke(lua_State* L, std::index_sequence<I...>)
{
    using T = Traits<F>;
    using S = typename T::S;
    using Args = typename T::Args;
    constexpr int kFirst = (T::kMember ? 2 : 1) + (K == Kind::kFactory ? 1 : 0);
    [[maybe_unused]] constexpr auto offsets = ArgumentOffsets<Args>(std::index_sequence<I...>());
    const Checks checks = ChecksOf(L);
    // A method names a wrong or gone object before it counts the arguments.
    [[maybe_unused]] Self* self = nullptr;
    if constexpr (K == Kind::kMethod)
        self = CheckSelf<Self>(L, 1, T::kMember);
    if (checks != Checks::kOverload || K == Kind::kFactory)
        CheckArity(L, kFirst - 1 + T::kTaken, K == Kind::kOperator);
    if constexpr (T::kMember && K != Kind::kMethod)
        self = CheckSelf<Self>(L);
    auto call = [&](auto&&... stored) -> decltype(auto)
    {
        if constexpr (T::kMember)
            return (self->*F)(Arg<std::tuple_element_t<I, Args>>::Pass(stored)...);
        else
            return F(Arg<std::tuple_element_t<I, Args>>::Pass(stored)...);
    };
    // Braced initialisation converts the arguments left to right.
    std::tuple<typename Arg<std::tuple_element_t<I, Args>>::Stored...> stored{
        Arg<std::tuple_element_t<I, Args>>::Get(L, kFirst + offsets[I], checks)...};
    using R = typename S::Result;
    if constexpr (std::is_void_v<R>)
    {
        std::apply(call, stored);
        return 0;
    }
    else if constexpr (std::is_same_v<Bare<R>, Pushed>)
        return std::apply(call, stored).count;
    else if constexpr (IsScriptValueType<Bare<R>> && std::is_lvalue_reference_v<R>)
    {
        // A value class's method returning its own object (v:Normalize()) gives the script
        // the same value back.
        decltype(auto) result = std::apply(call, stored);
        if (&result == ToValueType<Bare<R>>(L, 1))
            lua_pushvalue(L, 1);
        else
            Push<R>(L, result);
        return 1;
    }
    else
    {
        Push<R>(L, std::apply(call, stored));
        return 1;
    }
}

// The C function of one binding. Exceptions end inside the inner block; the Lua error is
// raised after it, so Lua's longjmp never crosses a frame with live destructors.
template <auto F, class Self, Kind K> int Thunk(lua_State* L)
{
    int results = 0;
    {
        bool failed = false;
        try
        {
            results = Invoke<F, Self, K>(L, std::make_index_sequence<Traits<F>::S::kArity>());
        }
        catch (const std::exception& e)
        {
            PushFailure(L, e, K);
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

template <auto F, class Self, Kind K> int Cost(lua_State* L)
{
    using T = Traits<F>;
    constexpr int kFirst = (T::kMember ? 2 : 1) + (K == Kind::kFactory ? 1 : 0);
    const int expected = kFirst - 1 + T::kTaken;
    const int given = lua_gettop(L);
    if (given < expected || (K != Kind::kOperator && given > expected))
        return -1;
    int self = 0;
    if constexpr (T::kMember)
    {
        if constexpr (IsScriptValueType<Self>)
            self = ToValueType<Self>(L, 1) ? 0 : -1;
        else
        {
            const Instance* instance = ToInstance(L, 1);
            self = instance ? ClassDistance(instance->cls, &InfoOf<Self>()) : -1;
        }
        if (self < 0)
            return -1;
    }
    const int args = ArgumentCost<typename T::Args, kFirst>(
        L, ChecksOf(L), std::make_index_sequence<T::S::kArity>());
    return args < 0 ? -1 : args + self;
}

template <auto F, class Self, Kind K>
inline constexpr Binding kBinding{&Thunk<F, Self, K>, &Cost<F, Self, K>};

// A constructor: argument 1 is the class table (called through __call).
template <class T, bool Shared, class... A> struct Constructor
{
    template <size_t... I> static int Make(lua_State* L, std::index_sequence<I...>)
    {
        using Args = std::tuple<A...>;
        [[maybe_unused]] constexpr auto offsets =
            ArgumentOffsets<Args>(std::index_sequence<I...>());
        [[maybe_unused]] const Checks checks = ChecksOf(L);
        CheckArity(L, 1 + ArgumentsTaken<Args>(), false);
        std::tuple<typename Arg<A>::Stored...> stored{Arg<A>::Get(L, 2 + offsets[I], checks)...};
        if constexpr (Shared)
            PushShared(L, std::make_shared<T>(Arg<A>::Pass(std::get<I>(stored))...));
        else if constexpr (IsScriptValueType<T>)
            Push<T>(L, T(Arg<A>::Pass(std::get<I>(stored))...));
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
                PushFailure(L, e, Kind::kFactory);
                failed = true;
            }
            if (!failed)
                return results;
        }
        return RaiseError(L);
    }
    static int Cost(lua_State* L)
    {
        using Args = std::tuple<A...>;
        if (lua_gettop(L) != 1 + ArgumentsTaken<Args>())
            return -1;
        return ArgumentCost<Args, 2>(L, ChecksOf(L), std::index_sequence_for<A...>());
    }
    static constexpr Binding kBinding{&Call, &Cost};
};
} // namespace detail
} // namespace Script
