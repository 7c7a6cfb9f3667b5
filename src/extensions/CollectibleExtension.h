// The collectible extension: marks a level collectible.
#pragma once

#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <memory>

// The level code and the collision filter look for it (collectibles never touch the hero while
// simulating). Its own behaviour is at a restart: after the body's snapshot is restored, spin
// goes off and the body is marked collectible so that waking from sleep notifies neighbours.
class CollectibleExtension final : public ObjectExtension<ET_Collectible>
{
public:
    explicit CollectibleExtension(Object* owner) : ObjectExtension(owner) {}
    CollectibleExtension(const CollectibleExtension& other) = default;

    void LoadParams(LuaTable&) override {}
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    void Update(Fixed) override {}
    bool DoesNotNeedUpdate() const override { return true; }
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
    void Reset() override;
};
