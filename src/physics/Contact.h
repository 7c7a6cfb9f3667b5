// Contact search between placed masks and the collision response of bodies.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"

class Model;
class PixelCollision;

// One body's answer to a collision, applied by Model::HandleCollision.
struct CollisionResponse
{
    Fixed angle;       // rotation of the facing, radians
    Vector2F position; // where the body's shape is to stand
    Vector2F normal;   // unit contact normal
    Vector2F velocity; // the body's new velocity per step
};

// The length of the motion a contact's normal was checked against (A's motion less B's, or the
// moving shape's motion backwards), when the search had to work it out: the response needs the
// same length and takes it from here instead of a second square root.
struct MotionLength
{
    Fixed value;
    bool known = false;
};

// Both shapes may have moved this step. Finds the placement of first contact by bisection and
// a normal pointing from A toward B; false when the masks share no cell now.
bool FindContact(const PixelCollision& a, const PixelCollision& b, CollisionResponse& responseA,
                 CollisionResponse& responseB, MotionLength* relativeLength = nullptr);
// A moving shape against one that does not move; the normal points out of the static shape.
bool FindContactWithStatic(const PixelCollision& fixedShape, const PixelCollision& moving,
                           CollisionResponse& response, MotionLength* motionLength = nullptr);

// Resolves a body against a static shape (the terrain or an immovable body). count and point
// are the overlap's cell count and contact point; velocity the body's motion this step.
// threshold >= 0 ignores overlaps of at most that many cells. dt in seconds.
bool ResolveTerrainCollision(const PixelCollision& fixedShape, Model& body, int& count,
                             Vector2F& point, Vector2F& velocity, Fixed dt, int threshold,
                             bool force);
// The pushes between bodies come after each body's terrain contact and can leave a body with
// its position inside the static shape, more than half sunk in it for a round body. Such a body
// (with physics on) is resolved against the shape once more; false when its position is free.
bool ResolveBuriedBody(const PixelCollision& fixedShape, Model& body, Fixed dt);
// Two bodies: physics/ModelCollision.h.
