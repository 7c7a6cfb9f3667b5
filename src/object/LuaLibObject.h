// The script library "Object": Vector2, fixed_float, fixed_math, Colour and Object for scripts.
#pragma once

#include <functional>
#include <string>
#include <vector>

class LuaLibManager;
struct lua_State;
class Object;
class ObjectExtensionBase;
class PixelCollision;

// Creates the library and places it in its slot of the library registry. Needs the registry.
void InstallLuaLibObject();
// The same into the given library manager (a bench's or a test's own).
void InstallLuaLibObject(LuaLibManager& libraries);

// Pushes a checked reference to the object (nil for null). A script holding it after the
// object is deleted gets a script error from every method but IsValid.
void PushScriptObject(lua_State* L, Object* object);
// The live object at a stack index; null for nil, a removed object or another type.
Object* ToScriptObject(lua_State* L, int index);
// True for a reference made by PushScriptObject, live or not.
bool IsScriptObject(lua_State* L, int index);

// What the Object library needs from the layers above it besides the extension classes (those
// an object's registry answers, ObjectHooks): the effects and the game flow install these; an
// empty hook gives the neutral answer noted beside it.
struct ObjectScriptHooks
{
    // Pushes one script value for an extension. Empty: the extension as its bound class
    // (register ObjectExtensionBase with Weak<&ObjectExtensionBase::GetHandle>), nil where no
    // library binds it.
    std::function<void(lua_State*, ObjectExtensionBase*)> pushExtension;
    // Spawns an effect owned by the object and pushes its handle. Empty: nil.
    std::function<void(lua_State*, Object*, const char*)> createEffect;
    // The level terrain and the objects in play, for ResolveEjection. Empty: no terrain and no
    // objects (no level is current).
    std::function<const PixelCollision*()> terrain;
    std::function<std::vector<Object*>()> objectsInPlay;
    // Unlocks one achievement with progress 1 of 1. Empty: nothing.
    std::function<void(const char*)> unlockAchievement;
};

ObjectScriptHooks& GetObjectScriptHooks();
