// The effects, sounds and achievements the gameplay extensions ask for, in one place.
#pragma once

#include "fxengine/FXHandle.h"
#include "math/Vector2.h"
#include "math/Vector2F.h"

#include <functional>
#include <string>

class Object;

namespace ExtensionServices
{
// Each request goes to the real service: effects to the effect manager of the current level (a
// missing or broken effect file is logged and gives an empty handle), sounds to its sound
// service, both as the level's owner handed them to it (SimulationQuery::Effects, Sound), and
// achievements to the game through the Object library's achievement hook. Without the service
// (no current level, or a level handed none) a request does nothing.

// A free-standing effect (no owner) at a point in world units.
FXHandle SpawnEffect(const char* name, const Vector2& at);
// SpawnEffect at the object's position, flipped like it and facing its stored facing.
FXHandle SpawnEffectOn(const char* name, const Object& object);
// A fire-and-forget sound event at a point, played with loudness 0 so that it posts no sound
// message.
void PlaySound(const char* event, const Vector2F& at);
// One achievement reached (progress 1 of 1), by the name the game's achievement table uses.
void UnlockAchievement(const char* name);

// Sees every request before it is passed on (tests record them here). Empty: none.
enum class Request
{
    Effect,
    Sound,
    Achievement,
};
using RequestObserver = std::function<void(Request, const std::string& name, const Vector2& at)>;
void SetRequestObserver(RequestObserver observer);
} // namespace ExtensionServices
