// Matrix operations of the draw paths.
#include "graphicsengine/RenderMath.h"

#include <cmath>

namespace gfx
{
// Builds and combines the row-vector matrices that place sprites, and flattens them for the
// shaders. The builders start from a default-constructed matrix and overwrite only some entries,
// so they rest on that default being the identity. SpriteModel chains them through Multiply in the
// order the steps reach a point.
const Matrix4x3 kIdentity{};

Matrix4x3 Scale(float sx, float sy)
{
    Matrix4x3 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    return r;
}

Matrix4x3 Translation(float tx, float ty)
{
    Matrix4x3 r;
    r.m[3][0] = tx;
    r.m[3][1] = ty;
    return r;
}

Matrix4x3 Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    // With left 0 and right 800, x = 0 maps to -1 and x = 800 to 0.0025 * 800 - 1 = 1. Each pair
    // must differ, or its division is by zero.
    Matrix4x3 r;
    r.m[0][0] = 2.0f / (right - left);
    r.m[1][1] = 2.0f / (top - bottom);
    r.m[2][2] = 2.0f / (nearZ - farZ);
    r.m[3][0] = (left + right) / (left - right);
    r.m[3][1] = (bottom + top) / (bottom - top);
    r.m[3][2] = (nearZ + farZ) / (nearZ - farZ);
    return r;
}

void Multiply(Matrix4x3& a, const Matrix4x3& o)
{
    // The product is gathered apart because the entries of a are still being read.
    Matrix4x3 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * o.m[0][j] + a.m[i][1] * o.m[1][j] + a.m[i][2] * o.m[2][j] +
                        (i == 3 ? o.m[3][j] : 0.0f);
    a = r;
}

Vector2 Transform(const Matrix4x3& m, const Vector2& p)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[3][1]};
}

void ToGL(const Matrix4x3& m, float out[16])
{
    // Matrix rows become GL columns, so the translation lands in out[12] to out[14].
    for (int i = 0; i < 4; ++i)
    {
        out[i * 4 + 0] = m.m[i][0];
        out[i * 4 + 1] = m.m[i][1];
        out[i * 4 + 2] = m.m[i][2];
        out[i * 4 + 3] = i == 3 ? 1.0f : 0.0f;
    }
}
Vector2 SpriteScale(const Vector2& scale, bool flip)
{
    if (scale == Vector2(0, 0))
        return Vector2(flip ? -1.0f : 1.0f, 1.0f);
    return Vector2(flip ? -scale.x : scale.x, scale.y);
}

Matrix4x3 SpriteModel(const Vector2& position, float rotation, const Vector2& scale, bool flip,
                      float shiftX, float shiftY)
{
    const Vector2 s = SpriteScale(scale, flip);
    Matrix4x3 model = Scale(s.x, s.y);
    // The shift comes before the scale and is scaled and mirrored with it: a shiftX of 3 under a
    // flipped scale of 2 moves the sprite by -6.
    if (shiftX != 0.0f || shiftY != 0.0f)
    {
        model = Translation(shiftX, shiftY);
        Multiply(model, Scale(s.x, s.y));
    }
    if (rotation != 0.0f)
        Multiply(model, Matrix4x3::CreateRotation(-rotation));
    Multiply(model, Translation(position.x, position.y));
    return model;
}

Colour FadedColour(const Colour& colour, float alphaFactor)
{
    Colour c = colour;
    if (alphaFactor != 1.0f)
    {
        const float a = float(colour.a) * alphaFactor;
        // The range is tested before the cast, as converting an out-of-range float is undefined.
        // Fractions are cut: 255 * 0.5 gives 127.
        c.a = a >= 255.0f ? 255 : a <= 0.0f || std::isnan(a) ? 0 : uint8_t(int(a));
    }
    return c;
}
} // namespace gfx
