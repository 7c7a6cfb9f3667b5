// The float vector, colour and affine matrix that drawing works in (virtual screen units).
#pragma once

#include <cstdint>

namespace gfx
{
// Two floats; equality is exact, as the draw operations compare scales and offsets with (0, 0).
struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float ax, float ay) : x(ax), y(ay) {}
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2& o) const { return !(*this == o); }
    Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
};

// Four bytes r, g, b, a.
struct Colour
{
    uint8_t r = 255, g = 255, b = 255, a = 255;

    Colour() = default;
    Colour(uint8_t ar, uint8_t ag, uint8_t ab, uint8_t aa) : r(ar), g(ag), b(ab), a(aa) {}
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Affine float matrix: three rotation rows and a translation row. Points are row vectors,
// p' = p x R + t.
struct Matrix4x3
{
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float t[3] = {0, 0, 0};

    static const Matrix4x3 Identity;

    static Matrix4x3 CreateRotation(float radians);
    static Matrix4x3 CreateScale(float sx, float sy);
    static Matrix4x3 CreateTranslation(float tx, float ty);
    static Matrix4x3 CreateOrthographic(float left, float right, float bottom, float top,
                                        float nearZ, float farZ);

    // this := this followed by other.
    Matrix4x3& operator*=(const Matrix4x3& other);
    Vector2 Transform(const Vector2& p) const;
    // Column-major 4x4 as the shaders take it (the translation applied last).
    void ToGL(float out[16]) const;
};
} // namespace gfx
