// Mask queries and carving against a naive cell-by-cell reference on random masks, plus the
// edge cases that decide contacts.
#include "physics/MaskQueries.h"

#include "physics/PixelCollision.h"
#include "physics/ProcessorPaths.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace
{
// Naive reference: the cell of a world point, by the floor of the raw difference.
int64_t FloorOf(Fixed v)
{
    return v.GetRaw() >> 32;
}

bool RefBit(const BitMask& m, const Vector2F& pos, const Vector2F& p)
{
    const Fixed x0 = pos.x + m.origin.x, y0 = pos.y + m.origin.y;
    if (p.x < x0 || p.y < y0 || p.x >= x0 + Fixed(m.GetWidth()) || p.y >= y0 + Fixed(m.GetHeight()))
        return false;
    return m.Get(static_cast<int>(FloorOf(p.x - x0)), static_cast<int>(FloorOf(p.y - y0)));
}

bool RefCell(const BitMask& m, int64_t c, int64_t r)
{
    return c >= 0 && r >= 0 && c < m.GetWidth() && r < m.GetHeight() && m.Get(int(c), int(r));
}

// Shared cells by the alignment rule, counted and summed in A's grid.
void RefOverlap(const BitMask& a, const BitMask& b, const Vector2F& pa, const Vector2F& pb,
                int& count, int64_t& sx, int64_t& sy)
{
    const Fixed xa = pa.x + a.origin.x, ya = pa.y + a.origin.y, xb = pb.x + b.origin.x,
                yb = pb.y + b.origin.y;
    const bool swapped = xb < xa || (xb == xa && yb < ya);
    const int64_t dx = swapped ? FloorOf(xb - xa) : FloorOf(xa - xb);
    const int64_t dy = swapped ? FloorOf(yb - ya) : FloorOf(ya - yb);
    const BitMask& l = swapped ? b : a;
    const BitMask& r = swapped ? a : b;
    count = 0, sx = 0, sy = 0;
    for (int64_t j = 0; j < l.GetHeight(); ++j)
        for (int64_t i = 0; i < l.GetWidth(); ++i)
            if (RefCell(l, i, j) && RefCell(r, i + dx, j + dy))
            {
                ++count;
                sx += swapped ? i + dx : i;
                sy += swapped ? j + dy : j;
            }
}

struct RandomMasks
{
    std::mt19937 rng{12345};
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    Fixed Coord(int range)
    {
        return Fixed::FromRaw((static_cast<int64_t>(Int(-range, range)) << 32) +
                              std::uniform_int_distribution<int64_t>(0, 0xFFFFFFFFll)(rng));
    }
    void Fill(PixelCollision& s, int maxSide)
    {
        s.SetOffset(Vector2F(Coord(8), Coord(8)));
        s.SetSize(Int(0, maxSide), Int(0, maxSide));
        BitMask& m = *s.GetMask();
        const int density = Int(0, 100);
        // Some masks are written by bit index, which the row copies pick up only when read.
        const bool byIndex = density % 2 == 1;
        for (int r = 0; r < m.GetHeight(); ++r)
            for (int c = 0; c < m.GetWidth(); ++c)
            {
                const bool value = Int(0, 99) < density;
                if (byIndex)
                    m.Set(static_cast<size_t>(r) * m.GetWidth() + c, value);
                else
                    m.Put(c, r, value);
            }
        s.position = Vector2F(Coord(20), Coord(20));
    }
};
} // namespace

TEST(MaskQueries, ProbesMatchNaiveReferenceOnRandomMasks)
{
    RandomMasks rnd;
    for (int trial = 0; trial < 300; ++trial)
    {
        PixelCollision s;
        rnd.Fill(s, 90);
        const BitMask& m = *s.GetMask();
        for (int q = 0; q < 40; ++q)
        {
            const Vector2F p(rnd.Coord(70), rnd.Coord(70));
            ASSERT_EQ(MaskBitAtPoint(m, s.position, p), RefBit(m, s.position, p));

            const int64_t x = rnd.Int(-100, 100), y = rnd.Int(-5, 95), len = rnd.Int(0, 120);
            bool span = false;
            for (int64_t i = x; i < x + len; ++i)
                span = span || RefCell(m, i, y);
            ASSERT_EQ(MaskAnyBitInSpan(m, x, y, len), span) << x << " " << y << " " << len;

            const Vector2F c2(p.x + rnd.Coord(30), p.y + rnd.Coord(30));
            bool box = false;
            const Fixed x0 = s.position.x + m.origin.x, y0 = s.position.y + m.origin.y;
            for (int64_t r = FloorOf(p.y - y0); r <= FloorOf(c2.y - y0); ++r)
                for (int64_t c = FloorOf(p.x - x0); c <= FloorOf(c2.x - x0); ++c)
                    box = box || RefCell(m, c, r);
            ASSERT_EQ(MaskAnyBitInBox(m, s.position, p, c2), box);

            // The circle test by the same midpoint walk over reference spans.
            const Fixed radius = Fixed::FromRaw(std::abs(rnd.Coord(12).GetRaw()));
            bool circle;
            if (!radius.IsNonZero())
                circle = RefBit(m, s.position, p);
            else if (p.x + radius < x0 || p.y + radius < y0 ||
                     p.x - radius >= x0 + Fixed(m.GetWidth()) ||
                     p.y - radius >= y0 + Fixed(m.GetHeight()))
                circle = false;
            else
                circle =
                    maskdetail::CircleWalk(FloorOf(p.x - x0), FloorOf(p.y - y0), FloorOf(radius),
                                           [&](int64_t st, int64_t row, int64_t l)
                                           {
                                               for (int64_t i = st; i < st + l; ++i)
                                                   if (RefCell(m, i, row))
                                                       return true;
                                               return false;
                                           });
            ASSERT_EQ(MaskAnyBitInCircle(m, s.position, p, radius), circle);
        }
    }
}

namespace
{
// Runs check on the processor's paths of the mask code and on the portable ones.
template <typename Check> void OnEveryPath(Check&& check)
{
    for (const bool portable : {false, true})
    {
        SCOPED_TRACE(portable ? "portable paths" : "processor paths");
        const bool was = processorpaths::ForcePortable(portable);
        check();
        processorpaths::ForcePortable(was);
    }
}

void CheckOverlapsAgainstReference()
{
    RandomMasks rnd;
    for (int trial = 0; trial < 2000; ++trial)
    {
        PixelCollision a, b;
        rnd.Fill(a, 100);
        rnd.Fill(b, trial % 4 == 0 ? 140 : 40);
        const BitMask& ma = *a.GetMask();
        const BitMask& mb = *b.GetMask();
        if (trial % 3 == 0)
            b.position = a.position + a.GetOffset() - b.GetOffset(); // equal corners: the tie rule
        int count;
        int64_t sx, sy;
        RefOverlap(ma, mb, a.position, b.position, count, sx, sy);
        ASSERT_EQ(MaskOverlapCount(ma, mb, a.position, b.position), count);
        ASSERT_EQ(MasksShareBit(ma, mb, a.position, b.position), count > 0);
        ASSERT_EQ(MaskOverlapCount(mb, ma, b.position, a.position), count);
        // The aligned count reads a narrow mask's rows against a wide one's windows directly.
        ASSERT_EQ(MaskOverlapCountAligned(ma, mb, AlignMasks(ma, mb, a.position, b.position)),
                  count);
        ASSERT_EQ(MaskOverlapCountAligned(mb, ma, AlignMasks(mb, ma, b.position, a.position)),
                  count);
        int around[4];
        MaskOverlapCountsAround(ma, mb, a.position, b.position, around);
        const Vector2F moves[4] = {Vector2F(1, 0), Vector2F(-1, 0), Vector2F(0, 1),
                                   Vector2F(0, -1)};
        for (int k = 0; k < 4; ++k)
        {
            int expected;
            int64_t ignoredX, ignoredY;
            RefOverlap(ma, mb, a.position + moves[k], b.position, expected, ignoredX, ignoredY);
            ASSERT_EQ(around[k], expected) << k;
        }
        int c2;
        Vector2F centroid;
        MaskOverlapCentroid(ma, mb, a.position, b.position, c2, centroid);
        ASSERT_EQ(c2, count);
        if (count)
        {
            const auto whole = [](int64_t v) { return Fixed::FromRaw(v << 32); };
            EXPECT_EQ(centroid, Vector2F(whole(sx) / whole(count) + ma.origin.x,
                                         whole(sy) / whole(count) + ma.origin.y));
        }
        else
            EXPECT_EQ(centroid, Vector2F());
    }
}
} // namespace

TEST(MaskQueries, OverlapsMatchNaiveReferenceOnRandomMasks)
{
    // Counts, centroids and the shared-bit test read whole rows with the popcount instruction
    // where the processor has it.
    OnEveryPath(CheckOverlapsAgainstReference);
}

TEST(MaskQueries, AlignmentTouchingEdgesAndSpanClipping)
{
    PixelCollision a, b;
    a.SetSize(4, 4);
    b.SetSize(4, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a.GetMask()->Put(c, r, true), b.GetMask()->Put(c, r, true);
    // Touching at an edge: bounds overlap, no shared cell.
    EXPECT_TRUE(MasksOverlapBounds(*a.GetMask(), *b.GetMask(), Vector2F(0, 0), Vector2F(4, 0)));
    EXPECT_FALSE(MasksShareBit(*a.GetMask(), *b.GetMask(), Vector2F(0, 0), Vector2F(4, 0)));
    EXPECT_FALSE(MasksOverlapBounds(*a.GetMask(), *b.GetMask(), Vector2F(0, 0),
                                    Vector2F(Fixed(4) + Fixed::FromRaw(1), Fixed())));
    // 2.7 to the right aligns as 3: only column 3 of the left mask meets column 0.
    EXPECT_EQ(
        MaskOverlapCount(*a.GetMask(), *b.GetMask(), Vector2F(0, 0), Vector2F(Fixed(2.7), Fixed())),
        4);
    // Columns 0 and 1 only.
    PixelCollision s;
    s.SetSize(8, 1);
    s.GetMask()->Put(2, 0, true);
    EXPECT_FALSE(MaskAnyBitInSpan(*s.GetMask(), -3, 0, 5));
    s.GetMask()->Put(1, 0, true);
    EXPECT_TRUE(MaskAnyBitInSpan(*s.GetMask(), -3, 0, 5));
}

TEST(MaskQueries, CircleBoundsAndRays)
{
    PixelCollision s;
    s.SetSize(10, 10);
    s.position = Vector2F(100, 100);
    const BitMask& m = *s.GetMask();
    EXPECT_FALSE(MaskBoundsTouchCircle(m, s.position, Vector2F(105, 105), Fixed()));
    EXPECT_TRUE(MaskBoundsTouchCircle(m, s.position, Vector2F(105, 95), Fixed(5)));
    EXPECT_FALSE(
        MaskBoundsTouchCircle(m, s.position, Vector2F(96, 96), Fixed(5))); // corner 5.66 away
    EXPECT_TRUE(
        MaskBoundsTouchCircle(m, s.position, Vector2F(97, 97), Fixed(5))); // corner 4.24 away

    s.GetMask()->Put(5, 5, true);
    Vector2F hit;
    EXPECT_TRUE(MaskCastRay(s, Vector2F(105, 105), Vector2F(200, 105), hit, false));
    EXPECT_EQ(hit, Vector2F(105, 105));
    EXPECT_FALSE(MaskCastRay(s, Vector2F(105, 105), Vector2F(200, 105), hit, true));
    EXPECT_TRUE(
        MaskCastRay(s, Vector2F(Fixed(90.5), Fixed(105.25)), Vector2F(120, 105), hit, false));
    EXPECT_EQ(hit, Vector2F(Fixed(105.5), Fixed(105.25)));
    EXPECT_FALSE(MaskCastRay(s, Vector2F(90, 90), Vector2F(90, 90), hit, false));
    // A diagonal ray that reaches the cell.
    EXPECT_TRUE(MaskCastRay(s, Vector2F(95, 95), Vector2F(115, 115), hit, false));
    EXPECT_EQ(hit, Vector2F(105, 105));
    // Huge coordinates are saturated: the walk ends.
    EXPECT_FALSE(MaskCastRay(s, Vector2F(-2000000000, 101), Vector2F(2000000000, 101), hit, false));
}

TEST(PixelCollision, CarvingRules)
{
    PixelCollision s;
    s.SetSize(20, 20);
    BitMask& m = *s.GetMask();
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
            m.Put(c, r, true);
    EXPECT_FALSE(s.ClearCircle(Vector2F(10, 10), Fixed()));
    EXPECT_EQ(MaskPopCount(m), 400); // radius 0: every span is shorter than 3
    EXPECT_TRUE(s.ClearCircle(Vector2F(10, 10), Fixed(4)));
    EXPECT_FALSE(m.Get(10, 10));
    EXPECT_TRUE(m.Get(10, 15));
    EXPECT_LT(MaskPopCount(m), 400);

    PixelCollision empty;
    empty.SetSize(10, 10);
    EXPECT_FALSE(empty.CircleCoversFraction(Vector2F(5, 5), Fixed(4), 0.5f));
    EXPECT_FALSE(s.CircleCoversFraction(Vector2F(5, 5), Fixed(-1), 0.0f));
    EXPECT_TRUE(s.CircleCoversFraction(Vector2F(2, 2), Fixed(2), 0.0f));
    EXPECT_FALSE(
        s.CircleCoversFraction(Vector2F(2, 2), Fixed(2), std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(
        s.CircleCoversFraction(Vector2F(2, 2), Fixed(2), std::numeric_limits<float>::quiet_NaN()));

    // An island: a 3x3 block inside a clear ring is carved and reported in world units.
    PixelCollision island;
    island.SetSize(30, 30);
    island.position = Vector2F(100, 200);
    for (int r = 10; r < 13; ++r)
        for (int c = 10; c < 13; ++c)
            island.GetMask()->Put(c, r, true);
    std::vector<CarvedBox> boxes;
    EXPECT_TRUE(island.CarveIsland(boxes, 11, 11, 1, 5));
    EXPECT_EQ(MaskPopCount(*island.GetMask()), 0);
    ASSERT_EQ(boxes.size(), 1u);
    // The first box (half-size 1) has the block on its border; the doubled one is clear.
    EXPECT_EQ(boxes[0].first, Vector2F(109, 209));
    EXPECT_EQ(boxes[0].last, Vector2F(113, 213));
    // Solid all around: the border never clears and the attempts run out.
    EXPECT_FALSE(s.CarveIsland(boxes, 15, 15, 1, 5));
    EXPECT_FALSE(island.CarveCircleRim(boxes, Vector2F(15, 15), Fixed(6)));
}

TEST(PixelCollision, ResizeKeepsWordsAndClears)
{
    PixelCollision s;
    s.SetSize(8, 4);
    s.GetMask()->Put(3, 3, true);
    const auto* words = s.GetMask()->GetWords().data();
    s.SetSize(4, 8);
    EXPECT_EQ(s.GetMask()->GetWords().data(), words);
    EXPECT_EQ(MaskPopCount(*s.GetMask()), 0);
    s.SetSize(-5, 3);
    EXPECT_EQ(s.GetMask()->GetWidth(), 0);
}

TEST(PixelCollision, RotateIntoMirrorsWithinTheMaskAndTurnsQuarterTurns)
{
    PixelCollision src;
    src.SetOffset(Vector2F(-3, -2));
    src.SetSize(6, 4);
    src.GetMask()->Put(0, 0, true);
    src.GetMask()->Put(5, 1, true);
    PixelCollision dest;
    src.RotateInto(Fixed(1), Fixed(), false, dest);
    ASSERT_EQ(dest.GetMask()->GetWidth(), 6);
    ASSERT_EQ(dest.GetMask()->GetHeight(), 4);
    EXPECT_EQ(dest.GetOffset(), Vector2F(-3, -2));
    EXPECT_TRUE(dest.GetMask()->Get(0, 0));
    EXPECT_TRUE(dest.GetMask()->Get(5, 1));
    src.RotateInto(Fixed(1), Fixed(), true, dest);
    EXPECT_TRUE(dest.GetMask()->Get(5, 0)); // column 0 mirrors to 5, never to 6
    EXPECT_TRUE(dest.GetMask()->Get(0, 1));
    EXPECT_EQ(MaskPopCount(*dest.GetMask()), 2);
    src.RotateInto(Fixed(), Fixed(1), false, dest);
    EXPECT_EQ(dest.GetMask()->GetWidth(), 4);
    EXPECT_EQ(dest.GetMask()->GetHeight(), 6);
    EXPECT_EQ(MaskPopCount(*dest.GetMask()), 2);
    // Broken rotation factors give a bounded mask.
    src.RotateInto(Fixed(30000), Fixed(-30000), true, dest);
    EXPECT_LE(dest.GetMask()->GetWidth(), 4 * 6 + 4);
    // The bound follows the shape's present size: one that grew since its first size still
    // turns whole.
    src.SetSize(60, 60);
    src.GetMask()->Put(59, 59, true);
    src.RotateInto(Fixed(), Fixed(1), false, dest);
    EXPECT_EQ(dest.GetMask()->GetWidth(), 60);
    EXPECT_EQ(dest.GetMask()->GetHeight(), 60);
    EXPECT_EQ(MaskPopCount(*dest.GetMask()), 1);
}

namespace
{
void CheckRotationsCellByCell()
{
    RandomMasks rnd;
    for (int trial = 0; trial < 700; ++trial)
    {
        PixelCollision src;
        // Wide masks, masks up to the vector path's 64 x 64 tables, and smaller ones.
        rnd.Fill(src, trial % 7 == 0 ? 90 : trial % 3 == 0 ? 64 : 30);
        // Every fifth trial turns by an exact quarter turn: a factor of zero makes one axis of
        // the sample line stand still. Every third turns to within two degrees of one, as
        // bodies resting on a side do.
        static const int quarter[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const double angle = trial % 3 == 1
                                 ? rnd.Int(0, 3) * 1.5707963 + rnd.Int(-35000, 35000) / 1e6
                                 : rnd.Int(0, 6283) / 1000.0;
        const int* q = quarter[trial / 5 % 4];
        const Fixed cos = trial % 5 == 0 ? Fixed(q[0]) : Fixed(std::cos(angle));
        const Fixed sin = trial % 5 == 0 ? Fixed(q[1]) : Fixed(std::sin(angle));
        const bool flip = rnd.Int(0, 1);
        PixelCollision dest;
        src.RotateInto(cos, sin, flip, dest);
        const BitMask& s = *src.GetMask();
        const BitMask& d = *dest.GetMask();
        const int64_t c = fixed16::FromFixed(cos), sn = fixed16::FromFixed(sin);
        const int64_t w16 = int64_t(s.GetWidth()) << 16, h16 = int64_t(s.GetHeight()) << 16;
        const int64_t dw16 = int64_t(d.GetWidth()) << 16, dh16 = int64_t(d.GetHeight()) << 16;
        const int64_t startX = -(dw16 / 2) + 0x8000, startY = -(dh16 / 2) + 0x8000;
        int64_t rowSx = ((startX * c + startY * sn) >> 16) + w16 / 2;
        int64_t rowSy = ((startY * c - startX * sn) >> 16) + h16 / 2;
        for (int row = 0; row < d.GetHeight(); ++row, rowSx += sn, rowSy += c)
        {
            int64_t sx = rowSx, sy = rowSy;
            for (int col = 0; col < d.GetWidth(); ++col, sx += c, sy -= sn)
            {
                int64_t srcCol = sx >> 16;
                const int64_t srcRow = sy >> 16;
                if (flip)
                    srcCol = s.GetWidth() - 1 - srcCol;
                const bool expected = RefCell(s, srcCol, srcRow);
                ASSERT_EQ(d.Get(col, row), expected) << trial << " " << col << "," << row;
            }
        }
    }
}

} // namespace

TEST(PixelCollision, RotateIntoMatchesPerCellSampling)
{
    // The sampling rule cell by cell: the inverse rotation of each cell centre, stepped in 16.16,
    // on the processor's row sampling path and on the portable one.
    OnEveryPath(CheckRotationsCellByCell);
}
