// The holding extension: an object that carries other objects inside it.
#pragma once

#include "extensions/ObjectLink.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <vector>

// A held object leaves the simulation (no collisions, no physics, invisible, not updated) and
// travels with its holder until released. The eater takes hold of what it swallows through
// it. Held objects are kept as checked links: one deleted meanwhile is simply skipped.
class HoldingExtension final : public ObjectExtension<ET_Holding>
{
public:
    explicit HoldingExtension(Object* owner) : ObjectExtension(owner) {}
    HoldingExtension(const HoldingExtension& other) = default;

    void LoadParams(LuaTable&) override {}
    // A clone holds nothing.
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    // Forgets held objects that were deleted meanwhile; places the others at the holder's
    // position.
    void Update(Fixed dt) override;
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
    // A level restart empties the list without touching the objects (their own start state
    // brings them back).
    void Reset() override { m_held.clear(); }

    // Takes the object out of the simulation and into the list (its walker reset first). An
    // object already held is not taken twice ("Already holding this object!"). A collectible
    // carried by a rolling holder reports the achievement "MoveTreatWithCart".
    void HoldObject(Object* object);
    // Puts every held object back into the simulation and empties the list.
    void ReleaseAll();
    bool IsHolding(const Object* object) const;
    // Whether any held object still lives.
    bool IsHoldingAny() const;
    // The held objects that still live, in the order they were taken.
    std::vector<Object*> GetHolds() const;
    size_t GetHeldCount() const { return m_held.size(); }

private:
    std::vector<ObjectLink> m_held;
};
