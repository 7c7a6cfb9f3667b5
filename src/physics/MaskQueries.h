// Geometric queries on placed masks: box tests, probes, ray casts and pixel overlaps.
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"
#include "physics/BitMask.h"
#include "physics/Fixed16.h"

#include <cstdint>

class PixelCollision;

// A mask placed at `position` covers [X0, X0 + width) x [Y0, Y0 + height) with
// X0 = position.x + origin.x; a point lies in cell (floor(p.x - X0), floor(p.y - Y0)).

// True unless one closed rectangle lies strictly beyond the other on an axis.
bool MasksOverlapBounds(const BitMask& a, const BitMask& b, const Vector2F& posA,
                        const Vector2F& posB);
// Half-open rectangle test.
bool PointInMaskBounds(const BitMask& mask, const Vector2F& position, const Vector2F& point);
// The corner converted to float then 16.16; [X0, X0 + width * 65536) per axis.
bool PointInMaskRect16(const BitMask& mask, const Vector2F& position, const Fixed16Point& point);

bool MaskBitAtPoint(const BitMask& mask, const Vector2F& position, const Vector2F& point);
// The same bit read from the mask's row copies (those the contact search keeps), so that a large
// mask's words are not built for it.
bool MaskRowBitAtPoint(const BitMask& mask, const Vector2F& position, const Vector2F& point);
bool MaskBitAtPoint16(const BitMask& mask, const Vector2F& position, const Fixed16Point& point);
// Any set bit of row y in columns [max(x, 0), min(x + length, width)).
bool MaskAnyBitInSpan(const BitMask& mask, int64_t x, int64_t y, int64_t length);
// Any set bit under the midpoint circle of floor(radius); radius 0 tests the centre point.
bool MaskAnyBitInCircle(const BitMask& mask, const Vector2F& position, const Vector2F& centre,
                        Fixed radius);
// Any set bit in the cells from corner1's to corner2's (inclusive, clipped).
bool MaskAnyBitInBox(const BitMask& mask, const Vector2F& position, const Vector2F& corner1,
                     const Vector2F& corner2);
// The first solid point stepping whole units from `from` toward `to` (Bresenham, start
// fractions kept). A solid start is the hit unless ignoreStart. Coordinates are saturated.
bool MaskCastRay(const PixelCollision& shape, const Vector2F& from, const Vector2F& to,
                 Vector2F& hit, bool ignoreStart);

// Pixel overlaps: the masks are aligned by the floors of their corner differences.
bool MasksShareBit(const BitMask& a, const BitMask& b, const Vector2F& posA, const Vector2F& posB);
int MaskOverlapCount(const BitMask& a, const BitMask& b, const Vector2F& posA,
                     const Vector2F& posB);
// How two placed masks line up: the left mask (upper on a tie) is A unless swapped; cell
// (i, j) of the left mask meets cell (i + dx, j + dy) of the other. Overlap queries depend on
// the positions only through this, so loops over placements can skip repeated scans.
struct MaskAlignment
{
    bool swapped = false;
    int64_t dx = 0;
    int64_t dy = 0;
    friend bool operator==(const MaskAlignment&, const MaskAlignment&) = default;
};
MaskAlignment AlignMasks(const BitMask& a, const BitMask& b, const Vector2F& posA,
                         const Vector2F& posB);
// The alignment as a cell offset from A's grid: cell (i, j) of A meets cell (i + x, j + y) of
// B. An alignment {false, x, y} stands for the same offset.
struct MaskOffset
{
    int64_t x = 0;
    int64_t y = 0;
    friend bool operator==(const MaskOffset&, const MaskOffset&) = default;
};
inline MaskOffset MaskOffsetOf(const BitMask& a, const BitMask& b, const Vector2F& posA,
                               const Vector2F& posB)
{
    const Fixed xa = posA.x + a.origin.x, ya = posA.y + a.origin.y;
    const Fixed xb = posB.x + b.origin.x, yb = posB.y + b.origin.y;
    // The left mask's corner is subtracted from the other's and the difference floored.
    if (xb < xa || (xb == xa && yb < ya))
        return {-((xb - xa).GetRaw() >> 32), -((yb - ya).GetRaw() >> 32)};
    return {(xa - xb).GetRaw() >> 32, (ya - yb).GetRaw() >> 32};
}
bool MasksShareBitAligned(const BitMask& a, const BitMask& b, const MaskAlignment& alignment);
int MaskOverlapCountAligned(const BitMask& a, const BitMask& b, const MaskAlignment& alignment);

// MaskOverlapCount of A moved by each of the four unit offsets (+x, -x, +y, -y) against B, in
// one pass over the rows.
void MaskOverlapCountsAround(const BitMask& a, const BitMask& b, const Vector2F& posA,
                             const Vector2F& posB, int counts[4]);

// Count of shared cells and their mean cell coordinate in A's grid plus A's origin (relative
// to A's position); (0, 0) and 0 without overlap.
void MaskOverlapCentroid(const BitMask& a, const BitMask& b, const Vector2F& posA,
                         const Vector2F& posB, int& count, Vector2F& point);
// Whether a circle touches the mask's closed world rectangle; radius 0 gives false.
bool MaskBoundsTouchCircle(const BitMask& mask, const Vector2F& position, const Vector2F& centre,
                           Fixed radius);

namespace maskdetail
{
// floor of a Fixed as a whole number.
inline int64_t Floor(Fixed v)
{
    return v.GetRaw() >> 32;
}
// Saturates a script-given coordinate to +-2^20 world units.
Fixed Saturate(Fixed v);
// Walks the first octant of the midpoint circle of radius r: calls step(x, y) for each point
// (x from 0 up, y from r down) until it returns true; returns whether it did. Callers mirror
// each point into the other octants in the order they need.
template <typename Step> bool MidpointCircle(int64_t r, Step&& step)
{
    int64_t x = 0, y = r, d = 3 - 2 * r;
    while (y >= x)
    {
        if (step(x, y))
            return true;
        if (d < 0)
            d += 4 * x + 6;
        else
        {
            d += 4 * (x - y) + 10;
            y -= 1;
        }
        x += 1;
    }
    return false;
}

// Visits the spans (start column, row, length) of the midpoint circle of radius r around
// (cx, cy) until the visitor returns true; returns whether it did.
template <typename Visitor> bool CircleWalk(int64_t cx, int64_t cy, int64_t r, Visitor&& visit)
{
    return MidpointCircle(r,
                          [&](int64_t x, int64_t y)
                          {
                              return visit(cx - x, cy + y, 2 * x) || visit(cx - x, cy - y, 2 * x) ||
                                     visit(cx - y, cy + x, 2 * y) || visit(cx - y, cy - x, 2 * y);
                          });
}
} // namespace maskdetail
