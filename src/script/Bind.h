// The script bridge: registration of C++ classes, functions, constants and ranges in a state.
//
//   Script::Module(L)                       // globals; Module(L, "fixed_math") for a table
//       .Def<&HashString>("World_HashString")
//       .Constant("LD_User", 0);
//   Script::Class<Vector2F>(L, "Vector2")
//       .Constructor<>().Constructor<Fixed, Fixed>()
//       .Property<&Vector2F::x>("x")
//       .Def<&Vector2F::Length>("Length")
//       .Operator<&Add>("__add");
//   Script::Class<Derived, Base>(L, "Derived")   // Base registered first in the same state
//   Script::Class<Effect>(L, "Effect", Script::Checks::kNamed)   // see Checks
//       .Weak<&Effect::GetHandle>()         // scripts hold effects through WeakHandles
//       .Def<&Effect::Stop>("Stop");
//
// Bound objects are userdata that remember their class; every call checks the object's class
// (subclasses allowed) and, when the class has a liveness test, that the object still exists.
// Objects that can die while a script holds them cross as weak objects: pushed from a
// Util::WeakHandle<T>, or from any pointer once their class is registered with Weak. The script
// gets the target's most derived class, and every call on it or argument made of it after the
// target died is the script error "the <Class> no longer exists".
// Registering the same name twice with different parameters makes an overload set. C++
// exceptions thrown by bound functions become Lua errors, worded by the registration's Checks
// (argument errors name the function and the argument; the engine's own messages pass on).
#pragma once

#include "script/BindFunction.h"

#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

namespace Script
{
namespace detail
{
// Creates (or finds) the per-state tables of a class and leaves the metatable and the class
// table on the stack; returns the stack index of the metatable (the class table is next).
// A value class (fixed_float, Vector2, Colour) keeps its value alone in the userdata and gets
// none of the shared metamethods of bound objects.
int OpenClass(lua_State* L, ClassInfo* info, const ClassInfo* base, const char* name,
              bool valueClass);
// Makes the class's instances look properties up through its getter and setter tables.
void EnablePropertyLookup(lua_State* L, int metatable);
// The table of getters (which = 0) or setters (1) of the class at `metatable`, pushed.
void PushPropertyTable(lua_State* L, int metatable, int which);

// The table at `index` of a module: the globals or a named global table (created on demand).
int OpenModuleTable(lua_State* L, const char* name);

template <auto M, class T> struct MemberAccess;
template <class T, class V, class C, V C::*M> struct MemberAccess<M, T>
{
    static V Get(T& self) { return self.*M; }
    static void Set(T& self, const V& value) { self.*M = value; }
};

// Iteration state of a C++ range walked by a Lua generic for.
template <class It, class Container> struct RangeState
{
    Container container; // empty for ranges over a container the owner keeps
    It current;
    It end;
};

template <class State> int CollectRange(lua_State* L)
{
    static_cast<State*>(lua_touserdata(L, 1))->~State();
    return 0;
}

template <class State> int NextInRange(lua_State* L)
{
    auto* state = static_cast<State*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (state->current == state->end)
        return 0;
    int results = 0;
    {
        bool failed = false;
        try
        {
            Push<decltype(*state->current)>(L, *state->current);
            ++state->current;
            results = 1;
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

// Pushes the iterator function of a generic for over a State built in place by `make`.
// `owner` (an absolute stack index, or 0) is kept alive by the iterator while it runs.
template <class State, class Make> void PushRangeState(lua_State* L, int owner, Make&& make)
{
    static const char tag = 0;
    void* memory = lua_newuserdata(L, sizeof(State));
    // Built before the metatable goes on, so __gc only ever sees a built object.
    make(memory);
    lua_pushlightuserdata(L, const_cast<char*>(&tag));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushcfunction(L, &CollectRange<State>);
        lua_setfield(L, -2, "__gc");
        lua_pushlightuserdata(L, const_cast<char*>(&tag));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_setmetatable(L, -2);
    if (owner)
        lua_pushvalue(L, owner);
    else
        lua_pushnil(L);
    lua_pushcclosure(L, &NextInRange<State>, 2);
}

template <auto F, class Self> int RangeThunk(lua_State* L)
{
    using S = Signature<decltype(F)>;
    using R = typename S::Result;
    using C = Bare<R>;
    using It = typename C::const_iterator;
    int results = 0;
    {
        bool failed = false;
        try
        {
            CheckArity(L, 1, false);
            Self* self = CheckSelf<Self>(L);
            if constexpr (std::is_lvalue_reference_v<R>)
            {
                using State = RangeState<It, std::nullptr_t>;
                const C& container = (self->*F)();
                PushRangeState<State>(
                    L, 1,
                    [&](void* memory) {
                        new (memory) State{nullptr, container.begin(), container.end()};
                    });
            }
            else
            {
                using State = RangeState<It, C>;
                PushRangeState<State>(
                    L, 0,
                    [&](void* memory)
                    {
                        State* state = new (memory) State{(self->*F)(), It(), It()};
                        state->current = state->container.begin();
                        state->end = state->container.end();
                    });
            }
            results = 1;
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

// Sets table[name] = value for a constant, or each name of an enum, in the table at `table`.
template <class V> void SetConstant(lua_State* L, int table, const char* name, const V& value)
{
    Push<const V&>(L, value);
    lua_setfield(L, table, name);
}
template <class EnumList> void SetEnum(lua_State* L, int table, const EnumList& values)
{
    for (const auto& v : values)
    {
        lua_pushnumber(L, v.value);
        lua_setfield(L, table, v.name);
    }
}
} // namespace detail

// A named value of an enumeration or a constant table.
struct EnumValue
{
    const char* name;
    double value;
};

// Free functions and constants in the globals or in a named table.
class Module
{
public:
    explicit Module(lua_State* L, const char* table = nullptr, Checks checks = Checks::kCoercing)
        : m_state(L), m_base(lua_gettop(L)), m_table(detail::OpenModuleTable(L, table)),
          m_prefix(table ? std::string(table) + "." : std::string()), m_checks(checks)
    {
    }
    ~Module() { lua_settop(m_state, m_base); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    template <auto F> Module& Def(const char* name)
    {
        detail::SetBinding(m_state, m_table, name,
                           &detail::kBinding<F, void, detail::Kind::kFunction>, m_checks,
                           (m_prefix + name).c_str());
        return *this;
    }
    // A hand-written C function (it must follow the bridge's error rules itself).
    Module& Raw(const char* name, lua_CFunction function)
    {
        lua_pushcfunction(m_state, function);
        lua_setfield(m_state, m_table, name);
        return *this;
    }
    template <class V> Module& Constant(const char* name, const V& value)
    {
        detail::SetConstant(m_state, m_table, name, value);
        return *this;
    }
    Module& Enum(std::initializer_list<EnumValue> values)
    {
        detail::SetEnum(m_state, m_table, values);
        return *this;
    }

private:
    lua_State* m_state;
    int m_base;
    int m_table;
    std::string m_prefix;
    Checks m_checks;
};

template <class T, class Base = void> class Class
{
public:
    Class(lua_State* L, const char* name, Checks checks = Checks::kCoercing)
        : m_state(L), m_base(lua_gettop(L)), m_name(name), m_checks(checks)
    {
        ClassInfo& info = InfoOf<T>();
        const ClassInfo* base = nullptr;
        if constexpr (!std::is_void_v<Base>)
        {
            static_assert(std::is_base_of_v<Base, T>, "Base must be a base class of T");
            info.toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
            base = &InfoOf<Base>();
        }
        if constexpr (std::is_polymorphic_v<T>)
            RegisterDynamicType(&info);
        m_meta = detail::OpenClass(L, &info, base, name, IsScriptValueType<T>);
        m_class = m_meta + 1;
    }
    ~Class() { lua_settop(m_state, m_base); }
    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    // A constructor called as Name(args); the object lives in the userdata.
    template <class... A> Class& Constructor()
    {
        return AddConstructor(&detail::Constructor<T, false, A...>::kBinding);
    }
    // A constructor whose object is held by std::shared_ptr.
    template <class... A> Class& SharedConstructor()
    {
        return AddConstructor(&detail::Constructor<T, true, A...>::kBinding);
    }
    // A constructor that builds the object with F, a function of the constructor's arguments
    // returning the new object by value (for forms no constructor of T has).
    template <auto F> Class& Make()
    {
        return AddConstructor(&detail::kBinding<F, void, detail::Kind::kFactory>);
    }
    // A member function, or a free function whose first parameter is the object.
    template <auto F> Class& Def(const char* name)
    {
        return Bind(m_class, name, ":", &detail::kBinding<F, T, detail::Kind::kMethod>);
    }
    // A function reached through the class table (Name.Function(...)), without an object.
    template <auto F> Class& Static(const char* name)
    {
        return Bind(m_class, name, ".", &detail::kBinding<F, void, detail::Kind::kFunction>);
    }
    // A metamethod: "__add", "__sub", "__mul", "__div", "__eq", "__lt", "__le", "__unm",
    // "__tostring", "__concat", "__len". Mixed operand orders are overloads of one name.
    template <auto F> Class& Operator(const char* name)
    {
        return Bind(m_meta, name, ".", &detail::kBinding<F, T, detail::Kind::kOperator>);
    }
    // A property: a data member (read-write), or read through the member function Get and,
    // when given, written through Set.
    template <auto Get, auto Set = nullptr> Class& Property(const char* name)
    {
        if constexpr (std::is_member_object_pointer_v<decltype(Get)>)
        {
            using Access = detail::MemberAccess<Get, T>;
            return AddProperty(name, &detail::kBinding<&Access::Get, T, detail::Kind::kMethod>,
                               &detail::kBinding<&Access::Set, T, detail::Kind::kMethod>);
        }
        else if constexpr (std::is_same_v<decltype(Set), std::nullptr_t>)
            return AddProperty(name, &detail::kBinding<Get, T, detail::Kind::kMethod>, nullptr);
        else
            return AddProperty(name, &detail::kBinding<Get, T, detail::Kind::kMethod>,
                               &detail::kBinding<Set, T, detail::Kind::kMethod>);
    }
    // A data member as a read-only property.
    template <auto M> Class& ReadOnly(const char* name)
    {
        using Access = detail::MemberAccess<M, T>;
        return AddProperty(name, &detail::kBinding<&Access::Get, T, detail::Kind::kMethod>,
                           nullptr);
    }
    // A method returning a container (by reference: it must outlive the loop, and the object
    // is kept alive while the loop runs; by value: the iterator keeps the copy), walked as
    // `for item in object:name() do`.
    template <auto F> Class& Range(const char* name)
    {
        lua_CFunction range = &detail::RangeThunk<F, T>;
        lua_pushcfunction(m_state, range);
        lua_setfield(m_state, m_class, name);
        return *this;
    }
    template <class V> Class& Constant(const char* name, const V& value)
    {
        detail::SetConstant(m_state, m_class, name, value);
        return *this;
    }
    Class& Enum(std::initializer_list<EnumValue> values)
    {
        detail::SetEnum(m_state, m_class, values);
        return *this;
    }
    // Objects of this class and its subclasses can die while scripts hold them: every pointer
    // or reference to one crosses as a weak object whose handle H gives (a member function
    // returning a Util::WeakHandle of this class or a base), checked at every use.
    template <auto H> Class& Weak()
    {
        InfoOf<T>().handleOf = [](void* object)
        { return Util::WeakHandle<const void>((static_cast<T*>(object)->*H)()); };
        return *this;
    }
    // Liveness test applied before every call on an object of this class or a subclass.
    Class& Liveness(bool (*alive)(const T& object))
    {
        static bool (*s_alive)(const T&) = nullptr;
        s_alive = alive;
        InfoOf<T>().alive = [](const void* p) { return s_alive(*static_cast<const T*>(p)); };
        return *this;
    }

private:
    Class& Bind(int table, const char* name, const char* separator, const Binding* binding)
    {
        detail::SetBinding(m_state, table, name, binding, m_checks,
                           (m_name + separator + name).c_str());
        return *this;
    }
    Class& AddConstructor(const Binding* binding)
    {
        lua_getmetatable(m_state, m_class);
        detail::SetBinding(m_state, lua_gettop(m_state), "__call", binding, m_checks,
                           m_name.c_str());
        lua_pop(m_state, 1);
        return *this;
    }
    Class& AddProperty(const char* name, const Binding* get, const Binding* set)
    {
        detail::EnablePropertyLookup(m_state, m_meta);
        detail::PushPropertyTable(m_state, m_meta, 0);
        Bind(lua_gettop(m_state), name, ".", get);
        lua_pop(m_state, 1);
        if (set)
        {
            detail::PushPropertyTable(m_state, m_meta, 1);
            Bind(lua_gettop(m_state), name, ".", set);
            lua_pop(m_state, 1);
        }
        return *this;
    }

    lua_State* m_state;
    int m_base;
    std::string m_name;
    Checks m_checks;
    int m_meta = 0;
    int m_class = 0;
};

// Pushes a generic-for iterator over [begin, end) of a container that outlives the loop.
template <class Container> void PushRange(lua_State* L, const Container& container)
{
    using State = detail::RangeState<typename Container::const_iterator, std::nullptr_t>;
    detail::PushRangeState<State>(
        L, 0,
        [&](void* memory) {
            new (memory) State{nullptr, container.begin(), container.end()};
        });
}
} // namespace Script
