// The collectible extension: marks a level collectible.
#pragma once

#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

// The level code and the collision filter look for it (collectibles never touch the hero while
// simulating). Its own behaviour is at a restart: after the body's snapshot is restored, spin
// goes off and the body is marked collectible so that waking from sleep notifies neighbours.
class CollectibleExtension final : public MarkerExtension<CollectibleExtension, ET_Collectible>
{
public:
    explicit CollectibleExtension(Object* owner) : MarkerExtension(owner) {}

    void Reset() override;
};
