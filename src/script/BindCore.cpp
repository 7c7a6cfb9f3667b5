// Type registry, instance checks and the metatable lookup of bound classes.
#include "script/BindCore.h"

#include <lua.hpp>
#include <string>
#include <unordered_map>

namespace Script
{
namespace
{
std::unordered_map<std::type_index, const ClassInfo*>& DynamicTypes()
{
    // Allocated on first use and never deleted, so the map can be used during static
    // initialization and still exists while other static objects are destroyed.
    static auto* types = new std::unordered_map<std::type_index, const ClassInfo*>;
    return *types;
}
} // namespace

Instance* ToInstance(lua_State* L, int index)
{
    // The size test must come before the read of `magic`: a smaller userdata from another library
    // would be read past its end. One that is large enough is then told apart by `magic`.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < Instance::kStorageOffset)
        return nullptr;
    auto* instance = static_cast<Instance*>(lua_touserdata(L, index));
    return instance->magic == Instance::kMagic ? instance : nullptr;
}

void* CastInstance(const Instance* instance, const ClassInfo* target)
{
    void* object = instance->object;
    // Each step up converts the pointer with that class's own `toBase`, because a base subobject
    // may lie at another address than the derived object. For C deriving from B deriving from A, a
    // cast to A runs C's `toBase`, then B's.
    for (const ClassInfo* c = instance->cls; c; c = c->base)
    {
        if (c == target)
            return object;
        if (!c->toBase)
            return nullptr;
        object = c->toBase(object);
    }
    return nullptr;
}

// Gives the overload cost of an object argument: 0 for the class itself, 1 for its direct base, 2
// for the next, and -1 when `target` is not in the chain.
int ClassDistance(const ClassInfo* from, const ClassInfo* target)
{
    int distance = 0;
    for (const ClassInfo* c = from; c; c = c->base, ++distance)
        if (c == target)
            return distance;
    return -1;
}

void RegisterDynamicType(const ClassInfo* info)
{
    DynamicTypes()[info->type] = info;
}

const ClassInfo* FindDynamicType(const std::type_info& type)
{
    auto it = DynamicTypes().find(std::type_index(type));
    return it == DynamicTypes().end() ? nullptr : it->second;
}

void PushClassMetatable(lua_State* L, const ClassInfo* info)
{
    // The key is the address of the ClassInfo, so each class needs one ClassInfo object. Exactly
    // one value is pushed, nil when the state has no entry, and the caller must pop it.
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(info));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

Instance* NewInstance(lua_State* L, const ClassInfo* info, size_t extra)
{
    PushClassMetatable(L, info);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        throw ArgumentError(std::string("class '") + (info->name ? info->name : info->type.name()) +
                            "' is not registered in this state");
    }
    void* memory =
        lua_newuserdata(L, Instance::kStorageOffset + (extra ? extra + Instance::kAlign : 0));
    // `object` and `destroy` start null. Callers set `destroy` only after the payload is
    // constructed, so a throwing constructor leaves no destructor call set for raw storage.
    auto* instance =
        new (memory) Instance{Instance::kMagic, false, Instance::kBorrowed, info, nullptr, nullptr};
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    return instance;
}

bool IsRegistered(lua_State* L, const ClassInfo* info)
{
    PushClassMetatable(L, info);
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    return registered;
}

void PushWeakObject(lua_State* L, const ClassInfo* info, void* object, bool isConst,
                    const Util::WeakHandle<const void>& handle)
{
    if (!object || !handle.Get())
    {
        lua_pushnil(L);
        return;
    }
    Instance* instance = NewInstance(L, info, sizeof(WeakStorage));
    new (instance->Storage()) WeakStorage{handle};
    instance->object = object;
    instance->isConst = isConst;
    instance->holder = Instance::kWeak;
    instance->destroy = [](Instance* i)
    { static_cast<WeakStorage*>(i->Storage())->~WeakStorage(); };
}

void PushObject(lua_State* L, const ClassInfo* info, void* object, bool isConst)
{
    if (!IsRegistered(L, info))
    {
        // The library that binds the class is not open in this state.
        lua_pushnil(L);
        return;
    }
    void* typed = object;
    // `typed` climbs the chain because `handleOf` takes a pointer to the class that declares it,
    // while `object` stays typed as `info`, which the instance records.
    for (const ClassInfo* c = info; c; c = c->base)
    {
        if (c->handleOf)
        {
            PushWeakObject(L, info, object, isConst, c->handleOf(typed));
            return;
        }
        if (!c->toBase)
            break;
        typed = c->toBase(typed);
    }
    // No class in the chain gives a handle, so the instance keeps the kBorrowed holder and null
    // `destroy` from NewInstance: the script does not own the object.
    Instance* instance = NewInstance(L, info, 0);
    instance->object = object;
    instance->isConst = isConst;
}

const char* DescribeValue(lua_State* L, int index)
{
    if (const Instance* instance = ToInstance(L, index))
        return instance->cls->name ? instance->cls->name : "object";
    // Engine values (fixed_float, Vector2, Colour) name their class in their metatable.
    if (lua_type(L, index) == LUA_TUSERDATA && lua_getmetatable(L, index))
    {
        lua_getfield(L, -1, "__name");
        const char* name = lua_isstring(L, -1) ? lua_tostring(L, -1) : nullptr;
        lua_pop(L, 2);
        // The metatable keeps the string alive.
        if (name)
            return name;
    }
    return lua_typename(L, lua_type(L, index));
}
} // namespace Script
