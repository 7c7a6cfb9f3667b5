// Building the collision filter's view of an object from its extensions.
#include "extensions/CollisionRules.h"

#include "extensions/ExtensionLinks.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PositionExtension.h"
#include "extensions/SimulationView.h"
#include "object/Object.h"

namespace CollisionFilter
{
// Flattens an object's extensions into a plain CollisionView, from which the pair test below
// decides without looking at the extensions itself. Views are built afresh for each query, so a
// changed extension counts from the next call. A view keeps the object's address and must not
// outlive it.
CollisionView MakeCollisionView(const Object& object)
{
    CollisionView view;
    view.id = static_cast<unsigned>(object.GetID());
    view.identity = &object;
    view.blueprintName = object.GetName().c_str();
    view.dead = object.IsDead();
    if (const auto* physics = object.GetExtension<PhysicsExtension>())
        view.collisionsOff = !physics->IsCollisionEnabled();
    // Without the platform extension both platform flags keep the view's defaults.
    if (object.GetExtension(ET_Platform))
    {
        view.isDecoration = ExtensionLinks::IsDecorPlatform(object);
        view.isPlainPlatform = !ExtensionLinks::HasCustomBaseImage(object);
    }
    view.hasEmotionPlatform = object.GetExtension(ET_EmotionPlatform) != nullptr;
    if (const auto* position = object.GetExtension<PositionExtension>())
    {
        view.hasPosition = true;
        view.foreground = position->IsForeground();
        view.background = position->IsBackground();
    }
    view.attachedTo = ExtensionLinks::GetAttachedTo(object);
    view.isCollectible = object.GetExtension(ET_Collectible) != nullptr;
    view.isHero = &object == SimulationQuery::Hero();
    return view;
}

bool CanCollide(const Object* a, const Object* b)
{
    // Tested first because MakeCollisionView takes references.
    if (!a || !b)
        return false;
    // Passing views selects the CollisionView overload, so this is no recursion.
    return CanCollide(MakeCollisionView(*a), MakeCollisionView(*b), IsLevelRunning());
}
} // namespace CollisionFilter
