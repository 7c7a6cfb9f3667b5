// Internal force: a counter-push of a fraction of the applied gravity.
#include "extensions/InternalForceExtension.h"

#include "extensions/SimulationView.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaTable.h"

void InternalForceExtension::LoadParams(LuaTable& table)
{
    // Read into a local first, because m_held stores the negated value and the setter does the
    // negating. Without the key the present coefficient stays.
    Fixed coefficient;
    if (table.GetFixed("counteractGravityPercent", &coefficient))
        SetCounteractCoefficient(coefficient);
}

std::unique_ptr<ObjectExtensionBase> InternalForceExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<InternalForceExtension>(*this);
    copy->m_startHeld = Fixed();
    copy->SetOwner(newOwner);
    return copy;
}

void InternalForceExtension::Update(Fixed dt)
{
    (void)dt;
    Object* owner = GetOwner();
    PhysicsWorld* world = owner ? owner->GetPhysicsWorld() : nullptr;
    if (!world)
        return;
    // m_held is already negative for a positive coefficient. With gravity (0, 10) and c = 0.5 the
    // force is (0, -5), which leaves half the gravity.
    const Vector2F force = SimulationQuery::AppliedGravity() * m_held;
    world->ApplyForce(owner->GetModel()->GetParticles(), force);
}
