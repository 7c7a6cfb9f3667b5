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
    static auto* types = new std::unordered_map<std::type_index, const ClassInfo*>;
    return *types;
}
} // namespace

Instance* ToInstance(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < Instance::kStorageOffset)
        return nullptr;
    auto* instance = static_cast<Instance*>(lua_touserdata(L, index));
    return instance->magic == Instance::kMagic ? instance : nullptr;
}

void* CastInstance(const Instance* instance, const ClassInfo* target)
{
    void* object = instance->object;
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
    auto* instance =
        new (memory) Instance{Instance::kMagic, false, Instance::kBorrowed, info, nullptr, nullptr};
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    return instance;
}

const char* DescribeValue(lua_State* L, int index)
{
    if (const Instance* instance = ToInstance(L, index))
        return instance->cls->name ? instance->cls->name : "object";
    return lua_typename(L, lua_type(L, index));
}
} // namespace Script
