// The script library "Object": installation, the class Object and object references in states.
#include "object/LuaLibObject.h"

#include "animation/LuaLibAnimation.h"
#include "object/LuaLibObjectDetail.h"
#include "object/Object.h"
#include "object/ObjectBlueprint.h"
#include "object/ObjectExtension.h"
#include "object/ObjectManager.h"
#include "object/ObjectScript.h"
#include "physics/MaskQueries.h"
#include "physics/Model.h"
#include "physics/PhysicsWorld.h"
#include "physics/PixelCollision.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <cstdio>
#include <new>

using namespace LuaLibObjectDetail;

namespace
{
class LuaLibObject : public LuaLib<LuaLibObject>
{
public:
    void Register(LuaTable& table) override
    {
        if (lua_State* L = table.GetState())
        {
            RegisterValueTypes(L);
            RegisterObjectClass(L);
        }
    }
};

ObjectHandle* ToHandle(lua_State* L, int index)
{
    return static_cast<ObjectHandle*>(ToUserdata(L, index, kObject));
}

// The object behind argument `index`; a removed object or another type is a script error.
Object* CheckObject(lua_State* L, int index, const char* function)
{
    ObjectHandle* handle = ToHandle(L, index);
    if (!handle)
    {
        char text[160];
        std::snprintf(text, sizeof(text), "no matching overload: %s argument %d: Object expected",
                      function, index);
        throw ArgumentError(text);
    }
    Object* object = handle->Get();
    if (!object)
        throw ArgumentError(std::string(function) + ": the object no longer exists");
    return object;
}

Object* Self(lua_State* L, const char* function)
{
    return CheckObject(L, 1, function);
}

int PushBool(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
    return 1;
}

int PushExtension(lua_State* L, Object* object, int slot)
{
    ObjectExtensionBase* extension = object->GetExtension(slot);
    if (extension && GetObjectScriptHooks().pushExtension)
        GetObjectScriptHooks().pushExtension(L, extension);
    else
        lua_pushnil(L);
    return 1;
}

int HandleGc(lua_State* L)
{
    if (ObjectHandle* handle = ToHandle(L, 1))
        handle->~ObjectHandle();
    return 0;
}

int HandleEq(lua_State* L)
{
    ObjectHandle* a = ToHandle(L, 1);
    ObjectHandle* b = ToHandle(L, 2);
    lua_pushboolean(L, a && b && a->Get() && a->Get() == b->Get());
    return 1;
}

int HandleToString(lua_State* L)
{
    ObjectHandle* handle = ToHandle(L, 1);
    Object* object = handle ? handle->Get() : nullptr;
    if (object)
        lua_pushfstring(L, "Object %d (%s)", object->GetID(), object->GetName().c_str());
    else
        lua_pushstring(L, "Object (removed)");
    return 1;
}

// ---- methods ----

int IsValid(lua_State* L)
{
    ObjectHandle* handle = ToHandle(L, 1);
    return PushBool(L, handle && handle->Get());
}

int GetMotionModel(lua_State* L)
{
    // The animation library's handle: it expires with the model, so a script that keeps it
    // past the object's removal gets an error instead of freed memory.
    Anim::PushMotionModel(L, Self(L, "Object:GetMotionModel")->GetMotionModel());
    return 1;
}

int GetHeight(lua_State* L)
{
    PushFixed(L, Self(L, "Object:GetHeight")->GetHeight());
    return 1;
}

int GetWidth(lua_State* L)
{
    PushFixed(L, Self(L, "Object:GetWidth")->GetWidth());
    return 1;
}

int GetPosition(lua_State* L)
{
    PushVector(L, Self(L, "Object:GetPosition")->GetPosition());
    return 1;
}

int GetLastPosition(lua_State* L)
{
    PushVector(L, Self(L, "Object:GetLastPosition")->GetLastPosition());
    return 1;
}

int GetVelocity(lua_State* L)
{
    PushVector(L, Self(L, "Object:GetVelocity")->GetVelocity());
    return 1;
}

int GetFacing(lua_State* L)
{
    PushVector(L, Self(L, "Object:GetFacing")->GetFacing());
    return 1;
}

int GetLastFacing(lua_State* L)
{
    PushVector(L, Self(L, "Object:GetLastFacing")->GetLastFacing());
    return 1;
}

int GetFlipped(lua_State* L)
{
    return PushBool(L, Self(L, "Object:GetFlipped")->GetFlipped());
}

int GetBlueprintHash(lua_State* L)
{
    Object* object = Self(L, "Object:GetBlueprintHash");
    const ObjectBlueprint* blueprint = object->GetBlueprint();
    lua_pushnumber(L, blueprint ? static_cast<uint32_t>(blueprint->nameHash) : 0u);
    return 1;
}

int GetBlueprintName(lua_State* L)
{
    lua_pushstring(L, Self(L, "Object:GetBlueprintName")->GetName().c_str());
    return 1;
}

int CreateEffect(lua_State* L)
{
    Object* object = Self(L, "Object:CreateEffect");
    const char* name = CheckString(L, 2, "Object:CreateEffect");
    if (GetObjectScriptHooks().createEffect)
        GetObjectScriptHooks().createEffect(L, object, name);
    else
        lua_pushnil(L);
    return 1;
}

template <void (Object::*Setter)(const Vector2F&)> int VectorSetter(lua_State* L)
{
    Object* object = Self(L, "Object setter");
    (object->*Setter)(CheckVector(L, 2, "Object setter"));
    return 0;
}

int SetFlipped(lua_State* L)
{
    Self(L, "Object:SetFlipped")->SetFlipped(CheckBool(L, 2, "Object:SetFlipped"));
    return 0;
}

int SetScale(lua_State* L)
{
    Self(L, "Object:SetScale")->SetScale(CheckVector(L, 2, "Object:SetScale"));
    return 0;
}

int GetVisibility(lua_State* L)
{
    return PushBool(L, Self(L, "Object:GetVisibility")->GetVisibility());
}

int SetVisibility(lua_State* L)
{
    Self(L, "Object:SetVisibility")->SetVisibility(CheckBool(L, 2, "Object:SetVisibility"));
    return 0;
}

int SetUpdate(lua_State* L)
{
    Self(L, "Object:SetUpdate")->SetUpdate(CheckBool(L, 2, "Object:SetUpdate"));
    return 0;
}

int EnablePhysics(lua_State* L)
{
    Object* object = Self(L, "Object:EnablePhysics");
    if (CheckBool(L, 2, "Object:EnablePhysics"))
        object->GetModel()->EnablePhysics();
    else
        object->GetModel()->DisablePhysics();
    return 0;
}

int EnableCollisions(lua_State* L)
{
    Object* object = Self(L, "Object:EnableCollisions");
    const bool on = CheckBool(L, 2, "Object:EnableCollisions");
    if (object->GetExtension(ET_Physics) && GetObjectScriptHooks().setCollisionsEnabled)
        GetObjectScriptHooks().setCollisionsEnabled(object, on);
    return 0;
}

int WakeUpPhysics(lua_State* L)
{
    Self(L, "Object:WakeUpPhysics")->GetModel()->WakeUp(0);
    return 0;
}

int SetMotion(lua_State* L)
{
    Object* object = Self(L, "Object:SetMotion");
    object->SetMotion(CheckString(L, 2, "Object:SetMotion"));
    return 0;
}

int KillMe(lua_State* L)
{
    Self(L, "Object:KillMe")->Destroy(true);
    return 0;
}

int GetID(lua_State* L)
{
    lua_pushnumber(L, static_cast<uint32_t>(Self(L, "Object:GetID")->GetID()));
    return 1;
}

int ApplyImpulse(lua_State* L)
{
    Object* object = Self(L, "Object:ApplyImpulse");
    const Vector2F impulse = CheckVector(L, 2, "Object:ApplyImpulse");
    object->GetModel()->WakeUp(0);
    if (PhysicsWorld* world = PhysicsWorld::GetInstance())
        world->ApplyForce(object->GetModel()->GetParticles(), impulse);
    return 0;
}

int ClearImpulses(lua_State* L)
{
    Object* object = Self(L, "Object:ClearImpulses");
    object->GetModel()->WakeUp(0);
    if (PhysicsWorld* world = PhysicsWorld::GetInstance())
        world->ClearForces(object->GetModel()->GetParticles());
    return 0;
}

int IsWalker(lua_State* L)
{
    return PushBool(L, Self(L, "Object:IsWalker")->GetExtension(ET_Walking) != nullptr);
}

template <int Slot> int ExtensionGetter(lua_State* L)
{
    return PushExtension(L, Self(L, "Object extension getter"), Slot);
}

int SetAltCollision(lua_State* L)
{
    Object* object = Self(L, "Object:SetAltCollision");
    const std::string name = CheckString(L, 2, "Object:SetAltCollision");
    if (!object->GetExtension(ET_AltCollision))
    {
        Warning("No AltCollisionExtension! Ignoring...");
        return 0;
    }
    if (GetObjectScriptHooks().setAltCollision)
        GetObjectScriptHooks().setAltCollision(object, name);
    return 0;
}

int EmptyIterator(lua_State*)
{
    return 0;
}

int GetCollisionReports(lua_State* L)
{
    Object* object = Self(L, "Object:GetCollisionReports");
    if (!object->GetExtension(ET_Physics))
    {
        Warning("Object %s has no physics extension", object->GetName().c_str());
        throw ArgumentError("Error calling Object:GetCollisionReports");
    }
    if (GetObjectScriptHooks().pushCollisionReports)
        GetObjectScriptHooks().pushCollisionReports(L, object);
    else
        lua_pushcfunction(L, EmptyIterator);
    return 1;
}

int IsVisible(lua_State* L)
{
    return PushBool(L, Self(L, "Object:IsVisible")->IsVisible());
}

int IsPhysicsEnabled(lua_State* L)
{
    const Model* body = Self(L, "Object:IsPhysicsEnabled")->GetModel();
    return PushBool(L, body->IsPhysicsEnabled() || body->IsAtRest());
}

int IsCollisionEnabled(lua_State* L)
{
    Object* object = Self(L, "Object:IsCollisionEnabled");
    const bool enabled = object->GetExtension(ET_Physics) &&
                         GetObjectScriptHooks().isCollisionEnabled &&
                         GetObjectScriptHooks().isCollisionEnabled(object);
    return PushBool(L, enabled);
}

int CallFunction(lua_State* L)
{
    Object* object = Self(L, "Object:CallFunction");
    const std::string name = CheckString(L, 2, "Object:CallFunction");
    return PushBool(L, object->CallScriptFunction(name.c_str()));
}

int IsDead(lua_State* L)
{
    return PushBool(L, Self(L, "Object:IsDead")->IsDead());
}

int IsCollectible(lua_State* L)
{
    return PushBool(L, Self(L, "Object:IsCollectible")->GetExtension(ET_Collectible) != nullptr);
}

int ResolveEjection(lua_State* L)
{
    Object* self = Self(L, "Object:ResolveEjection");
    Object* ejector = CheckObject(L, 2, "Object:ResolveEjection");
    const Vector2F start = CheckVector(L, 3, "Object:ResolveEjection");
    const Vector2F end = CheckVector(L, 4, "Object:ResolveEjection");
    const Vector2F offset = CheckVector(L, 5, "Object:ResolveEjection");
    const ObjectScriptHooks& hooks = GetObjectScriptHooks();

    static const int32_t whale = static_cast<int32_t>(HashString("whale"));
    static const int32_t yakky = static_cast<int32_t>(HashString("yakky"));
    if (self->GetBlueprint() && ejector->GetBlueprint() &&
        self->GetBlueprint()->nameHash == yakky && ejector->GetBlueprint()->nameHash == whale &&
        hooks.unlockAchievement)
        hooks.unlockAchievement("InhalePigBarf");

    const Vector2F p0 = start + offset;
    Vector2F p1 = end + offset;
    bool hit = false;
    Vector2F point;
    if (const PixelCollision* terrain = hooks.terrain ? hooks.terrain() : nullptr)
    {
        if (terrain->CastRay(p0, p1, point, false))
        {
            if (point == p0)
            {
                self->ForcePosition(start);
                return 0;
            }
            p1 = point;
            hit = true;
        }
    }
    std::vector<Object*> objects;
    if (hooks.objectsInPlay)
        objects = hooks.objectsInPlay();
    else if (ObjectManager* manager = ObjectManager::GetInstance())
        objects = manager->GetObjects();
    for (Object* other : objects)
    {
        if (!other || other == ejector || other == self || !other->IsVisible() ||
            other->GetExtension(ET_Platform))
            continue;
        if (hooks.canCollide && !hooks.canCollide(other, self))
            continue;
        if (MaskCastRay(other->GetModel()->GetCollision(), p0, p1, point, false))
        {
            if (point == p0)
            {
                self->ForcePosition(start);
                return 0;
            }
            p1 = point;
            hit = true;
        }
    }
    self->ForcePosition(hit ? p1 - offset : end);
    return 0;
}

void SetMethod(lua_State* L, const char* name, lua_CFunction f)
{
    lua_pushcfunction(L, f);
    lua_setfield(L, -2, name);
}
} // namespace

namespace LuaLibObjectDetail
{
void RegisterObjectClass(lua_State* L)
{
    luaL_newmetatable(L, kObject);
    lua_pushstring(L, kObject);
    lua_setfield(L, -2, "__name");
    SetMethod(L, "__gc", HandleGc);
    SetMethod(L, "__eq", HandleEq);
    SetMethod(L, "__tostring", HandleToString);
    lua_newtable(L); // methods, also the global class table "Object" (no constructor)
    SetMethod(L, "GetMotionModel", Guarded<GetMotionModel>);
    SetMethod(L, "GetHeight", Guarded<GetHeight>);
    SetMethod(L, "GetWidth", Guarded<GetWidth>);
    SetMethod(L, "GetPosition", Guarded<GetPosition>);
    SetMethod(L, "GetLastPosition", Guarded<GetLastPosition>);
    SetMethod(L, "GetVelocity", Guarded<GetVelocity>);
    SetMethod(L, "GetFacing", Guarded<GetFacing>);
    SetMethod(L, "GetLastFacing", Guarded<GetLastFacing>);
    SetMethod(L, "GetFlipped", Guarded<GetFlipped>);
    SetMethod(L, "GetBlueprintHash", Guarded<GetBlueprintHash>);
    SetMethod(L, "GetBlueprintName", Guarded<GetBlueprintName>);
    SetMethod(L, "CreateEffect", Guarded<CreateEffect>);
    SetMethod(L, "SetPosition", Guarded<VectorSetter<&Object::SetPosition>>);
    SetMethod(L, "SetVelocity", Guarded<VectorSetter<&Object::SetVelocity>>);
    SetMethod(L, "SetFlipped", Guarded<SetFlipped>);
    SetMethod(L, "SetScale", Guarded<SetScale>);
    SetMethod(L, "ForcePosition", Guarded<VectorSetter<&Object::ForcePosition>>);
    SetMethod(L, "DrivePosition", Guarded<VectorSetter<&Object::DrivePosition>>);
    SetMethod(L, "GetVisibility", Guarded<GetVisibility>);
    SetMethod(L, "SetVisibility", Guarded<SetVisibility>);
    SetMethod(L, "SetUpdate", Guarded<SetUpdate>);
    SetMethod(L, "SetFacing", Guarded<VectorSetter<&Object::SetFacing>>);
    SetMethod(L, "ForceFacing", Guarded<VectorSetter<&Object::ForceFacing>>);
    SetMethod(L, "EnablePhysics", Guarded<EnablePhysics>);
    SetMethod(L, "EnableCollisions", Guarded<EnableCollisions>);
    SetMethod(L, "WakeUpPhysics", Guarded<WakeUpPhysics>);
    SetMethod(L, "SetMotion", Guarded<SetMotion>);
    SetMethod(L, "KillMe", Guarded<KillMe>);
    SetMethod(L, "GetID", Guarded<GetID>);
    SetMethod(L, "ApplyImpulse", Guarded<ApplyImpulse>);
    SetMethod(L, "ClearImpulses", Guarded<ClearImpulses>);
    SetMethod(L, "IsWalker", Guarded<IsWalker>);
    SetMethod(L, "GetPositionExtension", Guarded<ExtensionGetter<ET_Position>>);
    SetMethod(L, "GetWalkingExtension", Guarded<ExtensionGetter<ET_Walking>>);
    SetMethod(L, "GetInternalForceExtension", Guarded<ExtensionGetter<ET_InternalForce>>);
    SetMethod(L, "GetEmotionPlatformExtension", Guarded<ExtensionGetter<ET_EmotionPlatform>>);
    SetMethod(L, "GetEdibleExtension", Guarded<ExtensionGetter<ET_Edible>>);
    SetMethod(L, "GetEmotionExtension", Guarded<ExtensionGetter<ET_Emotion>>);
    SetMethod(L, "GetFlyingExtension", Guarded<ExtensionGetter<ET_Flying>>);
    SetMethod(L, "GetHoldingExtension", Guarded<ExtensionGetter<ET_Holding>>);
    SetMethod(L, "GetClickableExtension", Guarded<ExtensionGetter<ET_Clickable>>);
    SetMethod(L, "GetRollingExtension", Guarded<ExtensionGetter<ET_Rolling>>);
    SetMethod(L, "SetAltCollision", Guarded<SetAltCollision>);
    SetMethod(L, "GetCollisionReports", Guarded<GetCollisionReports>);
    SetMethod(L, "IsVisible", Guarded<IsVisible>);
    SetMethod(L, "IsPhysicsEnabled", Guarded<IsPhysicsEnabled>);
    SetMethod(L, "IsCollisionEnabled", Guarded<IsCollisionEnabled>);
    SetMethod(L, "CallFunction", Guarded<CallFunction>);
    SetMethod(L, "IsDead", Guarded<IsDead>);
    SetMethod(L, "IsCollectible", Guarded<IsCollectible>);
    SetMethod(L, "ResolveEjection", Guarded<ResolveEjection>);
    // Not a method of the engine's object: lets a script ask whether its reference still
    // names a live object instead of meeting the error.
    SetMethod(L, "IsValid", IsValid);
    lua_pushvalue(L, -1);
    lua_setglobal(L, kObject);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}
} // namespace LuaLibObjectDetail

ObjectScriptHooks& GetObjectScriptHooks()
{
    static ObjectScriptHooks hooks;
    return hooks;
}

void InstallLuaLibObject()
{
    if (LuaLibManager* manager = LuaLibManager::GetInstance())
        manager->SetLibrary(new LuaLibObject, LuaLibManager::kObject);
}

void PushScriptObject(lua_State* L, Object* object)
{
    if (!object)
    {
        lua_pushnil(L);
        return;
    }
    luaL_getmetatable(L, kObject);
    if (lua_isnil(L, -1))
        return; // the library is not open in this state: the script gets nil
    void* storage = lua_newuserdata(L, sizeof(ObjectHandle));
    new (storage) ObjectHandle(object->GetHandle());
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
}

Object* ToScriptObject(lua_State* L, int index)
{
    ObjectHandle* handle = ToHandle(L, index);
    return handle ? handle->Get() : nullptr;
}

bool IsScriptObject(lua_State* L, int index)
{
    return ToHandle(L, index) != nullptr;
}

namespace ObjectScript
{
void BindThis(LuaTable& table, Object* object)
{
    SetGlobalObject(table, "this", object);
}

void SetGlobalObject(LuaTable& table, const char* name, Object* object)
{
    lua_State* L = table.GetState();
    if (!L)
        return;
    PushScriptObject(L, object);
    lua_setglobal(L, name);
}

void CollectGarbage(LuaTable& table)
{
    if (lua_State* L = table.GetState())
        lua_gc(L, LUA_GCCOLLECT, 0);
}
} // namespace ObjectScript
