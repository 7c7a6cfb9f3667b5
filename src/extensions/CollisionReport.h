// One collision of an object as the collision pass reports it to the object's extensions.
#pragma once

#include "math/Vector2F.h"

#include <cstdint>

// The second id of a collision with the level's terrain (all 32 bits set).
inline constexpr uint32_t TerrainCollisionId = 0xFFFFFFFFu;

// Seen by scripts as the class "CollisionReport" with these field names. id_1 is the object
// that receives the report, id_2 the other one; relative_velocity is oriented for id_1.
struct WorldCollisionReport
{
    Vector2F collision_point;
    Vector2F relative_velocity;
    uint32_t collision_count = 0;
    uint32_t id_1 = 0;
    uint32_t id_2 = 0;
};
