// Collision response between two bodies.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"

class Model;

// Resolves two bodies that may both have moved this step. count and point are the overlap's
// cell count and contact point; relativeVelocity is B's motion minus A's. threshold >= 0
// ignores overlaps of at most that many cells; force answers bodies that take no part in
// collisions too. dt in seconds. False when the bodies do not touch (or touch too little).
bool ResolveModelCollision(Model& a, Model& b, int& count, Vector2F& point,
                           Vector2F& relativeVelocity, Fixed dt, int threshold, bool force);
