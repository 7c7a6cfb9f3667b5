// The bodies' half of the collision sweep's rules.
#include "physics/SweepRules.h"

#include "physics/Contact.h"
#include "physics/Model.h"
#include "physics/ModelCollision.h"

#include <algorithm>

// Decides which of two touching things gives way, runs the matching collision and records what
// supports what. A PairPart says whether a body counts as movable; its `forced` flag lifts
// immovability only between the two SetMovableInCollision calls of one resolve. Support depth,
// capped at 99, passes from body to body on hits.
PairPart PairPart::Of(const Model& body)
{
    return {body.IsPhysicsEnabled(), false};
}

bool ResolveBodyOnTerrain(const PixelCollision& ground, Model& body, bool forced, Fixed dt,
                          BodyHit& hit)
{
    if (forced)
        body.SetMovableInCollision(true);
    else if (!body.IsPhysicsEnabled())
        return false;
    // The flag set above must still stand here, and is cleared on hit and miss alike.
    const bool hits =
        ResolveTerrainCollision(ground, body, hit.count, hit.point, hit.velocity, dt, 0, false);
    body.SetMovableInCollision(false);
    if (hits)
        body.SetSupportDepth(99);
    return hits;
}

bool ResolveBodyPair(Model& a, PairPart partA, Model& b, PairPart partB, Fixed dt, BodyHit& hit)
{
    if (!partA.movable && !partB.movable)
        return false;
    if (partA.forced)
        a.SetMovableInCollision(true);
    if (partB.forced)
        b.SetMovableInCollision(true);
    if (!partA.movable && a.GetSupportDepth() < 99)
        a.SetSupportDepth(99);
    if (!partB.movable && b.GetSupportDepth() < 99)
        b.SetSupportDepth(99);
    // At least one part is movable by now, so when one body is not awake, the other is the movable
    // one.
    const bool awakeA = partA.movable || a.IsAtRest(), awakeB = partB.movable || b.IsAtRest();
    bool hits;
    if (!awakeA)
        hits = ResolveTerrainCollision(a.GetCollision(), b, hit.count, hit.point, hit.velocity, dt,
                                       0, false);
    else if (awakeB)
        hits = ResolveModelCollision(a, b, hit.count, hit.point, hit.velocity, dt, 0, false);
    else
    {
        // b stands still: the collision reports a's motion against it.
        hits = ResolveTerrainCollision(b.GetCollision(), a, hit.count, hit.point, hit.velocity, dt,
                                       0, false);
        // BodyHit wants b's motion less a's, so a's (3, 0) becomes (-3, 0).
        hit.velocity = -hit.velocity;
    }
    a.SetMovableInCollision(false);
    b.SetMovableInCollision(false);
    if (hits)
    {
        if (awakeA && awakeB)
            a.AddContact(b), b.AddContact(a);
        // Both depths are read before either is written: 2 and 5 become 5 and 6.
        const int depthA = a.GetSupportDepth(), depthB = b.GetSupportDepth();
        a.SetSupportDepth(std::min(99, std::max(depthA + 1, depthB)));
        b.SetSupportDepth(std::min(99, std::max(depthB + 1, depthA)));
    }
    else if (awakeA && awakeB && ModelsOverlapBounds(a, b))
        a.AddContact(b), b.AddContact(a);
    return hits;
}
