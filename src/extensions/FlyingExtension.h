// The flying extension: flight in one of four screen directions at a set speed.
#pragma once

#include "math/Vector2F.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <cstdint>

// Flight directions, as scripts name them (FlyingExtension.FS_Up and so on).
enum FlyingState : uint32_t
{
    FS_Up = 0,
    FS_Down = 1,
    FS_Left = 2,
    FS_Right = 3,
    FS_Disabled = 4,
    FS_Count = 5,
};

// Holds the object's speed along its direction against gravity and drift with pushes of a
// fixed size, faces the way it moves and, with "flip_when_collide", turns to the axis it
// bounced along. While disabled the object falls like any body but still faces its motion.
// The owner's InternalForceExtension cancels gravity while it flies.
class FlyingExtension final : public ObjectExtension<ET_Flying>
{
public:
    explicit FlyingExtension(Object* owner) : ObjectExtension(owner) {}
    FlyingExtension(const FlyingExtension& other) = default;

    // "speed" (world units per step) and "flip_when_collide", each when present.
    void LoadParams(LuaTable& table) override;
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    void Update(Fixed dt) override;
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
    // Back to FS_Disabled without touching the body's velocity.
    void Reset() override { SetState(FS_Disabled); }

    uint32_t GetState() const { return m_state; }
    // Starts flight in a direction (or stops it with FS_Disabled): internal force on or off,
    // flip and facing for the direction, velocity along it at the current speed, world forces
    // applied afresh. A value beyond FS_Disabled counts as FS_Disabled.
    void SetState(uint32_t state);
    // Stores the state and its direction only (a value beyond FS_Right has no direction).
    void SetDirectionState(uint32_t state);
    // Faces the velocity (flipped when it points left); false for a zero velocity.
    bool FaceVelocity(const Vector2F& velocity);

    Fixed GetSpeed() const { return m_speed; }
    const Vector2F& GetDirection() const { return m_direction; }
    bool GetFlipWhenCollide() const { return m_flipWhenCollide; }
    // The GUID of the reflector that last turned this flyer (area forces); not saved.
    int GetLastReflector() const { return m_lastReflector; }
    void SetLastReflector(int guid) { m_lastReflector = guid; }

    // The unit direction of a state; (0, 0) beyond FS_Right.
    static Vector2F DirectionOf(uint32_t state);

private:
    void FlipOnCollision();
    void Move(Fixed dt);

    bool m_flipWhenCollide = false;
    Fixed m_speed;
    uint32_t m_state = FS_Disabled;
    Vector2F m_direction;
    int m_lastReflector = 0;
};
