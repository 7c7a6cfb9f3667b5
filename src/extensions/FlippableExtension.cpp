// Mirroring an object and its collision shape.
#include "extensions/FlippableExtension.h"

#include "extensions/PhysicsExtension.h"
#include "object/Object.h"

// The flag is toggled before the shape is rebuilt, so the rebuild works with the new side. An
// owner without physics just gets the flag.
void FlippableExtension::Flip()
{
    Object* owner = GetOwner();
    if (!owner)
        return;
    owner->SetFlipped(!owner->GetFlipped());
    if (auto* physics = owner->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
}

// Without an owner the answer is false.
bool FlippableExtension::IsFlipped() const
{
    return GetOwner() && GetOwner()->GetFlipped();
}
