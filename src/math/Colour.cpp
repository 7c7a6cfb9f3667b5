// Colour blending in single precision.
#include "math/Colour.h"

namespace
{
std::uint8_t LerpChannel(std::uint8_t from, std::uint8_t to, float t)
{
    const float fromUnit = static_cast<float>(from) / 255.0f;
    const float toUnit = static_cast<float>(to) / 255.0f;
    const float blended = toUnit * t + fromUnit * (1.0f - t);
    // Scaling by 256 puts an unblended channel c at c + c/255, so 128 becomes about 128.5 and
    // truncates back to 128, while 255 becomes 256 and needs the upper clamp.
    const float v = blended * 256.0f;
    if (v < 0.0f)
        return 0;
    if (v > 255.0f)
        return 255;
    // NaN fails both comparisons above and must not reach the cast, which is undefined for it.
    if (!(v >= 0.0f)) // NaN from a NaN t
        return 0;
    return static_cast<std::uint8_t>(static_cast<int>(v));
}
} // namespace

Colour& Colour::Lerp(Colour& out, const Colour& from, const Colour& to, float t)
{
    // Both inputs are copied before the first write, so out may be the same object as from or to.
    const Colour f = from;
    const Colour g = to;
    out.r = LerpChannel(f.r, g.r, t);
    out.g = LerpChannel(f.g, g.g, t);
    out.b = LerpChannel(f.b, g.b, t);
    out.a = LerpChannel(f.a, g.a, t);
    return out;
}
