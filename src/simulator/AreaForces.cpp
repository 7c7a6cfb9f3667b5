// Area effects and scans. The operation order of every expression is part of the behaviour:
// replays depend on the exact bits.
#include "simulator/AreaForces.h"

#include "math/FixedMath.h"
#include "util/HashString.h"

namespace
{
// The walker guard: a walker receives a force only when it pushes along the way it would move
// (gravity, its velocity and the force itself); a walker that starts to move is made to fall
// without losing its speed. True when the force is to be applied.
bool WalkerMayReceive(AreaBody& walker, const Vector2F& force, const Vector2F& gravity,
                      const Vector2F& velocity)
{
    // The sum is the way the walker would move with the force added, so the sign of the dot
    // product tells whether the force still points along that motion. With gravity (0, 10), no
    // velocity and a force of (0, -4) the result is -4 * 6 = -24, and a standing walker is left
    // alone; a force of (0, -12) outweighs gravity and gives -12 * -2 = 24.
    const Fixed s = force.Dot(gravity + velocity + force);
    const bool falling = walker.GetWalkerState() == AreaBody::kWalkerFalling;
    if (s > Fixed())
    {
        if (!falling)
        {
            walker.ResetWalking();
            // The caller read this velocity before the reset, so it has to be written back after
            // it.
            walker.SetVelocity(velocity);
        }
        walker.DelayLanding();
        return true;
    }
    // A walker already falling takes a force that opposes its motion too, but without the delayed
    // landing.
    return falling;
}

Fixed Square(Fixed a)
{
    return a * a;
}
} // namespace

namespace AreaForces
{
uint32_t GoalHash()
{
    static const uint32_t hash = HashString("goal");
    return hash;
}

void CreateWind(AreaScene& scene, const Vector2F& origin, Fixed angle, Fixed uMin, Fixed uMax,
                Fixed vMin, Fixed vMax, Fixed marginSquared, const Vector2F& force, Fixed fade,
                Fixed reach)
{
    const uint32_t goal = GoalHash();
    const Vector2F gravity = scene.GetGravity();
    for (AreaBody* object : scene.GetCurrentList())
    {
        if (!object->IsVisible() || object->GetBlueprintHash() == goal)
            continue;
        const bool walker = object->IsWalker();
        if (!walker && !object->IsBodyMovable())
            continue;
        const Vector2F r = object->GetPosition() - origin;
        const Fixed c = fixed_math::cos(angle);
        const Fixed s = fixed_math::sin(angle);
        // Turning the offset by the angle, instead of turning the box, lets the box be tested on
        // plain axes: at a quarter turn an offset of (3, 0) becomes about u = 0, v = 3.
        const Fixed u = r.x * c - r.y * s;
        const Fixed v = r.x * s + r.y * c;
        // Clamping gives the point of the box nearest to the object. With uMax = 10 and v within
        // its limits, an object at u = 12 is 2 away, so it passes when marginSquared is above 4.
        // Inside the box both differences are zero.
        const Fixed cu = fixed_math::max(fixed_math::min(u, uMax), uMin);
        const Fixed cv = fixed_math::max(fixed_math::min(v, vMax), vMin);
        if (!(Square(v - cv) + Square(u - cu) < marginSquared))
            continue;
        const Vector2F velocity = object->GetVelocity();
        const Fixed d = fixed_math::sqrt(r.x * r.x + r.y * r.y);
        if (d - reach < fade)
        {
            // The direction is that of `force` for every object; only the size depends on the
            // distance. With reach 10 and fade 5 the factor is 1 at distance 10, 0.6 at 12, and it
            // keeps growing nearer the origin, up to 3.
            Vector2F push = force * (fade - (d - reach));
            push = push / fade;
            // A refused push is emptied rather than skipping the object, because the speed cap
            // below still applies to it.
            if (walker && !WalkerMayReceive(*object, push, gravity, velocity))
                push = Vector2F();
            // ApplyForce wakes the body, so a zero push must not reach it.
            if (!(push == Vector2F()))
                object->ApplyForce(push);
        }
        // The cap covers each object within the box and margin, even one too far out to be pushed.
        // It tests the velocity read before the push; comparing squares spares a root for slow
        // objects.
        if (velocity.x * velocity.x + velocity.y * velocity.y > reach * reach)
        {
            Vector2F limited = velocity;
            limited.Normalize();
            object->SetVelocity(limited * reach);
        }
    }
}

void CreateVortex(AreaScene& scene, const Vector2F& centre, uint32_t centreHash,
                  Fixed radiusSquared, Fixed pull, Fixed damping, Fixed lift)
{
    const Vector2F gravity = scene.GetGravity();
    // k takes the sign of gravity and is subtracted from the push below, so the lift opposes
    // gravity either way and vanishes without it.
    const Fixed k = gravity.y > Fixed() ? lift : gravity.y < Fixed() ? -lift : Fixed();
    for (AreaBody* object : scene.GetCurrentList())
    {
        if (!object->IsVisible())
            continue;
        const bool walker = object->IsWalker();
        if (!walker && !object->IsBodyMovable())
            continue;
        if (!object->IsEdibleBy(centreHash))
            continue;
        const Vector2F r = centre - object->GetPosition();
        const Fixed d2 = r.y * r.y + r.x * r.x;
        // This also keeps the division below from meeting a zero radius, since a squared distance
        // is never below zero.
        if (d2 >= radiusSquared)
            continue;
        // The weight falls with the squared distance: for radiusSquared = 100, an object 5 away
        // gets 75 / 100 = 0.75, one at the centre gets 1.
        const Fixed w = (radiusSquared - d2) / radiusSquared;
        // The offset is not normalised, so the pull grows with distance while the weight shrinks;
        // the force is zero both at the centre and at the rim.
        const Vector2F n = r * pull;
        const Vector2F velocity = object->GetVelocity();
        const Vector2F damped = velocity * damping;
        Vector2F push;
        // A flyer that is flying gets twice the pull and no lift; with flying disabled it is
        // treated like any other body.
        if (object->IsFlyer() && object->GetFlyingState() != AreaBody::kFlyDisabled)
            push = (n + n - damped) * w;
        else
            push = Vector2F(n.x - damped.x, n.y - k - damped.y) * w;
        if (walker && !WalkerMayReceive(*object, push, gravity, velocity))
            continue;
        object->ApplyForce(push);
    }
}

void CreateAntigravity(AreaScene& scene, Fixed strength)
{
    const uint32_t goal = GoalHash();
    const Vector2F gravity = scene.GetGravity();
    // The sign is opposite to gravity's. Without gravity the force is zero, yet walkers and flyers
    // below still have their state changed.
    const Fixed f = gravity.y < Fixed() ? strength : gravity.y > Fixed() ? -strength : Fixed();
    const Vector2F lift(Fixed(), f);
    for (AreaBody* object : scene.GetCurrentList())
    {
        if (!object->IsVisible() || object->GetBlueprintHash() == goal)
            continue;
        // Walkers are handled before the movable test, so they are lifted whether or not their
        // body passes it.
        if (object->IsWalker())
        {
            // The effect may be created again every update, so the state is changed only when it
            // differs; the lift is added each time.
            if (object->GetWalkerState() != AreaBody::kWalkerInactive)
                object->SetWalkerActive(false);
            object->ApplyForce(lift);
            continue;
        }
        if (!object->IsBodyMovable())
            continue;
        if (object->IsFlyer())
        {
            if (object->GetFlyingState() != AreaBody::kFlyDisabled)
                object->SetFlyingState(AreaBody::kFlyDisabled);
            object->ApplyForce(lift);
        }
        else if (object->HasInternalForce())
        {
            // The coefficient scales the lift and turns it round: with c = 0.5 a lift of (0, -8)
            // becomes (0, 4). Zero means no force at all, and the body is not woken.
            const Fixed c = object->GetCounteractCoefficient();
            if (c != Fixed())
                object->ApplyForce(lift * (-c));
        }
        else
            object->ApplyForce(lift);
    }
}

void CancelAntigravity(AreaScene& scene)
{
    for (AreaBody* object : scene.GetCurrentList())
    {
        if (!object->IsVisible())
            continue;
        if (object->IsWalker())
        {
            object->SetWalkerActive(true);
            continue;
        }
        if (!object->IsFlyer())
            continue;
        const Vector2F facing = object->GetFacing();
        unsigned state;
        // The longer component of the facing picks the direction, with positive y meaning down:
        // (3, -4) gives up. A tie goes to left or right, and a zero facing ends as left.
        if (fixed_math::abs(facing.x) < fixed_math::abs(facing.y))
            state = facing.y > Fixed() ? AreaBody::kFlyDown : AreaBody::kFlyUp;
        else
            state = facing.x <= Fixed() ? AreaBody::kFlyLeft : AreaBody::kFlyRight;
        // Read before the state changes and written back after it, so that the flyer keeps its
        // speed whatever the change does to it.
        const Vector2F velocity = object->GetVelocity();
        object->SetFlyingState(state);
        object->SetVelocity(velocity);
    }
}

bool CreateReflector(AreaScene& scene, const Vector2F& position, int32_t guid, Fixed radiusSquared,
                     unsigned state)
{
    bool turned = false;
    for (AreaBody* object : scene.GetSpawnedList())
    {
        if (!object->IsVisible() || !object->IsFlyer())
            continue;
        const Vector2F r = object->GetPosition() - position;
        const Fixed d2 = r.x * r.x + r.y * r.y;
        if (d2 >= radiusSquared)
        {
            // Leaving the circle clears the mark, so the flyer can be turned again when it
            // returns. Only this reflector's own mark is cleared; another's stays.
            if (object->GetLastReflector() == guid)
                object->SetLastReflector(0);
            continue;
        }
        const unsigned current = object->GetFlyingState();
        // A flyer marked by this reflector is left alone while it keeps the given direction or has
        // flying disabled. If it now flies another way inside the circle, it is moved to the
        // centre and turned again.
        if (object->GetLastReflector() == guid &&
            (current == state || current == AreaBody::kFlyDisabled))
            continue;
        object->ForcePosition(position);
        object->SetFlyingState(state);
        object->SetLastReflector(guid);
        turned = true;
    }
    return turned;
}

bool ScanForGoal(AreaScene& scene, const Vector2F& position, const Vector2F& facing, Fixed radius,
                 bool inFrontOnly)
{
    const uint32_t goal = GoalHash();
    const int goalOrder = scene.GetDrawingOrder(goal);
    const Fixed limit = radius * radius;
    const std::vector<AreaBody*>& list = scene.GetCurrentList();
    // The list is in drawing order, so walking it from the end meets the highest orders first.
    // Once an object's order is below the goal's, no goal can follow and the scan stops; an
    // unsorted list would make it miss goals.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
    {
        AreaBody* object = *it;
        const uint32_t hash = object->GetBlueprintHash();
        if (hash == goal)
        {
            const Vector2F r = object->GetPosition() - position;
            // A goal exactly to the side has a dot product of zero and does not count as in front.
            if ((!inFrontOnly || r.y * facing.y + r.x * facing.x > Fixed()) &&
                r.y * r.y + r.x * r.x < limit)
                return true;
        }
        else if (scene.GetDrawingOrder(hash) < goalOrder)
            break;
    }
    return false;
}

AreaBody* ScanForClosestEdible(AreaScene& scene, const Vector2F& position, uint32_t eaterHash,
                               const Vector2F& direction, float halfWidth, float range,
                               bool bothSides)
{
    const Fixed a(halfWidth);
    const Fixed b(range);
    // n is perpendicular to the direction and as long, so halfWidth is a true distance only for a
    // direction of length 1. For (1, 0) the strip's edges run through position + (0, a) and
    // position - (0, a).
    const Vector2F n(-direction.y, direction.x);
    const Vector2F p1 = position + n * a;
    const Vector2F p2 = position - n * a;
    const Vector2F q1 = p1 + direction;
    const Vector2F q2 = p2 + direction;
    Fixed best = b;
    AreaBody* result = nullptr;
    for (AreaBody* object : scene.GetCurrentList())
    {
        if (!object->IsEdibleBy(eaterHash) || object->IsDead())
            continue;
        const Vector2F o = object->GetPosition();
        // The sign of each cross product tells on which side of an edge line the object lies. An
        // object exactly on an edge is kept.
        if ((o.y - p1.y) * (q1.x - p1.x) - (o.x - p1.x) * (q1.y - p1.y) > Fixed())
            continue;
        if ((o.y - p2.y) * (q2.x - p2.x) - (o.x - p2.x) * (q2.y - p2.y) < Fixed())
            continue;
        if (!bothSides && (o.y - p1.y) * (p2.x - p1.x) - (o.x - p1.x) * (p2.y - p1.y) > Fixed())
            continue;
        const Fixed length = (o - position).Length();
        // Starting from the range, the limit shrinks with each find. An object exactly at the
        // range is not taken, and of two equally near the earlier in the list wins.
        if (length < best)
        {
            result = object;
            best = length;
        }
    }
    return result;
}
} // namespace AreaForces
