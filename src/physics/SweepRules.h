// The bodies' half of the collision sweep's rules: what the ground and two bodies do to each
// other by the bodies' physics alone. Rules that know more (the Simulator's: collision filters,
// walkers, rollers, reports) decide around these; PlainSweepRules runs them as they are.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"
#include "physics/BodySweep.h"

class Model;
class PixelCollision;

// A collision as it is reported: the overlap's cell count, the contact point (world units) and
// the second body's motion this step less the first's (the body's own against the ground).
struct BodyHit
{
    int count = 0;
    Vector2F point;
    Vector2F velocity;
};

// A body's part in a pair, as the rules above decide it: `movable` counts it as giving way (its
// physics on, or a rule of the caller's); `forced` lets the collision move it although its
// physics is off (Model::SetMovableInCollision, for this collision only).
struct PairPart
{
    bool movable = false;
    bool forced = false;

    // By the body's physics alone.
    static PairPart Of(const Model& body);
};

// The body against the ground as its extent starts: nothing (false) unless its physics is on or
// `forced`. A hit gives it support depth 99. dt in seconds; true on a hit.
bool ResolveBodyOnTerrain(const PixelCollision& ground, Model& body, bool forced, Fixed dt,
                          BodyHit& hit);

// Two bodies of the sweep, `a` the one added first. Nothing (false) when neither is movable.
// Otherwise an immovable one holds the other up (support depth 99); a body neither movable nor
// at rest stands as a fixed shape for the other, and two others push each other. On a hit each
// takes the larger of its own support depth plus one and the other's (at most 99). Two movable
// or resting bodies that hit, or whose boxes meet, note each other as contacts.
bool ResolveBodyPair(Model& a, PairPart partA, Model& b, PairPart partB, Fixed dt, BodyHit& hit);

// The rules of bodies alone, with nothing asked for ahead.
struct PlainSweepRules : SweepRulesBase
{
    const PixelCollision& ground;
    Fixed dt;

    void CollideWithTerrain(int, Model& body)
    {
        BodyHit hit;
        ResolveBodyOnTerrain(ground, body, false, dt, hit);
    }
    void CollidePair(int, Model& a, int, Model& b)
    {
        BodyHit hit;
        ResolveBodyPair(a, PairPart::Of(a), b, PairPart::Of(b), dt, hit);
    }
};
