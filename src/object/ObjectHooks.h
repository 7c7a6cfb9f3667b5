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
};

ObjectHooks& GetObjectHooks();
