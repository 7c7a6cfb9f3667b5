// Snapping a dragged terrain piece flush with the pieces it nearly meets, so that a drop a few
// units off lands where the walk needs it (a ledge a player can barely see turns the hero back).
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"

#include <vector>

class Object;

namespace terrainsnap
{
// How far a piece is pulled to lie flush, in world units (either way).
constexpr int kReach = 10;

// A piece's solid rectangle in the level: left, top, right, bottom (y down).
struct Box
{
    Fixed left, top, right, bottom;
};

// The vertical shift, at most `reach` either way, that makes `moving` flush with one of `others`
// that it overlaps across or stands beside at most `reach` apart: resting on it (its bottom on
// their top) or level with it (the two tops level). The smallest such shift wins; 0 when none
// is in reach (or it already lies flush).
Fixed FindShift(const Box& moving, const std::vector<Box>& others, Fixed reach = Fixed(kReach));

// The level rectangle of an object's collision mask; false without one.
bool BoxOf(const Object& object, Box& box);

// True for the pieces that snap and are snapped to: platforms that are not decoration.
bool IsTerrain(const Object& object);

// The shift for a single dragged piece against the other terrain in the level (none while the
// object is not terrain or no neighbour is in reach).
Vector2F ShiftFor(const Object& moving, const std::vector<Object*>& level);
} // namespace terrainsnap
