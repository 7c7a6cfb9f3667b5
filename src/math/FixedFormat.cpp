// Text form of Fixed values and vectors for logs and test messages.
#include "math/Fixed.h"
#include "math/Vector2F.h"

#include <cinttypes>
#include <cstdio>
#include <ostream>

std::ostream& operator<<(std::ostream& out, Fixed value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.10g (raw 0x%016" PRIx64 ")", value.ToDouble(),
                  static_cast<std::uint64_t>(value.GetRaw()));
    return out << text;
}

std::ostream& operator<<(std::ostream& out, const Vector2F& v)
{
    return out << '(' << v.x << ", " << v.y << ')';
}
