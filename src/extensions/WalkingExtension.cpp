// The walking extension: parameters, states, motions, jumps and the script operations.
#include "extensions/WalkingExtension.h"

#include "animation/MotionModel.h"
#include "extensions/AltCollisionExtension.h"
#include "extensions/ExtensionConstants.h"
#include "extensions/ExtensionLinks.h"
#include "extensions/RollingExtension.h"
#include "extensions/SimulationView.h"
#include "fxengine/FXManager.h"
#include "fxengine/SpawnPolicies.h"
#include "math/FixedMath.h"
#include "object/Object.h"
#include "physics/MaskQueries.h"
#include "physics/Model.h"
#include "physics/PhysicsWorld.h"
#include "physics/PixelCollision.h"
#include "physics/Rotation.h"
#include "script/LuaTable.h"
#include "util/Log.h"

namespace
{
// Runs a walker's state machine. Update refreshes the alternative collision shape and the ground
// probe, notes where the body stands, then calls the handler of the current state; the handler may
// switch states, so Update looks at the state again afterwards. On the ground the handlers place
// the body themselves, while in the air the physics world moves it. Parameters and progress share
// the record m_live, which Reset overwrites with m_start. Jump and trip forces are summed in
// m_lastAppliedForce so that they can be taken back later.
const Colour DefaultDebrisColour(235, 235, 153, 255);
} // namespace

WalkingExtension::WalkingExtension(Object* owner)
    : ObjectExtension(owner), m_debrisColour(DefaultDebrisColour)
{
}

Vector2F WalkingExtension::GravityDirection()
{
    // The horizontal part of gravity is dropped: applied gravity (3, -9) gives (0, -1).
    return Vector2F(0, SimulationQuery::AppliedGravity().y.Sign());
}

void WalkingExtension::LoadParams(LuaTable& table)
{
    // Parameters go into the live record only; a Reset before SaveStartState would replace them
    // with the old start record.
    Record& r = m_live;
    table.GetFixed("walking_offset", &r.walkingOffset);
    table.GetFixed("trip_force_x", &r.tripForce.x);
    table.GetFixed("trip_force_y", &r.tripForce.y);
    table.GetFixed("jump_force_x", &r.jumpForce.x);
    table.GetFixed("jump_force_y", &r.jumpForce.y);
    table.GetFixed("speed", &r.speed);
    table.GetFixed("hit_speed_threshold", &r.hitSpeedThreshold);
    table.GetFixed("min_fall_time", &r.minFallTime);
    table.GetBool("doesJump", &r.doesJump);
    table.GetBool("turnsAround", &r.turnsAround);
    table.GetBool("useRotation", &r.useRotation);
    table.GetBool("isHit", &r.isHit);
    table.GetBool("autoWalks", &r.autoWalks);
    Fixed degrees;
    // Scripts give degrees, the slope tests compare radians: 45 becomes about 0.785. Without the
    // key the old limit stays.
    if (table.GetFixed("max_degrees", &degrees))
        r.maxSlope = degrees * extconst::RadiansPerDegree;
    table.GetFixed("edge_snap", &r.edgeSnap);
    table.GetString("alt_standing_motion", &r.altStandingMotion);
    table.GetString("alt_falling_collision_anim", &r.altFallingCollisionAnim);
    table.GetString("alt_walking_collision_anim", &r.altWalkingCollisionAnim);
    table.GetInt("jumping_delay", &r.jumpingDelay);
    table.GetInt("turn_around_threshold", &r.turnAroundThreshold);
}

std::unique_ptr<ObjectExtensionBase> WalkingExtension::Clone(Object* newOwner) const
{
    // The copy takes both records and the step vectors along, so a clone of a walker in motion
    // starts in the same state; only the owner is replaced.
    auto copy = std::make_unique<WalkingExtension>(*this);
    copy->SetOwner(newOwner);
    return copy;
}

void WalkingExtension::Reset()
{
    m_live = m_start;
    // The start record is a copy of a live one and may carry a running fall time or a delayed
    // landing, so both are cleared after the copy.
    m_live.fallTime = Fixed();
    m_live.delayLanding = false;
    m_positionBeforeStep = Vector2F();
    m_facingBeforeStep = Vector2F();
    m_lastAppliedForce = Vector2F();
    m_stepStart = Vector2F();
    m_debrisColour = DefaultDebrisColour;
    if (SimulationQuery::IsStoryHub())
    {
        // Theme colours apply to story hubs only; theme 0 or an unlisted number keeps the default
        // set above.
        switch (SimulationQuery::Theme())
        {
        case 1:
            m_debrisColour = Colour(179, 122, 0, 255);
            break;
        case 2:
            m_debrisColour = Colour(133, 5, 61, 255);
            break;
        case 3:
            m_debrisColour = Colour(107, 138, 173, 255);
            break;
        case 4:
            m_debrisColour = Colour(219, 112, 66, 255);
            break;
        default:
            break;
        }
    }
}

// ---- support operations ----

Vector2F WalkingExtension::GetFootPosition() const
{
    const Object& owner = *GetOwner();
    return owner.GetPosition() + owner.GetRawFacing().PerpDot() * m_live.walkingOffset;
}

Vector2F WalkingExtension::GetCentreForFoot(const Vector2F& foot, const Vector2F& facing) const
{
    // Inverse of GetFootPosition for a facing the body need not have yet; nothing is moved.
    return foot - facing.PerpDot() * m_live.walkingOffset;
}

void WalkingExtension::PlaceFootAt(const Vector2F& foot)
{
    Object& owner = *GetOwner();
    // Uses the facing stored at this moment, so a caller that also turns the body must set the
    // facing first, or the feet end up beside the point.
    owner.ForcePosition(foot - owner.GetRawFacing().PerpDot() * m_live.walkingOffset);
}

Vector2F WalkingExtension::ToWorldForce(const Vector2F& force) const
{
    const Vector2F g = GravityDirection();
    // Forces are written for an unflipped walker under gravity (0, 1). Flipping mirrors x first,
    // so (3, -5) becomes (-3, -5); the rotation then carries the result over to the actual gravity
    // direction and changes nothing when that is (0, 1).
    const Vector2F local(GetOwner()->GetFlipped() ? -force.x : force.x, force.y);
    return physics::RotateByAngleBetween(Vector2F(0, 1), g.x, g.y, local);
}

void WalkingExtension::ApplyTripForce()
{
    Object& owner = *GetOwner();
    const Vector2F force = ToWorldForce(m_live.tripForce);
    if (PhysicsWorld* world = owner.GetPhysicsWorld())
        world->ApplyForce(owner.GetModel()->GetParticles(), force);
    m_lastAppliedForce += force;
    ExtensionLinks::PlayTripSound(owner);
}

// Switches the state only. Motions, physics and the jump fields are left to the caller. Leaving
// the falling state turns spin back on, so code that wants spin off, as a knock does, must say so
// after this call.
void WalkingExtension::SetState(int state)
{
    Model& body = *GetOwner()->GetModel();
    // The exit action runs even when the state stays: a walker set to walking again stops.
    if (m_live.state == WES_Walking)
        body.SetVelocity(Vector2F());
    else if (m_live.state == WES_Falling)
        body.SetSpinEnabled(true);
    if (state == m_live.state)
        return;
    m_live.state = state;
    UpdateAltCollision();
}

void WalkingExtension::ResetWalking()
{
    Object& owner = *GetOwner();
    SetState(WES_Falling);
    owner.GetModel()->EnablePhysics();
    // With the alternative standing motion switched on, the current motions keep playing through
    // the reset.
    if (!m_live.altStandingOn)
        if (Anim::MotionModel* model = owner.GetMotionModel())
            model->ClearMotions();
    // Restarting the fall time makes the walker wait out minFallTime again before it may land.
    m_live.fallTime = Fixed();
    m_live.delayLanding = false;
    m_live.jumpBegun = false;
    m_live.jumpLanded = false;
    m_live.jumpDelayCounter = 0;
}

void WalkingExtension::UpdateAltCollision()
{
    auto* alt = GetOwner()->GetExtension<AltCollisionExtension>();
    const Record& r = m_live;
    // A walker that names no alternative shape returns before any clearing, so a shape set on the
    // extension by other code is left alone.
    if (!alt || (r.altFallingCollisionAnim.empty() && r.altWalkingCollisionAnim.empty()))
        return;
    switch (r.state)
    {
    case WES_Falling:
        if (!r.altFallingCollisionAnim.empty())
            alt->SetAltCollision(r.altFallingCollisionAnim.c_str());
        else
            alt->ClearAltCollision();
        break;
    case WES_Walking:
        // An eating walker goes back to its normal shape even when a walking shape is named.
        if (r.altWalkingCollisionAnim.empty() || ExtensionLinks::IsEating(*GetOwner(), -1))
            alt->ClearAltCollision();
        else
            alt->SetAltCollision(r.altWalkingCollisionAnim.c_str());
        break;
    // Rising and jumping borrow the walking shape, but without the eating test.
    case WES_Rise:
    case WES_Jumping:
        if (!r.altWalkingCollisionAnim.empty())
            alt->SetAltCollision(r.altWalkingCollisionAnim.c_str());
        else
            alt->ClearAltCollision();
        break;
    default:
        alt->ClearAltCollision();
        break;
    }
}

void WalkingExtension::UpdateGroundProbe()
{
    const Object& owner = *GetOwner();
    const Vector2F facing = owner.GetRawFacing();
    Vector2F start = owner.GetPosition();
    // A rolling body is probed from its shifted centre, not from the object's position.
    if (const auto* rolling = owner.GetExtension<RollingExtension>())
        start += facing * rolling->GetCentreOffset();
    // A probe of zero length is the answer when there is no gravity or the feet point against it.
    Vector2F end = start;
    const Vector2F gravity = SimulationQuery::AppliedGravity();
    if (gravity != Vector2F())
    {
        // On the ground, or with useRotation, the probe runs out through the feet. It is kept only
        // if its y has the same sign as gravity's, so an upside-down walker finds no ground above
        // itself.
        if (m_live.useRotation || m_live.state != WES_Falling)
        {
            const Vector2F d = facing.PerpDot();
            if (d != Vector2F() && d.y.IsNegative() == gravity.y.IsNegative())
                end = start + d * (m_live.walkingOffset * extconst::ProbeReach);
        }
        else
        {
            // A falling walker without useRotation probes straight along vertical gravity,
            // whatever its tilt. The length is again walkingOffset times ProbeReach.
            const int s = gravity.y.IsNegative() ? -1 : 1;
            end = start + Vector2F(Fixed(), m_live.walkingOffset * extconst::ProbeReach * s);
        }
    }
    m_live.probeStart = start;
    m_live.probeEnd = end;
}

void WalkingExtension::SpawnDebris()
{
    for (const Object* platform : SimulationQuery::CustomPlatforms())
    {
        const PixelCollision& shape = platform->GetModel()->GetCollision();
        // The test uses the bounds of the platform's mask, not its bits, so a probe ending in an
        // empty corner of the box also suppresses the debris.
        if (shape.GetMask() && PointInMaskBounds(*shape.GetMask(), shape.position, m_live.probeEnd))
            return;
    }
    FXManager* effects = SimulationQuery::Effects();
    if (!effects)
        return;
    Object& owner = *GetOwner();
    const Vector2 at = GetFootPosition().ToFloats();
    // Debris is decoration: a missing or broken effect file is logged and the walk goes on.
    FXHandle handle = effects->TrySpawnEffect("platform/platform_debris", nullptr, &at);
    handle.SetFlipped(owner.GetFlipped());
    // Under upward gravity the effect is turned about to match the walker's ground.
    if (SimulationQuery::AppliedGravity().y.IsNegative())
        handle.SetEffectFacing(Vector2(-1.0f, 0.0f));
    if (auto* policy = handle.GetSpawnPolicy<StaticSpawnPolicy>())
        policy->SetParticleModulate(m_debrisColour);
}

// ---- script operations ----

void WalkingExtension::StartWalking()
{
    if (m_live.state != WES_Standing)
    {
        Warning("StartWalking called while not standing! Ignoring...");
        return;
    }
    if (Anim::MotionModel* model = GetOwner()->GetMotionModel())
    {
        model->ClearMotions();
        model->PushMotion("walking", true, false);
    }
    SetState(WES_Walking);
}

void WalkingExtension::StopWalking()
{
    if (m_live.state != WES_Walking)
    {
        Warning("StopWalking called while not walking! Ignoring...");
        return;
    }
    // No standing motion is pushed here; the next UpdateStanding sees that the current motion
    // differs from the wanted one and starts it.
    if (Anim::MotionModel* model = GetOwner()->GetMotionModel())
        model->ClearMotions();
    SetState(WES_Standing);
}

void WalkingExtension::SetActive(bool on)
{
    // Deactivating twice must not reset again, since that would clear the motions and re-enable
    // physics.
    if (!on && m_live.state == WES_Inactive)
        return;
    // Deactivation also passes through the reset, so an inactive walker is left with physics on
    // and is moved by the physics world.
    ResetWalking();
    if (!on)
        SetState(WES_Inactive);
}

void WalkingExtension::CancelPreviousForces()
{
    // Forces of (1, -2) and (3, -4) since the last clear are answered with one of (-4, 6). The sum
    // is then zeroed, so a second call does not push the body backwards.
    if (PhysicsWorld* world = GetOwner()->GetPhysicsWorld())
        world->ApplyForce(GetOwner()->GetModel()->GetParticles(), -m_lastAppliedForce);
    m_lastAppliedForce = Vector2F();
}

void WalkingExtension::TakeOverFrom(const WalkingExtension& other)
{
    // Starts from falling with physics on; unless the other one is walking, this is the state the
    // new hero keeps.
    ResetWalking();
    if (other.m_live.state == WES_Walking)
    {
        // A turn-about jump puts the walker back at these values, so they must come along with the
        // walking state.
        m_positionBeforeStep = other.m_positionBeforeStep;
        m_facingBeforeStep = other.m_facingBeforeStep;
        Object& owner = *GetOwner();
        owner.GetModel()->DisablePhysics();
        // The feet are matched, not the centres, because the two heroes may have different walking
        // offsets.
        PlaceFootAt(other.GetFootPosition());
        if (Anim::MotionModel* model = owner.GetMotionModel())
        {
            model->ClearMotions();
            model->PushMotion("walking", true, false);
        }
        SetState(WES_Walking);
    }
    m_lastAppliedForce = other.m_lastAppliedForce;
    // SetState refreshes the shape only when the state changes, and the reset may have found the
    // walker falling already.
    UpdateAltCollision();
}

// ---- the update ----

void WalkingExtension::Update(Fixed dt)
{
    Object& owner = *GetOwner();
    UpdateAltCollision();
    UpdateGroundProbe();
    // Taken before any handler moves the body: UpdateWalking holds an eating walker here, and the
    // velocity below is measured from here.
    m_stepStart = owner.GetPosition();
    switch (m_live.state)
    {
    case WES_Walking:
        UpdateWalking();
        break;
    case WES_Rise:
        UpdateRise();
        break;
    case WES_Falling:
        UpdateFalling(dt);
        break;
    case WES_Jumping:
        UpdateJumping(dt);
        break;
    case WES_Standing:
        UpdateStanding();
        break;
    case WES_Rolling:
        if (auto* rolling = owner.GetExtension<RollingExtension>())
            rolling->TryRoll();
        break;
    default:
        break;
    }
    // Any handler that left walking breaks the run of walked updates, which decides between a jump
    // and a trip at the next edge.
    if (m_live.state != WES_Walking)
        m_live.walkedLastUpdate = false;
    else if (m_live.walkedLastUpdate)
    {
        // Collisions see the walker move at its speed along its step.
        const Vector2F delta = owner.GetPosition() - m_stepStart;
        const Fixed lengthSqr = delta.Dot(delta);
        // The step gives the direction and the speed the length: a step of (3, 4) at speed 2 is
        // scaled by 2/5 to (1.2, 1.6). The test for zero avoids dividing by it.
        if (lengthSqr.IsNonZero())
            owner.GetModel()->SetVelocity(delta * (m_live.speed / fixed_math::sqrt(lengthSqr)));
    }
    m_live.delayLanding = false;
}

void WalkingExtension::UpdateWalking()
{
    // The order matters: a knock ends the update before anything else, and the slope and obstacle
    // tests look at the ground before WalkStep moves the feet.
    if (CheckHit())
        return;
    if (ExtensionLinks::IsEating(*GetOwner(), 0))
    {
        GetOwner()->ForcePosition(m_stepStart);
        return;
    }
    if (CheckGround())
        return;
    CheckBlocked();
    if (WalkStep())
        return;
    // CheckGround or CheckBlocked may have switched to standing without ending the update; Update
    // then clears this flag again.
    m_live.walkedLastUpdate = true;
}

void WalkingExtension::UpdateRise()
{
    if (CheckHit())
        return;
    Anim::MotionModel* model = GetOwner()->GetMotionModel();
    if (!model)
        return;
    // The first update of the state starts the motion, later ones wait for its end. Building a
    // string compares the text, not the pointers.
    if (std::string(model->GetCurrentMotionName()) != "rise")
        model->PushMotion("rise", false, true);
    else if (model->HasAnimationFinished())
    {
        model->PopMotion();
        model->PushMotion("walking", true, false);
        SetState(WES_Walking);
    }
}

void WalkingExtension::UpdateStanding()
{
    if (CheckHit())
        return;
    const PixelCollision* level = SimulationQuery::LevelCollision();
    // Ground means the single mask bit under the feet, so terrain that vanishes there sends the
    // walker falling.
    if (!level || !level->GetMask() ||
        !MaskBitAtPoint(*level->GetMask(), level->position, GetFootPosition()))
    {
        ResetWalking();
        return;
    }
    Anim::MotionModel* model = GetOwner()->GetMotionModel();
    if (!model)
        return;
    const bool alternate = m_live.altStandingOn;
    // The two branches yield a temporary string, which the reference keeps alive to the end of the
    // function.
    const std::string& wanted = alternate ? m_live.altStandingMotion : std::string("standing");
    // Changing motions only on a difference keeps the playing one from restarting at every update.
    if (wanted != model->GetCurrentMotionName())
    {
        model->ClearMotions();
        model->PushMotion(wanted.c_str(), false, alternate);
    }
}

void WalkingExtension::UpdateFalling(Fixed dt)
{
    // Time counts even while the landing is delayed. With a minimum of 0.5 and dt of 0.25, the
    // second update reaches 0.5 and still waits; the third may land.
    m_live.fallTime += dt;
    if (m_live.delayLanding || m_live.fallTime <= m_live.minFallTime)
        return;
    const Anim::MotionModel* model = GetOwner()->GetMotionModel();
    // While the knock motion plays, the walker neither lands nor gets its spin back.
    if (model && std::string(model->GetCurrentMotionName()) == "knock")
        return;
    GetOwner()->GetModel()->SetSpinEnabled(true);
    // The wider search runs only for a body that has stopped moving and found no landing below it.
    if (!TryLand() && GetOwner()->GetModel()->IsAtRest())
        LandFromRest();
}

void WalkingExtension::UpdateJumping(Fixed dt)
{
    if (CheckHit())
        return;
    Object& owner = *GetOwner();
    Anim::MotionModel* model = owner.GetMotionModel();
    Record& r = m_live;
    // Three phases follow from the two flags: neither set starts the jump, jumpBegun waits for the
    // take-off motion, jumpLanded counts down to the impulse.
    if (!r.jumpBegun && !r.jumpLanded)
    {
        if (r.turnsAround)
            SpawnDebris();
        if (model)
        {
            model->ClearMotions();
            model->PushMotion("jump_begin", false, true);
        }
        r.jumpBegun = true;
        return;
    }
    if (r.jumpBegun && !r.jumpLanded)
    {
        // Without a motion model there is nothing to wait for, and the phase ends on the next
        // update.
        if (model && !model->HasAnimationFinished())
            return;
        if (r.turnsAround)
        {
            if (model)
            {
                model->ClearMotions();
                model->PushMotion("walking", true, false);
                model->PushMotion("switch", false, false);
            }
            SetState(WES_Walking);
            r.jumpBegun = false;
            r.jumpLanded = false;
            // The turn-about never leaves the ground: the walker is flipped and set back to its
            // place before the last step, away from the edge.
            owner.SetFlipped(!owner.GetFlipped());
            owner.ForceFacing(m_facingBeforeStep);
            owner.ForcePosition(m_positionBeforeStep);
        }
        else
        {
            SpawnDebris();
            if (model)
            {
                model->ClearMotions();
                model->PushMotion("jump_end", false, false);
            }
            r.jumpBegun = false;
            r.jumpLanded = true;
        }
        return;
    }
    const Vector2F jump = ToWorldForce(r.jumpForce);
    if (r.jumpDelayCounter > 0)
    {
        // With a delay of 2, two updates nudge the body by jump x dt x dt while physics is off;
        // the third switches physics on, nudges once more and applies the force. A force of 100 at
        // dt 0.1 moves it 1 unit per nudge.
        --r.jumpDelayCounter;
        owner.ForcePosition(owner.GetPosition() + jump * dt * dt);
        return;
    }
    if (r.jumpDelayCounter < 0)
        return;
    owner.GetModel()->EnablePhysics();
    owner.ForcePosition(owner.GetPosition() + jump * dt * dt);
    if (PhysicsWorld* world = owner.GetPhysicsWorld())
        world->ApplyForce(owner.GetModel()->GetParticles(), jump);
    m_lastAppliedForce += jump;
    SetState(WES_Falling);
    r.jumpLanded = false;
}
