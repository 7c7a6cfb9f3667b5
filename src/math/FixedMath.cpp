// Square root, sine and the inverse tangent family on Fixed, by their exact integer algorithms.
#include "math/FixedMath.h"

#include <cstddef>

namespace
{
using Raw = Fixed::Raw;
using U64 = std::uint64_t;

constexpr Raw kOne = Raw(1) << 32;
constexpr Raw kSineA = 0x00000001'487ED600;      // float nearest to 2 pi - 5
constexpr Raw kSineB = 0x00000000'243F6A80;      // float nearest to pi - 3
constexpr Raw kAtanLinear = 0x00000000'FB50B0F2; // 0.9817
constexpr Raw kAtanCubic = 0x00000000'3240B780;  // 0.1963

// Exact 128-bit product shifted right arithmetically, low 64 bits kept.
constexpr Raw MulShift(Raw a, Raw b, int shift)
{
    return static_cast<Raw>((static_cast<__int128>(a) * b) >> shift);
}

constexpr Raw AbsRaw(Raw v)
{
    return v < 0 ? static_cast<Raw>(0 - static_cast<U64>(v)) : v;
}

// The Newton step of the two lower ranges is N(t) = (t + X / (t >> 16)) >> 1 with X = x << 16.
// While t stays in one block of 2^16 raw units the divisor t >> 16 does not change, so each
// step is (t + q) >> 1 = q + ((t - q) >> 1) with the same quotient q: the distance to q halves,
// rounding down, and the values run monotonically toward q (toward q - 1 from below). When the
// end of that halving lies in the block of t, every later step stays in the block, and the rest
// of the iteration follows without dividing again. The division is the cost of every step, so a
// quotient is reused while its divisor comes back. The divisions form a chain, and so does what
// lies between them: the loops take the next divisor (t + q) >> 1 >> 16 as (t + q) >> 17, one
// shift after the addition rather than two.

// The start (x + 1) / 2 of both ranges and the quotient of the first step from it.
constexpr Raw Start(Raw raw)
{
    return (raw + kOne) >> 1;
}
constexpr Raw FirstQuotient(Raw raw)
{
    return (raw << 16) / (Start(raw) >> 16);
}

// Up to 1.0: the steps left of the eight from t on, given the last divisor and its quotient.
constexpr Raw SmallFrom(Raw scaled, Raw t, int left, Raw lastDivisor, Raw lastQuotient)
{
    for (Raw divisor = t >> 16; left > 0; --left)
    {
        if (divisor != lastDivisor)
            lastDivisor = divisor, lastQuotient = scaled / divisor;
        const Raw q = lastQuotient;
        // After `left` halvings toward q, t would be q + ((t - q) >> left): when that lies in the
        // block of t, so does every step on the way, and it is the result.
        const Raw end = q + ((t - q) >> left);
        if ((end >> 16) == divisor)
            return end;
        const Raw sum = t + q;
        t = sum >> 1;
        divisor = sum >> 17;
    }
    return t;
}

// Up to 1.0: eight steps from the start, given the first quotient.
constexpr Raw SmallRoot(Raw raw, Raw firstQuotient)
{
    return SmallFrom(raw << 16, Start(raw), 8, Start(raw) >> 16, firstQuotient);
}

// The second step of the middle range from the first, t1 = (start + first quotient) >> 1.
constexpr Raw SecondStep(Raw raw, Raw t1)
{
    return (t1 + (raw << 16) / (t1 >> 16)) >> 1;
}

// Above 1.0 and below 32768.0, from the third step t3 on: steps until one moves as far as the
// step before it or further. before = |t1 - t2|, last = |t2 - t3|, and t2's divisor and quotient.
constexpr Raw MiddleFrom(Raw scaled, Raw t3, Raw before, Raw last, Raw divisorA, Raw quotientA)
{
    // The two latest quotients: near the end t often swings between two neighbouring blocks.
    Raw divisorB = 0, quotientB = 0;
    for (Raw divisor = t3 >> 16; last < before;)
    {
        if (divisor != divisorA)
        {
            const Raw q = divisor == divisorB ? quotientB : scaled / divisor;
            divisorB = divisorA, quotientB = quotientA;
            divisorA = divisor, quotientA = q;
        }
        const Raw q = quotientA;
        const Raw sum = t3 + q, t4 = sum >> 1;
        // Where halving the distance to q ends: q from above, q - 1 from below.
        const Raw end = t3 < q ? q - 1 : q;
        if ((end >> 16) == divisor)
        {
            // From t3 on the steps are halvings and shrink strictly until the distance is 2
            // or less, where the loop stops at the end of the halving. Only the comparison
            // of the first of them with the step into t3 can stop it before, at t4.
            return AbsRaw(t3 - t4) < last ? end : t4;
        }
        before = last;
        last = AbsRaw(t3 - t4);
        t3 = t4;
        divisor = sum >> 17;
    }
    return t3;
}

// Above 1.0 and below 32768.0, given the first two steps. The first steps come down from far
// above the root.
constexpr Raw MiddleRoot(Raw raw, Raw t1, Raw t2)
{
    const Raw scaled = raw << 16;
    const Raw divisor = t2 >> 16, quotient = scaled / divisor;
    const Raw t3 = (t2 + quotient) >> 1;
    return MiddleFrom(scaled, t3, AbsRaw(t1 - t2), AbsRaw(t2 - t3), divisor, quotient);
}
constexpr Raw LowerRangesRoot(Raw raw)
{
    const Raw q0 = FirstQuotient(raw);
    if (raw <= kOne)
        return SmallRoot(raw, q0);
    const Raw t1 = (Start(raw) + q0) >> 1;
    return MiddleRoot(raw, t1, SecondStep(raw, t1));
}

// Two roots up to 1.0 side by side: each round divides for both before either looks at its
// quotient, so the divisions overlap; once one is done the other goes on alone. Quotients are
// divided again rather than reused, which gives the same values.
void SmallRootPair(Raw a, Raw b, Raw& rootA, Raw& rootB)
{
    const Raw sa = a << 16, sb = b << 16;
    Raw ta = Start(a), tb = Start(b);
    Raw da = ta >> 16, db = tb >> 16;
    for (int left = 8; left > 0; --left)
    {
        const Raw qa = sa / da, qb = sb / db;
        const Raw ea = qa + ((ta - qa) >> left), eb = qb + ((tb - qb) >> left);
        const bool doneA = (ea >> 16) == da, doneB = (eb >> 16) == db;
        if (doneA | doneB)
        {
            rootA = doneA ? ea : SmallFrom(sa, ta, left, da, qa);
            rootB = doneB ? eb : SmallFrom(sb, tb, left, db, qb);
            return;
        }
        const Raw sumA = ta + qa, sumB = tb + qb;
        ta = sumA >> 1, tb = sumB >> 1;
        da = sumA >> 17, db = sumB >> 17;
    }
    rootA = ta;
    rootB = tb;
}

// Two roots above 1.0 side by side in the same way: the three steps every such root takes run
// straight through, then the rounds go on while both are open.
void MiddleRootPair(Raw a, Raw b, Raw& rootA, Raw& rootB)
{
    const Raw sa = a << 16, sb = b << 16;
    const Raw a0 = Start(a), b0 = Start(b);
    const Raw a1 = (a0 + sa / (a0 >> 16)) >> 1, b1 = (b0 + sb / (b0 >> 16)) >> 1;
    const Raw a2 = (a1 + sa / (a1 >> 16)) >> 1, b2 = (b1 + sb / (b1 >> 16)) >> 1;
    Raw da = a2 >> 16, db = b2 >> 16;
    Raw qa = sa / da, qb = sb / db;
    Raw ta = (a2 + qa) >> 1, tb = (b2 + qb) >> 1;
    Raw nextA = (a2 + qa) >> 17, nextB = (b2 + qb) >> 17; // ta >> 16, tb >> 16
    Raw beforeA = AbsRaw(a1 - a2), beforeB = AbsRaw(b1 - b2);
    Raw lastA = AbsRaw(a2 - ta), lastB = AbsRaw(b2 - tb);
    for (;;)
    {
        const bool openA = lastA < beforeA, openB = lastB < beforeB;
        if (!(openA & openB))
        {
            rootA = openA ? MiddleFrom(sa, ta, beforeA, lastA, da, qa) : ta;
            rootB = openB ? MiddleFrom(sb, tb, beforeB, lastB, db, qb) : tb;
            return;
        }
        da = nextA, db = nextB;
        qa = sa / da, qb = sb / db;
        const Raw sumA = ta + qa, sumB = tb + qb;
        const Raw na = sumA >> 1, nb = sumB >> 1;
        const Raw ea = ta < qa ? qa - 1 : qa, eb = tb < qb ? qb - 1 : qb;
        const bool doneA = (ea >> 16) == da, doneB = (eb >> 16) == db;
        if (doneA | doneB)
        {
            rootA = doneA ? (AbsRaw(ta - na) < lastA ? ea : na)
                          : MiddleFrom(sa, na, lastA, AbsRaw(ta - na), da, qa);
            rootB = doneB ? (AbsRaw(tb - nb) < lastB ? eb : nb)
                          : MiddleFrom(sb, nb, lastB, AbsRaw(tb - nb), db, qb);
            return;
        }
        beforeA = lastA, lastA = AbsRaw(ta - na), ta = na, nextA = sumA >> 17;
        beforeB = lastB, lastB = AbsRaw(tb - nb), tb = nb, nextB = sumB >> 17;
    }
}

// The roots of the whole numbers 1 to kWholeRoots - 1, worked out by the loop when the program
// is built. The physics asks for them again and again: contact normals are vectors of integer
// cell counts. Other inputs rarely repeat, so they are not remembered.
constexpr int kWholeRoots = 4096;
struct WholeRoots
{
    Raw roots[kWholeRoots] = {};
    constexpr WholeRoots()
    {
        for (int n = 1; n < kWholeRoots; ++n)
            roots[n] = LowerRangesRoot(Raw(n) << 32);
    }
};
constexpr WholeRoots kWholeRootTable;

// Two roots of the lower ranges side by side, one up to 1.0 and one above (pairs within one range
// take SmallRootPair or MiddleRootPair, whose loops branch less). Each round divides for both
// lanes before either lane looks at its quotient, so the processor overlaps the two divisions,
// which are the cost of every step; a lane then takes the same step SmallRoot or MiddleRoot
// takes, except that a quotient is divided again rather than reused.
struct RootLane
{
    Raw scaled = 0; // x << 16
    Raw t = 0;      // the value being stepped
    Raw before = 0; // MiddleRoot's |t1 - t2|
    Raw last = 0;   // MiddleRoot's |t2 - t3|
    Raw result = 0;
    int left = 0; // SmallRoot: halvings left; MiddleRoot: start steps left (t1, t2, t3)
    bool small = false;
    bool open = true;

    explicit RootLane(Raw raw)
        : scaled(raw << 16), t(Start(raw)), left(raw <= kOne ? 8 : 3), small(raw <= kOne)
    {
    }

    void Step(Raw q)
    {
        const Raw divisor = t >> 16;
        const Raw next = (t + q) >> 1;
        if (small)
        {
            const Raw end = q + ((t - q) >> left);
            if ((end >> 16) == divisor)
                Finish(end);
            else if (--left == 0)
                Finish(next);
            else
                t = next;
            return;
        }
        if (left > 0)
        {
            if (left == 2)
                before = AbsRaw(t - next);
            else if (left == 1)
            {
                last = AbsRaw(t - next);
                if (!(last < before))
                {
                    Finish(next);
                    return;
                }
            }
            --left;
            t = next;
            return;
        }
        const Raw end = t < q ? q - 1 : q;
        if ((end >> 16) == divisor)
        {
            Finish(AbsRaw(t - next) < last ? end : next);
            return;
        }
        before = last;
        last = AbsRaw(t - next);
        t = next;
        if (!(last < before))
            Finish(next);
    }
    void Finish(Raw root)
    {
        result = root;
        open = false;
    }
};

void LowerRangesRootPair(Raw a, Raw b, Raw& rootA, Raw& rootB)
{
    RootLane laneA(a), laneB(b);
    while (laneA.open || laneB.open)
    {
        // A closed lane divides by its last divisor again, which is never zero.
        const Raw qa = laneA.scaled / (laneA.t >> 16);
        const Raw qb = laneB.scaled / (laneB.t >> 16);
        if (laneA.open)
            laneA.Step(qa);
        if (laneB.open)
            laneB.Step(qb);
    }
    rootA = laneA.result;
    rootB = laneB.result;
}

// Whether sqrt takes x's root from the lower ranges' loop (not 0, the table or the top range).
bool TakesLowerRangesLoop(Raw raw)
{
    return raw > 0 && raw < (Raw(32768) << 32) &&
           !((raw & 0xFFFFFFFF) == 0 && raw < (Raw(kWholeRoots) << 32));
}
} // namespace

namespace fixed_math
{
void sqrt_pair(Fixed a, Fixed b, Fixed& rootA, Fixed& rootB)
{
    if (!TakesLowerRangesLoop(a.GetRaw()) || !TakesLowerRangesLoop(b.GetRaw()))
    {
        rootA = sqrt(a);
        rootB = sqrt(b);
        return;
    }
    Raw ra, rb;
    const bool smallA = a.GetRaw() <= kOne, smallB = b.GetRaw() <= kOne;
    if (smallA && smallB)
        SmallRootPair(a.GetRaw(), b.GetRaw(), ra, rb);
    else if (!smallA && !smallB)
        MiddleRootPair(a.GetRaw(), b.GetRaw(), ra, rb);
    else
        LowerRangesRootPair(a.GetRaw(), b.GetRaw(), ra, rb);
    rootA = Fixed::FromRaw(ra);
    rootB = Fixed::FromRaw(rb);
}

void acos_pair(Fixed a, Fixed b, Fixed& angleA, Fixed& angleB)
{
    Fixed rootA, rootB;
    sqrt_pair(Fixed(1) - Fixed::Multiply(a, a), Fixed(1) - Fixed::Multiply(b, b), rootA, rootB);
    angleA = atan2(rootA, a);
    angleB = atan2(rootB, b);
}

Fixed sqrt(Fixed x)
{
    const Raw raw = x.GetRaw();
    if (raw <= 0)
        return Fixed();
    if (raw < (Raw(32768) << 32))
    {
        if ((raw & 0xFFFFFFFF) == 0 && raw < (Raw(kWholeRoots) << 32))
            return Fixed::FromRaw(kWholeRootTable.roots[raw >> 32]);
        return Fixed::FromRaw(LowerRangesRoot(raw));
    }
    // (x + 1) / 2 in unsigned arithmetic: the sum no longer overflows for x >= 2147483647,
    // and below that it equals Divide(x + 1.0, 2.0).
    const Fixed two(2);
    Fixed b =
        Fixed::FromRaw(static_cast<Raw>((static_cast<U64>(raw) + static_cast<U64>(kOne)) >> 1));
    for (;;)
    {
        const Fixed u = Fixed::Divide(b + Fixed::Divide(x, b), two);
        const Raw step = (u - b).GetRaw();
        if (step >= -1 && step <= 1)
            return u;
        b = u;
    }
}

Fixed sin(Fixed x)
{
    const Raw quarterTurns = Fixed::Multiply(x, FixedTwoOverPi).GetRaw();
    // The top two bits of v are the quadrant, the rest the position in it.
    U64 v = static_cast<U64>(quarterTurns) << 30;
    if (((v >> 63) ^ (v >> 62)) & 1)
        v = (U64(1) << 63) - v;
    const Raw z = static_cast<Raw>(v) >> 30;
    const Raw z2 = MulShift(z, z, 32);
    const Raw t = MulShift(z2, kSineB, 32);
    const Raw p =
        MulShift(z2, static_cast<Raw>(static_cast<U64>(kSineA) - static_cast<U64>(t)), 32);
    return Fixed::FromRaw(MulShift(
        z, static_cast<Raw>(static_cast<U64>(FixedPi.GetRaw()) - static_cast<U64>(p)), 33));
}

Fixed cos(Fixed x)
{
    return sin(x + FixedHalfPi);
}

Fixed atan2(Fixed y, Fixed x)
{
    if (!y.IsNonZero())
        return x.IsNegative() ? FixedPi : Fixed();
    const Fixed quarter = Fixed::Divide(FixedPi, Fixed(4));
    const Fixed threeQuarters = Fixed::Multiply(quarter, Fixed(3));
    const Fixed ay = Fixed::FromRaw(abs(y).GetRaw() | 1);
    Fixed r;
    Fixed base;
    if (!x.IsNegative())
    {
        r = Fixed::Divide(x - ay, x + ay);
        base = quarter;
    }
    else
    {
        r = Fixed::Divide(x + ay, ay - x);
        base = threeQuarters;
    }
    const Fixed a = Fixed::Multiply(r, Fixed::FromRaw(kAtanLinear));
    const Fixed c =
        Fixed::Multiply(Fixed::Multiply(Fixed::Multiply(Fixed::FromRaw(kAtanCubic), r), r), r);
    const Fixed angle = c + (base - a);
    return y.IsNegative() ? -angle : angle;
}

Fixed atan(Fixed x)
{
    return atan2(x, Fixed(1));
}

Fixed asin(Fixed x)
{
    return atan2(x, sqrt(Fixed(1) - Fixed::Multiply(x, x)));
}

Fixed acos(Fixed x)
{
    return atan2(sqrt(Fixed(1) - Fixed::Multiply(x, x)), x);
}

Fixed mod(Fixed x, Fixed y)
{
    return x - Fixed::Multiply(y, floor(Fixed::Divide(x, y)));
}
} // namespace fixed_math
