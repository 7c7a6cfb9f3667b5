// The physics body: placement, facing, sleep and the application of collision responses.
#include "physics/Model.h"

#include "math/FixedMath.h"
#include "physics/Constraint.h"
#include "physics/Contact.h"
#include "physics/MaskQueries.h"
#include "physics/Particle.h"
#include "physics/PhysicsConstants.h"
#include "physics/PixelCollision.h"
#include "physics/Rotation.h"
#include "physics/VectorOps.h"
#include "util/CachePrefetch.h"

namespace
{
Fixed DistanceSqr(const Vector2F& a, const Vector2F& b)
{
    const Vector2F d = a - b;
    return Fixed::Multiply(d.x, d.x) + Fixed::Multiply(d.y, d.y);
}

using physics::LengthSqr;

// Falls back to (1, 0) when the computed length is zero, so the divisions below never see a zero
// divisor.
Vector2F UnitOrX(const Vector2F& d)
{
    const Fixed length = fixed_math::sqrt(Fixed::Multiply(d.x, d.x) + Fixed::Multiply(d.y, d.y));
    if (!length.IsNonZero())
        return Vector2F(1, 0);
    return Vector2F(Fixed::Divide(d.x, length), Fixed::Divide(d.y, length));
}

// Keeps whatever spacing the particles have now; BodySpacing only stands in when they coincide, so
// a turn still has a radius to work with.
Fixed LengthOr10(const Vector2F& d)
{
    const Fixed length = fixed_math::sqrt(Fixed::Multiply(d.x, d.x) + Fixed::Multiply(d.y, d.y));
    return length.IsNonZero() ? length : physics::BodySpacing;
}
} // namespace

// The initialisers depend on member order: the particles must exist before m_particles borrows
// their raw pointers, and that list before the stick takes it.
Model::Model(int ownerGuid, const Vector2F& position)
    : m_ownedParticles{std::make_unique<Particle>(
                           ownerGuid, position + Vector2F(physics::BodySpacing, Fixed())),
                       std::make_unique<Particle>(ownerGuid, position)},
      m_particles{m_ownedParticles[0].get(), m_ownedParticles[1].get()},
      m_constraint(std::make_unique<RigidBodyConstraint>(m_particles, physics::BodySpacing))
{
    m_constraint->iterations = 1;
    m_restReference0 = m_particles[0]->GetPosition();
    m_restReference1 = m_particles[1]->GetPosition();
}

Model::~Model()
{
    // The stick lets go of its particles before they go.
    m_constraint.reset();
    m_particles.clear();
    for (std::unique_ptr<Particle>& p : m_ownedParticles)
        p.reset();
    m_contacts.clear();
}

void Model::SetOwnerId(int guid)
{
    for (Particle* p : m_particles)
        p->SetOwner(guid);
}

// Reads the shape, not the position particle, so a particle that has moved shows up here only
// after the next synchronisation.
const Vector2F& Model::GetPosition() const
{
    return m_collision->position;
}

// Also records the particle's previous position as m_lastPosition, the place the collision code's
// settling step puts a slow body back to.
void Model::MoveCollisionToPositionParticle()
{
    m_collision->MoveTo(GetPositionParticle().GetPosition());
    m_collision->previousPosition = GetPositionParticle().GetPreviousPosition();
    m_lastPosition = GetPositionParticle().GetPreviousPosition();
}

// Both counters stop at zero. A wake notice of 2 therefore stays visible to bodies resting on this
// one until the second call clears it.
void Model::SyncCollision()
{
    MoveCollisionToPositionParticle();
    if (m_state.wakeNotice != 0)
        --m_state.wakeNotice;
    if (m_state.wakeCooldown != 0)
        --m_state.wakeCooldown;
}

void Model::PrefetchParticles() const
{
    for (const auto& particle : m_ownedParticles)
        PrefetchBytes(particle.get(), sizeof(Particle));
}

// The shift is measured from the shape, so the position particle lands exactly on target only if
// the two agreed beforehand. Both particles shift alike, which keeps the facing.
void Model::SetPosition(const Vector2F& target)
{
    // Previous positions move along so that the velocity does not change.
    const Vector2F delta = target - m_collision->position;
    for (Particle* p : m_particles)
    {
        p->Move(delta);
        p->SetPreviousPosition(p->GetPreviousPosition() + delta);
    }
    MoveCollisionToPositionParticle();
    WakeUp(0);
}

// Velocity is the gap between current and previous position. Closing it first leaves nothing for
// SetPosition to carry along: a particle at 5 with previous 3 becomes 5 and 5, then 8 and 8 after
// a shift of 3.
void Model::DrivePosition(const Vector2F& target)
{
    for (Particle* p : m_particles)
        p->SetPreviousPosition(p->GetPosition());
    SetPosition(target);
}

void Model::ForcePosition(const Vector2F& target)
{
    Vector2F d = GetFacingParticle().GetPosition() - GetPositionParticle().GetPosition();
    // Rescales the offset to BodySpacing, so with a spacing of 10 an offset of (3, 4) has length
    // 5, scale 2 and becomes (6, 8). Coincident particles have no direction to scale: d stays zero
    // and both land on target.
    if (d.x.IsNonZero() || d.y.IsNonZero())
    {
        const Fixed length =
            fixed_math::sqrt(Fixed::Multiply(d.x, d.x) + Fixed::Multiply(d.y, d.y));
        const Fixed scale = Fixed::Divide(physics::BodySpacing, length);
        d = Vector2F(Fixed::Multiply(d.x, scale), Fixed::Multiply(d.y, scale));
    }
    GetPositionParticle().SetPosition(target);
    GetPositionParticle().SetPreviousPosition(target);
    GetFacingParticle().SetPosition(target + d);
    GetFacingParticle().SetPreviousPosition(target + d);
    // Besides moving the shape, this counts the wake notice and cooldown down by one, as a regular
    // update would.
    SyncCollision();
    WakeUp(0);
}

void Model::PlaceAt(const Vector2F& target)
{
    // Must come before the shape moves, because the shift is taken from the shape's old position.
    // Unlike SetPosition, m_lastPosition is left alone.
    GetFacingParticle().Move(target - m_collision->position);
    GetPositionParticle().SetPosition(target);
    m_collision->MoveTo(target);
    m_collision->previousPosition = GetPositionParticle().GetPreviousPosition();
    WakeUp(0);
}

// Giving both particles the same v removes any spin, since spin is a difference between their
// velocities. A zero v does not wake a sleeping body.
void Model::SetVelocity(const Vector2F& v)
{
    GetPositionParticle().SetPreviousPosition(GetPositionParticle().GetPosition() - v);
    GetFacingParticle().SetPreviousPosition(GetFacingParticle().GetPosition() - v);
    m_collision->MoveTo(GetPositionParticle().GetPosition());
    m_collision->previousPosition = GetPositionParticle().GetPreviousPosition();
    if (v.x.IsNonZero() || v.y.IsNonZero())
        WakeUp(0);
}

void Model::SetFacingParticle(const Vector2F& point)
{
    GetFacingParticle().SetPosition(point);
    GetFacingParticle().SetPreviousPosition(point);
}

Vector2F Model::GetFacing() const
{
    const Vector2F d = GetFacingParticle().GetPosition() - GetPositionParticle().GetPosition();
    // The cache is keyed on the offset between the particles, not on their positions, so moving
    // both together keeps it valid. Its starting values already fit a zero offset.
    if (!(d == m_facingFrom))
    {
        const Fixed length = fixed_math::sqrt(LengthSqr(d));
        m_facing = length.IsNonZero()
                       ? Vector2F(Fixed::Divide(d.x, length), Fixed::Divide(d.y, length))
                       : Vector2F(1, 0);
        m_facingFrom = d;
        m_facingLength = length;
    }
    return m_facing;
}

// Reads the cache without filling it; on a miss the root is worked out and only returned.
Fixed Model::FacingLength(const Vector2F& d) const
{
    return d == m_facingFrom ? m_facingLength : fixed_math::sqrt(LengthSqr(d));
}

Vector2F Model::GetLastFacing() const
{
    return UnitOrX(GetFacingParticle().GetPreviousPosition() -
                   GetPositionParticle().GetPreviousPosition());
}

// The direction is multiplied by the current spacing, so it must be a unit vector or the spacing
// changes with it. With particles 10 apart, (0, 1) puts the facing particle at p + (0, 10).
void Model::SetFacing(const Vector2F& direction)
{
    const Vector2F& p = GetPositionParticle().GetPosition();
    const Fixed distance = LengthOr10(GetFacingParticle().GetPosition() - p);
    GetFacingParticle().SetPosition(p + direction * distance);
}

void Model::ForceFacing(const Vector2F& direction)
{
    SetFacing(direction);
    // Turning the previous offset to the same direction keeps the turn from showing up as a
    // velocity of the facing particle.
    const Vector2F& prev = GetPositionParticle().GetPreviousPosition();
    const Fixed distance = LengthOr10(GetFacingParticle().GetPreviousPosition() - prev);
    GetFacingParticle().SetPreviousPosition(prev + direction * distance);
}

void Model::EnablePhysics()
{
    m_constraint->enabled = true;
    m_state.physicsEnabled = true;
    for (Particle* p : m_particles)
        p->SetActive(true);
    // Has to read the rest counter before it is reset below. The notice tells bodies resting on
    // this collectible that it has just been woken.
    if (m_collectible && m_restCounter > 9)
        m_state.wakeNotice = 1;
    m_contacts.clear();
    m_sleeping = false;
    m_restCounter = 0;
    m_restReference0 = GetFacingParticle().GetPosition();
    m_restReference1 = GetPositionParticle().GetPosition();
}

void Model::DisablePhysics()
{
    m_constraint->enabled = false;
    m_state.physicsEnabled = false;
    for (Particle* p : m_particles)
        p->SetActive(false);
    // A negative counter is the signal from UpdateRestState that the body is falling asleep: its
    // contacts are kept so they can wake it later. Any other call switches physics off without
    // sleep, so IsAtRest is false and the contacts go.
    if (m_restCounter < 0)
        m_sleeping = true;
    else
    {
        m_contacts.clear();
        m_sleeping = false;
    }
    // Replaces the signal value and makes UpdateRestState skip the quiet test while physics is
    // off.
    m_restCounter = physics::RestChecks;
    m_restReference0 = GetFacingParticle().GetPosition();
    m_restReference1 = GetPositionParticle().GetPosition();
}

// A sleeping body starts again with zero velocity. An awake one only has its counter lowered: n =
// 7 turns 8 into 7 but leaves 3 alone. With physics off and no sleep, nothing happens.
void Model::WakeUp(int n)
{
    if (IsAtRest())
    {
        GetPositionParticle().SetPreviousPosition(GetPositionParticle().GetPosition());
        GetFacingParticle().SetPreviousPosition(GetFacingParticle().GetPosition());
        EnablePhysics();
        // Set after EnablePhysics, which resets the counter to 0. A larger n leaves fewer quiet
        // checks before the body sleeps again.
        m_restCounter = n;
    }
    else if (m_state.physicsEnabled && n < m_restCounter)
    {
        m_contacts.clear();
        m_restCounter = n;
    }
}

void Model::UpdateRestState()
{
    if (m_restCounter < physics::RestChecks)
    {
        // Both particles are compared with where they stood when the quiet run began, not with the
        // previous check, so a slow drift adds up and ends the run. Testing the facing particle
        // too catches a body turning on the spot.
        if (DistanceSqr(GetPositionParticle().GetPosition(), m_restReference1) <
                physics::RestQuietDistanceSqr &&
            DistanceSqr(GetFacingParticle().GetPosition(), m_restReference0) <
                physics::RestQuietDistanceSqr)
        {
            ++m_restCounter;
            if (m_restCounter < physics::RestChecks)
                return;
            if (m_state.physicsEnabled)
            {
                // Fixes where each support stands at the moment of falling asleep; later checks
                // measure its movement from here. AddContact left the position blank until now.
                for (Contact& c : m_contacts)
                    if (const Model* other = c.other.Get())
                        c.position = other->m_collision->position;
                // Tells DisablePhysics to keep the contacts and mark the body as sleeping.
                m_restCounter = -1;
                DisablePhysics();
            }
            // Removes the last trace of velocity, so the body does not creep on when it is next
            // moved.
            for (Particle* p : m_particles)
                p->SetPreviousPosition(p->GetPosition());
            m_collision->previousPosition = m_collision->position;
        }
        else
        {
            m_contacts.clear();
            m_restCounter = 0;
            m_restReference0 = GetFacingParticle().GetPosition();
            m_restReference1 = GetPositionParticle().GetPosition();
        }
        return;
    }
    if (!m_sleeping)
        return;
    // One disturbed support is enough: it is gone, carries a wake notice, had physics switched off
    // without sleeping, or has moved too far from its recorded place.
    for (const Contact& c : m_contacts)
    {
        const Model* other = c.other.Get();
        // A support that no longer exists wakes the body like one that moved away.
        const bool wake =
            !other || other->m_state.wakeNotice != 0 ||
            (!other->m_state.physicsEnabled && !other->IsAtRest()) ||
            DistanceSqr(other->m_collision->position, c.position) > physics::RestContactMovedSqr;
        if (!wake)
            continue;
        // Read before WakeUp, since EnablePhysics sets a collectible's notice to 1. A notice of 0
        // thus ends as 2, while one that was already 1 stays 1.
        const bool noted = m_collectible && m_state.wakeNotice != 1;
        WakeUp(0);
        if (noted)
            m_state.wakeNotice = 2;
        m_state.wakeCooldown = physics::WakeCooldownSteps;
        // WakeUp has emptied m_contacts, so the loop must not go on and c must not be used again.
        return;
    }
}

// Supports with physics off that are not asleep are refused, because UpdateRestState would wake
// the sleeper over them at its first check.
void Model::AddContact(Model& other)
{
    if (m_state.physicsEnabled && m_restCounter == 9 &&
        (other.m_state.physicsEnabled || other.IsAtRest()))
        m_contacts.push_back({Util::WeakHandle<Model>(&other, other.m_life), Vector2F()});
}

// A sleeping body keeps its mass although its physics is off, so a collision shares out motion as
// if it were awake.
Fixed Model::GetMass() const
{
    if (m_state.physicsEnabled || m_state.movableInCollision || IsAtRest())
        return m_state.mass;
    return Fixed();
}

void Model::HandleCollision(const CollisionResponse& r)
{
    Vector2F d;
    if (MoveByResponse(r, d))
        TurnByResponse(r, d, FacingLength(d));
}

void Model::HandleCollisionPair(Model& a, const CollisionResponse& ra, Model& b,
                                const CollisionResponse& rb)
{
    // With one body in both roles, the second response must see the result of the first one's
    // turn, so the steps cannot be interleaved.
    if (&a == &b)
    {
        a.HandleCollision(ra);
        b.HandleCollision(rb);
        return;
    }
    // Each body's move and turn touch only its own particles and shape, so both moves may come
    // before both turns.
    Vector2F da, db;
    const bool turnA = a.MoveByResponse(ra, da);
    const bool turnB = b.MoveByResponse(rb, db);
    if (turnA && turnB)
    {
        Fixed lengthA, lengthB;
        // One cached length already saves a root, so the paired root is used only when neither
        // offset is cached.
        if (da == a.m_facingFrom || db == b.m_facingFrom)
            lengthA = a.FacingLength(da), lengthB = b.FacingLength(db);
        else
            fixed_math::sqrt_pair(LengthSqr(da), LengthSqr(db), lengthA, lengthB);
        a.TurnByResponse(ra, da, lengthA);
        b.TurnByResponse(rb, db, lengthB);
    }
    else if (turnA)
        a.TurnByResponse(ra, da, a.FacingLength(da));
    else if (turnB)
        b.TurnByResponse(rb, db, b.FacingLength(db));
}

bool Model::MoveByResponse(const CollisionResponse& r, Vector2F& d)
{
    // A response that changes neither place, velocity nor angle leaves a sleeping body asleep, so
    // resting contact does not keep waking it.
    if (IsAtRest() && (r.angle.IsNonZero() || r.velocity.x.IsNonZero() ||
                       r.velocity.y.IsNonZero() || !(r.position == m_collision->position)))
        WakeUp(7);
    if (!m_state.physicsEnabled && !m_state.movableInCollision)
        return false;
    // A body that is only movable in collision keeps its place and takes just the velocity.
    if (m_state.physicsEnabled)
    {
        const Vector2F delta = r.position - m_collision->position;
        for (Particle* p : m_particles)
            p->Move(delta);
    }
    const Vector2F p = GetPositionParticle().GetPosition();
    m_collision->MoveTo(p);
    m_collision->previousPosition = p - r.velocity;
    // Both particles get the same velocity, which wipes earlier spin. TurnByResponse then moves
    // only the facing particle's current position, so the turn itself becomes the new spin.
    GetFacingParticle().SetPreviousPosition(GetFacingParticle().GetPosition() - r.velocity);
    GetPositionParticle().SetPreviousPosition(p - r.velocity);
    if (!(m_state.physicsEnabled && m_state.spinEnabled && r.angle.IsNonZero()))
        return false;
    d = GetFacingParticle().GetPosition() - p;
    return true;
}

void Model::TurnByResponse(const CollisionResponse& r, const Vector2F& d, Fixed length)
{
    // GetFacing and SetFacing on unchanged particles: one length serves both.
    const Vector2F facing = length.IsNonZero()
                                ? Vector2F(Fixed::Divide(d.x, length), Fixed::Divide(d.y, length))
                                : Vector2F(1, 0);
    const Fixed distance = length.IsNonZero() ? length : physics::BodySpacing;
    GetFacingParticle().SetPosition(GetPositionParticle().GetPosition() +
                                    physics::Rotate(facing, r.angle) * distance);
}

bool Model::BoundsTouchCircle(const Vector2F& centre, Fixed radius) const
{
    const BitMask* mask = m_collision->GetMask();
    return mask && MaskBoundsTouchCircle(*mask, m_collision->position, centre, radius);
}

bool Model::IsPointSolid(const Vector2F& point) const
{
    const BitMask* mask = m_collision->GetMask();
    return mask && MaskBitAtPoint(*mask, m_collision->position, point);
}

bool Model::IsCircleSolid(const Vector2F& centre, Fixed radius) const
{
    const BitMask* mask = m_collision->GetMask();
    return mask && MaskAnyBitInCircle(*mask, m_collision->position, centre, radius);
}

bool Model::IsBoxSolid(const Vector2F& corner1, const Vector2F& corner2) const
{
    const BitMask* mask = m_collision->GetMask();
    return mask && MaskAnyBitInBox(*mask, m_collision->position, corner1, corner2);
}

// The rectangle is relative to the body, without its position added. Without a mask, min and max
// are left untouched.
bool Model::GetBounds(Vector2F& min, Vector2F& max) const
{
    const BitMask* mask = m_collision->GetMask();
    if (!mask)
        return false;
    min = mask->origin;
    max = mask->origin + Vector2F(mask->GetWidth(), mask->GetHeight());
    return true;
}

void Model::SaveState()
{
    m_collision->SaveState();
    // Set before the snapshot is taken, so the live body and a restored one both start with no
    // notice and a full cooldown.
    m_state.wakeNotice = 0;
    m_state.wakeCooldown = physics::WakeCooldownSteps;
    m_snapshot = m_state;
    for (Particle* p : m_particles)
        p->SaveState();
}

void Model::RestoreState()
{
    // Particles come back first because EnablePhysics and DisablePhysics take the rest references
    // from their positions.
    for (Particle* p : m_particles)
        p->RestoreState();
    // Cleared before EnablePhysics can run, which would otherwise overwrite the restored wake
    // notice for a collectible.
    m_collectible = false;
    m_state = m_snapshot;
    // Brings the stick and the particles' active flags in line with the restored flag. Contacts
    // and the rest counter are not in the snapshot and start afresh.
    if (m_state.physicsEnabled)
        EnablePhysics();
    else
        DisablePhysics();
    m_collision->RestoreState();
    m_supportDepth = 0;
}

bool ModelsOverlapBounds(const Model& a, const Model& b)
{
    const BitMask* ma = a.GetCollision().GetMask();
    const BitMask* mb = b.GetCollision().GetMask();
    return ma && mb && MasksOverlapBounds(*ma, *mb, a.GetPosition(), b.GetPosition());
}

// The rectangle test comes first so that cells are compared only for bodies whose masks can meet;
// a body without a mask overlaps nothing.
bool ModelsOverlap(const Model& a, const Model& b)
{
    const BitMask* ma = a.GetCollision().GetMask();
    const BitMask* mb = b.GetCollision().GetMask();
    return ma && mb && MasksOverlapBounds(*ma, *mb, a.GetPosition(), b.GetPosition()) &&
           MasksShareBit(*ma, *mb, a.GetPosition(), b.GetPosition());
}
