// The area effects' view of the running level: each object with its body and its walking,
// flying and internal-force extensions.
#pragma once

#include "simulator/AreaForces.h"

#include <memory>
#include <vector>

class Object;
class ObjectManager;

// One object as the area effects see it; borrowed for the length of one effect.
class ObjectAreaBody : public AreaBody
{
public:
    explicit ObjectAreaBody(Object* object) : m_object(object) {}

    Object* GetObject() const override { return m_object; }
    uint32_t GetGuid() const override;
    uint32_t GetBlueprintHash() const override;
    bool IsVisible() const override;
    bool IsDead() const override;
    Vector2F GetPosition() const override;
    Vector2F GetVelocity() const override;
    Vector2F GetFacing() const override;
    bool IsBodyMovable() const override;
    void SetVelocity(const Vector2F& velocity) override;
    void ApplyForce(const Vector2F& force) override;
    void ForcePosition(const Vector2F& position) override;
    bool IsWalker() const override;
    int GetWalkerState() const override;
    void ResetWalking() override;
    void DelayLanding() override;
    void SetWalkerActive(bool active) override;
    bool IsFlyer() const override;
    unsigned GetFlyingState() const override;
    void SetFlyingState(unsigned state) override;
    int32_t GetLastReflector() const override;
    void SetLastReflector(int32_t guid) override;
    bool IsEdibleBy(uint32_t eaterHash) const override;
    bool HasInternalForce() const override;
    Fixed GetCounteractCoefficient() const override;

private:
    Object* m_object;
};

// The current list of the installed simulation view and a list of spawned objects, wrapped for
// the effects at every call; gravity, spawned objects and the blueprints whose drawing order the
// effects ask (null: every object draws at 0) come from the caller.
class ObjectAreaScene : public AreaScene
{
public:
    ObjectAreaScene(Vector2F gravity, const std::vector<Object*>& current,
                    const std::vector<Object*>& spawned, const ObjectManager* blueprints);

    const std::vector<AreaBody*>& GetCurrentList() override { return m_current; }
    const std::vector<AreaBody*>& GetSpawnedList() override { return m_spawned; }
    Vector2F GetGravity() const override { return m_gravity; }
    int GetDrawingOrder(uint32_t blueprintHash) const override;

private:
    std::vector<AreaBody*> Wrap(const std::vector<Object*>& objects);

    Vector2F m_gravity;
    const ObjectManager* m_blueprints;
    std::vector<std::unique_ptr<ObjectAreaBody>> m_bodies;
    std::vector<AreaBody*> m_current;
    std::vector<AreaBody*> m_spawned;
};
