// Pixel-mask shapes: sizing, rotated copies and carving.
#include "physics/PixelCollision.h"

#include "physics/MaskQueries.h"
#include "physics/PhysicsConstants.h"

#include <algorithm>
#include <cmath>

using maskdetail::Floor;

void PixelCollision::RestoreState()
{
    Collision::RestoreState();
    m_offset = m_savedOffset;
}

void PixelCollision::SaveState()
{
    Collision::SaveState();
    m_savedOffset = m_offset;
}

void PixelCollision::SetSize(int width, int height)
{
    if (!m_mask)
        m_mask = std::make_unique<BitMask>(width, height);
    else
        m_mask->Resize(width, height);
    m_mask->origin = m_offset;
}

void PixelCollision::SetOffset(const Vector2F& offset)
{
    m_offset = offset;
    if (m_mask)
        m_mask->origin = offset;
}

namespace
{
int64_t FloorDiv(int64_t a, int64_t b) // b > 0
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [lo, hi) to the k with 0 <= v + k * d < limit.
void NarrowToRange(int64_t v, int64_t d, int64_t limit, int64_t& lo, int64_t& hi)
{
    if (d == 0)
    {
        if (v < 0 || v >= limit)
            hi = lo;
        return;
    }
    if (d > 0)
    {
        lo = std::max(lo, -FloorDiv(v, d));
        hi = std::min(hi, FloorDiv(limit - 1 - v, d) + 1);
    }
    else
    {
        lo = std::max(lo, FloorDiv(v - limit, -d) + 1);
        hi = std::min(hi, FloorDiv(v, -d) + 1);
    }
}
} // namespace

void PixelCollision::RotateInto(Fixed cos, Fixed sin, bool flip, PixelCollision& dest) const
{
    if (!m_mask || &dest == this)
        return;
    const BitMask& src = *m_mask;
    const int64_t c = fixed16::FromFixed(cos), s = fixed16::FromFixed(sin);
    const int64_t w16 = static_cast<int64_t>(src.GetWidth()) << 16,
                  h16 = static_cast<int64_t>(src.GetHeight()) << 16;
    int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    for (int corner = 0; corner < 4; ++corner)
    {
        const int64_t x = (corner & 1) ? w16 / 2 : -(w16 / 2);
        const int64_t y = (corner & 2) ? h16 / 2 : -(h16 / 2);
        const int64_t rx = (x * c - y * s) >> 16;
        const int64_t ry = (x * s + y * c) >> 16;
        minX = std::min(minX, rx), maxX = std::max(maxX, rx);
        minY = std::min(minY, ry), maxY = std::max(maxY, ry);
    }
    // Rotation factors beyond unit length come only from broken input; cap the size.
    const int64_t cap = 4 * static_cast<int64_t>(std::max(src.GetLargerSide(), 1)) + 4;
    const int dw = static_cast<int>(std::min((maxX - minX) >> 16, cap));
    const int dh = static_cast<int>(std::min((maxY - minY) >> 16, cap));
    dest.SetSize(dw, dh);
    // Keep the rotated rectangle centred on the source centre (origin + half size).
    const int64_t centreX = fixed16::FromFixed(src.origin.x) + w16 / 2;
    const int64_t centreY = fixed16::FromFixed(src.origin.y) + h16 / 2;
    const int64_t dw16 = static_cast<int64_t>(dw) << 16, dh16 = static_cast<int64_t>(dh) << 16;
    dest.SetOffset(Vector2F(fixed16::ToFixed(static_cast<int32_t>(centreX - dw16 / 2)),
                            fixed16::ToFixed(static_cast<int32_t>(centreY - dh16 / 2))));
    BitMask& out = *dest.m_mask;
    // Inverse rotation of the first cell's centre, then one addition per column and per row.
    const int64_t startX = -(dw16 / 2) + 0x8000, startY = -(dh16 / 2) + 0x8000;
    int64_t rowSx = ((startX * c + startY * s) >> 16) + w16 / 2;
    int64_t rowSy = ((startY * c - startX * s) >> 16) + h16 / 2;
    const int w = src.GetWidth();
    const uint64_t* srcRows = w <= 64 ? src.NarrowRows() : nullptr;
    for (int row = 0; row < dh; ++row)
    {
        int64_t sx = rowSx, sy = rowSy;
        for (int col0 = 0; col0 < dw; col0 += 64)
        {
            // Gather up to 64 destination bits, then write them at once (the destination was
            // cleared by SetSize).
            const int n = std::min(64, dw - col0);
            // The samples move along a line, so the cells whose sample falls inside the source
            // form one run [lo, hi); only those are read.
            int64_t lo = 0, hi = n;
            NarrowToRange(sx, c, w16, lo, hi);
            NarrowToRange(sy, -s, h16, lo, hi);
            uint64_t bits = 0;
            int64_t x = sx + lo * c, y = sy - lo * s;
            if (srcRows)
            {
                // The mirrored column w - 1 - c keeps reads inside the mask.
                const int64_t base = flip ? w - 1 : 0, sign = flip ? -1 : 1;
                for (int64_t k = lo; k < hi; ++k, x += c, y -= s)
                    bits |= ((srcRows[y >> 16] >> (base + sign * (x >> 16))) & 1) << k;
            }
            else
            {
                for (int64_t k = lo; k < hi; ++k, x += c, y -= s)
                {
                    const int64_t srcCol = flip ? w - 1 - (x >> 16) : x >> 16;
                    if (src.ReadRow(static_cast<int>(y >> 16), static_cast<int>(srcCol), 1))
                        bits |= uint64_t(1) << k;
                }
            }
            sx += n * c;
            sy -= n * s;
            out.OrRow(row, col0, n, bits);
        }
        rowSx += s;
        rowSy += c;
    }
}

namespace
{
// The circle walk of the carving operations, in the mask's own grid (corner = mask origin).
template <typename Visitor>
bool CarveWalk(const BitMask& mask, const Vector2F& centre, Fixed radius, Visitor&& visit)
{
    const int64_t cx = Floor(centre.x - mask.origin.x), cy = Floor(centre.y - mask.origin.y);
    const int64_t r = std::min<int64_t>(Floor(radius), physics::MaxWalkRadius);
    return maskdetail::CircleWalk(cx, cy, r, visit);
}

// The inner columns start + 1 .. start + length - 2 of a span clipped to the mask; false when
// the row is outside or nothing is left.
bool InnerSpan(const BitMask& mask, int64_t start, int64_t row, int64_t length, int64_t& begin,
               int64_t& end)
{
    if (row < 0 || row >= mask.GetHeight())
        return false;
    begin = std::max<int64_t>(start + 1, 0);
    end = std::min<int64_t>(start + length - 1, mask.GetWidth());
    return begin < end;
}
} // namespace

bool PixelCollision::ClearCircle(const Vector2F& centre, Fixed radius)
{
    if (!m_mask)
        return false;
    BitMask& mask = *m_mask;
    bool any = false;
    CarveWalk(mask, centre, radius,
              [&](int64_t start, int64_t row, int64_t length)
              {
                  int64_t begin, end;
                  if (InnerSpan(mask, start, row, length, begin, end))
                  {
                      any = true;
                      for (int64_t i = begin; i < end; ++i)
                          mask.Put(static_cast<int>(i), static_cast<int>(row), false);
                  }
                  return false;
              });
    return any;
}

bool PixelCollision::CircleCoversFraction(const Vector2F& centre, Fixed radius,
                                          float fraction) const
{
    if (!m_mask || radius.IsNegative())
        return false;
    const BitMask& mask = *m_mask;
    const float wanted = fraction * static_cast<float>(MaskPopCount(mask));
    const int64_t threshold = std::max<int64_t>(1, fixed16::FromFloat(wanted));
    int64_t count = 0;
    return CarveWalk(mask, centre, radius,
                     [&](int64_t start, int64_t row, int64_t length)
                     {
                         int64_t begin, end;
                         if (!InnerSpan(mask, start, row, length, begin, end))
                             return false;
                         for (int64_t i = begin; i < end; i += 64)
                         {
                             const int n = static_cast<int>(std::min<int64_t>(64, end - i));
                             count += PopCount64(
                                 mask.ReadRow(static_cast<int>(row), static_cast<int>(i), n));
                         }
                         return count >= threshold;
                     });
}

bool PixelCollision::CarveCircleRim(std::vector<CarvedBox>& boxes, const Vector2F& centre,
                                    Fixed radius)
{
    if (!m_mask)
        return false;
    const int64_t cx = Floor(centre.x - m_mask->origin.x), cy = Floor(centre.y - m_mask->origin.y);
    const int64_t r = std::min<int64_t>(Floor(radius), physics::MaxWalkRadius);
    bool carved = false;
    maskdetail::MidpointCircle(
        r,
        [&](int64_t x, int64_t y)
        {
            const int64_t points[8][2] = {{cx - x, cy + y}, {cx + x, cy + y}, {cx - x, cy - y},
                                          {cx + x, cy - y}, {cx - y, cy + x}, {cx + y, cy + x},
                                          {cx - y, cy - x}, {cx + y, cy - x}};
            for (const auto& p : points)
            {
                // Points far outside the mask cannot form a box of any size.
                const int64_t px = std::clamp<int64_t>(p[0], INT32_MIN / 4, INT32_MAX / 4);
                const int64_t py = std::clamp<int64_t>(p[1], INT32_MIN / 4, INT32_MAX / 4);
                if (CarveIsland(boxes, static_cast<int>(px), static_cast<int>(py), 1, 5))
                    carved = true;
            }
            return false;
        });
    return carved;
}

bool PixelCollision::CarveIsland(std::vector<CarvedBox>& boxes, int x, int y, int halfSize,
                                 int attempts)
{
    if (!m_mask)
        return false;
    BitMask& mask = *m_mask;
    int64_t c = halfSize;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const int64_t x0 = std::max<int64_t>(x - c, 0),
                      x1 = std::min<int64_t>(x + c, mask.GetWidth() - 1);
        const int64_t y0 = std::max<int64_t>(y - c, 0),
                      y1 = std::min<int64_t>(y + c, mask.GetHeight() - 1);
        if (x1 - x0 < 2 || y1 - y0 < 2)
            return false;
        bool border = false;
        for (int64_t i = x0; i <= x1 && !border; ++i)
            border = mask.Get(static_cast<int>(i), static_cast<int>(y0)) ||
                     mask.Get(static_cast<int>(i), static_cast<int>(y1));
        for (int64_t j = y0; j <= y1 && !border; ++j)
            border = mask.Get(static_cast<int>(x0), static_cast<int>(j)) ||
                     mask.Get(static_cast<int>(x1), static_cast<int>(j));
        if (border)
        {
            // Beyond the mask's size a doubled box cannot change any more.
            c = std::min<int64_t>(c * 2, int64_t(1) << 30);
            continue;
        }
        bool cleared = false;
        for (int64_t j = y0 + 1; j < y1; ++j)
            for (int64_t i = x0 + 1; i < x1; ++i)
                if (mask.Get(static_cast<int>(i), static_cast<int>(j)))
                {
                    mask.Put(static_cast<int>(i), static_cast<int>(j), false);
                    cleared = true;
                }
        if (!cleared)
            return false;
        boxes.push_back({Vector2F(Fixed(static_cast<int>(x0)) + position.x,
                                  Fixed(static_cast<int>(y0)) + position.y),
                         Vector2F(Fixed(static_cast<int>(x1)) + position.x,
                                  Fixed(static_cast<int>(y1)) + position.y)});
        return true;
    }
    return false;
}
