// 3x3 float matrix for rendering and effects (never the simulation).
#pragma once

// Nine floats, three rows of three, row by row.
struct Matrix3
{
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    friend bool operator==(const Matrix3& a, const Matrix3& b) = default;

    // Rows (c, -s, 0), (s, c, 0), (0, 0, 1) with c and s computed in double precision from the
    // angle in radians and rounded to float.
    static Matrix3 CreateRotation(float angle);
    // this = this times other (row-major), each element summed in double precision and stored
    // as float.
    Matrix3& operator*=(const Matrix3& other);
};
