// Terrain operations on small drawn terrains: edge probes, free positions, slides, tangents
// and stamping.
#include "math/FixedMath.h"
#include "physics/MaskQueries.h"
#include "physics/PhysicsConstants.h"
#include "physics/PixelCollision.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// '#' is solid. The shape sits at the given position with offset (0, 0).
PixelCollision Draw(const std::vector<std::string>& rows, Vector2F position = Vector2F(0, 0))
{
    PixelCollision s;
    s.SetSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            s.GetMask()->Put(static_cast<int>(c), static_cast<int>(r), rows[r][c] == '#');
    s.position = position;
    return s;
}

// A 40 x 20 terrain whose ground top is given per column.
PixelCollision Ground(int (*top)(int), Vector2F position = Vector2F(0, 0))
{
    std::vector<std::string> rows(20, std::string(40, '.'));
    for (int c = 0; c < 40; ++c)
        for (int r = std::max(top(c), 0); r < 20; ++r)
            rows[r][c] = '#';
    return Draw(rows, position);
}

Fixed16Point P16(double x, double y)
{
    return {static_cast<int32_t>(x * 65536), static_cast<int32_t>(y * 65536)};
}
} // namespace

TEST(TerrainMask, ProbeEdgeFindsTheLastFreeOrFirstFreePoint)
{
    const PixelCollision t = Ground([](int) { return 10; });
    Fixed16Point out;
    // From free space down: the last free point above the ground.
    ASSERT_TRUE(t.ProbeEdge(P16(0, 1), P16(5.5, 2.5), out));
    EXPECT_EQ(out, P16(5.5, 9.5));
    // From inside up: the first free point.
    ASSERT_TRUE(t.ProbeEdge(P16(0, 1), P16(5.5, 15.5), out));
    EXPECT_EQ(out, P16(5.5, 9.5));
    // Upward from free space never meets ground and leaves the mask.
    EXPECT_FALSE(t.ProbeEdge(P16(0, -1), P16(5.5, 5.5), out));
    // A zero step cannot walk anywhere.
    EXPECT_FALSE(t.ProbeEdge(P16(0, 0), P16(5.5, 15.5), out));
    EXPECT_FALSE(t.ProbeEdge(P16(0, 0), P16(5.5, 5.5), out));
}

TEST(TerrainMask, FindFreePositionTable)
{
    const PixelCollision t = Ground([](int) { return 10; });
    struct Case
    {
        Vector2F start;
        bool found;
        Vector2F result;
    };
    const Case cases[] = {
        {Vector2F(5, 9), true, Vector2F(5, 10)},   // free, next to ground: the solid cell below
        {Vector2F(5, 10), true, Vector2F(5, 10)},  // solid surface cell: the ray back hits itself
        {Vector2F(5, 12), true, Vector2F(5, 10)},  // buried 2 deep: back to the surface
        {Vector2F(5, 2), true, Vector2F(5, 10)},   // 8 units above ground: radius 8 reaches it
        {Vector2F(5, -2), false, Vector2F(5, -2)}, // 12 units above: out of reach
    };
    for (const Case& c : cases)
    {
        Vector2F p = c.start;
        const bool found = t.FindFreePosition(p);
        EXPECT_EQ(found, c.found) << c.start.y.ToDouble();
        EXPECT_EQ(p, c.result) << p.x.ToDouble() << "," << p.y.ToDouble();
    }
    // Buried more than ten units deep: nothing differs within radius 10.
    std::vector<std::string> solid(30, std::string(30, '#'));
    const PixelCollision block = Draw(solid);
    Vector2F deep(15, 15);
    EXPECT_FALSE(block.FindFreePosition(deep));
    EXPECT_EQ(deep, Vector2F(15, 15));
}

TEST(TerrainMask, SlideFollowsTheSurfaceAndEndsOnZeroSteps)
{
    const PixelCollision t = Ground([](int c) { return 15 - c / 3; });
    Vector2F p(2, 15);
    EXPECT_TRUE(t.Slide(p, Vector2F(1, 0), Vector2F(0, 1), 8));
    EXPECT_EQ(p, Vector2F(10, 12));
    EXPECT_TRUE(MaskBitAtPoint(*t.GetMask(), t.position, p));
    EXPECT_FALSE(MaskBitAtPoint(*t.GetMask(), t.position, p - Vector2F(0, 1)));
    // Zero step and zero back step: ends at once.
    Vector2F q(5, 15);
    EXPECT_TRUE(t.Slide(q, Vector2F(0, 0), Vector2F(0, 0), 2000000000));
    // A tiny back step still ends.
    Vector2F r(5, 15);
    EXPECT_TRUE(t.Slide(r, Vector2F(1, 0), Vector2F(Fixed(), Fixed::FromRaw(1 << 20)), 3));
}

TEST(TerrainMask, SurfaceTangentTable)
{
    struct Case
    {
        int (*top)(int);
        double expectX, expectY;
    };
    const Case cases[] = {
        {[](int) { return 10; }, 1.0, 0.0},
        {[](int c) { return 25 - c; }, 0.7071, -0.7071}, // rising to the right
        {[](int c) { return c - 10; }, 0.7071, 0.7071},  // falling to the right
        {[](int c) { return 10 + (c >= 20 ? 2 : 0); }, 0.90,
         0.44}, // a step down: every pair spans it
    };
    for (const Case& c : cases)
    {
        const PixelCollision t = Ground(c.top);
        Vector2F tangent;
        t.GetSurfaceTangent(Vector2F(20, Fixed(c.top(20)) - Fixed(3)), Vector2F(0, 1), tangent, 9);
        SCOPED_TRACE(testing::Message() << tangent.x.ToDouble() << "," << tangent.y.ToDouble());
        EXPECT_NEAR(tangent.x.ToDouble(), c.expectX, 0.12);
        EXPECT_NEAR(tangent.y.ToDouble(), c.expectY, 0.12);
    }
    // Flat ground gives exactly (1, 0) at one position too.
    const PixelCollision flat = Ground([](int) { return 10; });
    Vector2F at;
    flat.GetSurfaceTangentAt(Vector2F(20, 5), Vector2F(0, 1), at, 9);
    EXPECT_EQ(at, Vector2F(1, 0));
    // Any probe count is bounded by the fan size.
    flat.GetSurfaceTangentAt(Vector2F(20, 5), Vector2F(0, 1), at, 100000);
    flat.GetSurfaceTangentAt(Vector2F(20, 5), Vector2F(0, 1), at, -3);
}

TEST(TerrainMask, NoEdgeProbesMakeTheirPairsSteep)
{
    // A ledge: probes left of column 20 find no ground within the mask.
    const PixelCollision t = Ground([](int c) { return c < 20 ? 100 : 10; });
    Fixed16Point out;
    t.SurfaceTangent(P16(20.5, 5), P16(0, 1), out, 9);
    // Pairs mixing 1000 with about 5 units are nearly vertical in the probe frame.
    EXPECT_LT(std::abs(out.x), 10000);
    EXPECT_GT(std::abs(out.y), 60000);
}

TEST(TerrainMask, StampAddsAndRemovesExactlyTheShapesCells)
{
    std::unique_ptr<PixelCollision> terrain = PixelCollision::CreateLevelMask();
    EXPECT_EQ(terrain->position, Vector2F(physics::TerrainX, physics::TerrainY));
    EXPECT_EQ(terrain->GetMask()->GetWidth(), physics::TerrainWidth);
    PixelCollision platform = Draw({"##.#", ".##.", "####"}, Vector2F(Fixed(99.5), Fixed(40)));
    platform.SetOffset(Vector2F(1, 1));
    terrain->Stamp(platform, true);
    EXPECT_EQ(MaskPopCount(*terrain->GetMask()), MaskPopCount(*platform.GetMask()));
    // floor(99.5 + 1 - (-50)) = 150, 40 + 1 + 200 = 241.
    EXPECT_TRUE(terrain->GetMask()->Get(150, 241));
    EXPECT_FALSE(terrain->GetMask()->Get(152, 241));
    terrain->Stamp(platform, false);
    EXPECT_EQ(MaskPopCount(*terrain->GetMask()), 0);
    // Partly outside: only the inside cells change.
    platform.position = Vector2F(-52, -203);
    terrain->Stamp(platform, true);
    EXPECT_EQ(MaskPopCount(*terrain->GetMask()), 3);
    terrain->ResetLevelMask();
    EXPECT_EQ(MaskPopCount(*terrain->GetMask()), 0);
}
