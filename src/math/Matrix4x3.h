// Affine float matrix (three linear rows and a translation row) for rendering and effects.
#pragma once

// Twelve floats, four rows of three: rows 0 to 2 the linear part, row 3 the translation.
struct Matrix4x3
{
    float m[4][3] = {
        {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};

    friend bool operator==(const Matrix4x3& a, const Matrix4x3& b) = default;

    // The rotation rows of Matrix3::CreateRotation and the translation (0, 0, 0).
    static Matrix4x3 CreateRotation(float angle);
};
