// The flippable extension: marks an object the player or the editor may mirror.
#pragma once

#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <memory>

// Its Flip is what the flip action of the level-building code calls.
class FlippableExtension final : public ObjectExtension<ET_Flippable>
{
public:
    explicit FlippableExtension(Object* owner) : ObjectExtension(owner) {}
    FlippableExtension(const FlippableExtension& other) = default;

    void LoadParams(LuaTable&) override {}
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    void Update(Fixed) override {}
    bool DoesNotNeedUpdate() const override { return true; }
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}

    // Toggles the owner's flipped flag and rebuilds its collision shape.
    void Flip();
    bool IsFlipped() const;
};
