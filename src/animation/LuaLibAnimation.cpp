// The script library "Animation": checked handles to animations, motions and motion models.
#include "animation/LuaLibAnimation.h"

#include "animation/MotionModel.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"

#include <cmath>
#include <lua.hpp>
#include <memory>
#include <new>

namespace Anim
{
namespace
{
const char* const kAnimation = "Animation";
const char* const kMotion = "Motion";
const char* const kMotionModel = "MotionModel";

// The userdata of a handle: the object and a token that expires with it.
struct Handle
{
    void* object;
    Util::WeakHandle<const void> life;
};

// Lua 5.1 unwinds with longjmp: the functions below raise errors only while no C++ object
// with a destructor is alive in their frames.

Handle* ToHandle(lua_State* L, int index, const char* cls)
{
    void* p = lua_touserdata(L, index);
    if (!p || !lua_getmetatable(L, index))
        return nullptr;
    luaL_getmetatable(L, cls);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? static_cast<Handle*>(p) : nullptr;
}

template <class T> T* CheckSelf(lua_State* L, const char* cls, const char* method)
{
    Handle* handle = ToHandle(L, 1, cls);
    if (!handle)
        luaL_error(L, "%s:%s: the object must be a %s (call it with ':')", cls, method, cls);
    if (handle->life.Expired())
        luaL_error(L, "%s:%s: the %s no longer exists", cls, method, cls);
    return static_cast<T*>(handle->object);
}

void CheckArgCount(lua_State* L, int expected, const char* cls, const char* method)
{
    if (lua_gettop(L) != expected + 1)
        luaL_error(L, "%s:%s: expects %d argument(s), got %d", cls, method, expected,
                   lua_gettop(L) - 1);
}

// An integer argument: a number with no fraction within [lo, hi].
long long CheckInteger(lua_State* L, int index, double lo, double hi, const char* cls,
                       const char* method)
{
    if (lua_type(L, index) != LUA_TNUMBER)
        luaL_error(L, "%s:%s: argument %d must be an integer, got %s", cls, method, index - 1,
                   luaL_typename(L, index));
    const double x = lua_tonumber(L, index);
    if (!std::isfinite(x) || std::floor(x) != x || x < lo || x > hi)
        luaL_error(L, "%s:%s: argument %d (%f) must be an integer from %f to %f", cls, method,
                   index - 1, x, lo, hi);
    return static_cast<long long>(x);
}

bool CheckBoolean(lua_State* L, int index, const char* cls, const char* method)
{
    if (lua_type(L, index) != LUA_TBOOLEAN)
        luaL_error(L, "%s:%s: argument %d must be a boolean, got %s", cls, method, index - 1,
                   luaL_typename(L, index));
    return lua_toboolean(L, index) != 0;
}

const char* CheckString(lua_State* L, int index, const char* cls, const char* method)
{
    if (lua_type(L, index) != LUA_TSTRING)
        luaL_error(L, "%s:%s: argument %d must be a string, got %s", cls, method, index - 1,
                   luaL_typename(L, index));
    return lua_tostring(L, index);
}

void PushHandle(lua_State* L, void* object, Util::WeakHandle<const void> life, const char* cls)
{
    if (!object)
    {
        lua_pushnil(L);
        return;
    }
    void* memory = lua_newuserdata(L, sizeof(Handle));
    new (memory) Handle{object, std::move(life)};
    luaL_getmetatable(L, cls);
    lua_setmetatable(L, -2);
}

int HandleGc(lua_State* L)
{
    static_cast<Handle*>(lua_touserdata(L, 1))->~Handle();
    return 0;
}

int HandleEq(lua_State* L)
{
    const Handle* a = static_cast<const Handle*>(lua_touserdata(L, 1));
    const Handle* b = static_cast<const Handle*>(lua_touserdata(L, 2));
    lua_pushboolean(L,
                    a && b && a->object == b->object && !a->life.Expired() && !b->life.Expired());
    return 1;
}

template <const char* const* Class> int HandleToString(lua_State* L)
{
    const Handle* h = static_cast<const Handle*>(lua_touserdata(L, 1));
    if (h && !h->life.Expired())
        lua_pushfstring(L, "%s: %p", *Class, h->object);
    else
        lua_pushfstring(L, "%s (gone)", *Class);
    return 1;
}

template <const char* const* Class> int IsValid(lua_State* L)
{
    Handle* h = ToHandle(L, 1, *Class);
    lua_pushboolean(L, h && !h->life.Expired());
    return 1;
}

// ---- Animation ----

int GetCurrentFrameIndex(lua_State* L)
{
    Animation* a = CheckSelf<Animation>(L, kAnimation, "GetCurrentFrameIndex");
    CheckArgCount(L, 0, kAnimation, "GetCurrentFrameIndex");
    lua_pushnumber(L, double(a->GetCurrentFrame()) + 1.0);
    return 1;
}

int FrameCount(lua_State* L)
{
    Animation* a = CheckSelf<Animation>(L, kAnimation, "FrameCount");
    CheckArgCount(L, 0, kAnimation, "FrameCount");
    lua_pushnumber(L, a->FrameCount());
    return 1;
}

int SetCurrentFrameIndex(lua_State* L)
{
    Animation* a = CheckSelf<Animation>(L, kAnimation, "SetCurrentFrameIndex");
    CheckArgCount(L, 1, kAnimation, "SetCurrentFrameIndex");
    if (a->FrameCount() == 0)
        luaL_error(L, "Animation:SetCurrentFrameIndex: the animation has no frames");
    const long long n = CheckInteger(L, 2, 1, a->FrameCount(), kAnimation, "SetCurrentFrameIndex");
    a->SetCurrentFrame(static_cast<uint32_t>(n - 1));
    return 0;
}

int AddDistortion(lua_State* L)
{
    Animation* a = CheckSelf<Animation>(L, kAnimation, "AddDistortion");
    CheckArgCount(L, 3, kAnimation, "AddDistortion");
    if (a->FrameCount() == 0)
        luaL_error(L, "Animation:AddDistortion: the animation has no frames");
    const double lastFrame = double(a->FrameCount()) - 1;
    const long long first = CheckInteger(L, 2, 0, lastFrame, kAnimation, "AddDistortion");
    const long long last =
        CheckInteger(L, 3, double(first), lastFrame, kAnimation, "AddDistortion");
    const long long time =
        CheckInteger(L, 4, -2147483648.0, 2147483647.0, kAnimation, "AddDistortion");
    a->AddDistortion(uint32_t(first), uint32_t(last), Fixed(static_cast<int>(time)));
    return 0;
}

int ClearDistortions(lua_State* L)
{
    Animation* a = CheckSelf<Animation>(L, kAnimation, "ClearDistortions");
    CheckArgCount(L, 0, kAnimation, "ClearDistortions");
    a->ClearDistortions();
    return 0;
}

// ---- Motion ----

int GetCurrentAnimName(lua_State* L)
{
    Motion* m = CheckSelf<Motion>(L, kMotion, "GetCurrentAnimName");
    CheckArgCount(L, 0, kMotion, "GetCurrentAnimName");
    lua_pushstring(L, m->GetCurrentAnimName());
    return 1;
}

int GetCurrentAnim(lua_State* L)
{
    Motion* m = CheckSelf<Motion>(L, kMotion, "GetCurrentAnim");
    CheckArgCount(L, 0, kMotion, "GetCurrentAnim");
    PushAnimation(L, m->GetCurrentAnim());
    return 1;
}

// ---- MotionModel ----

int GetCurrentMotion(lua_State* L)
{
    MotionModel* m = CheckSelf<MotionModel>(L, kMotionModel, "GetCurrentMotion");
    CheckArgCount(L, 0, kMotionModel, "GetCurrentMotion");
    PushMotion(L, m->GetCurrentMotion());
    return 1;
}

int GetCurrentMotionName(lua_State* L)
{
    MotionModel* m = CheckSelf<MotionModel>(L, kMotionModel, "GetCurrentMotionName");
    CheckArgCount(L, 0, kMotionModel, "GetCurrentMotionName");
    lua_pushstring(L, m->GetCurrentMotionName());
    return 1;
}

int GetDefaultMotionName(lua_State* L)
{
    MotionModel* m = CheckSelf<MotionModel>(L, kMotionModel, "GetDefaultMotionName");
    CheckArgCount(L, 0, kMotionModel, "GetDefaultMotionName");
    lua_pushstring(L, m->GetDefaultMotionName());
    return 1;
}

int GetMotion(lua_State* L)
{
    MotionModel* m = CheckSelf<MotionModel>(L, kMotionModel, "GetMotion");
    CheckArgCount(L, 1, kMotionModel, "GetMotion");
    PushMotion(L, m->GetMotion(CheckString(L, 2, kMotionModel, "GetMotion")));
    return 1;
}

int PushMotionMethod(lua_State* L)
{
    MotionModel* m = CheckSelf<MotionModel>(L, kMotionModel, "PushMotion");
    CheckArgCount(L, 3, kMotionModel, "PushMotion");
    const char* name = CheckString(L, 2, kMotionModel, "PushMotion");
    const bool loop = CheckBoolean(L, 3, kMotionModel, "PushMotion");
    const bool hold = CheckBoolean(L, 4, kMotionModel, "PushMotion");
    m->PushMotion(name, loop, hold);
    return 0;
}

int ClearMotions(lua_State* L)
{
    MotionModel* m = CheckSelf<MotionModel>(L, kMotionModel, "ClearMotions");
    CheckArgCount(L, 0, kMotionModel, "ClearMotions");
    m->ClearMotions();
    return 0;
}

int SetDefaultMotion(lua_State* L)
{
    MotionModel* m = CheckSelf<MotionModel>(L, kMotionModel, "SetDefaultMotion");
    CheckArgCount(L, 1, kMotionModel, "SetDefaultMotion");
    m->SetDefaultMotion(CheckString(L, 2, kMotionModel, "SetDefaultMotion"));
    return 0;
}

int PopMotion(lua_State* L)
{
    MotionModel* m = CheckSelf<MotionModel>(L, kMotionModel, "PopMotion");
    CheckArgCount(L, 0, kMotionModel, "PopMotion");
    m->PopMotion();
    return 0;
}

// The metatable of a class (in the registry under its name) with the methods reached
// through __index, and the same method table as the global of that name.
void RegisterClass(lua_State* L, const char* cls, const luaL_Reg* methods, lua_CFunction toString,
                   lua_CFunction isValid)
{
    luaL_newmetatable(L, cls);
    lua_newtable(L);
    for (const luaL_Reg* m = methods; m->name; ++m)
    {
        lua_pushcfunction(L, m->func);
        lua_setfield(L, -2, m->name);
    }
    lua_pushcfunction(L, isValid);
    lua_setfield(L, -2, "IsValid");
    lua_pushvalue(L, -1);
    lua_setglobal(L, cls);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &HandleGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, &HandleEq);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, toString);
    lua_setfield(L, -2, "__tostring");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
}

void RegisterClasses(lua_State* L)
{
    static const luaL_Reg animation[] = {
        {"GetCurrentFrameIndex", &GetCurrentFrameIndex}, {"FrameCount", &FrameCount},
        {"SetCurrentFrameIndex", &SetCurrentFrameIndex}, {"AddDistortion", &AddDistortion},
        {"ClearDistortions", &ClearDistortions},         {nullptr, nullptr}};
    static const luaL_Reg motion[] = {{"GetCurrentAnimName", &GetCurrentAnimName},
                                      {"GetCurrentAnim", &GetCurrentAnim},
                                      {nullptr, nullptr}};
    static const luaL_Reg model[] = {{"GetCurrentMotion", &GetCurrentMotion},
                                     {"GetCurrentMotionName", &GetCurrentMotionName},
                                     {"GetDefaultMotionName", &GetDefaultMotionName},
                                     {"GetMotion", &GetMotion},
                                     {"PushMotion", &PushMotionMethod},
                                     {"ClearMotions", &ClearMotions},
                                     {"SetDefaultMotion", &SetDefaultMotion},
                                     {"PopMotion", &PopMotion},
                                     {nullptr, nullptr}};
    RegisterClass(L, kAnimation, animation, &HandleToString<&kAnimation>, &IsValid<&kAnimation>);
    RegisterClass(L, kMotion, motion, &HandleToString<&kMotion>, &IsValid<&kMotion>);
    RegisterClass(L, kMotionModel, model, &HandleToString<&kMotionModel>, &IsValid<&kMotionModel>);
}

class LuaLibAnimation : public LuaLib<LuaLibAnimation>
{
public:
    void Register(LuaTable& table) override
    {
        if (lua_State* L = table.GetState())
            RegisterClasses(L);
    }
};
} // namespace

void PushAnimation(lua_State* L, Animation* animation)
{
    PushHandle(L, animation, animation ? animation->GetHandle() : Util::WeakHandle<Animation>(),
               kAnimation);
}

void PushMotion(lua_State* L, Motion* motion)
{
    PushHandle(L, motion, motion ? motion->GetHandle() : Util::WeakHandle<Motion>(), kMotion);
}

void PushMotionModel(lua_State* L, MotionModel* model)
{
    PushHandle(L, model, model ? model->GetHandle() : Util::WeakHandle<MotionModel>(),
               kMotionModel);
}
} // namespace Anim

void InstallLuaLibAnimation()
{
    if (LuaLibManager* manager = LuaLibManager::GetInstance())
        manager->SetLibrary(new Anim::LuaLibAnimation, LuaLibManager::kAnimation);
}
