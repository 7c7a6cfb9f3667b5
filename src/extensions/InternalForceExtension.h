// The internal-force extension: pushes a body against gravity by a fraction of it.
#pragma once

#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <memory>

// Every step adds -c x the applied gravity to the body's particles, so that floating and
// flying objects cancel gravity fully (c = 1), in part, or not at all (c = 0).
class InternalForceExtension final : public ObjectExtension<ET_InternalForce>
{
public:
    explicit InternalForceExtension(Object* owner) : ObjectExtension(owner) {}
    InternalForceExtension(const InternalForceExtension& other) = default;

    // "counteractGravityPercent": the coefficient c, used directly as the factor.
    void LoadParams(LuaTable& table) override;
    // Copies the coefficient; the clone's start coefficient is 0.
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    // dt is not used: the force goes into the accelerations the next integration consumes.
    void Update(Fixed dt) override;
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
    void Reset() override { m_held = m_startHeld; }
    void SaveStartState() override { m_startHeld = m_held; }

    Fixed GetCounteractCoefficient() const { return -m_held; }
    void SetCounteractCoefficient(Fixed coefficient) { m_held = -coefficient; }

private:
    Fixed m_startHeld;
    // The coefficient negated: the factor the gravity is multiplied by.
    Fixed m_held;
};
