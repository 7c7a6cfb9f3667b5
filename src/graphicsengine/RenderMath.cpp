// Matrix operations of the draw paths.
#include "graphicsengine/RenderMath.h"

#include <cmath>

namespace gfx
{
const Matrix4x3 Matrix4x3::Identity{};

Matrix4x3 Matrix4x3::CreateRotation(float radians)
{
    Matrix4x3 r;
    const float c = std::cos(radians), s = std::sin(radians);
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

Matrix4x3 Matrix4x3::CreateScale(float sx, float sy)
{
    Matrix4x3 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    return r;
}

Matrix4x3 Matrix4x3::CreateTranslation(float tx, float ty)
{
    Matrix4x3 r;
    r.t[0] = tx;
    r.t[1] = ty;
    return r;
}

Matrix4x3 Matrix4x3::CreateOrthographic(float left, float right, float bottom, float top,
                                        float nearZ, float farZ)
{
    Matrix4x3 r;
    r.m[0][0] = 2.0f / (right - left);
    r.m[1][1] = 2.0f / (top - bottom);
    r.m[2][2] = 2.0f / (nearZ - farZ);
    r.t[0] = (left + right) / (left - right);
    r.t[1] = (bottom + top) / (bottom - top);
    r.t[2] = (nearZ + farZ) / (nearZ - farZ);
    return r;
}

Matrix4x3& Matrix4x3::operator*=(const Matrix4x3& o)
{
    Matrix4x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    for (int j = 0; j < 3; ++j)
        r.t[j] = t[0] * o.m[0][j] + t[1] * o.m[1][j] + t[2] * o.m[2][j] + o.t[j];
    *this = r;
    return *this;
}

Vector2 Matrix4x3::Transform(const Vector2& p) const
{
    return {p.x * m[0][0] + p.y * m[1][0] + t[0], p.x * m[0][1] + p.y * m[1][1] + t[1]};
}

void Matrix4x3::ToGL(float out[16]) const
{
    for (int i = 0; i < 3; ++i)
    {
        out[i * 4 + 0] = m[i][0];
        out[i * 4 + 1] = m[i][1];
        out[i * 4 + 2] = m[i][2];
        out[i * 4 + 3] = 0.0f;
    }
    out[12] = t[0];
    out[13] = t[1];
    out[14] = t[2];
    out[15] = 1.0f;
}
} // namespace gfx
