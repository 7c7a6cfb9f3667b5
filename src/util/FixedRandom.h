// The random members of fixed_math, drawn from the mode-switched generator.
#pragma once

#include "math/Fixed.h"

namespace fixed_math
{
// A random Fixed in [0, 1] (Random::GetFixedRaw).
Fixed random();
// A random integral Fixed from the integer parts (Fixed::ToInt) of a and b, both included:
// random_range(1.9, 3.2) draws from 1, 2 and 3.
Fixed random_range(Fixed a, Fixed b);
} // namespace fixed_math
