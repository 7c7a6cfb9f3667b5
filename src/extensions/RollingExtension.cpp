// Rolling: the roll step along the terrain and the launch out of it.
#include "extensions/RollingExtension.h"

#include "extensions/ExtensionConstants.h"
#include "extensions/SimulationView.h"
#include "extensions/WalkingExtension.h"
#include "math/FixedMath.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "physics/PhysicsConstants.h"
#include "physics/PhysicsWorld.h"
#include "physics/PixelCollision.h"
#include "script/LuaTable.h"

namespace
{
// Rolls the owner along the terrain and pushes it off against gravity when a roll step fails.
// TryRoll finds the ground under the walker's foot, derives a direction from it, checks the
// limits, then places the body and sets its speed. Its failures go through Launch, which starts a
// push out of a roll and otherwise only re-arms one. Update applies the remaining push frame by
// frame from the launch fields in m_live. Velocities here are the shape's movement since its
// previous position.
Vector2F ShapeVelocity(const Model& body)
{
    const PixelCollision& shape = body.GetCollision();
    return shape.position - shape.previousPosition;
}

void Push(Object& owner, const Vector2F& force)
{
    if (PhysicsWorld* world = owner.GetPhysicsWorld())
        world->ApplyForce(owner.GetModel()->GetParticles(), force);
}
} // namespace

void RollingExtension::LoadParams(LuaTable& table)
{
    Block& b = m_live;
    table.GetFixed("front_rolling_offset", &b.frontOffset);
    table.GetFixed("back_rolling_offset", &b.backOffset);
    b.centreOffset = (b.frontOffset + b.backOffset) * physics::Half;
    Fixed decay;
    // The sign is flipped: -0.9 keeps 0.9 of the speed per roll step, a positive value becomes 0,
    // and an absent key leaves the factor unchanged.
    if (table.GetFixed("rolling_speed_decay", &decay))
        b.speedDecay = fixed_math::min(fixed_math::max(-decay, Fixed()), Fixed(1));
    table.GetInt("max_launch_frames", &b.maxLaunchFrames);
    table.GetInt("max_launch_hold_frames", &b.maxLaunchHolds);
}

std::unique_ptr<ObjectExtensionBase> RollingExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<RollingExtension>(*this);
    copy->SetOwner(newOwner);
    return copy;
}

bool RollingExtension::IsRolling() const
{
    const Object* owner = GetOwner();
    const auto* walker = owner ? owner->GetExtension<WalkingExtension>() : nullptr;
    return walker && walker->GetState() == WES_Rolling;
}

void RollingExtension::Update(Fixed dt)
{
    (void)dt;
    Object* owner = GetOwner();
    // During a roll the roll counter and the launch frames stand still.
    if (!owner || IsRolling())
        return;
    // Undoes the spin lock a roll step sets.
    owner->GetModel()->SetSpinEnabled(true);
    Block& b = m_live;
    if (b.rollCounter > 0)
        --b.rollCounter;
    if (b.launchFramesLeft <= 0)
        return;
    Fixed factor(1);
    // With 5 launch frames and no re-arming the factors run 1, 0.8, 0.6, 0.4, 0.2.
    if (b.launchFramesLeft < b.maxLaunchFrames)
    {
        factor = Fixed(b.launchFramesLeft) / Fixed(b.maxLaunchFrames);
        // Once the fade has begun the holds count as spent, so re-arming works only if Launch is
        // called again after each full-strength push.
        b.launchHolds = b.maxLaunchHolds;
    }
    const Vector2F g = SimulationQuery::AppliedGravity();
    // Only the part of counter-gravity along the launch direction is applied; the direction's sign
    // cancels out.
    Push(*owner, b.launchDirection * b.launchDirection.Dot(-g) * factor);
    --b.launchFramesLeft;
}

void RollingExtension::Launch()
{
    Object* owner = GetOwner();
    if (!owner)
        return;
    Block& b = m_live;
    if (!IsRolling())
    {
        if (b.launchHolds < b.maxLaunchHolds)
        {
            b.launchFramesLeft = b.maxLaunchFrames;
            ++b.launchHolds;
        }
        return;
    }
    Model& body = *owner->GetModel();
    // Read before PlaceAt, as it depends on the shape's positions.
    const Vector2F v = ShapeVelocity(body);
    if (auto* walker = owner->GetExtension<WalkingExtension>())
        walker->ResetWalking();
    const Vector2F facing = owner->GetRawFacing();
    owner->ForceFacing(facing);
    body.PlaceAt(owner->GetPosition());
    // Movement across the facing is dropped: (3, 1) with facing (1, 0) becomes (3, 0).
    body.SetVelocity(facing * v.Dot(facing));
    --b.rollCounter;
    b.launchFramesLeft = b.maxLaunchFrames;
    b.launchHolds = 0;
    b.launchDirection = Vector2F(-facing.y, facing.x);
    const Vector2F g = SimulationQuery::AppliedGravity();
    // The first push is immediate and uses up none of the frames left for Update.
    Push(*owner, b.launchDirection * b.launchDirection.Dot(-g));
}

bool RollingExtension::TryRoll()
{
    Object* owner = GetOwner();
    auto* walker = owner ? owner->GetExtension<WalkingExtension>() : nullptr;
    const PixelCollision* terrain = SimulationQuery::LevelCollision();
    if (!walker || !terrain)
    {
        Launch();
        return false;
    }
    const auto fail = [this]
    {
        Launch();
        return false;
    };
    Block& b = m_live;
    const WalkingExtension::Record& w = walker->GetRecord();
    Vector2F hit;
    // Only whether the ray meets terrain counts; the hit point is not used.
    if (!terrain->CastRay(w.probeStart, w.probeEnd, hit, true))
        return fail();

    const Vector2F facing = owner->GetRawFacing();
    Vector2F foot = walker->GetFootPosition();
    Vector2F front = foot + facing * b.frontOffset;
    if (!terrain->FindFreePosition(front))
        return fail();
    // Equal offsets give a single point, which has no line to take a direction from, so the
    // surface tangent serves instead.
    const bool twoPoints = b.frontOffset != b.backOffset;
    Vector2F back = twoPoints ? foot + facing * b.backOffset : front;
    if (back != front && !terrain->FindFreePosition(back))
        return fail();

    const Fixed gy = SimulationQuery::AppliedGravity().y;
    const Vector2F u(0, gy.Sign());
    // Gravity with positive y gives h = (1, 0), negative y gives (-1, 0); slopes are measured from
    // it.
    const Vector2F h(u.y, -u.x);
    const Fixed maxSlope = walker->GetMaxSlope();
    Vector2F p;
    if (!twoPoints)
        terrain->GetSurfaceTangent(foot, u, p, extconst::RollTangentProbes);
    else
    {
        Vector2F frontTangent, backTangent;
        terrain->GetSurfaceTangent(front, u, frontTangent, extconst::RollTangentProbes);
        terrain->GetSurfaceTangent(back, u, backTangent, extconst::RollTangentProbes);
        // Each end is tested by itself, as a steep spot under one probe could be hidden by a
        // gentle line between the two.
        if (fixed_math::acos(frontTangent.Dot(h)) > maxSlope ||
            fixed_math::acos(backTangent.Dot(h)) > maxSlope)
            return fail();
        p = front - back;
        p.Normalize();
        // With facing (1, 0) and offsets 8 and -4, points (108, 48) and (96, 50) give feet (100,
        // 48) and (100, 50), so the foot becomes (100, 49).
        foot = ((front - facing * b.frontOffset) + (back - facing * b.backOffset)) * physics::Half;
    }

    Model& body = *owner->GetModel();
    const Vector2F v = ShapeVelocity(body);
    const Vector2F across(-p.y, p.x);
    if (fixed_math::acos(h.Dot(p)) > maxSlope ||
        fixed_math::acos(p.Dot(facing)) > extconst::RollFacingLimit ||
        across.Dot(v) < extconst::RollBackSlip)
        return fail();

    Fixed speed;
    const Fixed length = v.Length();
    // A body at rest skips this, which also avoids dividing by zero.
    if (length.IsNonZero())
    {
        speed = p.Dot(v) * b.speedDecay;
        // A share from 0 to 1: for p = (1, 0) and v = (3, 4) it is 0.8. Slow rolling that is
        // mostly sideways movement is stopped.
        const Fixed sideways = fixed_math::abs(across.Dot(v / length));
        if (fixed_math::abs(speed) < extconst::RollSideSpeedFactor * sideways)
            speed = Fixed();
    }
    const Vector2F centre = walker->GetCentreForFoot(foot, p);
    // A nearly still body goes back to its last anchor, which is not renewed here, so tiny shifts
    // cannot add up to a creep.
    if (b.rollCounter > 0 && fixed_math::abs(speed) < extconst::RollPinSpeed &&
        fixed_math::abs(p.Dot(centre - b.rollAnchor)) < extconst::RollPinDistance)
        body.PlaceAt(b.rollAnchor);
    else
    {
        owner->ForceFacing(p);
        body.PlaceAt(centre);
        body.SetSpinEnabled(false);
        b.rollAnchor = centre;
    }
    // Renewed by both branches, so the anchor stays usable for a few updates after a roll ends.
    b.rollCounter = extconst::RollCounterStart;
    body.SetVelocity(p * speed);
    // Done after the body is placed, since TryRoll casts its ray along the walker's recorded
    // probe.
    walker->UpdateGroundProbe();
    return true;
}
