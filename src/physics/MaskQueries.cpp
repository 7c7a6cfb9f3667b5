// Box tests, probes, ray casts and pixel overlaps on placed masks.
#include "physics/MaskQueries.h"

#include "math/FixedMath.h"
#include "physics/PhysicsConstants.h"
#include "physics/PixelCollision.h"

#include <algorithm>
#include <bit>

using maskdetail::Floor;

namespace
{
Fixed CornerX(const BitMask& m, const Vector2F& pos)
{
    return pos.x + m.origin.x;
}
Fixed CornerY(const BitMask& m, const Vector2F& pos)
{
    return pos.y + m.origin.y;
}

bool CellInMask(const BitMask& m, int64_t col, int64_t row)
{
    return col >= 0 && row >= 0 && col < m.GetWidth() && row < m.GetHeight();
}

// Walks the overlapping cells of two placed masks in 64-bit chunks, row by row. The visitor
// gets the shared bits and the cell of bit 0 in A's grid; it returns true to stop.
template <typename Visitor>
bool ForEachSharedChunk(const BitMask& a, const BitMask& b, const MaskAlignment& al,
                        Visitor&& visit)
{
    const bool swapped = al.swapped;
    const BitMask& l = swapped ? b : a;
    const BitMask& r = swapped ? a : b;
    const int64_t dx = al.dx, dy = al.dy;
    const int64_t rowBegin = std::max<int64_t>(0, -dy);
    const int64_t rowEnd = std::min<int64_t>(l.GetHeight(), r.GetHeight() - dy);
    const int64_t colBegin = std::max<int64_t>(0, -dx);
    const int64_t colEnd = std::min<int64_t>(l.GetWidth(), r.GetWidth() - dx);
    if (rowBegin >= rowEnd || colBegin >= colEnd)
        return false;
    for (int64_t j = rowBegin; j < rowEnd; ++j)
    {
        for (int64_t i = colBegin; i < colEnd; i += 64)
        {
            const int n = static_cast<int>(std::min<int64_t>(64, colEnd - i));
            const uint64_t shared =
                l.ReadRow(static_cast<int>(j), static_cast<int>(i), n) &
                r.ReadRow(static_cast<int>(j + dy), static_cast<int>(i + dx), n);
            if (!shared)
                continue;
            const int64_t colInA = swapped ? i + dx : i;
            const int64_t rowInA = swapped ? j + dy : j;
            if (visit(shared, colInA, rowInA))
                return true;
        }
    }
    return false;
}
template <typename Visitor>
bool ForEachSharedChunk(const BitMask& a, const BitMask& b, const Vector2F& posA,
                        const Vector2F& posB, Visitor&& visit)
{
    return ForEachSharedChunk(a, b, AlignMasks(a, b, posA, posB), visit);
}
} // namespace

MaskAlignment AlignMasks(const BitMask& a, const BitMask& b, const Vector2F& posA,
                         const Vector2F& posB)
{
    const Fixed xa = CornerX(a, posA), ya = CornerY(a, posA);
    const Fixed xb = CornerX(b, posB), yb = CornerY(b, posB);
    MaskAlignment al;
    al.swapped = xb < xa || (xb == xa && yb < ya);
    al.dx = al.swapped ? Floor(xb - xa) : Floor(xa - xb);
    al.dy = al.swapped ? Floor(yb - ya) : Floor(ya - yb);
    return al;
}

bool MasksShareBitAligned(const BitMask& a, const BitMask& b, const MaskAlignment& al)
{
    return ForEachSharedChunk(a, b, al, [](uint64_t, int64_t, int64_t) { return true; });
}

int MaskOverlapCountAligned(const BitMask& a, const BitMask& b, const MaskAlignment& al)
{
    int count = 0;
    ForEachSharedChunk(a, b, al,
                       [&](uint64_t bits, int64_t, int64_t)
                       {
                           count += PopCount64(bits);
                           return false;
                       });
    return count;
}

namespace
{
// n (<= 64) bits of a row from column col; cells outside the mask read as clear.
uint64_t ReadClipped(const BitMask& m, int64_t row, int64_t col, int n)
{
    if (row < 0 || row >= m.GetHeight() || col >= m.GetWidth() || col + n <= 0)
        return 0;
    const int64_t begin = std::max<int64_t>(col, 0);
    const int64_t end = std::min<int64_t>(col + n, m.GetWidth());
    return m.ReadRow(static_cast<int>(row), static_cast<int>(begin), static_cast<int>(end - begin))
           << (begin - col);
}
} // namespace

void MaskOverlapCountsAround(const BitMask& a, const BitMask& b, const Vector2F& posA,
                             const Vector2F& posB, int counts[4])
{
    // Each placement as an offset in A's grid: A cell (p, q) meets B cell (p + ox, q + oy).
    const Vector2F moves[4] = {Vector2F(1, 0), Vector2F(-1, 0), Vector2F(0, 1), Vector2F(0, -1)};
    int64_t ox[4], oy[4];
    int64_t rowBegin = INT64_MAX, rowEnd = INT64_MIN, colBegin = INT64_MAX, colEnd = INT64_MIN;
    for (int k = 0; k < 4; ++k)
    {
        const MaskAlignment al = AlignMasks(a, b, posA + moves[k], posB);
        ox[k] = al.swapped ? -al.dx : al.dx;
        oy[k] = al.swapped ? -al.dy : al.dy;
        counts[k] = 0;
        rowBegin = std::min(rowBegin, std::max<int64_t>(0, -oy[k]));
        rowEnd = std::max(rowEnd, std::min<int64_t>(a.GetHeight(), b.GetHeight() - oy[k]));
        colBegin = std::min(colBegin, std::max<int64_t>(0, -ox[k]));
        colEnd = std::max(colEnd, std::min<int64_t>(a.GetWidth(), b.GetWidth() - ox[k]));
    }
    const uint64_t* rowsB = b.GetWidth() <= 64 ? b.NarrowRows() : nullptr;
    const int64_t heightB = b.GetHeight();
    for (int64_t q = rowBegin; q < rowEnd; ++q)
        for (int64_t c = colBegin; c < colEnd; c += 64)
        {
            const int n = static_cast<int>(std::min<int64_t>(64, colEnd - c));
            const uint64_t bitsA = a.ReadRow(static_cast<int>(q), static_cast<int>(c), n);
            if (!bitsA)
                continue;
            if (!rowsB)
            {
                for (int k = 0; k < 4; ++k)
                    counts[k] += PopCount64(bitsA & ReadClipped(b, q + oy[k], c + ox[k], n));
                continue;
            }
            // A narrow B: its whole row shifted into the chunk; bits beyond the chunk meet
            // only clear bits of bitsA.
            for (int k = 0; k < 4; ++k)
            {
                const int64_t rb = q + oy[k], shift = c + ox[k];
                if (rb < 0 || rb >= heightB)
                    continue;
                const uint64_t v = rowsB[rb];
                const uint64_t aligned =
                    shift >= 0 ? (shift < 64 ? v >> shift : 0) : (shift > -64 ? v << -shift : 0);
                counts[k] += PopCount64(bitsA & aligned);
            }
        }
}

Fixed maskdetail::Saturate(Fixed v)
{
    const Fixed limit = Fixed(physics::SaturationUnits);
    return std::clamp(v, -limit, limit);
}

bool MasksOverlapBounds(const BitMask& a, const BitMask& b, const Vector2F& posA,
                        const Vector2F& posB)
{
    const Fixed ax0 = CornerX(a, posA), ay0 = CornerY(a, posA);
    const Fixed bx0 = CornerX(b, posB), by0 = CornerY(b, posB);
    const Fixed ax1 = ax0 + Fixed(a.GetWidth()), ay1 = ay0 + Fixed(a.GetHeight());
    const Fixed bx1 = bx0 + Fixed(b.GetWidth()), by1 = by0 + Fixed(b.GetHeight());
    return !(ax1 < bx0 || bx1 < ax0 || ay1 < by0 || by1 < ay0);
}

bool PointInMaskBounds(const BitMask& mask, const Vector2F& position, const Vector2F& point)
{
    const Fixed x0 = CornerX(mask, position), y0 = CornerY(mask, position);
    return point.x >= x0 && point.y >= y0 && point.x < x0 + Fixed(mask.GetWidth()) &&
           point.y < y0 + Fixed(mask.GetHeight());
}

bool PointInMaskRect16(const BitMask& mask, const Vector2F& position, const Fixed16Point& point)
{
    const int64_t x0 = fixed16::FromFixed(CornerX(mask, position));
    const int64_t y0 = fixed16::FromFixed(CornerY(mask, position));
    return point.x >= x0 && point.x < x0 + static_cast<int64_t>(mask.GetWidth()) * 65536 &&
           point.y >= y0 && point.y < y0 + static_cast<int64_t>(mask.GetHeight()) * 65536;
}

bool MaskBitAtPoint(const BitMask& mask, const Vector2F& position, const Vector2F& point)
{
    if (!PointInMaskBounds(mask, position, point))
        return false;
    const int64_t col = Floor(point.x - CornerX(mask, position));
    const int64_t row = Floor(point.y - CornerY(mask, position));
    return CellInMask(mask, col, row) && mask.Get(static_cast<int>(col), static_cast<int>(row));
}

bool MaskBitAtPoint16(const BitMask& mask, const Vector2F& position, const Fixed16Point& point)
{
    if (!PointInMaskRect16(mask, position, point))
        return false;
    const int64_t x0 = fixed16::FromFixed(CornerX(mask, position));
    const int64_t y0 = fixed16::FromFixed(CornerY(mask, position));
    const int64_t col = (point.x - x0) >> 16;
    const int64_t row = (point.y - y0) >> 16;
    return CellInMask(mask, col, row) && mask.Get(static_cast<int>(col), static_cast<int>(row));
}

bool MaskAnyBitInSpan(const BitMask& mask, int64_t x, int64_t y, int64_t length)
{
    if (length == 0 || y < 0 || y >= mask.GetHeight() || x >= mask.GetWidth() || x + length <= 0)
        return false;
    const int64_t begin = std::max<int64_t>(x, 0);
    const int64_t end = std::min<int64_t>(x + length, mask.GetWidth());
    for (int64_t i = begin; i < end; i += 64)
    {
        const int n = static_cast<int>(std::min<int64_t>(64, end - i));
        if (mask.ReadRow(static_cast<int>(y), static_cast<int>(i), n))
            return true;
    }
    return false;
}

bool MaskAnyBitInCircle(const BitMask& mask, const Vector2F& position, const Vector2F& centre,
                        Fixed radius)
{
    if (!radius.IsNonZero())
        return MaskBitAtPoint(mask, position, centre);
    const Fixed x0 = CornerX(mask, position), y0 = CornerY(mask, position);
    if (centre.x + radius < x0 || centre.y + radius < y0 ||
        centre.x - radius >= x0 + Fixed(mask.GetWidth()) ||
        centre.y - radius >= y0 + Fixed(mask.GetHeight()))
        return false;
    const int64_t cx = Floor(centre.x - x0), cy = Floor(centre.y - y0);
    const int64_t r = std::min<int64_t>(Floor(radius), physics::MaxWalkRadius);
    return maskdetail::CircleWalk(cx, cy, r,
                                  [&](int64_t start, int64_t row, int64_t length)
                                  { return MaskAnyBitInSpan(mask, start, row, length); });
}

bool MaskAnyBitInBox(const BitMask& mask, const Vector2F& position, const Vector2F& corner1,
                     const Vector2F& corner2)
{
    const Fixed x0 = CornerX(mask, position), y0 = CornerY(mask, position);
    const int64_t colBegin = std::max<int64_t>(Floor(corner1.x - x0), 0);
    const int64_t colLast = std::min<int64_t>(Floor(corner2.x - x0), mask.GetWidth() - 1);
    const int64_t rowBegin = std::max<int64_t>(Floor(corner1.y - y0), 0);
    const int64_t rowLast = std::min<int64_t>(Floor(corner2.y - y0), mask.GetHeight() - 1);
    for (int64_t row = rowBegin; row <= rowLast; ++row)
        if (MaskAnyBitInSpan(mask, colBegin, row, colLast - colBegin + 1))
            return true;
    return false;
}

bool MaskCastRay(const PixelCollision& shape, const Vector2F& fromIn, const Vector2F& toIn,
                 Vector2F& hit, bool ignoreStart)
{
    const BitMask* mask = shape.GetMask();
    if (!mask)
        return false;
    const Vector2F from(maskdetail::Saturate(fromIn.x), maskdetail::Saturate(fromIn.y));
    const Vector2F to(maskdetail::Saturate(toIn.x), maskdetail::Saturate(toIn.y));
    if (from == to)
        return false;
    const Vector2F& pos = shape.position;
    const Fixed x0 = CornerX(*mask, pos), y0 = CornerY(*mask, pos);
    const Fixed x1 = x0 + Fixed(mask->GetWidth()), y1 = y0 + Fixed(mask->GetHeight());
    if (std::max(from.x, to.x) < x0 || std::min(from.x, to.x) >= x1 ||
        std::max(from.y, to.y) < y0 || std::min(from.y, to.y) >= y1)
        return false;
    if (MaskBitAtPoint(*mask, pos, from))
    {
        if (ignoreStart)
            return false;
        hit = from;
        return true;
    }
    const Fixed dx = fixed_math::abs(to.x - from.x), dy = fixed_math::abs(to.y - from.y);
    const bool xMajor = dx >= dy;
    const Fixed major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int majorSign = (xMajor ? to.x >= from.x : to.y >= from.y) ? 1 : -1;
    const int minorSign = (xMajor ? to.y >= from.y : to.x >= from.x) ? 1 : -1;
    const Fixed majorEnd = xMajor ? to.x : to.y;
    // Once past the far side of the mask along either axis no later point can hit.
    const Fixed majorLow = xMajor ? x0 : y0, majorHigh = xMajor ? x1 : y1;
    const Fixed minorLow = xMajor ? y0 : x0, minorHigh = xMajor ? y1 : x1;
    Fixed pMajor = xMajor ? from.x : from.y;
    Fixed pMinor = xMajor ? from.y : from.x;
    Fixed error = minor * 2 - major;
    for (;;)
    {
        pMajor += Fixed(majorSign);
        if (error > Fixed(0))
        {
            pMinor += Fixed(minorSign);
            error -= major * 2;
        }
        error += minor * 2;
        if (majorSign > 0 ? pMajor > majorEnd : pMajor < majorEnd)
            return false;
        if (majorSign > 0 ? pMajor >= majorHigh : pMajor < majorLow)
            return false;
        if (minorSign > 0 ? pMinor >= minorHigh : pMinor < minorLow)
            return false;
        const Vector2F p = xMajor ? Vector2F(pMajor, pMinor) : Vector2F(pMinor, pMajor);
        if (MaskBitAtPoint(*mask, pos, p))
        {
            hit = p;
            return true;
        }
    }
}

bool MasksShareBit(const BitMask& a, const BitMask& b, const Vector2F& posA, const Vector2F& posB)
{
    return ForEachSharedChunk(a, b, posA, posB, [](uint64_t, int64_t, int64_t) { return true; });
}

int MaskOverlapCount(const BitMask& a, const BitMask& b, const Vector2F& posA, const Vector2F& posB)
{
    int count = 0;
    ForEachSharedChunk(a, b, posA, posB,
                       [&](uint64_t bits, int64_t, int64_t)
                       {
                           count += PopCount64(bits);
                           return false;
                       });
    return count;
}

void MaskOverlapCentroid(const BitMask& a, const BitMask& b, const Vector2F& posA,
                         const Vector2F& posB, int& count, Vector2F& point)
{
    int64_t n = 0, sumX = 0, sumY = 0;
    ForEachSharedChunk(a, b, posA, posB,
                       [&](uint64_t bits, int64_t col, int64_t row)
                       {
                           const int c = PopCount64(bits);
                           n += c;
                           sumY += row * c;
                           sumX += col * c;
                           while (bits)
                           {
                               sumX += std::countr_zero(bits);
                               bits &= bits - 1;
                           }
                           return false;
                       });
    count = static_cast<int>(n);
    if (n == 0)
    {
        point = Vector2F();
        return;
    }
    const auto whole = [](int64_t v)
    { return Fixed::FromRaw(static_cast<int64_t>(static_cast<uint64_t>(v) << 32)); };
    point = Vector2F(Fixed::Divide(whole(sumX), whole(n)) + a.origin.x,
                     Fixed::Divide(whole(sumY), whole(n)) + a.origin.y);
}

bool MaskBoundsTouchCircle(const BitMask& mask, const Vector2F& position, const Vector2F& c,
                           Fixed r)
{
    if (!r.IsNonZero())
        return false;
    const Fixed x0 = CornerX(mask, position), y0 = CornerY(mask, position);
    const Fixed x1 = x0 + Fixed(mask.GetWidth()), y1 = y0 + Fixed(mask.GetHeight());
    if (c.x + r < x0 || c.x - r > x1 || c.y + r < y0 || c.y - r > y1)
        return false;
    if ((c.x >= x0 && c.x <= x1) || (c.y >= y0 && c.y <= y1))
        return true;
    const Fixed nx = c.x < x0 ? x0 : x1;
    const Fixed ny = c.y < y0 ? y0 : y1;
    const Fixed ddx = c.x - nx, ddy = c.y - ny;
    return Fixed::Multiply(ddx, ddx) + Fixed::Multiply(ddy, ddy) <= Fixed::Multiply(r, r);
}
