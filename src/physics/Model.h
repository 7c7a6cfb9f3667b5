// The physics body of a game object: two particles, their stick and a pixel-mask shape.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"
#include "physics/PixelCollision.h"
#include "util/WeakHandle.h"

#include <array>
#include <memory>
#include <vector>

class Particle;
class RigidBodyConstraint;
struct CollisionResponse;

// Particle 0 is the facing particle, particle 1 the position particle; the direction from the
// position particle to the facing particle is the facing. The shape follows the position
// particle. Owned by its object; bodies refer to each other only through weak handles.
class Model
{
public:
    // The facing particle at (x + 10, y), the position particle at (x, y), the stick disabled,
    // a shape without mask at (0, 0).
    Model(int ownerGuid, const Vector2F& position);
    virtual ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    void SetOwnerId(int guid);

    // Read through the owning pointers, held in the body itself, rather than the lent list.
    Particle& GetFacingParticle() { return *m_ownedParticles[0]; }
    Particle& GetPositionParticle() { return *m_ownedParticles[1]; }
    const Particle& GetFacingParticle() const { return *m_ownedParticles[0]; }
    const Particle& GetPositionParticle() const { return *m_ownedParticles[1]; }
    const std::vector<Particle*>& GetParticles() const { return m_particles; }
    RigidBodyConstraint& GetConstraint() { return *m_constraint; }
    PixelCollision& GetCollision() { return m_shape; }
    const PixelCollision& GetCollision() const { return m_shape; }
    const Vector2F& GetPosition() const;
    // The position particle's previous position as of the last synchronisation.
    const Vector2F& GetLastPosition() const { return m_lastPosition; }

    // Moves the shape to the position particle (with its previous position) and counts the
    // wake notice and cooldown down. Once per object update.
    void SyncCollision();
    // Asks the caches for the particles' lines: a pass over many bodies calls it for the body
    // it reaches next, once the body's own lines are on their way in.
    void PrefetchParticles() const;
    // Moves the body keeping its velocity.
    void SetPosition(const Vector2F& target);
    // Moves the body with zero velocity.
    void DrivePosition(const Vector2F& target);
    // Places the body at rest at target, restoring the 10-unit spacing and zero spin.
    void ForcePosition(const Vector2F& target);
    // Jumps without touching previous positions: the jump becomes velocity.
    void PlaceAt(const Vector2F& target);
    // v in world units per step.
    void SetVelocity(const Vector2F& v);
    void SetFacingParticle(const Vector2F& point);

    // Unit vector toward the facing particle; (1, 0) when the particles coincide.
    Vector2F GetFacing() const;
    Vector2F GetLastFacing() const;
    // Turns the facing keeping previous positions (the turn carries spin).
    void SetFacing(const Vector2F& direction);
    // Turns the facing without spin velocity.
    void ForceFacing(const Vector2F& direction);

    void EnablePhysics();
    void DisablePhysics();
    bool IsAtRest() const { return m_sleeping && m_restCounter > 9; }
    // n = 0 from scripts, placement and velocity changes; 7 from a waking collision.
    void WakeUp(int n);
    // The rest test; once per object update while the object updates.
    void UpdateRestState();
    // Remembers a body this one rests on (only on the check before falling asleep).
    void AddContact(Model& other);
    void SetSpinEnabled(bool enabled) { m_state.spinEnabled = enabled; }
    // Zero for an immovable body (physics off, not movable in collision, not at rest).
    Fixed GetMass() const;

    // Applies one resolved collision.
    void HandleCollision(const CollisionResponse& response);
    // The same as a.HandleCollision(ra) then b.HandleCollision(rb) for two different bodies,
    // with the two facing lengths worked out side by side.
    static void HandleCollisionPair(Model& a, const CollisionResponse& ra, Model& b,
                                    const CollisionResponse& rb);
    bool BoundsTouchCircle(const Vector2F& centre, Fixed radius) const;
    bool IsPointSolid(const Vector2F& point) const;
    bool IsCircleSolid(const Vector2F& centre, Fixed radius) const;
    bool IsBoxSolid(const Vector2F& corner1, const Vector2F& corner2) const;
    // The mask's local rectangle (origin, origin + size); false without a mask.
    bool GetBounds(Vector2F& min, Vector2F& max) const;

    void SaveState();
    void RestoreState();

    // Material and state, read and written by the physics extension and the collision pass.
    Fixed GetRestitution() const { return m_state.restitution; }
    void SetRestitution(Fixed v) { m_state.restitution = v; }
    Fixed GetStaticFriction() const { return m_state.staticFriction; }
    void SetStaticFriction(Fixed v) { m_state.staticFriction = v; }
    Fixed GetKineticFriction() const { return m_state.kineticFriction; }
    void SetKineticFriction(Fixed v) { m_state.kineticFriction = v; }
    Fixed GetRawMass() const { return m_state.mass; }
    void SetMass(Fixed v) { m_state.mass = v; }
    bool IsPhysicsEnabled() const { return m_state.physicsEnabled; }
    bool IsSpinEnabled() const { return m_state.spinEnabled; }
    bool IsMovableInCollision() const { return m_state.movableInCollision; }
    void SetMovableInCollision(bool v) { m_state.movableInCollision = v; }
    int GetWakeCooldown() const { return m_state.wakeCooldown; }
    void SetWakeCooldown(int v) { m_state.wakeCooldown = v; }
    int GetWakeNotice() const { return m_state.wakeNotice; }
    void SetWakeNotice(int v) { m_state.wakeNotice = v; }
    bool IsCollectible() const { return m_collectible; }
    void SetCollectible(bool v) { m_collectible = v; }
    int GetSupportDepth() const { return m_supportDepth; }
    void SetSupportDepth(int v) { m_supportDepth = v; }
    int GetRestCounter() const { return m_restCounter; }
    bool IsSleeping() const { return m_sleeping; }
    size_t GetContactCount() const { return m_contacts.size(); }

private:
    struct Contact
    {
        Util::WeakHandle<Model> other; // expires when the other body is deleted
        Vector2F position;
    };
    struct State
    {
        bool spinEnabled = true;
        bool physicsEnabled = true;
        bool movableInCollision = false;
        int wakeCooldown = 10;
        int wakeNotice = 0;
        Fixed mass = Fixed(10);
        Fixed restitution;
        Fixed staticFriction;
        Fixed kineticFriction;
    };

    void MoveCollisionToPositionParticle();
    // The length of the facing particle's offset d: the one GetFacing took when d is its offset.
    Fixed FacingLength(const Vector2F& d) const;
    // HandleCollision in two parts: the wake, move and velocity, true when a turn follows (with
    // d the facing vector); then the turn, given d's length.
    bool MoveByResponse(const CollisionResponse& response, Vector2F& d);
    void TurnByResponse(const CollisionResponse& response, const Vector2F& d, Fixed length);

    // The body owns its particles, stick and shape; m_particles lends the particles out in
    // the same order.
    std::array<std::unique_ptr<Particle>, 2> m_ownedParticles;
    std::vector<Particle*> m_particles;
    std::unique_ptr<RigidBodyConstraint> m_constraint;
    // The shape lives in the body, beside the state the collision code reads with it.
    PixelCollision m_shape;
    PixelCollision* const m_collision = &m_shape;
    Vector2F m_lastPosition;
    Vector2F m_restReference0;
    Vector2F m_restReference1;
    int m_restCounter = 0;
    bool m_sleeping = false;
    bool m_collectible = false;
    int m_supportDepth = 0;
    std::vector<Contact> m_contacts;
    State m_snapshot;
    State m_state;
    // Lets contacts notice this body's deletion.
    Util::LifeToken m_life;
    // The last facing worked out, the particle offset it came from and that offset's length:
    // the facing is read several times a step, mostly while the particles stand still, and a
    // collision's turn needs the length of the same offset (a move takes both particles along).
    mutable Vector2F m_facingFrom;
    mutable Vector2F m_facing = Vector2F(1, 0);
    mutable Fixed m_facingLength;
};

// Whether the closed rectangles of the two bodies' masks overlap; whether they share a cell.
bool ModelsOverlapBounds(const Model& a, const Model& b);
bool ModelsOverlap(const Model& a, const Model& b);
