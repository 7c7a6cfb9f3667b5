// Three Fixed values: a row of FixedMatrix3 and the vectors it transforms.
#pragma once

#include "math/Fixed.h"

struct FixedVector3
{
    Fixed v[3];

    constexpr FixedVector3() = default;
    constexpr FixedVector3(Fixed a, Fixed b, Fixed c) : v{a, b, c} {}

    constexpr Fixed& operator[](int i) { return v[i]; }
    constexpr const Fixed& operator[](int i) const { return v[i]; }
    friend constexpr bool operator==(const FixedVector3& a, const FixedVector3& b) = default;
};
