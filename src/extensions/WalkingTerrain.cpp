// The walker's terrain following: knocks, the blocked test, the walking step, slope and corner
// handling and the landing test. The order of every Fixed operation is part of the replays.
#include "animation/MotionModel.h"
#include "extensions/CollisionRules.h"
#include "extensions/ExtensionConstants.h"
#include "extensions/ExtensionLinks.h"
#include "extensions/FlyingExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/RollingExtension.h"
#include "extensions/SimulationView.h"
#include "extensions/WalkingExtension.h"
#include "math/FixedMath.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "physics/Rotation.h"
#include "util/Log.h"

#include <algorithm>

namespace
{
// Keeps a walker's feet on the level mask and decides when they leave it or return to it. In a
// walking update CheckHit looks for knocks, CheckGround hands slopes that are too steep to
// FollowCorner, CheckBlocked weighs obstacles ahead, and WalkStep picks the next foot position and
// turns the body along the surface. True from CheckHit, CheckGround or WalkStep ends the update.
// In a fall, TryLand casts the probe segment held in m_live, and LandFromRest repeats it at
// shifted places; there true means that the walker landed or began to roll.
Vector2F Rounded(const Vector2F& v)
{
    return Vector2F(v.x.Round(), v.y.Round());
}

bool IsFlyingNow(const Object& object)
{
    // A flying extension in its disabled state counts as not flying.
    const auto* flying = object.GetExtension<FlyingExtension>();
    return flying && flying->GetState() != FS_Disabled;
}

int CurrentFrameIndex(const Object& owner)
{
    const Anim::MotionModel* model = owner.GetMotionModel();
    const Anim::Motion* motion = model ? model->GetCurrentMotion() : nullptr;
    const Anim::Animation* animation = motion ? motion->GetCurrentAnim() : nullptr;
    // A missing model, motion or animation counts as frame 0, so the first table entry and a
    // no-walk mark on the first frame still apply.
    return animation ? static_cast<int>(animation->GetCurrentFrame()) : 0;
}
} // namespace

bool WalkingExtension::CheckHit()
{
    Object& owner = *GetOwner();
    Model& body = *owner.GetModel();
    const auto* physics = owner.GetExtension<PhysicsExtension>();
    // Only a walker moved by hand can be knocked; once physics is on, the physics world handles
    // its collisions.
    if (!m_live.isHit || body.IsPhysicsEnabled() || !physics)
        return false;
    const PixelCollision& shape = body.GetCollision();
    // Movement of the collision shape since its previous position, so it is a distance per step.
    const Vector2F v = shape.position - shape.previousPosition;
    const Vector2F f = owner.GetFacing();
    const Vector2F side = owner.GetRawFacing().PerpDot();
    const Fixed threshold = m_live.hitSpeedThreshold;
    const Fixed twice = threshold * 2;
    bool knocked = false;
    Fixed along, across;
    for (const WorldCollisionReport& report : physics->GetStepCollisionReports())
    {
        const Object* other = SimulationQuery::ObjectByID(static_cast<int>(report.id_2));
        if (!other || !other->GetModel()->IsPhysicsEnabled())
            continue;
        const Vector2F d = other->GetPosition() - owner.GetPosition();
        // An object lying on the side the walker moves toward is skipped: moving forward, it
        // ignores what is in front, which is left to CheckBlocked, and tests what is behind.
        if (d.Dot(f).Sign() == v.Dot(f).Sign())
            continue;
        along = v.Dot(f);
        across = v.Dot(side);
        // With a threshold of 2, the walker falls over when pushed back by more than 2, forward by
        // more than 4 or sideways by more than 4. A flying object knocks it at any speed.
        if (IsFlyingNow(*other) || along < -threshold || along > twice ||
            fixed_math::abs(across) > twice)
        {
            knocked = true;
            break;
        }
    }
    if (!knocked)
        return false;
    // The values are those of the report that ended the loop. Backward movement is kept, forward
    // movement is raised to at least the walking speed: along 1 at speed 3 gives 3. Of the
    // sideways part only negative values remain.
    const Fixed a = along <= Fixed() ? along : fixed_math::max(along, m_live.speed);
    const Fixed b = fixed_math::min(across, Fixed());
    // Must come before the lines below: it clears the motions, stops a walking body and turns
    // physics on, so a knock motion or velocity set earlier would be lost.
    ResetWalking();
    if (Anim::MotionModel* model = owner.GetMotionModel())
        model->PushMotion("knock", false, false);
    body.SetSpinEnabled(false);
    body.SetVelocity(f * a + side * b);
    return true;
}

void WalkingExtension::CheckBlocked()
{
    Object& owner = *GetOwner();
    const auto* physics = owner.GetExtension<PhysicsExtension>();
    if (!physics || ExtensionLinks::IsEating(owner, 0))
        return;
    // Contacts are added up over the reports in 64 bits, so many large counts cannot overflow the
    // sum.
    int64_t sum = 0;
    for (const WorldCollisionReport& report : physics->GetStepCollisionReports())
    {
        const Object* other = SimulationQuery::ObjectByID(static_cast<int>(report.id_2));
        // Flying objects never block. A report whose id finds no object still counts.
        if (other && IsFlyingNow(*other))
            continue;
        // Contacts beside or behind the walker have a product of zero or less and do not block it.
        if ((report.collision_point - owner.GetPosition()).Dot(owner.GetFacing()) <= Fixed())
            continue;
        sum += report.collision_count;
        // The limit itself is still passable: at 200, counts of 120 and 80 let the walker go on,
        // and one more contact stops it.
        if (sum > m_live.turnAroundThreshold)
        {
            if (m_live.doesJump)
                owner.SetFlipped(!owner.GetFlipped());
            else
                SetState(WES_Standing);
            return;
        }
    }
}

bool WalkingExtension::WalkStep()
{
    Object& owner = *GetOwner();
    Record& r = m_live;
    if (ExtensionLinks::IsEating(owner, 0))
        return false;
    const int frame = CurrentFrameIndex(owner);
    // On these frames the feet rest, but the walker stays in the walking state and the update
    // counts as walked.
    if (std::find(r.noWalkFrames.begin(), r.noWalkFrames.end(), frame) != r.noWalkFrames.end())
        return false;
    // Without a table the speed from the parameters stays; with one, the entry of the current
    // frame replaces it.
    if (!r.speedTable.empty())
    {
        // The bound is checked before the table is read.
        if (frame < static_cast<int>(r.speedTable.size()))
            r.speed = r.speedTable[static_cast<size_t>(frame)];
        else
        {
            Warning("Indexing out of vector while setting walk speed. Setting current speed to 0");
            r.speed = Fixed();
        }
    }

    const PixelCollision* mask = SimulationQuery::LevelCollision();
    const Vector2F foot = GetFootPosition();
    const Vector2F f = owner.GetFacing();
    // Where the feet would land one step ahead, moved onto the nearest surface within reach.
    const auto probe = [&](const Vector2F& target, bool& grounded)
    {
        Vector2F c = target;
        grounded = mask && mask->FindFreePosition(c);
        // Small corrections are ignored to keep the step even: with an edge snap of 1, a surface
        // 0.8 away leaves the target as it is, one 3 away moves it.
        return (target - c).Length() > r.edgeSnap ? c : target;
    };

    if (!r.speed.IsNonZero())
    {
        // A speed of 0 (a table entry of 0, or past its end) is no advance, not a wall: the
        // walker stays while there is ground under its feet and falls when there is none.
        bool grounded = false;
        // Only the ground flag matters here; the adjusted point is dropped and the walker is not
        // moved.
        probe(foot, grounded);
        if (grounded)
            return false;
        ResetWalking();
        return true;
    }

    bool found = false, grounded = false;
    int tries = 0;
    Vector2F candidate;
    for (; tries < extconst::WalkStepTries; ++tries)
    {
        // Each try reaches one unit further: speed 2 tries 2, 3, 4 and so on, to get past small
        // notches.
        const Fixed reach = r.speed + Fixed(tries);
        const Vector2F target = foot + f * reach;
        bool onGround = false;
        const Vector2F c = probe(target, onGround);
        // A correction as long as the step itself means a wall, and a candidate equal to the
        // present foot means no progress; both lead to the next try.
        if ((target - c).Length() < reach && c != foot)
        {
            found = true;
            grounded = onGround;
            candidate = c;
            break;
        }
    }

    if (!found || (tries >= 1 && !grounded))
    {
        // Stuck at a wall, or no terrain within reach ahead.
        if (r.doesJump)
        {
            // A walker already on the move jumps. One that gets stuck on its first walking update
            // falls instead and is given the trip force.
            if (r.walkedLastUpdate)
            {
                SetState(WES_Jumping);
                r.jumpDelayCounter = r.jumpingDelay;
            }
            else
            {
                ResetWalking();
                ApplyTripForce();
            }
            return true;
        }
        owner.ForcePosition(owner.GetPosition() - owner.GetFacing() * extconst::StepBack);
        SetState(WES_Standing);
        // Without a candidate there is nowhere to put the feet: the walker stands where it
        // stepped back to.
        if (!found)
            return true;
        if (!grounded)
        {
            ResetWalking();
            return true;
        }
    }
    else if (tries == 0 && !grounded)
    {
        ResetWalking();
        return true;
    }

    // Turn the facing along the surface under the new foot position.
    const Vector2F gravity = GravityDirection();
    Vector2F v;
    // The branches above return unless ground was found, and ground is only reported with a mask,
    // so the mask is not null here.
    mask->GetSurfaceTangent(candidate, gravity, v, extconst::WalkerTangentProbes);
    const Vector2F stored = owner.GetRawFacing();
    // Rounding can push the product of two unit vectors slightly past 1, outside the range of
    // acos.
    const Fixed c = fixed_math::min(fixed_math::max(v.Dot(stored), Fixed(-1)), Fixed(1));
    // The tangent may point either way along the surface; the sense nearer the stored facing is
    // taken so that a step never turns the walker round.
    const Vector2F along = c.IsNegative() ? -v : v;
    Vector2F facing;
    // For nearly parallel vectors the tangent is used directly, without taking a very small angle
    // through acos and a rotation.
    if (fixed_math::abs(c) > Fixed(1) - extconst::ParallelEpsilon)
        facing = Vector2F(along).Normalize();
    else
    {
        // The rotation matrix turns (1, 0) toward (0, -1) for a positive angle.
        Fixed angle = fixed_math::acos(fixed_math::abs(c));
        // The cross product tells which way to turn. Stored (1, 0) and tangent (-0.8, 0.6) give
        // along (0.8, -0.6) and an angle of about 36.9 degrees; the cross product is -0.6, so the
        // angle stays positive and the facing becomes (0.8, -0.6).
        if ((stored.x * along.y - stored.y * along.x).Sign() > 0)
            angle = -angle;
        facing = physics::Rotate(stored, angle);
    }
    // Saved before the move, since a turn-about jump returns the walker to this position and
    // facing.
    m_positionBeforeStep = owner.GetPosition();
    m_facingBeforeStep = stored;
    owner.SetFacing(facing);
    PlaceFootAt(candidate);
    return false;
}

bool WalkingExtension::CheckGround()
{
    const PixelCollision* mask = SimulationQuery::LevelCollision();
    if (!mask)
        return false;
    Object& owner = *GetOwner();
    const Vector2F gravity = GravityDirection();
    // Direction of level ground for this gravity: (0, 1) gives (1, 0), and (0, -1) gives (-1, 0).
    const Vector2F axis(gravity.y, -gravity.x);
    const Vector2F foot = Rounded(GetFootPosition());
    Vector2F n;
    mask->GetSurfaceTangentAt(foot, gravity, n, extconst::WalkerTangentProbes);
    // The angle between surface and level ground: a product of 1 is flat, 0.8 is about 0.64
    // radians and passes a limit of 0.785.
    if (fixed_math::acos(n.Dot(axis)) <= m_live.maxSlope)
        return false;
    if (!m_live.doesJump)
    {
        owner.ForcePosition(owner.GetPosition() - owner.GetFacing() * extconst::StepBack);
        SetState(WES_Standing);
        return false;
    }
    return FollowCorner(foot);
}

bool WalkingExtension::FollowCorner(const Vector2F& foot)
{
    // CheckGround has already returned if there is no mask, so a new caller would have to make the
    // same test.
    const PixelCollision& mask = *SimulationQuery::LevelCollision();
    Object& owner = *GetOwner();
    Record& r = m_live;
    const Vector2F gravity = GravityDirection();
    const Vector2F axis(gravity.y, -gravity.x);
    const bool flipped = owner.GetFlipped();

    // Slide back along the surface, remembering the last point where it is too steep.
    Vector2F p = foot, best = foot;
    const Vector2F slide = flipped ? axis : -axis;
    const Fixed cosMax = fixed_math::cos(r.maxSlope);
    const int slides =
        extconst::CornerSlidesPerSpeed * std::min(r.speed.ToInt(), extconst::CornerSpeedCap);
    for (int k = 0; k < slides; ++k)
    {
        Vector2F v;
        mask.GetSurfaceTangentAt(p, gravity, v, extconst::WalkerTangentProbes);
        // Cosine falls as the angle grows, so this means steeper than maxSlope without an acos per
        // slide. Later hits overwrite earlier ones, which leaves the steep point furthest back.
        if (v.Dot(axis) < cosMax)
            best = p;
        mask.Slide(p, slide, gravity, 1);
    }

    // Sample the surface direction from there on, stopping at the first steep stretch.
    Vector2F q = Rounded(best);
    std::vector<Vector2F> samples;
    for (int j = 0; j < extconst::CornerSamples; ++j)
    {
        Vector2F v;
        mask.GetSurfaceTangentAt(q, gravity, v, extconst::WalkerTangentProbes);
        q += v * (flipped ? r.speed : -r.speed);
        // The first four samples are kept however steep they are, since sampling starts on the
        // steep part. After that a steep one ends the run, and the last few before it are dropped
        // as well.
        if (fixed_math::acos(v.Dot(axis)) > r.maxSlope && j > 3)
        {
            for (int drop = 0; drop < extconst::CornerDropSamples && !samples.empty(); ++drop)
                samples.pop_back();
            break;
        }
        samples.push_back(v);
    }
    if (!samples.empty())
    {
        Vector2F m = samples.back();
        // Runs from the last sample but one down to the first, so the directions nearest the
        // corner are blended in last. The decrement inside the test lets the unsigned index reach
        // 0 safely.
        for (size_t i = samples.size() - 1; i-- > 0;)
            m = samples[i] * extconst::SmoothNew + m * extconst::SmoothOld;
        owner.SetFacing(m.Normalize());
    }
    PlaceFootAt(best);

    // Facing into the surface: turn about; otherwise the walker leaves the ground.
    Vector2F n;
    mask.GetSurfaceTangent(GetFootPosition(), gravity, n, extconst::WalkerTangentProbes);
    const Fixed d = n.Dot(gravity);
    if ((d.IsNegative() && !owner.GetFlipped()) || (d > Fixed() && owner.GetFlipped()))
    {
        owner.SetFlipped(!owner.GetFlipped());
        // The facing is read after the flip, so the walker moves off in its new direction.
        owner.ForcePosition(owner.GetPosition() + owner.GetFacing() * r.speed);
        return true;
    }
    if (r.walkedLastUpdate)
    {
        SetState(WES_Jumping);
        r.jumpDelayCounter = r.jumpingDelay;
        return true;
    }
    SetState(WES_Falling);
    // Comes after SetState, whose exit from walking has stopped the body, so the trip force below
    // acts on a body at rest.
    owner.GetModel()->EnablePhysics();
    if (!r.altStandingOn)
        if (Anim::MotionModel* model = owner.GetMotionModel())
            model->ClearMotions();
    r.fallTime = Fixed();
    r.delayLanding = false;
    r.jumpBegun = false;
    r.jumpLanded = false;
    r.jumpDelayCounter = 0;
    ApplyTripForce();
    return true;
}

bool WalkingExtension::TryLand()
{
    const Vector2F appliedGravity = SimulationQuery::AppliedGravity();
    const PixelCollision* mask = SimulationQuery::LevelCollision();
    if (appliedGravity == Vector2F() || !mask)
        return false;
    Vector2F hit;
    if (!mask->CastRay(m_live.probeStart, m_live.probeEnd, hit, false))
        return false;
    Object& owner = *GetOwner();
    // Only an object whose mask box meets the clearance circle's box can hold a bit in it.
    const Vector2F clearance(extconst::LandingClearance, extconst::LandingClearance);
    for (const Object* other : SimulationQuery::ObjectsNear(hit - clearance, hit + clearance))
    {
        // Invisible objects, platforms and objects the walker cannot collide with do not keep it
        // from landing.
        if (!other->IsVisible() || other->GetExtension(ET_Platform) ||
            !CollisionFilter::CanCollide(&owner, other))
            continue;
        // One solid bit within the clearance circle is enough to refuse the spot, so the walker
        // does not land inside another object.
        if (other->GetModel()->IsCircleSolid(hit, extconst::LandingClearance))
            return false;
    }
    const Vector2F gravity = GravityDirection();
    Vector2F v;
    mask->GetSurfaceTangent(hit, gravity, v, extconst::WalkerTangentProbes);
    // The sign makes the test work for both gravity directions. Under downward gravity a tangent
    // of (0.8, 0.6) gives about 0.64 radians and lands with a limit of 0.785.
    if (fixed_math::acos(v.x * appliedGravity.y.Sign()) > m_live.maxSlope)
        return false;

    Model& body = *owner.GetModel();
    auto* rolling = owner.GetExtension<RollingExtension>();
    if (!rolling)
    {
        // The facing goes first because the foot placement depends on it. The body is then stopped
        // and taken from the physics world, as the ground states move it themselves.
        owner.SetFacing(v);
        PlaceFootAt(hit);
        body.SetVelocity(Vector2F());
        body.DisablePhysics();
        SetState(m_live.autoWalks ? WES_Rise : WES_Standing);
        return true;
    }
    const Vector2F storedFacing = owner.GetRawFacing();
    const Vector2F bodyFacing = body.GetFacing();
    // The roll is tried with the body already turned along the surface, and the probe is set again
    // because it may depend on the facing.
    owner.ForceFacing(v);
    UpdateGroundProbe();
    if (!rolling->TryRoll())
    {
        // A refused roll must leave the fall undisturbed, so both facings read above are written
        // back.
        owner.ForceFacing(bodyFacing);
        owner.SetFacing(storedFacing);
        return false;
    }
    SetState(WES_Rolling);
    return true;
}

bool WalkingExtension::LandFromRest()
{
    // The landing probe, moved across the fall a unit at a time, ahead first: the first place it
    // may land is taken.
    const Vector2F start = m_live.probeStart, end = m_live.probeEnd;
    const Vector2F gravity = GravityDirection();
    const Vector2F axis(gravity.y, -gravity.x);
    const Vector2F ahead = GetOwner()->GetFlipped() ? -axis : axis;
    // The order is 1 ahead, 1 behind, 2 ahead, 2 behind and so on, so the nearest spot wins and
    // ahead wins a tie.
    for (int k = 1; k <= extconst::RestLandingReach; ++k)
        for (const Vector2F& side : {ahead, -ahead})
        {
            const Vector2F shift = side * Fixed(k);
            m_live.probeStart = start + shift;
            m_live.probeEnd = end + shift;
            const bool landed = TryLand();
            // TryLand reads the probe from the record, so the shift is undone after each attempt,
            // successful or not; otherwise the shifts would add up.
            m_live.probeStart = start;
            m_live.probeEnd = end;
            if (landed)
                return true;
        }
    // The walker stays falling, and the next update searches again while the body is at rest.
    return false;
}
