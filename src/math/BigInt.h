// 128-bit signed integer that carries the exact intermediate products and quotients of Fixed.
#pragma once

#include <cstdint>

// Two's complement 128-bit integer stored as its low and high 64-bit halves (low first in
// memory). Arithmetic wraps modulo 2^128. Shift counts must lie in 0..127.
struct BigInt
{
    std::uint64_t low = 0; // bits 0..63
    std::int64_t high = 0; // bits 64..127, with the sign

    constexpr BigInt() = default;
    // Sign-extends: high is all ones for a negative value.
    constexpr BigInt(std::int64_t v) : low(static_cast<std::uint64_t>(v)), high(v < 0 ? -1 : 0) {}
    constexpr BigInt(std::uint64_t lowBits, std::int64_t highBits) : low(lowBits), high(highBits) {}

    static constexpr BigInt FromNative(__int128 v)
    {
        return BigInt(static_cast<std::uint64_t>(v), static_cast<std::int64_t>(v >> 64));
    }
    constexpr __int128 ToNative() const
    {
        return static_cast<__int128>(
            (static_cast<unsigned __int128>(static_cast<std::uint64_t>(high)) << 64) | low);
    }

    friend constexpr bool operator==(const BigInt& a, const BigInt& b)
    {
        return a.low == b.low && a.high == b.high;
    }
    friend constexpr bool operator!=(const BigInt& a, const BigInt& b) { return !(a == b); }
    // Signed order: high words signed, then low words unsigned.
    friend constexpr bool operator<(const BigInt& a, const BigInt& b)
    {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
    friend constexpr bool operator>(const BigInt& a, const BigInt& b) { return b < a; }
    friend constexpr bool operator<=(const BigInt& a, const BigInt& b) { return !(b < a); }
    friend constexpr bool operator>=(const BigInt& a, const BigInt& b) { return !(a < b); }

    constexpr BigInt& operator+=(const BigInt& b)
    {
        const std::uint64_t lowSum = low + b.low;
        const std::uint64_t carry = lowSum < low ? 1 : 0;
        high = static_cast<std::int64_t>(static_cast<std::uint64_t>(high) +
                                         static_cast<std::uint64_t>(b.high) + carry);
        low = lowSum;
        return *this;
    }
    constexpr BigInt& operator-=(const BigInt& b)
    {
        const std::uint64_t borrow = low < b.low ? 1 : 0;
        low -= b.low;
        high = static_cast<std::int64_t>(static_cast<std::uint64_t>(high) -
                                         static_cast<std::uint64_t>(b.high) - borrow);
        return *this;
    }
    friend constexpr BigInt operator+(BigInt a, const BigInt& b) { return a += b; }
    friend constexpr BigInt operator-(BigInt a, const BigInt& b) { return a -= b; }
    friend constexpr BigInt operator&(const BigInt& a, const BigInt& b)
    {
        return BigInt(a.low & b.low, a.high & b.high);
    }

    constexpr BigInt& operator<<=(int n) { return *this = *this << n; }
    constexpr BigInt& operator>>=(int n) { return *this = *this >> n; }
    friend constexpr BigInt operator<<(const BigInt& a, int n)
    {
        return FromNative(static_cast<__int128>(static_cast<unsigned __int128>(a.ToNative()) << n));
    }
    // Arithmetic: copies of the sign bit come in from the top.
    friend constexpr BigInt operator>>(const BigInt& a, int n)
    {
        return FromNative(a.ToNative() >> n);
    }

    // Product modulo 2^128.
    constexpr BigInt& operator*=(const BigInt& b)
    {
        const auto p = static_cast<unsigned __int128>(ToNative()) *
                       static_cast<unsigned __int128>(b.ToNative());
        return *this = FromNative(static_cast<__int128>(p));
    }
    friend constexpr BigInt operator*(BigInt a, const BigInt& b) { return a *= b; }
    constexpr BigInt operator-() const { return BigInt() - *this; }

    // Quotient truncated toward zero; the remainder (sign of the dividend) goes to `remainder`
    // when given. The divisor must not be 0. The most negative value divided by -1 wraps to itself.
    static constexpr BigInt Divide(const BigInt& dividend, const BigInt& divisor,
                                   BigInt* remainder = nullptr)
    {
        const __int128 n = dividend.ToNative();
        const __int128 d = divisor.ToNative();
        if (d == -1)
        {
            if (remainder)
                *remainder = BigInt();
            return -dividend;
        }
        if (remainder)
            *remainder = FromNative(n % d);
        return FromNative(n / d);
    }
    friend constexpr BigInt operator/(const BigInt& a, std::int64_t b)
    {
        return Divide(a, BigInt(b));
    }
};
