// Effects, sounds and achievements of the gameplay extensions, through the current level's
// services and the game's achievement hook.
#include "extensions/ExtensionServices.h"

#include "extensions/SimulationView.h"
#include "fxengine/FXManager.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "sound/SoundInterpreter.h"

namespace ExtensionServices
{
namespace
{
// The observer sits in a function-local static, created empty on the first call. Notify and
// SetRequestObserver both reach that one instance through the returned reference.
RequestObserver& Observer()
{
    static RequestObserver observer;
    return observer;
}

void Notify(Request kind, const char* name, const Vector2& at)
{
    // A null name is turned into an empty string, since a std::string must not be built from a
    // null pointer.
    if (Observer())
        Observer()(kind, name ? name : "", at);
}
} // namespace

FXHandle SpawnEffect(const char* name, const Vector2& at)
{
    // Observers are told before the service is looked up, so a request is seen even with no level
    // running or a null name.
    Notify(Request::Effect, name, at);
    FXManager* effects = SimulationQuery::Effects();
    return effects && name ? effects->TrySpawnEffect(name, nullptr, &at) : FXHandle();
}

FXHandle SpawnEffectOn(const char* name, const Object& object)
{
    // Flip and facing are set on the handle after the spawn, because SpawnEffect takes just a name
    // and a point.
    FXHandle handle = SpawnEffect(name, object.GetPosition().ToFloats());
    handle.SetFlipped(object.GetFlipped());
    handle.SetFacing(object.GetRawFacing());
    return handle;
}

void PlaySound(const char* event, const Vector2F& at)
{
    const Vector2 position = at.ToFloats();
    Notify(Request::Sound, event, position);
    if (SoundInterpreter* sound = SimulationQuery::Sound(); sound && event)
        sound->PlayPatch(event, 0, 0.0f, &position);
}

void UnlockAchievement(const char* name)
{
    // An achievement has no place in the world, so the observer gets a default point.
    Notify(Request::Achievement, name, Vector2());
    const auto& unlock = GetObjectScriptHooks().unlockAchievement;
    if (unlock && name)
        unlock(name);
}

void SetRequestObserver(RequestObserver observer)
{
    Observer() = std::move(observer);
}
} // namespace ExtensionServices
