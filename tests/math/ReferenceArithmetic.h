// Slow reference arithmetic for the tests: 128-bit integers in two 64-bit words with the
// sign-and-magnitude shift-and-add product and the restoring long division, and the fixed-point
// functions written step by step on top of them. Deliberately independent of __int128.
#pragma once

#include <cstdint>

namespace reference
{
// Two's complement: the sign is bit 63 of `hi`, and `lo` is a plain unsigned word. A
// default-constructed value is 0, which the accumulators below rely on.
struct Int128
{
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
};

inline Int128 FromInt64(std::int64_t v)
{
    // The sign is extended into the high word: -1 becomes all ones in both words.
    return {static_cast<std::uint64_t>(v), v < 0 ? ~std::uint64_t(0) : 0};
}
inline bool IsNegative(Int128 a)
{
    return (a.hi >> 63) != 0;
}
inline bool IsZero(Int128 a)
{
    return a.lo == 0 && a.hi == 0;
}
inline bool Equal(Int128 a, Int128 b)
{
    return a.lo == b.lo && a.hi == b.hi;
}
inline bool Less(Int128 a, Int128 b)
{
    const auto ah = static_cast<std::int64_t>(a.hi);
    const auto bh = static_cast<std::int64_t>(b.hi);
    // Just the high words compare as signed. The low word carries no sign, so it compares unsigned
    // even when both numbers are negative.
    return ah != bh ? ah < bh : a.lo < b.lo;
}
inline Int128 Add(Int128 a, Int128 b)
{
    Int128 r;
    r.lo = a.lo + b.lo;
    // An unsigned sum has wrapped exactly when it is smaller than an operand; that is the carry
    // into the high word.
    r.hi = a.hi + b.hi + (r.lo < a.lo ? 1 : 0);
    return r;
}
inline Int128 Negate(Int128 a)
{
    return Add({~a.lo, ~a.hi}, {1, 0});
}
inline Int128 Subtract(Int128 a, Int128 b)
{
    return Add(a, Negate(b));
}
inline Int128 ShiftLeft(Int128 a, int n)
{
    // Zero is handled apart because the last line would otherwise shift a 64-bit word by 64, which
    // is undefined. The count must stay within 0..127.
    if (n == 0)
        return a;
    if (n >= 64)
        return {0, a.lo << (n - 64)};
    return {a.lo << n, (a.hi << n) | (a.lo >> (64 - n))};
}
inline Int128 ShiftRightArithmetic(Int128 a, int n)
{
    const auto sh = static_cast<std::int64_t>(a.hi);
    if (n == 0)
        return a;
    if (n >= 64)
        return {static_cast<std::uint64_t>(sh >> (n - 64)), static_cast<std::uint64_t>(sh >> 63)};
    // Bits leaving the high word enter the low one, and the sign fills from the top. Negative
    // values therefore round down: -1 shifted by 1 stays -1.
    return {(a.lo >> n) | (a.hi << (64 - n)), static_cast<std::uint64_t>(sh >> n)};
}
inline bool Bit(Int128 a, int i)
{
    return i >= 64 ? ((a.hi >> (i - 64)) & 1) != 0 : ((a.lo >> i) & 1) != 0;
}

// Sign and magnitude, shift and add, at most 128 rounds.
inline Int128 Multiply(Int128 a, Int128 b)
{
    if (IsZero(b))
        return {};
    if (Equal(b, FromInt64(1)))
        return a;
    if (Equal(b, FromInt64(-1)))
        return Negate(a);
    const bool negA = IsNegative(a);
    const bool negB = IsNegative(b);
    Int128 multiplicand = negA ? Negate(a) : a;
    Int128 multiplier = negB ? Negate(b) : b;
    // The smaller magnitude becomes the multiplier, since the loop ends once its bits run out: 3
    // times 2^40 takes two rounds instead of 41.
    if (Less(multiplicand, multiplier))
    {
        const Int128 t = multiplicand;
        multiplicand = multiplier;
        multiplier = t;
    }
    Int128 accumulator;
    for (int i = 0; i < 128 && !IsZero(multiplier); ++i)
    {
        // For 6 * 5 the multiplier is binary 101, so 6 and 6 << 2 = 24 are added, giving 30.
        if (multiplier.lo & 1)
            accumulator = Add(accumulator, ShiftLeft(multiplicand, i));
        multiplier = ShiftRightArithmetic(multiplier, 1);
    }
    return negA != negB ? Negate(accumulator) : accumulator;
}

// Restoring long division of the magnitudes; quotient truncated toward zero, remainder with the
// dividend's sign. The divisor must not be 0.
inline Int128 Divide(Int128 dividend, Int128 divisor, Int128* remainder = nullptr)
{
    // Cleared first because the early returns for a zero dividend, a divisor of 1 and equal
    // magnitudes leave it alone, and their remainder is 0.
    if (remainder)
        *remainder = {};
    if (IsZero(dividend))
        return {};
    if (Equal(divisor, FromInt64(1)))
        return dividend;
    if (Equal(dividend, divisor))
        return FromInt64(1);
    const bool negative = IsNegative(dividend) != IsNegative(divisor);
    const Int128 n = IsNegative(dividend) ? Negate(dividend) : dividend;
    const Int128 d = IsNegative(divisor) ? Negate(divisor) : divisor;
    if (Equal(n, d))
        return FromInt64(negative ? -1 : 1);
    if (Less(n, d))
    {
        if (remainder)
            *remainder = dividend;
        return {};
    }
    // Bit 127 is the sign, so the search for the highest set bit of a magnitude starts at 126.
    int top = 126;
    while (top >= 0 && !Bit(n, top))
        --top;
    Int128 running;
    Int128 quotient;
    for (int i = top; i >= 0; --i)
    {
        // Each round brings down one bit of n and subtracts d if it fits. For 7 / 2 the running
        // value goes 1, then 3 - 2 = 1, then 3 - 2 = 1: quotient binary 011 = 3, remainder 1.
        running = ShiftLeft(running, 1);
        running.lo |= Bit(n, i) ? 1 : 0;
        if (!Less(running, d))
        {
            running = Subtract(running, d);
            quotient = Add(quotient, ShiftLeft({1, 0}, i));
        }
    }
    if (remainder)
        *remainder = IsNegative(dividend) ? Negate(running) : running;
    return negative ? Negate(quotient) : quotient;
}

using Raw = std::int64_t;
inline Raw Low(Int128 a)
{
    return static_cast<Raw>(a.lo);
}
inline Raw Add64(Raw a, Raw b)
{
    // The sum is formed unsigned because signed overflow is undefined, while the reference has to
    // wrap.
    return static_cast<Raw>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline Raw Sub64(Raw a, Raw b)
{
    return static_cast<Raw>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

inline Raw FixedMultiply(Raw a, Raw b)
{
    // The shift rounds down, unlike the division below, which truncates toward zero: raw -1 times
    // raw 1 gives raw -1, not 0.
    return Low(ShiftRightArithmetic(Multiply(FromInt64(a), FromInt64(b)), 32));
}
inline Raw FixedDivide(Raw a, Raw b)
{
    if (b == 0)
        return 0;
    return Low(Divide(ShiftLeft(FromInt64(a), 32), FromInt64(b)));
}

constexpr Raw kOne = Raw(1) << 32;
// Pi to 32 fractional bits would be 0x3.243F6A88, so this value is slightly high. A closer
// constant would change the raw results of the sine and arc tangent.
constexpr Raw kPi = 0x00000003'243F6C00;
constexpr Raw kTwoOverPi = 0x00000000'A2F98300;

// The square root step by step. With `mendedStart` the largest range starts from (x + 1) / 2 in
// unsigned arithmetic instead of the wrapping sum.
inline Raw FixedSqrt(Raw x, bool mendedStart = true)
{
    if (x <= 0)
        return 0;
    // Below 32768.0 the raw value is under 2^47, so x << 16 still fits in a signed 64-bit word.
    // Larger inputs take the 128-bit division further down.
    if (x < (Raw(32768) << 32))
    {
        const Raw big = x << 16;
        // One Newton step, (t + x / t) / 2. Dividing x << 16 by t >> 16 stands for (x << 32) / t
        // and drops the low 16 bits of t, which affects the final bits.
        auto step = [big](Raw t) { return (t + big / (t >> 16)) >> 1; };
        Raw t = (x + kOne) >> 1;
        if (x <= kOne)
        {
            // The count is fixed, with no test for convergence. Raw 1 starts at 2^31 and is
            // roughly halved each time, ending near 2^23 although its root is 2^16; that result is
            // the reference all the same.
            for (int i = 0; i < 8; ++i)
                t = step(t);
            return t;
        }
        Raw t1 = step(t);
        Raw t2 = step(t1);
        Raw t3 = step(t2);
        auto absolute = [](Raw v) { return v < 0 ? -v : v; };
        // Goes on while the steps still shrink. The comparison is strict, so two equal steps,
        // including two of zero, end it.
        while (absolute(t2 - t3) < absolute(t1 - t2))
        {
            t1 = t2;
            t2 = t3;
            t3 = step(t2);
        }
        return t3;
    }
    const Raw two = 2 * kOne;
    // Near the top of the range x + 1.0 exceeds the signed maximum. The unsigned sum keeps the
    // start positive; the other branch wraps to a negative one.
    Raw b = mendedStart
                ? static_cast<Raw>(
                      (static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(kOne)) >> 1)
                : FixedDivide(Add64(x, kOne), two);
    for (;;)
    {
        const Raw u = FixedDivide(Add64(b, FixedDivide(x, b)), two);
        const Raw d = Sub64(u, b);
        // A difference of one raw unit is enough, so rounding that flips between two neighbours
        // cannot keep the loop running.
        if (d >= -1 && d <= 1)
            return u;
        b = u;
    }
}

inline Raw MulShift(Raw a, Raw b, int shift)
{
    return Low(ShiftRightArithmetic(Multiply(FromInt64(a), FromInt64(b)), shift));
}

inline Raw FixedSin(Raw x)
{
    const Raw q = FixedMultiply(x, kTwoOverPi);
    // q counts quarter turns. After the shift one quarter is 2^62, so whole turns fall off the top
    // of the word.
    std::uint64_t v = static_cast<std::uint64_t>(q) << 30;
    const bool b63 = (v >> 63) & 1;
    const bool b62 = (v >> 62) & 1;
    // The top two bits differ in the second and third quarters, which are mirrored about the half
    // turn: 1.5 quarters becomes 0.5, and 2.5 becomes -0.5.
    if (b63 != b62)
        v = 0x8000000000000000ull - v;
    const Raw z = static_cast<Raw>(v) >> 30;
    const Raw z2 = MulShift(z, z, 32);
    const Raw t = MulShift(z2, 0x00000000'243F6A80, 32);
    const Raw p = MulShift(z2, Sub64(0x00000001'487ED600, t), 32);
    // An odd polynomial in z; shifting by 33 instead of 32 also halves it. At z = 1 it gives raw
    // 0x100000040, slightly above 1.
    return MulShift(z, Sub64(kPi, p), 33);
}

inline Raw FixedAtan2(Raw y, Raw x)
{
    if (y == 0)
        return x >= 0 ? 0 : kPi;
    const Raw q = FixedDivide(kPi, 4 * kOne);
    const Raw q3 = FixedMultiply(q, 3 * kOne);
    // Setting the lowest bit turns raw 2 into 3, a change that can reach the result bits.
    const Raw ay = (y <= 0 ? Sub64(0, y) : y) | 1;
    Raw r;
    Raw base;
    if (x >= 0)
    {
        // The ratio is 0 on the diagonal x = ay, where the angle is the base of a quarter pi. For
        // negative x the mirrored ratio is measured from three quarters of pi.
        r = FixedDivide(Sub64(x, ay), Add64(x, ay));
        base = q;
    }
    else
    {
        r = FixedDivide(Add64(x, ay), Sub64(ay, x));
        base = q3;
    }
    const Raw a = FixedMultiply(r, 0x00000000'FB50B0F2);
    // Each product rounds down, so multiplying by r in another order could change the last bits.
    const Raw c = FixedMultiply(FixedMultiply(FixedMultiply(0x00000000'3240B780, r), r), r);
    const Raw angle = Add64(c, Sub64(base, a));
    return y < 0 ? Sub64(0, angle) : angle;
}
} // namespace reference
