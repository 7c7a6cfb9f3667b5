// Explosions: holes carved into the terrain, decor blown away, and the push of the next step.
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/WalkingExtension.h"
#include "math/FixedMath.h"
#include "object/ExtensionType.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "physics/PhysicsWorld.h"
#include "simulator/Simulator.h"
#include "util/Log.h"

#include <algorithm>

// Carves an explosion's hole at once but leaves its push for later. CreateExplosion cuts the
// terrain, its layers and the decor, then queues the blast; ApplyExplosions takes the whole queue
// and hands it to each active object. There the pushes of the blasts in range are added up into
// one force, unless a script of the object deals with the hit. An object out of range of every
// blast is only woken if a hole touches it.
bool Simulator::CreateExplosion(const Vector2F& position, Fixed holeRadius, Fixed blastRadius,
                                Fixed strength, Fixed lift)
{
    if (!m_simulating)
    {
        Warning("can only create explosion during simulation");
        return false;
    }
    if (holeRadius.IsNegative() || blastRadius.IsNegative())
    {
        Warning("CreateExplosion: a radius is negative");
        return false;
    }
    // Beyond these the hole covers the whole level and the blast every object; the limits
    // keep the squares inside Fixed.
    holeRadius = std::min(holeRadius, Fixed(kMaxHoleRadius));
    blastRadius = std::min(blastRadius, Fixed(kMaxBlastRadius));

    // The terrain is carved in its own coordinates, while the recorded hole and the queued
    // explosion keep the world position.
    const Vector2F centre = position - m_terrain->position;
    // When ClearCircle returns false, no hole is recorded and the layers stay as they are; the
    // decor and the blast below are still handled.
    if (holeRadius > Fixed(0) && m_terrain->ClearCircle(centre, holeRadius))
    {
        std::vector<CarvedBox> regions;
        m_terrain->CarveCircleRim(regions, centre, holeRadius);
        // A hole never cuts an emotion platform that is solid now.
        for (Object* object : GetCurrentObjects())
            if (const auto* platform =
                    object ? object->GetExtension<EmotionPlatformExtension>() : nullptr)
                if (platform->MatchesCurrentEmotion() &&
                    object->GetModel()->GetCollision().GetMask())
                    m_terrain->Stamp(object->GetModel()->GetCollision(), true);
        const TerrainHole hole{position, holeRadius};
        CarveLayerHole(hole);
        m_holes.push_back(hole);
        for (const CarvedBox& region : regions)
        {
            m_regions.push_back(region);
            ClearLayerRegion(region);
        }
        UpdateLayerTexture();
    }
    if (holeRadius > Fixed(0))
        m_objects.decor.erase(
            std::remove_if(m_objects.decor.begin(), m_objects.decor.end(),
                           [&](Object* object)
                           {
                               // Empty entries are kept, and so is decor without a collision mask;
                               // the rest goes once the hole covers a quarter of its mask.
                               if (!object)
                                   return false;
                               const PixelCollision& mask = object->GetModel()->GetCollision();
                               return mask.GetMask() &&
                                      mask.CircleCoversFraction(position - mask.position,
                                                                holeRadius, 0.25f);
                           }),
            m_objects.decor.end());

    const Fixed gravityY = GetGravity().y;
    // The lift is turned against gravity here, so a positive lift becomes negative y when gravity
    // points to positive y. Without gravity there is none.
    Fixed signedLift = lift;
    if (gravityY > Fixed(0))
        signedLift = -lift;
    else if (gravityY == Fixed(0))
        signedLift = Fixed(0);
    // The blast radius is stored squared, which lets the range test do without a root. A blast
    // radius of zero reaches no object, but the entry still counts for waking bodies at the hole.
    m_explosions.push_back(
        {position, holeRadius, Fixed::Multiply(blastRadius, blastRadius), strength, signedLift});
    return true;
}

void Simulator::ApplyExplosions()
{
    if (m_explosions.empty())
        return;
    // Scripts called from here may make new explosions: those wait for the next step.
    std::vector<Explosion> queue;
    queue.swap(m_explosions);
    Walk(m_objects.active, [this, &queue](Object* object) { ApplyExplosionsTo(*object, queue); });
}

void Simulator::ApplyExplosionsTo(Object& target, const std::vector<Explosion>& queue)
{
    Object* object = &target;
    {
        if (!object->IsVisible() || object->GetExtension(ET_Platform))
            return;
        auto* physics = object->GetExtension<PhysicsExtension>();
        if (!physics || !physics->IsCollisionEnabled())
            return;
        Vector2F push;
        Fixed largest;
        bool pushed = false;
        bool handled = false;
        for (const Explosion& explosion : queue)
        {
            const Vector2F d = object->GetPosition() - explosion.position;
            const Fixed n = d.x * d.x + d.y * d.y;
            if (n >= explosion.blastRadiusSquared)
                continue;
            if (!pushed)
            {
                // The scripts are asked at the first blast in range only, so several blasts in one
                // step count as one hit. OnHit is tried only when BlowMeUp returns false; if
                // either returns true, the object is neither pushed nor woken here.
                if (object->CallScriptFunctionIfDefined("BlowMeUp") ||
                    object->CallScriptFunctionIfDefined("OnHit"))
                {
                    handled = true;
                    break;
                }
                pushed = true;
            }
            Vector2F p;
            // At the exact centre there is no direction to push in and the division below would be
            // by zero. The whole strength goes along the lift instead: strength 10 with lift -3
            // gives -13. Without lift it goes to negative y.
            if (n == Fixed(0))
                p.y = explosion.lift > Fixed(0) ? explosion.strength + explosion.lift
                                                : explosion.lift - explosion.strength;
            else
            {
                // Scaling by strength over distance gives each push the full strength, however far
                // the object is within the radius: for d = (3, 4) and strength 10, k is 2 and the
                // push (6, 8) before lift.
                const Fixed k = Fixed::Divide(explosion.strength, fixed_math::sqrt(n));
                p = Vector2F(d.x * k, d.y * k + explosion.lift);
            }
            push = push + p;
            largest = std::max(largest, p.x * p.x + p.y * p.y);
        }
        if (handled || !m_objects.IsWatched(object))
            return;
        Model& body = *object->GetModel();
        if (pushed)
        {
            if (auto* walker = object->GetExtension<WalkingExtension>())
            {
                if (walker->GetState() != WES_Falling)
                    walker->ResetWalking();
                // Done before the blast's own force is applied below, so that one is not cancelled
                // with the earlier ones.
                walker->CancelPreviousForces();
            }
            object->ForcePosition(object->GetPosition());
            const Fixed total = push.x * push.x + push.y * push.y;
            // Several blasts together push no harder than the strongest of them alone. Two pushes
            // of (6, 8) add up to (12, 16), so total is 400 against a largest of 100; k = 0.5
            // brings the sum back to (6, 8).
            if (total > largest)
            {
                const Fixed k = fixed_math::sqrt(Fixed::Divide(largest, total));
                push = Vector2F(push.x * k, push.y * k);
            }
            if (PhysicsWorld* world = object->GetPhysicsWorld())
                world->ApplyForce(body.GetParticles(), push);
            return;
        }
        if (!body.IsPhysicsEnabled() && !body.IsAtRest())
            return;
        // A hole may have taken away the ground a resting body lies on, so it must be simulated
        // again. One touching hole is enough.
        for (const Explosion& explosion : queue)
            if (body.BoundsTouchCircle(explosion.position, explosion.holeRadius))
            {
                body.WakeUp(0);
                break;
            }
    }
}
