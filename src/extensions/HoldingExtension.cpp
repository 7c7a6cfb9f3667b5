// Carrying objects: taking them out of play, moving them along, and letting them go.
#include "extensions/HoldingExtension.h"

#include "extensions/ExtensionServices.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "util/Log.h"

#include <algorithm>

// The list is left out on purpose: copying it would make two holders move and release the same
// objects.
std::unique_ptr<ObjectExtensionBase> HoldingExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<HoldingExtension>(newOwner);
    return copy;
}

void HoldingExtension::Update(Fixed dt)
{
    (void)dt;
    const Object* owner = GetOwner();
    if (!owner)
        return;
    // Links to deleted objects are dropped first, which also keeps GetHeldCount from counting them
    // after this update.
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(),
                                [](const ObjectLink& link) { return !link.Get(); }),
                 m_held.end());
    const Vector2F at = owner->GetPosition();
    for (const ObjectLink& link : m_held)
        if (Object* object = link.Get())
            object->ForcePosition(at);
}

void HoldingExtension::HoldObject(Object* object)
{
    if (!object)
        return;
    // Comes before the test for an object already held, so a repeated call resets the walker as
    // well.
    if (auto* walker = object->GetExtension<WalkingExtension>())
        walker->ResetWalking();
    // A second entry would make the object appear twice in GetHolds and in the count.
    if (IsHolding(object))
    {
        Warning("Already holding this object!");
        return;
    }
    // From here the object is taken out of play switch by switch: collisions, physics, visibility
    // and updates. ReleaseAll turns on the same four, so a switch added here needs its counterpart
    // there.
    if (auto* physics = object->GetExtension<PhysicsExtension>())
        physics->SetCollisionsEnabled(false);
    object->GetModel()->DisablePhysics();
    object->SetVisibility(false);
    object->SetUpdate(false);
    m_held.emplace_back(object);
    if (object->GetExtension(ET_Collectible) && GetOwner() &&
        GetOwner()->GetExtension(ET_Rolling))
        ExtensionServices::UnlockAchievement("MoveTreatWithCart");
}

// Released objects stay where the last Update placed them, at the holder's position, since nothing
// here moves them.
void HoldingExtension::ReleaseAll()
{
    for (const ObjectLink& link : m_held)
    {
        Object* object = link.Get();
        // An object may have been deleted since the last Update cleared the list, so dead links
        // are still possible.
        if (!object)
            continue;
        if (auto* physics = object->GetExtension<PhysicsExtension>())
            physics->SetCollisionsEnabled(true);
        object->GetModel()->EnablePhysics();
        object->SetVisibility(true);
        object->SetUpdate(true);
    }
    m_held.clear();
}

bool HoldingExtension::IsHolding(const Object* object) const
{
    return std::any_of(m_held.begin(), m_held.end(),
                       [object](const ObjectLink& link) { return link.Is(object); });
}

// An empty list and a list of dead links both give false, so the answer can differ from
// GetHeldCount() > 0 until the next Update.
bool HoldingExtension::IsHoldingAny() const
{
    return std::any_of(m_held.begin(), m_held.end(),
                       [](const ObjectLink& link) { return link.Get() != nullptr; });
}

std::vector<Object*> HoldingExtension::GetHolds() const
{
    std::vector<Object*> objects;
    // Reserves for every link, which is enough even though dead ones are skipped.
    objects.reserve(m_held.size());
    for (const ObjectLink& link : m_held)
        if (Object* object = link.Get())
            objects.push_back(object);
    return objects;
}
