// Q32.32 fixed-point number: the exact, machine-independent arithmetic of the whole simulation.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <type_traits>

// A number stored as a signed 64-bit raw value standing for raw / 2^32. The high word is the
// integer part rounded toward minus infinity, the low word the fraction. Every operation is
// defined to the raw bit; sums, differences, products and quotients wrap modulo 2^64.
// Stored in files and records as the raw 64-bit integer (low word first in memory).
class Fixed
{
public:
    using Raw = std::int64_t;

    constexpr Fixed() = default;
    // Exact for every int: raw = n * 2^32.
    constexpr Fixed(int n)
        : raw_(static_cast<Raw>(static_cast<std::uint64_t>(static_cast<Raw>(n)) << 32))
    {
    }
    // x * 2^32 truncated toward zero. Magnitudes of 2^31 and more saturate to the smallest or
    // largest Fixed, NaN gives 0.
    constexpr explicit Fixed(double x) : raw_(RawFromDouble(x)) {}
    constexpr explicit Fixed(float x) : raw_(RawFromDouble(static_cast<double>(x))) {}
    // Wider or unsigned integers would be cut silently; convert them explicitly.
    Fixed(unsigned) = delete;
    Fixed(long) = delete;
    Fixed(unsigned long) = delete;
    Fixed(long long) = delete;
    Fixed(unsigned long long) = delete;

    static constexpr Fixed FromRaw(Raw raw)
    {
        Fixed f;
        f.raw_ = raw;
        return f;
    }
    constexpr Raw GetRaw() const { return raw_; }

    // raw * 2^-32 rounded to double (round to nearest even).
    constexpr double ToDouble() const { return static_cast<double>(raw_) * (1.0 / 4294967296.0); }
    // Rounded to double first, then to float.
    constexpr float ToFloat() const { return static_cast<float>(ToDouble()); }
    // The integer part, floor(x): -1.5 gives -2.
    constexpr int ToInt() const { return static_cast<int>(raw_ >> 32); }
    // floor(x + 0.5): halves go toward plus infinity (-2.5 gives -2).
    constexpr Fixed Round() const
    {
        return FromRaw(static_cast<Raw>((static_cast<std::uint64_t>(raw_) + 0x80000000u) &
                                        ~std::uint64_t(0xFFFFFFFFu)));
    }
    constexpr bool IsNonZero() const { return raw_ != 0; }
    constexpr bool IsNegative() const { return raw_ < 0; }
    constexpr int Sign() const { return (raw_ > 0) - (raw_ < 0); }

    // floor(a * b / 2^32) of the exact product, low 64 bits kept.
    static constexpr Fixed Multiply(Fixed a, Fixed b)
    {
        return FromRaw(static_cast<Raw>((static_cast<__int128>(a.raw_) * b.raw_) >> 32));
    }
    // (a * 2^32) / b truncated toward zero, low 64 bits kept; 0 when b is 0.
    static constexpr Fixed Divide(Fixed a, Fixed b);

    friend constexpr Fixed operator+(Fixed a, Fixed b)
    {
        return FromRaw(Wrap(U(a.raw_) + U(b.raw_)));
    }
    friend constexpr Fixed operator-(Fixed a, Fixed b)
    {
        return FromRaw(Wrap(U(a.raw_) - U(b.raw_)));
    }
    // The most negative value stays itself.
    friend constexpr Fixed operator-(Fixed a) { return FromRaw(Wrap(0 - U(a.raw_))); }
    friend constexpr Fixed operator*(Fixed a, Fixed b) { return Multiply(a, b); }
    friend constexpr Fixed operator/(Fixed a, Fixed b) { return Divide(a, b); }
    // Exactly a * n, wrapping (the same as multiplying by Fixed(n)).
    friend constexpr Fixed operator*(Fixed a, int n) { return FromRaw(Wrap(U(a.raw_) * U(n))); }
    friend constexpr Fixed operator*(int n, Fixed a) { return a * n; }
    // The same as dividing by Fixed(n); 0 when n is 0.
    friend constexpr Fixed operator/(Fixed a, int n)
    {
        if (n == 0)
            return Fixed();
        if (n == -1)
            return -a;
        return FromRaw(a.raw_ / n);
    }

    constexpr Fixed& operator+=(Fixed b) { return *this = *this + b; }
    constexpr Fixed& operator-=(Fixed b) { return *this = *this - b; }
    constexpr Fixed& operator*=(Fixed b) { return *this = *this * b; }
    constexpr Fixed& operator*=(int n) { return *this = *this * n; }
    constexpr Fixed& operator/=(Fixed b) { return *this = *this / b; }
    constexpr Fixed& operator/=(int n) { return *this = *this / n; }

    // Signed order of the raw values; an int compares as Fixed(n).
    friend constexpr bool operator==(Fixed a, Fixed b) = default;
    friend constexpr auto operator<=>(Fixed a, Fixed b) = default;
    friend constexpr bool operator>=(Fixed a, int n) { return a.raw_ >= Fixed(n).raw_; }
    // raw >= raw of Fixed(f) (truncating conversion).
    constexpr bool operator>=(float f) const { return raw_ >= Fixed(f).raw_; }

    // Mixing in double or float arithmetic would leave the exact arithmetic: convert explicitly.
    template <typename T>
    requires std::is_floating_point_v<T>
    friend Fixed operator+(Fixed, T) = delete;
    template <typename T>
    requires std::is_floating_point_v<T>
    friend Fixed operator-(Fixed, T) = delete;
    template <typename T>
    requires std::is_floating_point_v<T>
    friend Fixed operator*(Fixed, T) = delete;
    template <typename T>
    requires std::is_floating_point_v<T>
    friend Fixed operator*(T, Fixed) = delete;
    template <typename T>
    requires std::is_floating_point_v<T>
    friend Fixed operator/(Fixed, T) = delete;
    template <typename T>
    requires std::is_floating_point_v<T>
    friend bool operator>=(Fixed, T) = delete;
    template <typename T>
    requires std::is_floating_point_v<T>
    friend bool operator<(Fixed, T) = delete;
    template <typename T>
    requires std::is_floating_point_v<T>
    friend bool operator==(Fixed, T) = delete;

private:
    static constexpr std::uint64_t U(Raw v) { return static_cast<std::uint64_t>(v); }
    static constexpr Raw Wrap(std::uint64_t v) { return static_cast<Raw>(v); }
    static constexpr Raw RawFromDouble(double x)
    {
        const double scaled = x * 4294967296.0;
        if (scaled != scaled)
            return 0;
        if (scaled >= 9223372036854775808.0)
            return INT64_MAX;
        if (scaled <= -9223372036854775808.0)
            return INT64_MIN;
        return static_cast<Raw>(scaled);
    }

    Raw raw_ = 0;
};

constexpr Fixed Fixed::Divide(Fixed a, Fixed b)
{
    if (b.raw_ == 0)
        return Fixed();
    const bool negative = (a.raw_ < 0) != (b.raw_ < 0);
    const std::uint64_t ua = a.raw_ < 0 ? 0 - U(a.raw_) : U(a.raw_);
    const std::uint64_t ub = b.raw_ < 0 ? 0 - U(b.raw_) : U(b.raw_);
    const std::uint64_t hi = ua >> 32;
    std::uint64_t q = 0;
    if (hi < ub && !std::is_constant_evaluated())
    {
        // The magnitude of the quotient fits in 64 bits: one 128-by-64 division.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        std::uint64_t r;
        __asm__("divq %[d]" : "=a"(q), "=d"(r) : [d] "r"(ub), "a"(ua << 32), "d"(hi) : "cc");
#else
        q = static_cast<std::uint64_t>((static_cast<unsigned __int128>(ua) << 32) / ub);
#endif
    }
    else
    {
        // Also the overflow case: the low 64 bits of the true quotient.
        q = static_cast<std::uint64_t>((static_cast<unsigned __int128>(ua) << 32) / ub);
    }
    return FromRaw(Wrap(negative ? 0 - q : q));
}

// Writes the value and its raw bits, e.g. "1.5 (raw 0x0000000180000000)": for logs and test
// failure messages.
std::ostream& operator<<(std::ostream& out, Fixed value);

// Multiplication and division by an int (a * n, a / n), named as the simulation code calls them.
constexpr Fixed FixedMulInt(Fixed a, int n)
{
    return a * n;
}
constexpr Fixed FixedDivInt(Fixed a, int n)
{
    return a / n;
}
