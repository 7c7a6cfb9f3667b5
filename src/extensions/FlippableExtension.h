// The flippable extension: marks an object the player or the editor may mirror.
#pragma once

#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

// Its Flip is what the flip action of the level-building code calls.
class FlippableExtension final : public MarkerExtension<FlippableExtension, ET_Flippable>
{
public:
    explicit FlippableExtension(Object* owner) : MarkerExtension(owner) {}

    // Toggles the owner's flipped flag and rebuilds its collision shape.
    void Flip();
    bool IsFlipped() const;
};
