// Per-state tables of bound classes: metatables, class tables, property lookup.
#include "script/Bind.h"

#include "util/Log.h"

#include <cstdio>
#include <cstring>

namespace Script
{
namespace detail
{
namespace
{
// Only the addresses of these four count: each is a registry key as light userdata, so they must
// stay separate objects.
const char kCollectKey = 0;
const char kEqualKey = 0;
const char kToStringKey = 0;
const char kNoFieldKey = 0;

int Collect(lua_State* L)
{
    if (Instance* instance = ToInstance(L, 1))
    {
        // The destructor runs while the object pointer is still set. Clearing the fields
        // afterwards means a second call finds no destroy function to run.
        if (instance->destroy)
            instance->destroy(instance);
        instance->destroy = nullptr;
        instance->object = nullptr;
        instance->magic = 0;
    }
    return 0;
}

int Equal(lua_State* L)
{
    // Identity, not value: two userdata are equal when they hold the same object address.
    const Instance* a = ToInstance(L, 1);
    const Instance* b = ToInstance(L, 2);
    // A weak object whose target is gone equals nothing, not even itself.
    lua_pushboolean(L, a && b && a->object == b->object && TargetLives(a) && TargetLives(b));
    return 1;
}

int ToString(lua_State* L)
{
    const Instance* instance = ToInstance(L, 1);
    const char* name = instance && instance->cls->name ? instance->cls->name : "object";
    if (!instance)
        lua_pushstring(L, "?");
    else if (!TargetLives(instance))
        lua_pushfstring(L, "%s (gone)", name);
    else
        lua_pushfstring(L, "%s: %p", name, instance->object);
    return 1;
}

// Serves directly as __newindex and as the fallback of NewIndexWithProperties, so it expects the
// object at index 1 and the key at index 2.
int NoField(lua_State* L)
{
    lua_pushfstring(L, "%s has no writable property '%s'", DescribeValue(L, 1),
                    lua_isstring(L, 2) ? lua_tostring(L, 2) : "?");
    return RaiseError(L);
}

// Upvalues: the class table, the getter table.
int IndexWithProperties(lua_State* L)
{
    // The class table is asked first, so a method or constant hides a getter of the same name.
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1))
        return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    // The nil left on the stack is the result: reading an unknown name gives nil, while writing
    // one is an error.
    if (lua_isnil(L, -1))
        return 1;
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// Upvalue: the setter table.
int NewIndexWithProperties(lua_State* L)
{
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        return NoField(L);
    }
    // For v.x = 5 the setter of "x" is on top here and is called with v and 5; the key is not
    // passed.
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
}

// One function object per state for each shared metamethod: Lua compares __eq, __lt and __le
// handlers by identity, so classes of one family must share them.
void PushShared(lua_State* L, const char* key, lua_CFunction function)
{
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1))
        return;
    lua_pop(L, 1);
    lua_pushcfunction(L, function);
    lua_pushlightuserdata(L, const_cast<char*>(key));
    // The store consumes the key and this copy, so the function itself stays on the stack, as on
    // the early return.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// These fields belong to one class alone. Copied from a base, they would point the subclass at the
// base's class table and property tables.
bool IsManagedField(const char* key)
{
    static const char* const kManaged[] = {"__class",   "__index", "__newindex", "__getters",
                                           "__setters", "__gc",    "__name"};
    for (const char* managed : kManaged)
        if (std::strcmp(key, managed) == 0)
            return true;
    return false;
}

// Copies every pair of the table at `from` into the table at `to` (absolute indices),
// skipping the managed metatable fields when `skipManaged`.
void CopyTable(lua_State* L, int from, int to, bool skipManaged)
{
    lua_pushnil(L);
    while (lua_next(L, from))
    {
        // The type is tested before lua_tostring, which would turn a number key into a string in
        // place and confuse lua_next.
        if (skipManaged && lua_type(L, -2) == LUA_TSTRING && IsManagedField(lua_tostring(L, -2)))
        {
            lua_pop(L, 1);
            continue;
        }
        // The stack goes from key, value to key, key, value; the store takes the upper two and
        // leaves the key lua_next needs.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, to);
    }
}
} // namespace

int OpenClass(lua_State* L, ClassInfo* info, const ClassInfo* base, const char* name,
              bool valueClass)
{
    // The pointer is kept, not the text, so the name must outlive the class info. The first name
    // given stays.
    if (!info->name)
        info->name = name;
    if (base)
        info->base = base;
    PushClassMetatable(L, info);
    if (lua_istable(L, -1))
    {
        // A class already open in this state is returned as it stands, with nothing copied from
        // the base again.
        const int meta = lua_gettop(L);
        lua_getfield(L, meta, "__class");
        return meta;
    }
    lua_pop(L, 1);

    lua_createtable(L, 0, 16);
    const int meta = lua_gettop(L);
    lua_pushlightuserdata(L, info);
    lua_pushvalue(L, meta);
    lua_rawset(L, LUA_REGISTRYINDEX);

    // A global table that already has this name is adopted with its entries; any other value is
    // replaced.
    lua_getglobal(L, name);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_createtable(L, 0, 16);
        lua_pushvalue(L, -1);
        lua_setglobal(L, name);
    }
    const int cls = lua_gettop(L);
    // The class table gets a metatable of its own, where constructors are stored as __call so that
    // Name(args) works.
    lua_newtable(L);
    lua_setmetatable(L, cls);

    lua_pushvalue(L, cls);
    lua_setfield(L, meta, "__class");
    lua_pushstring(L, name);
    lua_setfield(L, meta, "__name");
    if (!valueClass)
    {
        PushShared(L, &kCollectKey, Collect);
        lua_setfield(L, meta, "__gc");
        PushShared(L, &kEqualKey, Equal);
        lua_setfield(L, meta, "__eq");
        PushShared(L, &kToStringKey, ToString);
        lua_setfield(L, meta, "__tostring");
    }
    lua_pushvalue(L, cls);
    lua_setfield(L, meta, "__index");
    // Every assignment to a field is an error until EnablePropertyLookup installs its own handler.
    PushShared(L, &kNoFieldKey, NoField);
    lua_setfield(L, meta, "__newindex");

    if (base)
    {
        PushClassMetatable(L, base);
        if (!lua_istable(L, -1))
        {
            Warning("Script class %s: base class %s is not registered first", name,
                    base->name ? base->name : "?");
            lua_pop(L, 1);
            return meta;
        }
        const int baseMeta = lua_gettop(L);
        // Inheritance is a copy made now, not a chain: whatever the base gains later does not
        // reach this class. The base's __eq and __tostring are copied too and replace the shared
        // ones set above.
        CopyTable(L, baseMeta, meta, true);
        lua_getfield(L, baseMeta, "__class");
        CopyTable(L, lua_gettop(L), cls, false);
        lua_pop(L, 1);
        lua_getfield(L, baseMeta, "__getters");
        if (lua_istable(L, -1))
        {
            // The subclass gets property tables of its own, so properties added to it do not
            // appear on the base.
            EnablePropertyLookup(L, meta);
            for (int which = 0; which < 2; ++which)
            {
                lua_getfield(L, baseMeta, which == 0 ? "__getters" : "__setters");
                PushPropertyTable(L, meta, which);
                CopyTable(L, lua_gettop(L) - 1, lua_gettop(L), false);
                lua_pop(L, 2);
            }
        }
        // Drops the getter field and the base metatable, leaving the class table just above the
        // metatable, where callers expect it.
        lua_pop(L, 2);
    }
    return meta;
}

void EnablePropertyLookup(lua_State* L, int metatable)
{
    // A second call must change nothing, since fresh tables would lose the properties already
    // registered. The index must be absolute because values are pushed while it is in use.
    lua_getfield(L, metatable, "__getters");
    const bool enabled = lua_istable(L, -1);
    lua_pop(L, 1);
    if (enabled)
        return;
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, metatable, "__getters");
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, metatable, "__setters");
    // The closure takes the setter table off the stack as its upvalue, leaving the getter table on
    // top.
    lua_pushcclosure(L, NewIndexWithProperties, 1);
    lua_setfield(L, metatable, "__newindex");
    lua_getfield(L, metatable, "__class");
    // Puts the class table below the getter table, giving upvalues 1 and 2 in the order
    // IndexWithProperties reads them.
    lua_insert(L, -2);
    lua_pushcclosure(L, IndexWithProperties, 2);
    lua_setfield(L, metatable, "__index");
}

void PushPropertyTable(lua_State* L, int metatable, int which)
{
    lua_getfield(L, metatable, which == 0 ? "__getters" : "__setters");
}

int OpenModuleTable(lua_State* L, const char* name)
{
    if (!name)
    {
        // A real stack slot replaces the pseudo-index, so callers can treat the globals like any
        // named table.
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        return lua_gettop(L);
    }
    lua_getglobal(L, name);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, name);
    }
    return lua_gettop(L);
}
} // namespace detail
} // namespace Script
