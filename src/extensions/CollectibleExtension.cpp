// The collectible extension's restart.
#include "extensions/CollectibleExtension.h"

#include "object/Object.h"
#include "physics/Model.h"

std::unique_ptr<ObjectExtensionBase> CollectibleExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<CollectibleExtension>(*this);
    copy->SetOwner(newOwner);
    return copy;
}

void CollectibleExtension::Reset()
{
    if (Object* owner = GetOwner())
    {
        owner->GetModel()->SetSpinEnabled(false);
        owner->GetModel()->SetCollectible(true);
    }
}
