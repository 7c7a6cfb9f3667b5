// Services an object needs from the layers above it (game flow, effects, achievements).
#pragma once

#include <functional>

class Object;

// The object library stands below the game flow and the effects, so those install what the
// objects call upward here. Every hook may be empty; an empty hook does nothing.
struct ObjectHooks
{
    // Gives the loading screen a chance to animate during long loads.
    std::function<void()> updateLoadingScreen;
    // True while the level simulation runs (an inactive object then does not tick at all).
    std::function<bool()> isSimulating;
    // Whether the object's hit test reads its body's mask: a physics extension with collisions
    // on and no alternative collision image active. Empty: whenever it has a physics extension.
    std::function<bool(const Object&)> hitTestUsesBody;
};

ObjectHooks& GetObjectHooks();
