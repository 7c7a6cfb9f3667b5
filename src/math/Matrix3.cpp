// Float rotation matrices and their product.
#include "math/Matrix3.h"

#include "math/Matrix4x3.h"

#include <cmath>

// Builds float rotations and multiplies them. Matrix4x3 copies its linear rows from the Matrix3
// result, so both types hold the same floats for the same angle.
Matrix3 Matrix3::CreateRotation(float angle)
{
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    Matrix3 r;
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[0][2] = 0.0f;
    r.m[1][0] = s;
    r.m[1][1] = c;
    r.m[1][2] = 0.0f;
    r.m[2][0] = 0.0f;
    r.m[2][1] = 0.0f;
    r.m[2][2] = 1.0f;
    return r;
}

// For a row vector the product applies this matrix first, then other.
Matrix3& Matrix3::operator*=(const Matrix3& other)
{
    // Both operands are copied first: `other` may be this matrix.
    const Matrix3 a = *this;
    const Matrix3 b = other;
    // The sums read only the copies, because writing m[i][0] would spoil the row still needed for
    // m[i][1]. Casting the first factor makes each product a double one.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = static_cast<float>(static_cast<double>(a.m[i][0]) * b.m[0][j] +
                                         static_cast<double>(a.m[i][1]) * b.m[1][j] +
                                         static_cast<double>(a.m[i][2]) * b.m[2][j]);
    return *this;
}

Matrix4x3 Matrix4x3::CreateRotation(float angle)
{
    const Matrix3 rotation = Matrix3::CreateRotation(angle);
    Matrix4x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = rotation.m[i][j];
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    return r;
}
