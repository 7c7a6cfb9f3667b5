// What the gameplay extensions need of the running level, and the hook through which they get it.
#pragma once

#include "math/Vector2F.h"
#include "object/LevelRunning.h"

#include <vector>

class EmotionManager;
class FXManager;
class MessageRouter;
class Object;
class ObjectManager;
class PixelCollision;
class SoundInterpreter;

// The level as the extensions see it. The Simulator implements it and installs itself while it
// lives (tests step a Simulator of their own). Without one, the extensions see no gravity, no
// terrain and no other objects, and every query below gives the neutral answer. Installing it
// also installs its IsSimulating as the one answer to whether the level runs (IsLevelRunning).
class ISimulationView : public ILevelRunning
{
public:
    virtual ~ISimulationView() = default;
    // The gravity the gravity force applied in the latest physics step (world units/s^2).
    virtual Vector2F GetAppliedGravity() const = 0;
    // The level's terrain mask; null when there is none.
    virtual const PixelCollision* GetLevelCollision() const = 0;
    // The object of that GUID among the level's objects; null when there is none.
    virtual Object* GetObjectByID(int guid) const = 0;
    // The list the level's operations walk: the active list while simulating, else the level
    // list. Valid until the next change of the lists.
    virtual const std::vector<Object*>& GetCurrentObjects() const = 0;
    // The current objects whose collision mask box may meet the box from `min` to `max` (both
    // corners included): every one that does, perhaps a few more, in the list's order. Valid
    // until the next question or change of the lists. The whole list unless the view keeps an
    // index.
    virtual const std::vector<Object*>& GetObjectsNear(const Vector2F& min, const Vector2F& max)
    {
        (void)min, (void)max;
        return GetCurrentObjects();
    }
    // Non-decor platforms whose blueprint is not "platform", listed at the simulation start.
    virtual const std::vector<Object*>& GetCustomPlatforms() const = 0;
    // Whether the object waits in the pending-add list.
    virtual bool IsPendingAddition(const Object* object) const = 0;
    // The level's background theme: 0 none, 1 forest, 2 desert, 3 cave, 4 peak.
    virtual int GetTheme() const = 0;
    // Whether the current hub is a story hub (neither the editor's nor the workshop's).
    virtual bool IsStoryHub() const = 0;
    // The current hero object while simulating; null otherwise.
    virtual Object* GetHero() const = 0;
    // The emotion manager of the level's three heroes (the Simulator owns it); null when none.
    virtual EmotionManager* GetEmotionManager() const { return nullptr; }
    // The hero was eaten: the level is lost after the Creator's long hero-dead countdown.
    virtual void SetHeroDeadDelayLong() {}
    // Whether a key of the InputKey table (0 .. 100) is held during the current step. The
    // Simulator answers from the input recorder, which records the key presses and releases
    // and hands each step the set of keys held, so that a replay sees the same keys on the
    // same steps; the live keyboard is never read inside a step.
    virtual bool IsKeyDown(int key) const
    {
        (void)key;
        return false;
    }
    // The services the level was handed by its owner, which its objects' effects, sounds and
    // world events go to, and the blueprints its objects are made from and drawn in the order
    // of; null where the level has none (nothing is shown, played, heard, made or sorted).
    virtual FXManager* GetEffects() const { return nullptr; }
    virtual SoundInterpreter* GetSound() const { return nullptr; }
    virtual MessageRouter* GetMessages() const { return nullptr; }
    virtual ObjectManager* GetBlueprints() const { return nullptr; }
};

// Installs the view and its running answer (null removes both). The caller keeps it alive
// while installed.
void SetSimulationView(ISimulationView* view);
ISimulationView* GetSimulationView();

// The queries with their neutral answers when no view is installed.
namespace SimulationQuery
{
Vector2F AppliedGravity();
const PixelCollision* LevelCollision();
Object* ObjectByID(int guid);
const std::vector<Object*>& CurrentObjects();
const std::vector<Object*>& ObjectsNear(const Vector2F& min, const Vector2F& max);
const std::vector<Object*>& CustomPlatforms();
bool IsPendingAddition(const Object* object);
int Theme();
bool IsStoryHub();
Object* Hero();
EmotionManager* Emotions();
void SetHeroDeadDelayLong();
bool IsKeyDown(int key);
FXManager* Effects();
SoundInterpreter* Sound();
MessageRouter* Messages();
ObjectManager* Blueprints();
} // namespace SimulationQuery
