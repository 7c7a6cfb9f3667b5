// Attaching an object to a holder and taking it off again.
#include "extensions/CanBeAttachedExtension.h"

#include "extensions/CanHaveThingsAttachedExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/SimulationView.h"
#include "object/Object.h"
#include "script/LuaTable.h"

// Keeps one side of a two-sided link: this object stores its holder's GUID, and the holder lists
// this object's. AttachTo and Detach change both sides, while Load restores only this one, because
// the holder reads its list from its own table. A GUID of 0 names no holder.
void CanBeAttachedExtension::LoadParams(LuaTable& table)
{
    table.GetRawString("attacheable_type", &m_type);
    m_isAttached = false;
    m_attachedTo = 0;
    table.GetBool("must_be_attached", &m_mustBeAttached);
    table.GetBool("force_facing", &m_forceFacing);
}

std::unique_ptr<ObjectExtensionBase> CanBeAttachedExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<CanBeAttachedExtension>(*this);
    copy->SetOwner(newOwner);
    return copy;
}

void CanBeAttachedExtension::Save(LuaTable& table)
{
    table.NewTable("CanBeAttached");
    table.PushTable("CanBeAttached");
    table.SetBool("is_attached", m_isAttached);
    const uint32_t guid = m_attachedTo;
    table.SetUnsigned("attached_to", &guid);
    table.PopTable();
}

void CanBeAttachedExtension::Load(LuaTable& table)
{
    if (!table.PushTable("CanBeAttached"))
        return;
    table.GetBool("is_attached", &m_isAttached);
    table.GetUnsigned("attached_to", &m_attachedTo);
    table.PopTable();
}

bool CanBeAttachedExtension::GetAttachedTo(uint32_t& guid) const
{
    guid = m_attachedTo;
    return m_isAttached;
}

void CanBeAttachedExtension::Detach()
{
    const Object* owner = GetOwner();
    if (m_attachedTo != 0 && owner)
    {
        // A holder that no longer exists gives null here, and then only this side is cleared.
        Object* previous = SimulationQuery::ObjectByID(static_cast<int>(m_attachedTo));
        if (auto* holder = previous ? previous->GetExtension<CanHaveThingsAttachedExtension>()
                                    : nullptr)
            holder->RemoveAttached(owner->GetID());
    }
    m_isAttached = false;
    m_attachedTo = 0;
}

bool CanBeAttachedExtension::AttachTo(CanHaveThingsAttachedExtension* holder)
{
    Object* owner = GetOwner();
    if (!owner)
        return false;
    Vector2F facing(1, 0);
    if (holder)
    {
        Object* holderObject = holder->GetOwner();
        // The refusals come before the first change, so the old attachment survives them.
        // Attaching again to the same holder is allowed and snaps the object back onto the shape.
        if (!holderObject || holderObject == owner ||
            (holder->HasAttached() && !holder->IsAttached(owner)))
            return false;
        // Detach reads m_attachedTo and then zeroes it, so it must run before the new GUID is
        // written.
        if (m_attachedTo != 0 && m_attachedTo != static_cast<uint32_t>(holderObject->GetID()))
            Detach();
        m_isAttached = true;
        m_attachedTo = static_cast<uint32_t>(holderObject->GetID());
        // Position and facing are both taken before the owner moves, because the holder may
        // compute them from the object's present position.
        const Vector2F position = holder->GetAttachPosition(*owner);
        facing = holder->GetAttachFacing(*owner);
        owner->ForcePosition(position);
        if (auto* physics = owner->GetExtension<PhysicsExtension>())
            physics->UpdateCollisionShape();
        // If the holder already lists this object, AddAttached refuses and the list keeps its
        // single entry.
        holder->AddAttached(owner->GetID());
    }
    else
        Detach();
    // After a detach the facing is still (1, 0), so a forced object turns back to that direction.
    if (m_forceFacing)
        owner->ForceFacing(facing);
    return true;
}
