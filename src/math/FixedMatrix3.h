// 3x3 matrix of Fixed that rotates simulation vectors, exactly.
#pragma once

#include "math/FixedVector3.h"

// Three rows of three Fixed, row by row.
struct FixedMatrix3
{
    FixedVector3 rows[3];

    constexpr FixedMatrix3() = default;
    constexpr FixedMatrix3(const FixedVector3& row0, const FixedVector3& row1,
                           const FixedVector3& row2)
        : rows{row0, row1, row2}
    {
    }

    constexpr FixedVector3& operator[](int i) { return rows[i]; }
    constexpr const FixedVector3& operator[](int i) const { return rows[i]; }
    friend constexpr bool operator==(const FixedMatrix3& a, const FixedMatrix3& b) = default;

    // Rows (cos, -sin, 0), (sin, cos, 0), (0, 0, 1) of the angle in radians, by fixed_math.
    static FixedMatrix3 CreateRotation(Fixed angle);
    // The row vector v times m: r[j] = v[0] m[0][j] + v[1] m[1][j] + v[2] m[2][j], each product
    // Fixed::Multiply, the sums wrapping. With a rotation and (x, y, 0) this gives
    // (x cos + y sin, y cos - x sin, 0).
    static constexpr FixedVector3 Transform(const FixedVector3& v, const FixedMatrix3& m)
    {
        FixedVector3 r;
        for (int j = 0; j < 3; ++j)
            r[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j];
        return r;
    }
};
