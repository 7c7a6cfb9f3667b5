// What an object and the Object library ask of the extension classes, which stand above them:
// the extension registry holds the answers of the classes it was filled with (the gameplay
// library sets them as it registers its classes), and an object asks the registry it was made
// with. Every hook may be empty; an empty hook gives the neutral answer beside it.
#pragma once

#include <functional>
#include <string>

class Object;
struct lua_State;

struct ObjectHooks
{
    // Whether the object's hit test reads its body's mask: a physics extension with collisions
    // on and no alternative collision image active. Empty: whenever it has a physics extension.
    std::function<bool(const Object&)> hitTestUsesBody;
    // PhysicsExtension operations, called only when the object has one. Empty: nothing,
    // collisions reported off, no reports.
    std::function<void(Object*, bool)> setCollisionsEnabled;
    std::function<bool(Object*)> isCollisionEnabled;
    // Marks the reports read and pushes an iterator function over them (one value).
    std::function<void(lua_State*, Object*)> pushCollisionReports;
    // AltCollisionExtension set (non-empty name) or clear (empty), then the shape update.
    std::function<void(Object*, const std::string&)> setAltCollision;
    // Whether `self` can collide with `other`. Empty: any two different objects can.
    std::function<bool(Object* other, Object* self)> canCollide;
};
