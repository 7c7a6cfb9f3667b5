// fixed_math.random and fixed_math.random_range.
#include "util/FixedRandom.h"

#include "util/Random.h"

namespace fixed_math
{
// Both functions hand Random a tag with the draw: one has its result filled in place, the other
// wraps a drawn integer in a Fixed.
Fixed random()
{
    Fixed result;
    Random::GetFixedRaw(&result, VRIK_RANDOM_TAG("GET RANDOM DOUBLE"));
    return result;
}

Fixed random_range(Fixed a, Fixed b)
{
    return Fixed(
        Random::GetIntRange(VRIK_RANDOM_TAG("GET RANDOM INT RANGE"), a.ToInt(), b.ToInt()));
}
} // namespace fixed_math
