// The attachable side of attachments: an object that snaps onto a holder's shape.
#pragma once

#include "math/Vector2F.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <cstdint>
#include <string>

class CanHaveThingsAttachedExtension;

// Remembers its holder by GUID (saved with the level as "attached_to") and takes its position
// and facing from the holder's shape when attached. Attachments are made and broken only by
// the level-building code, its undo actions and the level loader.
class CanBeAttachedExtension final : public ObjectExtension<ET_CanBeAttached>
{
public:
    explicit CanBeAttachedExtension(Object* owner) : ObjectExtension(owner) {}
    CanBeAttachedExtension(const CanBeAttachedExtension& other) = default;

    // "attacheable_type", then not attached, then "must_be_attached" and "force_facing", each
    // when present.
    void LoadParams(LuaTable& table) override;
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    void Update(Fixed) override {}
    bool DoesNotNeedUpdate() const override { return true; }
    // "CanBeAttached" = { is_attached, attached_to }.
    void Save(LuaTable& table) override;
    void Load(LuaTable& table) override;

    // Writes the holder's GUID (0 for none) and returns whether the object is attached.
    bool GetAttachedTo(uint32_t& guid) const;
    uint32_t GetAttachedToID() const { return m_attachedTo; }
    bool IsAttached() const { return m_isAttached; }
    bool MustBeAttached() const { return m_mustBeAttached; }
    bool ForcesFacing() const { return m_forceFacing; }
    const std::string& GetAttachableType() const { return m_type; }

    // With a holder: leaves any other holder, takes the holder's attach position (and, with
    // "force_facing", its facing) and joins its list. A holder that already holds another
    // object refuses: false, and nothing changes. With null: leaves the holder it names (when
    // that still exists) and is no longer attached.
    bool AttachTo(CanHaveThingsAttachedExtension* holder);

private:
    void Detach();

    std::string m_type;
    bool m_mustBeAttached = false;
    bool m_isAttached = false;
    uint32_t m_attachedTo = 0;
    bool m_forceFacing = false;
};
