// Services an object needs from the layers above it (game flow, effects, achievements).
#pragma once

#include <functional>

class Object;

// The object library stands below the game flow and the effects, so those install what the
// objects call upward here. Every hook may be empty; an empty hook does nothing.
struct ObjectHooks
{
    // Whether the object's hit test reads its body's mask: a physics extension with collisions
    // on and no alternative collision image active. Empty: whenever it has a physics extension.
    std::function<bool(const Object&)> hitTestUsesBody;
};

ObjectHooks& GetObjectHooks();
