// The collectible extension's restart.
#include "extensions/CollectibleExtension.h"

#include "object/Object.h"
#include "physics/Model.h"

// On a restart, turns the body's spin off and marks it collectible again; without an owner nothing
// happens.
void CollectibleExtension::Reset()
{
    if (Object* owner = GetOwner())
    {
        owner->GetModel()->SetSpinEnabled(false);
        owner->GetModel()->SetCollectible(true);
    }
}
