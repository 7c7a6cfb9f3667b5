// Float 2D vector for rendering, effects and the user interface (never the simulation).
#pragma once

struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float vx, float vy) : x(vx), y(vy) {}

    // Exact comparison of both coordinates.
    friend constexpr bool operator==(const Vector2& a, const Vector2& b) = default;

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
    constexpr Vector2& operator+=(Vector2 b) { return *this = *this + b; }
    constexpr Vector2& operator-=(Vector2 b) { return *this = *this - b; }
    constexpr Vector2& operator*=(float s) { return *this = *this * s; }
};

// out = b * t + a * (1 - t) per coordinate, in single precision; returns out.
inline Vector2& LerpVector2f(Vector2& out, const Vector2& a, const Vector2& b, float t)
{
    const float u = 1.0f - t;
    out.x = b.x * t + a.x * u;
    out.y = b.y * t + a.y * u;
    return out;
}
