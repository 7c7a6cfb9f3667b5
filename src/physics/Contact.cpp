// Contact search: bisection back along the step, a normal from the masks, separation.
#include "physics/Contact.h"

#include "math/FixedMath.h"
#include "physics/MaskQueries.h"
#include "physics/PhysicsConstants.h"
#include "physics/PixelCollision.h"
#include "physics/VectorOps.h"

#include <algorithm>

namespace
{
using physics::Dot;
using physics::IsZero;
using physics::LengthSqr;

Vector2F Normalized(Vector2F v)
{
    v.Normalize();
    return v;
}

// The unit vector along a nonzero difference of overlap counts. The differences are small
// whole numbers that come back again and again, so the last units are kept (per thread).
Vector2F NormalizedCounts(int x, int y)
{
    struct Entry
    {
        uint64_t key = 0; // (0, 0), never asked for
        Vector2F unit;
    };
    thread_local Entry last[64];
    const uint64_t key = (uint64_t(uint32_t(x)) << 32) | uint32_t(y);
    Entry& e = last[(uint32_t(x) * 8u + uint32_t(y)) & 63u];
    if (e.key != key)
        e = {key, Normalized(Vector2F(x, y))};
    return e.unit;
}

// Overlap tests of one pair of masks that remember the last offset they scanned: placements a
// fraction of a unit apart usually line up the same way. The overlap depends on the placements
// only through the cell offset between the grids; narrow masks are scanned row by row here, by
// the processor's path chosen once per pair.
class PairTester
{
public:
    PairTester(const BitMask& a, const BitMask& b)
        : m_a(a), m_b(b), m_narrow(a.IsNarrow() && b.IsNarrow()),
          m_rowsA(m_narrow ? a.NarrowRows() : nullptr),
          m_rowsB(m_narrow ? b.NarrowRows() : nullptr), m_anyShared(ChooseAnySharedNarrow())
    {
    }
    bool Share(const Vector2F& posA, const Vector2F& posB)
    {
        const MaskOffset o = MaskOffsetOf(m_a, m_b, posA, posB);
        if (!m_haveShare || !(o == m_shareKey))
        {
            m_shareKey = o, m_haveShare = true;
            int64_t first, rows;
            if (!m_narrow)
                m_share = MasksShareBitAligned(m_a, m_b, {false, o.x, o.y});
            else if (!NarrowRowsMeet(o, first, rows))
                m_share = false;
            else
                m_share = m_anyShared(m_rowsA + first, m_rowsB + first + o.y,
                                      static_cast<int>(rows), static_cast<int>(o.x));
        }
        return m_share;
    }
    int Count(const Vector2F& posA, const Vector2F& posB)
    {
        const MaskOffset o = MaskOffsetOf(m_a, m_b, posA, posB);
        if (!m_haveCount || !(o == m_countKey))
        {
            m_countKey = o, m_haveCount = true;
            int64_t first, rows;
            if (!m_narrow)
                m_count = MaskOverlapCountAligned(m_a, m_b, {false, o.x, o.y});
            else if (!NarrowRowsMeet(o, first, rows))
                m_count = 0;
            else
                m_count = static_cast<int>(CountSharedNarrow(m_rowsA + first, m_rowsB + first + o.y,
                                                             static_cast<int>(rows),
                                                             static_cast<int>(o.x)));
        }
        return m_count;
    }

private:
    // The rows of A that meet a row of B, when the columns can meet at all.
    bool NarrowRowsMeet(const MaskOffset& o, int64_t& first, int64_t& rows) const
    {
        first = std::max<int64_t>(0, -o.y);
        rows = std::min<int64_t>(m_a.GetHeight(), m_b.GetHeight() - o.y) - first;
        return rows > 0 && o.x < 64 && o.x > -64;
    }

    const BitMask& m_a;
    const BitMask& m_b;
    const bool m_narrow;
    const uint64_t* m_rowsA;
    const uint64_t* m_rowsB;
    const AnySharedNarrowPath m_anyShared;
    MaskOffset m_shareKey, m_countKey;
    bool m_haveShare = false, m_haveCount = false;
    bool m_share = false;
    int m_count = 0;
};

// A moving mask buried in the static one overlaps it by the same count a unit away on every
// side, and its way out would follow its motion, however far the solid goes that way. Such a
// mask takes its counts at the nearest distance, doubling up to its own size, at which the
// four differ, so it leaves by the shorter way. Other placements keep their unit counts.
void BuriedCountsAround(const BitMask& s, const BitMask& m, const Vector2F& posS,
                        const Vector2F& posM, int count, int c[4])
{
    if (c[0] != count || c[1] != count || c[2] != count || c[3] != count)
        return;
    const int reach = std::max(m.GetWidth(), m.GetHeight());
    for (int d = 2; d <= reach; d *= 2)
    {
        const Fixed u = Fixed(d);
        const Vector2F moves[4] = {Vector2F(u, Fixed()), Vector2F(-u, Fixed()),
                                   Vector2F(Fixed(), u), Vector2F(Fixed(), -u)};
        int far[4];
        for (int k = 0; k < 4; ++k)
            far[k] = MaskOverlapCount(s, m, posS + moves[k], posM);
        if (far[0] != far[1] || far[2] != far[3])
        {
            std::copy(far, far + 4, c);
            return;
        }
    }
}

// The separation loops move the masks apart by half a unit per round along a fixed unit
// normal; this bound only guards against masks larger than any the game builds.
constexpr int MaxSeparationSteps = 1 << 16;

// The final-normal rule: a motion that runs against the mask normal turns it to the motion's
// perpendicular on the normal's side. The motion's length, when taken, is kept.
Vector2F FinalNormal(const Vector2F& n, const Vector2F& motion, MotionLength* motionLength)
{
    if (!IsZero(motion) && !(motion == n) && Dot(motion, n).IsNegative())
    {
        const Fixed length = fixed_math::sqrt(LengthSqr(motion));
        if (motionLength)
            *motionLength = {length, true};
        Vector2F p = Vector2F(-motion.y, motion.x) / length;
        if (Dot(n, p).IsNegative())
            p = -p;
        return p;
    }
    return n;
}
} // namespace

bool FindContact(const PixelCollision& a, const PixelCollision& b, CollisionResponse& responseA,
                 CollisionResponse& responseB, MotionLength* relativeLength)
{
    const BitMask* ma = a.GetMask();
    const BitMask* mb = b.GetMask();
    if (!ma || !mb)
        return false;
    PairTester pair(*ma, *mb);
    if (!MasksOverlapBounds(*ma, *mb, a.position, b.position) ||
        !pair.Share(a.position, b.position))
        return false;
    const Vector2F moveA = a.position - a.previousPosition;
    const Vector2F moveB = b.position - b.previousPosition;
    Vector2F testA = a.position, testB = b.position;
    Vector2F hitA = testA, hitB = testB, freeA, freeB;
    bool haveFree = false;
    if ((!IsZero(moveA) || !IsZero(moveB)) && !pair.Share(a.previousPosition, b.previousPosition))
    {
        Vector2F dA = moveA, dB = moveB;
        const bool watchA = LengthSqr(dA) > LengthSqr(dB);
        bool collided = true;
        for (int i = 0; i < physics::MaxBisections; ++i)
        {
            if (LengthSqr(watchA ? dA : dB) <= physics::Quarter)
                break;
            dA = dA * physics::Half;
            dB = dB * physics::Half;
            if (collided)
                testA = testA - dA, testB = testB - dB;
            else
                testA = testA + dA, testB = testB + dB;
            collided = pair.Share(testA, testB);
            if (collided)
                hitA = testA, hitB = testB;
            else
                freeA = testA, freeB = testB, haveFree = true;
        }
    }
    int c[4];
    MaskOverlapCountsAround(*ma, *mb, hitA, hitB, c);
    const Vector2F relative = moveA - moveB;
    Vector2F n;
    if (c[0] != c[1] || c[2] != c[3])
        n = NormalizedCounts(c[0] - c[1], c[2] - c[3]);
    else if (!IsZero(relative))
        n = Normalized(relative);
    else
        n = Vector2F(0, -1);
    if (haveFree)
        testA = freeA, testB = freeB;
    else
    {
        const bool bothOrNone = IsZero(moveA) == IsZero(moveB);
        const Vector2F stepA = (!IsZero(moveA) || bothOrNone) ? -(n * physics::Half) : Vector2F();
        const Vector2F stepB = (!IsZero(moveB) || bothOrNone) ? n * physics::Half : Vector2F();
        // The shapes as they stand were found sharing a cell first thing (the test of the
        // previous placement since is the one the tester remembers).
        const bool asTheyStand = testA == a.position && testB == b.position;
        for (int i = 0;
             i < MaxSeparationSteps && ((i == 0 && asTheyStand) || pair.Share(testA, testB)); ++i)
            testA = testA + stepA, testB = testB + stepB;
    }
    const Vector2F normal = FinalNormal(n, relative, relativeLength);
    responseA.position = testA;
    responseA.normal = normal;
    responseB.position = testB;
    responseB.normal = normal;
    return true;
}

bool FindContactWithStatic(const PixelCollision& s, const PixelCollision& m,
                           CollisionResponse& response, MotionLength* motionLength)
{
    const BitMask* ms = s.GetMask();
    const BitMask* mm = m.GetMask();
    if (!ms || !mm)
        return false;
    if (!MasksOverlapBounds(*ms, *mm, s.position, m.position))
        return false;
    PairTester pair(*ms, *mm);
    const int first = pair.Count(s.position, m.position);
    if (first <= 0)
        return false;
    int best = first;
    const Vector2F move = m.position - m.previousPosition;
    Vector2F test = m.position, hit = test, freePos;
    bool haveFree = false;
    if (!IsZero(move) && pair.Count(s.position, m.previousPosition) == 0)
    {
        Vector2F d = move;
        bool collided = true;
        for (int i = 0; i < physics::MaxBisections; ++i)
        {
            if (LengthSqr(d) <= physics::Quarter)
                break;
            d = d * physics::Half;
            test = collided ? test - d : test + d;
            const int count = pair.Count(s.position, test);
            if (count == 0)
            {
                collided = false;
                freePos = test, haveFree = true;
            }
            else if (count <= best)
            {
                collided = true;
                best = count;
                hit = test;
            }
            else if (collided)
                test = hit; // worse than the best: return to it
            else
            {
                // Worse after a free test: step back to the free placement.
                test = test - d;
                collided = false;
                freePos = test, haveFree = true;
            }
        }
    }
    int c[4];
    MaskOverlapCountsAround(*ms, *mm, s.position, hit, c);
    if (c[0] == c[1] && c[2] == c[3])
        BuriedCountsAround(*ms, *mm, s.position, hit, pair.Count(s.position, hit), c);
    const Vector2F back = m.previousPosition - m.position;
    Vector2F n;
    if (c[0] != c[1] || c[2] != c[3])
        n = NormalizedCounts(c[0] - c[1], c[2] - c[3]);
    else if (!IsZero(back))
        n = Normalized(back);
    else
        n = Vector2F(0, -1);
    if (haveFree)
        test = freePos;
    else
    {
        test = hit;
        const Vector2F step = n * physics::Half;
        // Where the shape stands its count was taken first thing (and is the best so far).
        int count = test == m.position ? first : pair.Count(s.position, test);
        for (int i = 0; i < MaxSeparationSteps && count > 0; ++i)
        {
            const Vector2F next = test + step;
            const int nextCount = pair.Count(s.position, next);
            if (nextCount > count)
                break; // a growing count undoes the step
            test = next;
            count = nextCount;
        }
    }
    response.position = test;
    response.normal = FinalNormal(n, back, motionLength);
    return true;
}
