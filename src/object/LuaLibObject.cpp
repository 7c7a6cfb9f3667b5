// The script library "Object": installation, the class Object and object references in states.
#include "object/LuaLibObject.h"

#include "animation/MotionModel.h"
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
#include "script/Bind.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <string>

namespace
{
// Exposes game objects to Lua scripts. Registering the library adds the value types first and then
// the class Object, whose script methods are partly Object's own members and partly the free
// functions here that add null checks, warnings or a call through a hook. Work belonging to higher
// layers goes through the shared ObjectScriptHooks, which is looked up at the moment of the call,
// so a hook may be installed after registration. Scripts hold handles rather than owning objects,
// so a reference can outlive its object. The ObjectScript functions at the end work on one
// object's own Lua state.
class LuaLibObject : public LuaLib<LuaLibObject>
{
public:
    void Register(LuaTable& table) override
    {
        // A table without a Lua state has nothing to register into and is skipped.
        if (lua_State* L = table.GetState())
        {
            LuaLibObjectDetail::RegisterValueTypes(L);
            LuaLibObjectDetail::RegisterObjectClass(L);
        }
    }
};

// Not a method of the engine's object: lets a script ask whether its reference still names a
// live object instead of meeting the error.
bool IsValid(ObjectHandle handle)
{
    return handle.Get() != nullptr;
}

// Takes the handle instead of Object& because a reference parameter raises a script error for a
// removed object, and printing must still work then. Object 12 of a blueprint named yakky prints
// as "Object 12 (yakky)".
std::string ToString(ObjectHandle handle)
{
    const Object* object = handle.Get();
    if (!object)
        return "Object (removed)";
    return "Object " + std::to_string(object->GetID()) + " (" + object->GetName() + ")";
}

// The signed hash is handed over as unsigned, so a stored -1 reaches the script as 4294967295. An
// object without a blueprint gives 0.
uint32_t GetBlueprintHash(const Object& object)
{
    const ObjectBlueprint* blueprint = object.GetBlueprint();
    return blueprint ? static_cast<uint32_t>(blueprint->nameHash) : 0u;
}

// The slot is a template argument so that each use is a separate function that can be bound under
// its own script name, as IsWalker and IsCollectible are.
template <int Slot> bool HasExtension(const Object& object)
{
    return object.GetExtension(Slot) != nullptr;
}

// Through the hook when one is installed; else as its bound class (a weak object once the
// class registers with Weak), or nil where no library binds it.
template <int Slot> Script::Pushed GetExtension(const Object& object, lua_State* L)
{
    // The hook is called only with a real extension; a null one takes the other branch. Exactly
    // one value has to be on the stack when the function returns, since Pushed carries no value
    // itself.
    ObjectExtensionBase* extension = object.GetExtension(Slot);
    if (extension && GetObjectScriptHooks().pushExtension)
        GetObjectScriptHooks().pushExtension(L, extension);
    else
        Script::Push(L, extension);
    return {};
}

// Both branches leave one value on the stack: what the hook pushes, or nil when no effect layer is
// installed.
Script::Pushed CreateEffect(Object& object, const char* name, lua_State* L)
{
    if (GetObjectScriptHooks().createEffect)
        GetObjectScriptHooks().createEffect(L, &object, name);
    else
        lua_pushnil(L);
    return {};
}

void EnablePhysics(Object& object, bool on)
{
    if (on)
        object.GetModel()->EnablePhysics();
    else
        object.GetModel()->DisablePhysics();
}

// Does nothing unless the object has a physics extension and the hook is installed; the switch
// itself is made by the hook.
void EnableCollisions(Object& object, bool on)
{
    if (object.GetExtension(ET_Physics) && GetObjectScriptHooks().setCollisionsEnabled)
        GetObjectScriptHooks().setCollisionsEnabled(&object, on);
}

void WakeUpPhysics(Object& object)
{
    object.GetModel()->WakeUp(0);
}

// Ends the object's play but does not delete it: Destroy marks it dead, hides it, stops its
// updates and runs OnDestroy. The script's reference stays valid afterwards, and IsDead answers
// true.
void KillMe(Object& object)
{
    object.Destroy(true);
}

// The body is woken before the force is applied to all its particles. Outside a physics world the
// body is still woken, but the impulse is dropped.
void ApplyImpulse(Object& object, const Vector2F& impulse)
{
    object.GetModel()->WakeUp(0);
    if (PhysicsWorld* world = object.GetPhysicsWorld())
        world->ApplyForce(object.GetModel()->GetParticles(), impulse);
}

// Counterpart of ApplyImpulse with the same order: wake the body, then clear the forces on its
// particles if it is in a world.
void ClearImpulses(Object& object)
{
    object.GetModel()->WakeUp(0);
    if (PhysicsWorld* world = object.GetPhysicsWorld())
        world->ClearForces(object.GetModel()->GetParticles());
}

// A missing extension is a warning and not a script error, so the calling script carries on.
void SetAltCollision(Object& object, const char* name)
{
    if (!object.GetExtension(ET_AltCollision))
    {
        Warning("No AltCollisionExtension! Ignoring...");
        return;
    }
    if (GetObjectScriptHooks().setAltCollision)
        GetObjectScriptHooks().setAltCollision(&object, name);
}

// Returning no results gives a Lua for loop nil as its first value, so the loop body never runs.
int EmptyIterator(lua_State*)
{
    return 0;
}

// Gives the script an iterator for a for loop. A missing physics extension is a script error,
// while a missing hook just yields an empty loop.
Script::Pushed GetCollisionReports(Object& object, lua_State* L)
{
    if (!object.GetExtension(ET_Physics))
    {
        Warning("Object %s has no physics extension", object.GetName().c_str());
        throw Script::ArgumentError("Error calling Object:GetCollisionReports");
    }
    if (GetObjectScriptHooks().pushCollisionReports)
        GetObjectScriptHooks().pushCollisionReports(L, &object);
    else
        lua_pushcfunction(L, EmptyIterator);
    return {};
}

// A body at rest also counts as enabled, so a script doesn't mistake a sleeping object for one
// whose physics was switched off.
bool IsPhysicsEnabled(const Object& object)
{
    const Model* body = object.GetModel();
    return body->IsPhysicsEnabled() || body->IsAtRest();
}

// False when the object has no physics extension or no hook is installed; the hook is asked last,
// so it only sees objects that have the extension.
bool IsCollisionEnabled(Object& object)
{
    const ObjectScriptHooks& hooks = GetObjectScriptHooks();
    return object.GetExtension(ET_Physics) && hooks.isCollisionEnabled &&
           hooks.isCollisionEnabled(&object);
}

// Moves self, spat out by the ejector, as far along start..end (both shifted by offset) as
// neither the terrain nor another visible object in play blocks it.
void ResolveEjection(Object& self, Object& ejector, const Vector2F& start, const Vector2F& end,
                     const Vector2F& offset)
{
    const ObjectScriptHooks& hooks = GetObjectScriptHooks();

    // Hashed once, on the first call, and then compared as integers. Both blueprints are checked
    // for null before their hashes are read.
    static const int32_t whale = static_cast<int32_t>(HashString("whale"));
    static const int32_t yakky = static_cast<int32_t>(HashString("yakky"));
    if (self.GetBlueprint() && ejector.GetBlueprint() && self.GetBlueprint()->nameHash == yakky &&
        ejector.GetBlueprint()->nameHash == whale && hooks.unlockAchievement)
        hooks.unlockAchievement("InhalePigBarf");

    // The ray runs in shifted coordinates, and the shift is taken off again at the end. With start
    // (0,0), end (10,0) and offset (0,2), the ray goes from (0,2) to (10,2).
    const Vector2F p0 = start + offset;
    Vector2F p1 = end + offset;
    bool hit = false;
    Vector2F point;
    if (const PixelCollision* terrain = hooks.terrain ? hooks.terrain() : nullptr)
    {
        if (terrain->CastRay(p0, p1, point, false))
        {
            // Blocked at the very first point: there is no free stretch, so the object is put at
            // the unshifted start and the other obstacles need no test.
            if (point == p0)
            {
                self.ForcePosition(start);
                return;
            }
            // The ray now ends at the terrain, so the objects tested below can only shorten it
            // further.
            p1 = point;
            hit = true;
        }
    }
    // The hook's list takes precedence over the manager's. With neither available the list stays
    // empty and only the terrain can block.
    std::vector<Object*> objects;
    if (hooks.objectsInPlay)
        objects = hooks.objectsInPlay();
    else if (ObjectManager* manager = ObjectManager::GetInstance())
        objects = manager->GetObjects();
    for (Object* other : objects)
    {
        // The ejector and the object itself would otherwise block the path at once. Hidden objects
        // and those with a platform extension don't count as obstacles either.
        if (!other || other == &ejector || other == &self || !other->IsVisible() ||
            other->GetExtension(ET_Platform))
            continue;
        // Without this hook every object that passed the test above can block.
        if (hooks.canCollide && !hooks.canCollide(other, &self))
            continue;
        if (MaskCastRay(other->GetModel()->GetCollision(), p0, p1, point, false))
        {
            if (point == p0)
            {
                self.ForcePosition(start);
                return;
            }
            // Shortening the ray at each hit leaves the nearest one, whatever the order of the
            // list. If one object stops it at x = 8 and a later one at x = 6, the ray ends at 6;
            // an object beyond 8 is no longer reached.
            p1 = point;
            hit = true;
        }
    }
    // Takes the offset back off: a hit at (6,2) with offset (0,2) places the object at (6,0).
    // Without a hit the object goes to the exact end.
    self.ForcePosition(hit ? p1 - offset : end);
}
} // namespace

namespace LuaLibObjectDetail
{
// Free functions whose first parameter is the object are bound like members, so a script writes
// object:KillMe(). ToString and IsValid take the handle and therefore also work on a removed
// object.
void RegisterObjectClass(lua_State* L)
{
    // No constructor: scripts receive objects from the engine.
    Script::Class<Object>(L, "Object", Script::Checks::kOverload)
        .Weak<&Object::GetHandle>()
        .Operator<&ToString>("__tostring")
        .Def<&Object::GetMotionModel>("GetMotionModel")
        .Def<&Object::GetHeight>("GetHeight")
        .Def<&Object::GetWidth>("GetWidth")
        .Def<&Object::GetPosition>("GetPosition")
        .Def<&Object::GetLastPosition>("GetLastPosition")
        .Def<&Object::GetVelocity>("GetVelocity")
        .Def<&Object::GetFacing>("GetFacing")
        .Def<&Object::GetLastFacing>("GetLastFacing")
        .Def<&Object::GetFlipped>("GetFlipped")
        .Def<&GetBlueprintHash>("GetBlueprintHash")
        .Def<&Object::GetName>("GetBlueprintName")
        .Def<&CreateEffect>("CreateEffect")
        .Def<&Object::SetPosition>("SetPosition")
        .Def<&Object::SetVelocity>("SetVelocity")
        .Def<&Object::SetFlipped>("SetFlipped")
        .Def<&Object::SetScale>("SetScale")
        .Def<&Object::ForcePosition>("ForcePosition")
        .Def<&Object::DrivePosition>("DrivePosition")
        .Def<&Object::GetVisibility>("GetVisibility")
        .Def<&Object::SetVisibility>("SetVisibility")
        .Def<&Object::SetUpdate>("SetUpdate")
        .Def<&Object::SetFacing>("SetFacing")
        .Def<&Object::ForceFacing>("ForceFacing")
        .Def<&EnablePhysics>("EnablePhysics")
        .Def<&EnableCollisions>("EnableCollisions")
        .Def<&WakeUpPhysics>("WakeUpPhysics")
        .Def<&Object::SetMotion>("SetMotion")
        .Def<&KillMe>("KillMe")
        .Def<&Object::GetID>("GetID")
        .Def<&ApplyImpulse>("ApplyImpulse")
        .Def<&ClearImpulses>("ClearImpulses")
        .Def<&HasExtension<ET_Walking>>("IsWalker")
        .Def<&GetExtension<ET_Position>>("GetPositionExtension")
        .Def<&GetExtension<ET_Walking>>("GetWalkingExtension")
        .Def<&GetExtension<ET_InternalForce>>("GetInternalForceExtension")
        .Def<&GetExtension<ET_EmotionPlatform>>("GetEmotionPlatformExtension")
        .Def<&GetExtension<ET_Edible>>("GetEdibleExtension")
        .Def<&GetExtension<ET_Emotion>>("GetEmotionExtension")
        .Def<&GetExtension<ET_Flying>>("GetFlyingExtension")
        .Def<&GetExtension<ET_Holding>>("GetHoldingExtension")
        .Def<&GetExtension<ET_Clickable>>("GetClickableExtension")
        .Def<&GetExtension<ET_Rolling>>("GetRollingExtension")
        .Def<&SetAltCollision>("SetAltCollision")
        .Def<&GetCollisionReports>("GetCollisionReports")
        .Def<&Object::IsVisible>("IsVisible")
        .Def<&IsPhysicsEnabled>("IsPhysicsEnabled")
        .Def<&IsCollisionEnabled>("IsCollisionEnabled")
        .Def<&Object::CallScriptFunction>("CallFunction")
        .Def<&Object::IsDead>("IsDead")
        .Def<&HasExtension<ET_Collectible>>("IsCollectible")
        .Def<&ResolveEjection>("ResolveEjection")
        .Def<&IsValid>("IsValid");
}
} // namespace LuaLibObjectDetail

// Created on the first call and shared by all callers; the reference is writable, so installing a
// hook means assigning to its field.
ObjectScriptHooks& GetObjectScriptHooks()
{
    static ObjectScriptHooks hooks;
    return hooks;
}

// Does nothing when there is no library manager yet, so the manager has to be created first. The
// manager takes ownership of the library.
void InstallLuaLibObject()
{
    if (LuaLibManager* manager = LuaLibManager::GetInstance())
        manager->SetLibrary(std::make_unique<LuaLibObject>(), LuaLibManager::kObject);
}

void PushScriptObject(lua_State* L, Object* object)
{
    Script::PushHandle(L, object ? object->GetHandle() : ObjectHandle());
}

Object* ToScriptObject(lua_State* L, int index)
{
    const Script::Instance* instance = Script::ToInstance(L, index);
    // IsScriptObject comes first because it also rejects a null instance, so the liveness test and
    // the cast never see one.
    if (!IsScriptObject(L, index) || !Script::TargetLives(instance))
        return nullptr;
    return static_cast<Object*>(Script::CastInstance(instance, &Script::InfoOf<Object>()));
}

// Checks the type and not whether the target is alive; ToScriptObject adds the liveness test.
bool IsScriptObject(lua_State* L, int index)
{
    const Script::Instance* instance = Script::ToInstance(L, index);
    return instance && Script::CastInstance(instance, &Script::InfoOf<Object>());
}

namespace ObjectScript
{
void BindThis(LuaTable& table, Object* object)
{
    SetGlobalObject(table, "this", object);
}

// Works on the table's state, not on a field of its current table. A null object sets the global
// to nil, which removes it.
void SetGlobalObject(LuaTable& table, const char* name, Object* object)
{
    lua_State* L = table.GetState();
    if (!L)
        return;
    PushScriptObject(L, object);
    // Pops the pushed reference, so the stack is left as it was found.
    lua_setglobal(L, name);
}

void CollectGarbage(LuaTable& table)
{
    if (lua_State* L = table.GetState())
        lua_gc(L, LUA_GCCOLLECT, 0);
}

// Lua reports its heap as whole kilobytes and a remainder in bytes, and both are needed for an
// exact size: 25 and 300 give 25 * 1024 + 300 = 25900. Without a state the answer is 0.
size_t HeapBytes(LuaTable& table)
{
    lua_State* L = table.GetState();
    return L ? static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 +
                   static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0))
             : 0;
}
} // namespace ObjectScript
