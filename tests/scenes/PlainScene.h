// A plain ground for the reference scene: a floor, two walls as high as the terrain, a ramp down
// from the left wall (the mask steps in twos along it, the pieces for a polygon engine are
// straight) and a fill in the right corner; the bodies take the restitution and friction Box2D's
// bench gives them. Without the fill, a body that the pile presses into the corner, its centre
// below the floor, overlaps the wall only in rows where it overlaps the floor too: the overlap
// counts then differ only upward, and the contact search's separation walks it up along the wall
// (the count staying the same) to the wall's top, 800 units higher.
#pragma once

#include "scenes/TerrainScene.h"

#include <vector>

namespace scenes
{
// The floor's top and the ramp's line, from (0, RampTop) to (RampEnd, PlainFloorTop).
inline constexpr int PlainFloorTop = 600;
inline constexpr int RampTop = 440;
inline constexpr int RampEnd = 320;

// The right corner's fill: a 45-degree slope across this many units.
inline constexpr int CornerFill = 16;

// The surface's height at column x between the walls.
inline int PlainGroundTop(int x)
{
    if (x < RampEnd)
        return RampTop + x * (PlainFloorTop - RampTop) / RampEnd;
    return x < 1024 - CornerFill ? PlainFloorTop : PlainFloorTop - (x - (1024 - CornerFill));
}

// The walls from the terrain's top to its bottom, the floor, the ramp and the corner's fill, each
// down to the bottom: a polygon engine without a continuous pass lets a falling circle pass the
// middle of a thin piece and push it out of the far side.
inline const std::vector<GroundPiece>& PlainPieces()
{
    static const std::vector<GroundPiece> pieces{
        {{-50, -200}, {0, -200}, {0, 818}, {-50, 818}},
        {{1024, -200}, {1074, -200}, {1074, 818}, {1024, 818}},
        {{0, PlainFloorTop}, {1024, PlainFloorTop}, {1024, 818}, {0, 818}},
        {{0, RampTop}, {RampEnd, PlainFloorTop}, {RampEnd, 818}, {0, 818}},
        {{1024 - CornerFill, PlainFloorTop},
         {1024, PlainFloorTop - CornerFill},
         {1024, 818},
         {1024 - CornerFill, 818}}};
    return pieces;
}

// Each column solid from its surface down: the walls' from the terrain's top.
inline void BuildPlainTerrain(PixelCollision& terrain)
{
    terrain.ResetLevelMask();
    BitMask& m = *terrain.GetMask();
    for (int col = 0; col < m.GetWidth(); ++col)
    {
        const int x = col - 50;
        const int top = x < 0 || x >= 1024 ? -200 : PlainGroundTop(x);
        for (int row = top + 200; row < m.GetHeight(); ++row)
            m.Put(col, row, true);
    }
}

inline const Ground& Plain()
{
    static const Ground plain{"plain",     BuildPlainTerrain, PlainGroundTop, PlainPieces(),
                              Fixed(0.25), Fixed(0.4),        Fixed(0.4)};
    return plain;
}
} // namespace scenes
