// Area effects that level and object scripts create every update (wind, vortex, anti-gravity
// and its cancel, reflectors) and the two scans that steer creatures (a goal near a seeker,
// the closest edible object in a strip ahead of an eater). Each call walks the simulation's
// objects once; nothing lasts beyond the call. All arithmetic is Fixed and bit-exact.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"

#include <cstdint>
#include <vector>

class Object;

// What the area effects read and change of one simulated object. The Simulator wraps its
// objects (body, walking, flying, edible and internal-force extensions) in this view.
class AreaBody
{
public:
    // Walking states the effects test and flying states they set.
    static constexpr int kWalkerFalling = 2;
    static constexpr int kWalkerInactive = 6;
    enum FlyingState : unsigned
    {
        kFlyUp = 0,
        kFlyDown = 1,
        kFlyLeft = 2,
        kFlyRight = 3,
        kFlyDisabled = 4,
    };

    virtual ~AreaBody() = default;

    // The object this view stands for (what scans hand back to scripts); may be null.
    virtual Object* GetObject() const { return nullptr; }
    virtual uint32_t GetGuid() const = 0;
    virtual uint32_t GetBlueprintHash() const = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsDead() const = 0;
    virtual Vector2F GetPosition() const = 0;
    virtual Vector2F GetVelocity() const = 0;
    virtual Vector2F GetFacing() const = 0;
    // The body has physics enabled, or sleeps (sleep flag set and rest counter above 9).
    // False without a body.
    virtual bool IsBodyMovable() const = 0;
    virtual void SetVelocity(const Vector2F& velocity) = 0;
    // Wakes the body, then adds the force to its particles for the next integration.
    virtual void ApplyForce(const Vector2F& force) = 0;
    virtual void ForcePosition(const Vector2F& position) = 0;

    // Walking extension.
    virtual bool IsWalker() const { return false; }
    virtual int GetWalkerState() const { return 0; }
    virtual void ResetWalking() {}
    virtual void DelayLanding() {}
    virtual void SetWalkerActive(bool /*active*/) {}

    // Flying extension, with the GUID of the reflector that last turned it (0: none).
    virtual bool IsFlyer() const { return false; }
    virtual unsigned GetFlyingState() const { return 0; }
    virtual void SetFlyingState(unsigned /*state*/) {}
    virtual int32_t GetLastReflector() const { return 0; }
    virtual void SetLastReflector(int32_t /*guid*/) {}

    // Edible extension: whether a blueprint of that hash eats this object.
    virtual bool IsEdibleBy(uint32_t /*eaterHash*/) const { return false; }

    // Internal-force extension and its counteract coefficient.
    virtual bool HasInternalForce() const { return false; }
    virtual Fixed GetCounteractCoefficient() const { return Fixed(); }
};

// The simulation as the area effects see it.
class AreaScene
{
public:
    virtual ~AreaScene() = default;
    // The active list while simulating, else the level list; in drawing order.
    virtual const std::vector<AreaBody*>& GetCurrentList() = 0;
    // The objects added while the simulation runs.
    virtual const std::vector<AreaBody*>& GetSpawnedList() = 0;
    virtual Vector2F GetGravity() const = 0;
    virtual int GetDrawingOrder(uint32_t blueprintHash) const = 0;
};

namespace AreaForces
{
// HashString("goal"), computed once.
uint32_t GoalHash();

// Pushes walkers and movable bodies inside a rotated box (grown by a margin) away from the
// origin: full force at `reach`, fading to nothing at reach + fade; speeds above `reach` are
// capped to it.
void CreateWind(AreaScene& scene, const Vector2F& origin, Fixed angle, Fixed uMin, Fixed uMax,
                Fixed vMin, Fixed vMax, Fixed marginSquared, const Vector2F& force, Fixed fade,
                Fixed reach);
// Pulls objects the centre can eat towards it, damped, with a lift against gravity.
void CreateVortex(AreaScene& scene, const Vector2F& centre, uint32_t centreHash,
                  Fixed radiusSquared, Fixed pull, Fixed damping, Fixed lift);
// Pushes every visible non-goal object away from gravity's vertical direction; walkers stop
// walking and flyers stop flying.
void CreateAntigravity(AreaScene& scene, Fixed strength);
// Walkers walk again; flyers fly on in the direction they face, keeping their speed.
void CancelAntigravity(AreaScene& scene);
// Turns spawned flyers inside the radius to `state`, once per entry; true when any turned.
bool CreateReflector(AreaScene& scene, const Vector2F& position, int32_t guid, Fixed radiusSquared,
                     unsigned state);
// Whether a goal object lies within the radius (and in front, when asked).
bool ScanForGoal(AreaScene& scene, const Vector2F& position, const Vector2F& facing, Fixed radius,
                 bool inFrontOnly);
// The nearest living object the eater can eat, inside the strip of half width `halfWidth`
// along `direction` (and ahead only unless `bothSides`), closer than `range`; null when none.
AreaBody* ScanForClosestEdible(AreaScene& scene, const Vector2F& position, uint32_t eaterHash,
                               const Vector2F& direction, float halfWidth, float range,
                               bool bothSides);
} // namespace AreaForces
