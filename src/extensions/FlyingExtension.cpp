// Flight: direction states, facing the motion, bounces and the correcting pushes.
#include "extensions/FlyingExtension.h"

#include "extensions/ExtensionConstants.h"
#include "extensions/InternalForceExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/SimulationView.h"
#include "math/FixedMath.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaTable.h"

void FlyingExtension::LoadParams(LuaTable& table)
{
    table.GetFixed("speed", &m_speed);
    table.GetBool("flip_when_collide", &m_flipWhenCollide);
}

// The copy constructor brings over speed, direction, state and the flip option, and also the
// source's owner, which SetOwner then replaces. The last reflector is cleared because the clone
// has not met one.
std::unique_ptr<ObjectExtensionBase> FlyingExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<FlyingExtension>(*this);
    copy->m_lastReflector = 0;
    copy->SetOwner(newOwner);
    return copy;
}

// The y axis points down the screen, so up is (0, -1).
Vector2F FlyingExtension::DirectionOf(uint32_t state)
{
    switch (state)
    {
    case FS_Up:
        return Vector2F(0, -1);
    case FS_Down:
        return Vector2F(0, 1);
    case FS_Left:
        return Vector2F(-1, 0);
    case FS_Right:
        return Vector2F(1, 0);
    default:
        return Vector2F();
    }
}

// Leaves velocity, flip and gravity alone. FlipOnCollision relies on this: it picks a new
// direction here and lets Move push the body towards it.
void FlyingExtension::SetDirectionState(uint32_t state)
{
    m_state = state;
    m_direction = DirectionOf(state);
}

void FlyingExtension::SetState(uint32_t state)
{
    // Any value beyond the last state would cancel gravity and hold the object still.
    if (state > FS_Disabled)
        state = FS_Disabled;
    Object* owner = GetOwner();
    auto* internalForce = owner ? owner->GetExtension<InternalForceExtension>() : nullptr;
    // A coefficient of 1 cancels the applied gravity while flying, and 0 lets the body fall again
    // when flight is disabled.
    if (internalForce)
        internalForce->SetCounteractCoefficient(state == FS_Disabled ? Fixed() : Fixed(1));
    const Vector2F velocity = owner ? owner->GetVelocity() : Vector2F();
    // A moving body keeps its current speed and a resting one starts at m_speed. For example,
    // velocity (3, 4) has length 5, so FS_Left turns it into (-5, 0).
    const Fixed speed = velocity == Vector2F() ? m_speed : velocity.Length();
    SetDirectionState(state);
    if (state == FS_Disabled || !owner)
        return;
    // Flight straight up or down says nothing about left or right, so the flip stays as it was.
    if (m_direction.y == Fixed())
        owner->SetFlipped(m_direction.x.IsNegative());
    // A flipped object stores the opposite facing. Flying left gives direction (-1, 0), flipped,
    // and a stored facing of (1, 0), so the picture is mirrored and not turned upside down.
    owner->SetFacing(owner->GetFlipped() ? -m_direction : m_direction);
    Model& body = *owner->GetModel();
    body.SetVelocity(m_direction * speed);
    if (PhysicsWorld* world = owner->GetPhysicsWorld())
    {
        // Forces gathered before the change of state are dropped and the world's own are applied
        // again, so the next integration starts from the new state.
        world->ClearForces(body.GetParticles());
        world->ApplyForcesTo(body.GetParticles());
    }
    // This must come after ClearForces, which would wipe the counter-push again. The zero step
    // does no harm because InternalForceExtension::Update ignores dt.
    if (internalForce && SimulationQuery::IsPendingAddition(owner))
        internalForce->Update(Fixed());
}

bool FlyingExtension::FaceVelocity(const Vector2F& velocity)
{
    Object* owner = GetOwner();
    if (!owner || velocity == Vector2F())
        return false;
    // A purely vertical velocity keeps the present flip.
    if (velocity.x.IsNonZero())
        owner->SetFlipped(velocity.x.IsNegative());
    // The zero velocity was turned away above, so the length is not a zero divisor for a moving
    // body.
    const Vector2F unit = velocity / velocity.Length();
    owner->SetFacing(owner->GetFlipped() ? -unit : unit);
    return true;
}

void FlyingExtension::Update(Fixed dt)
{
    Object* owner = GetOwner();
    if (!owner)
        return;
    if (m_state == FS_Disabled)
    {
        const Vector2F velocity = owner->GetVelocity();
        // The velocity read before the turn is written back after it, so that facing the motion
        // does not change the motion. Move does the same.
        if (FaceVelocity(velocity))
            owner->GetModel()->SetVelocity(velocity);
        return;
    }
    // Runs before Move, so the pushes of this same step already aim along the new direction.
    if (m_flipWhenCollide)
        FlipOnCollision();
    Move(dt);
}

void FlyingExtension::FlipOnCollision()
{
    Object* owner = GetOwner();
    const auto* physics = owner->GetExtension<PhysicsExtension>();
    const Vector2F v = owner->GetVelocity();
    if (!physics || physics->GetStepCollisionReports().empty() || v == Vector2F())
        return;
    // The larger component decides the axis and its sign the direction: after a bounce with
    // velocity (3, -5), |y| wins and the state becomes FS_Up.
    const Fixed ax = fixed_math::abs(v.x), ay = fixed_math::abs(v.y);
    const auto byX = [&] { return v.x.IsNegative() ? FS_Left : FS_Right; };
    const auto byY = [&] { return v.y.IsNegative() ? FS_Up : FS_Down; };
    uint32_t state;
    // With equal components the flyer stays on the axis it was already using, and just the sign
    // can change.
    if (ax > ay)
        state = byX();
    else if (ax < ay)
        state = byY();
    else
        state = (m_state == FS_Up || m_state == FS_Down) ? byY() : byX();
    SetDirectionState(state);
}

// Splits the velocity into a part along the direction and a part across it, and corrects each with
// a push of fixed size. Once neither part needs a push, the velocity is set to the exact target.
void FlyingExtension::Move(Fixed dt)
{
    Object* owner = GetOwner();
    Model& body = *owner->GetModel();
    const Vector2F v = owner->GetVelocity();
    FaceVelocity(v);
    const Fixed along = v.Dot(m_direction);
    // What one push changes in a step, in the units of the velocity, which is measured per step.
    // With dt = 1/60 it is 600 / 3600, or 1/6 of a unit.
    const Fixed a = extconst::FlightPush * dt * dt;
    Vector2F forward;
    if (along != m_speed)
    {
        // A push is given if it does not reach or pass the wanted speed. With speed 5 and a = 1/6,
        // a flyer at 4.5 is pushed forward, while one at 4.9 is left for the exact setting below.
        if (along + a < m_speed)
            forward = m_direction * extconst::FlightPush;
        else if (along - a > m_speed)
            forward = m_direction * (-extconst::FlightPush);
    }
    // The direction turned by a quarter: for flight to the right, (1, 0), this is (0, 1). Its
    // wanted speed is zero, so the test below works against drift as the one above works against
    // m_speed.
    const Vector2F across(-m_direction.y, m_direction.x);
    const Fixed side = v.Dot(across);
    Vector2F sideways;
    if (side.IsNonZero())
    {
        if (side + a < Fixed())
            sideways = across * extconst::FlightPush;
        else if (side - a > Fixed())
            sideways = across * (-extconst::FlightPush);
    }
    // The two pushes are at right angles, so they can be equal just when both are zero. Setting
    // the velocity then stops the flyer from swinging around its target speed.
    if (sideways == forward)
    {
        body.SetVelocity(m_direction * m_speed);
        return;
    }
    body.SetVelocity(v);
    if (PhysicsWorld* world = owner->GetPhysicsWorld())
        world->ApplyForce(body.GetParticles(), forward + sideways);
}
