// Fixed-point 2D vector: every position, velocity, force and offset of the simulation.
#pragma once

#include "math/Fixed.h"
#include "math/FixedMath.h"
#include "math/Vector2.h"

// Two Fixed coordinates, x then y. All arithmetic is the exact Fixed arithmetic, coordinate by
// coordinate; sums and differences wrap. Scripts see it as the class "Vector2".
struct Vector2F
{
    Fixed x;
    Fixed y;

    constexpr Vector2F() = default;
    constexpr Vector2F(Fixed vx, Fixed vy) : x(vx), y(vy) {}
    constexpr Vector2F(int vx, int vy) : x(vx), y(vy) {}

    friend constexpr Vector2F operator+(Vector2F a, Vector2F b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2F operator-(Vector2F a, Vector2F b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2F operator-(Vector2F a) { return {-a.x, -a.y}; }
    static constexpr Vector2F Subtract(Vector2F a, Vector2F b) { return a - b; }
    static constexpr Vector2F Negate(Vector2F a) { return -a; }
    constexpr Vector2F& operator+=(Vector2F b) { return *this = *this + b; }
    constexpr Vector2F& operator-=(Vector2F b) { return *this = *this - b; }

    friend constexpr bool operator==(const Vector2F& a, const Vector2F& b) = default;
    constexpr bool NotEquals(const Vector2F& b) const { return !(*this == b); }

    // Each coordinate Fixed::Multiply by s.
    friend constexpr Vector2F operator*(Vector2F v, Fixed s) { return {v.x * s, v.y * s}; }
    friend constexpr Vector2F operator*(Fixed s, Vector2F v) { return v * s; }
    constexpr Vector2F& Scale(Fixed s) { return *this = *this * s; }
    constexpr Vector2F& operator*=(Fixed s) { return Scale(s); }
    // Each coordinate Fixed::Divide by s; s = 0 gives (0, 0).
    friend constexpr Vector2F operator/(Vector2F v, Fixed s) { return {v.x / s, v.y / s}; }
    constexpr Vector2F& operator/=(Fixed s) { return *this = *this / s; }

    // x * x + y * y; wraps once it reaches 2^31 (a length of about 46341).
    constexpr Fixed LengthSqr() const { return x * x + y * y; }
    Fixed Length() const { return fixed_math::sqrt(LengthSqr()); }
    // In place: both coordinates divided by the length once; (0, 0) stays (0, 0).
    Vector2F& Normalize()
    {
        const Fixed length = Length();
        x /= length;
        y /= length;
        return *this;
    }
    constexpr Fixed Dot(Vector2F w) const { return x * w.x + y * w.y; }
    // The perpendicular vector (-y, x), not a scalar.
    constexpr Vector2F PerpDot() const { return {-y, x}; }

    Vector2 ToFloats() const { return {x.ToFloat(), y.ToFloat()}; }
    static void ToFloats(const Vector2F& v, float* outX, float* outY)
    {
        *outX = v.x.ToFloat();
        *outY = v.y.ToFloat();
    }
};

// Writes "(x, y)" with each coordinate as Fixed writes it.
std::ostream& operator<<(std::ostream& out, const Vector2F& v);

// s * v, the same as v * s.
constexpr Vector2F FixedTimesVector(Fixed s, Vector2F v)
{
    return v * s;
}
