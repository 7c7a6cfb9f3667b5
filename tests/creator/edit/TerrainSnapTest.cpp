// Flush placement of dragged terrain: which neighbour a piece is pulled to, and how far.
#include "creator/edit/TerrainSnap.h"

#include <gtest/gtest.h>

namespace
{
terrainsnap::Box BoxAt(int left, int top, int right, int bottom)
{
    return {Fixed(left), Fixed(top), Fixed(right), Fixed(bottom)};
}
} // namespace

TEST(TerrainSnapTest, ShiftsToTheNearestFlushSpotWithinReach)
{
    // The level's ground: a floor from x 0 to 400 with its top at 600.
    const std::vector<terrainsnap::Box> floor = {BoxAt(0, 600, 400, 640)};
    struct Case
    {
        terrainsnap::Box moving;
        int shift;
        const char* why;
    };
    const Case cases[] = {
        {BoxAt(400, 527, 600, 596), 4, "a ramp beside the floor, its foot 4 high: down to flush"},
        {BoxAt(400, 531, 600, 604), -4, "its foot 4 low: up to flush"},
        {BoxAt(403, 527, 603, 596), 4, "a narrow gap between them still snaps"},
        {BoxAt(412, 527, 612, 596), 0, "too far across to meet"},
        {BoxAt(400, 515, 600, 588), 0, "12 high is meant: no snap"},
        {BoxAt(200, 521, 400, 594), 6, "resting on the floor, 6 high"},
        {BoxAt(200, 510, 400, 590), 10, "10 high still lands on it"},
        {BoxAt(200, 509, 400, 589), 0, "11 high is out of reach"},
        {BoxAt(400, 603, 800, 643), -3, "a plank 3 low beside the floor comes up level"},
        {BoxAt(400, 597, 800, 637), 3, "a plank 3 high beside the floor goes down level"},
        {BoxAt(400, 600, 800, 640), 0, "already flush"},
        {BoxAt(318, 595, 718, 635), 5, "over the floor's end, 5 high: down level"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terrainsnap::FindShift(c.moving, floor), Fixed(c.shift)) << c.why;
}

TEST(TerrainSnapTest, TheNearestOfSeveralNeighboursWins)
{
    // A step: a floor at 600 on the left and a ledge at 590 on the right of a gap.
    const std::vector<terrainsnap::Box> ground = {BoxAt(0, 600, 400, 640),
                                                  BoxAt(800, 590, 1000, 750)};
    // A plank between them, 4 above the floor's top and 6 below the ledge's: down to the floor.
    EXPECT_EQ(terrainsnap::FindShift(BoxAt(400, 596, 800, 636), ground), Fixed(4));
    // 2 below the ledge's top: up to the ledge.
    EXPECT_EQ(terrainsnap::FindShift(BoxAt(400, 592, 800, 632), ground), Fixed(-2));
    EXPECT_EQ(terrainsnap::FindShift(BoxAt(400, 592, 800, 632), {}), Fixed());
}
