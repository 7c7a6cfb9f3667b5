// 16.16 conversions: each goes through single precision in a fixed order.
#include "physics/Fixed16.h"

#include <cmath>

namespace fixed16
{
int32_t FromFloat(float value)
{
    // NaN is the one value unequal to itself; it would pass both range tests below and reach a
    // cast that is undefined for it.
    if (!(value == value))
        return 0;
    // 2^31 is exact in single precision while INT32_MAX is not, so the test names the first value
    // too large to cast.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t FromFixed(Fixed value)
{
    return FromFloat(value.ToFloat() * 65536.0f);
}

Fixed ToFixed(int32_t value)
{
    const float units = static_cast<float>(value) / 65536.0f;
    return Fixed::FromRaw(static_cast<int64_t>(static_cast<double>(units * 4294967296.0f)));
}

int32_t Length(int64_t x, int64_t y)
{
    const float fx = static_cast<float>(x) / 65536.0f;
    const float fy = static_cast<float>(y) / 65536.0f;
    const float sum = fx * fx + fy * fy;
    return FromFloat(std::sqrt(sum) * 65536.0f);
}

Fixed16Point Divide(const Fixed16Point& p, int divisor)
{
    if (divisor == 0)
        return {};
    // With a 16.16 divisor the quotient is 16.16 again: 196608 by 131072 (3 by 2) gives 98304,
    // which is 1.5.
    return {static_cast<int32_t>((static_cast<int64_t>(p.x) << 16) / divisor),
            static_cast<int32_t>((static_cast<int64_t>(p.y) << 16) / divisor)};
}
} // namespace fixed16
