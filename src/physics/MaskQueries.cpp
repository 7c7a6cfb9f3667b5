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
// World x of the mask's left edge. Columns are floored distances from here, so the origin has to
// be added before any cell is worked out.
Fixed CornerX(const BitMask& m, const Vector2F& pos)
{
    return pos.x + m.origin.x;
}
Fixed CornerY(const BitMask& m, const Vector2F& pos)
{
    return pos.y + m.origin.y;
}

// Takes 64-bit indices so that a far-off cell is rejected at its full value, before a caller
// narrows it to the int that BitMask expects.
bool CellInMask(const BitMask& m, int64_t col, int64_t row)
{
    return col >= 0 && row >= 0 && col < m.GetWidth() && row < m.GetHeight();
}

// The cell of the mask under a point; false when the point lies outside the mask.
bool CellUnder(const BitMask& mask, const Vector2F& position, const Vector2F& point, int64_t& col,
               int64_t& row)
{
    // The floor, unlike a truncating cast, sends a point 0.25 left of the corner to column -1, so
    // it counts as outside instead of landing in column 0.
    col = Floor(point.x - CornerX(mask, position));
    row = Floor(point.y - CornerY(mask, position));
    return CellInMask(mask, col, row);
}

// Where a cell (p, q) of A meets the cell (p + x, q + y) of B.
struct CellOffset
{
    int64_t x;
    int64_t y;
};

// Turns the left mask's view into A's. When swapped, cell i of B meets cell i + dx of A, so cell p
// of A meets p - dx of B: with B three units to the left dx is -3, and cell 0 of A meets cell 3 of
// B.
CellOffset OffsetOf(const MaskAlignment& al)
{
    return al.swapped ? CellOffset{-al.dx, -al.dy} : CellOffset{al.dx, al.dy};
}

// Walks the rows where two placed masks overlap, up to 64 cells at a time, reading whole rows of
// narrow masks. The visitor gets the shared bits, the cell of bit 0 in A's grid and returns true
// to stop; chunks without a shared cell are skipped.
template <typename Visitor>
bool ForEachSharedChunk(const BitMask& a, const BitMask& b, CellOffset o, Visitor&& visit)
{
    const int64_t heightA = a.GetHeight(), heightB = b.GetHeight();
    // Rows of A that meet a row of B.
    const int64_t rowBegin = std::max<int64_t>(0, -o.y);
    // Both q and q + o.y must be valid rows. With heights 10 and 8 and o.y = 3 the range is [0,
    // 5), since row 5 of A would need row 8 of B; with o.y = -4 it is [4, 10).
    const int64_t rowEnd = std::min<int64_t>(heightA, heightB - o.y);
    if (rowBegin >= rowEnd)
        return false;
    if (a.IsNarrow() && b.IsNarrow())
    {
        // Every cell of a narrow row lies in bits 0..63, so one shift aligns B's row with A's.
        if (o.x >= 64 || o.x <= -64)
            return false;
        const uint64_t* rowsA = a.NarrowRows();
        const uint64_t* rowsB = b.NarrowRows();
        const int64_t dy = o.y;
        if (o.x >= 0)
        {
            // Column p of A meets column p + o.x of B, so B's bits come down by o.x: for o.x = 3,
            // bit 5 of B lands on bit 2 of A. The test above keeps the shift below 64, past which
            // it would be undefined.
            const int shift = static_cast<int>(o.x);
            for (int64_t q = rowBegin; q < rowEnd; ++q)
                if (const uint64_t bits = rowsA[q] & (rowsB[q + dy] >> shift))
                    if (visit(bits, int64_t(0), q))
                        return true;
        }
        else
        {
            // The offset is negated because a shift count must not be negative. Bits of B pushed
            // past bit 63 are lost without harm, as A has no columns there.
            const int shift = static_cast<int>(-o.x);
            for (int64_t q = rowBegin; q < rowEnd; ++q)
                if (const uint64_t bits = rowsA[q] & (rowsB[q + dy] << shift))
                    if (visit(bits, int64_t(0), q))
                        return true;
        }
        return false;
    }
    if (a.IsNarrow())
    {
        const uint64_t* rowsA = a.NarrowRows();
        // The windows start at column o.x of B, so bit k stays column k of A and the visitor gets
        // 0 as its base column.
        const BitMask::ColumnWindows windowsB = b.WideWindows(o.x);
        for (int64_t q = rowBegin; q < rowEnd; ++q)
            if (const uint64_t bits = rowsA[q] & windowsB(q + o.y))
                if (visit(bits, int64_t(0), q))
                    return true;
        return false;
    }
    if (b.IsNarrow())
    {
        // B's rows as the base: bit k is column k of B, column k - o.x of A.
        const uint64_t* rowsB = b.NarrowRows();
        const BitMask::ColumnWindows windowsA = a.WideWindows(-o.x);
        for (int64_t q = rowBegin; q < rowEnd; ++q)
            if (const uint64_t bits = rowsB[q + o.y] & windowsA(q))
                if (visit(bits, -o.x, q))
                    return true;
        return false;
    }
    // These bounds keep p inside A and p + o.x inside B, so both ReadRow calls below stay within
    // their rows.
    const int64_t colBegin = std::max<int64_t>(0, -o.x);
    const int64_t colEnd = std::min<int64_t>(a.GetWidth(), b.GetWidth() - o.x);
    for (int64_t q = rowBegin; q < rowEnd; ++q)
        for (int64_t p = colBegin; p < colEnd; p += 64)
        {
            // The last chunk of a row may be shorter: 150 shared columns are read as 64, 64 and
            // 22.
            const int n = static_cast<int>(std::min<int64_t>(64, colEnd - p));
            if (const uint64_t bits =
                    a.ReadRow(static_cast<int>(q), static_cast<int>(p), n) &
                    b.ReadRow(static_cast<int>(q + o.y), static_cast<int>(p + o.x), n))
                if (visit(bits, p, q))
                    return true;
        }
    return false;
}
template <typename Visitor>
bool ForEachSharedChunk(const BitMask& a, const BitMask& b, const Vector2F& posA,
                        const Vector2F& posB, Visitor&& visit)
{
    return ForEachSharedChunk(a, b, OffsetOf(AlignMasks(a, b, posA, posB)), visit);
}

// The shared bits of the overlapping rows of two masks of which at least one is narrow, in
// blocks of up to 64 rows: words[i] holds row first + i of A from column col on (bit k is column
// col + k). The counting is left to the block functions of BitMask.h, which use the processor's
// popcount where it has one. Returns false when both masks are wide.
template <typename Block>
bool ForEachSharedBlock(const BitMask& a, const BitMask& b, CellOffset o, Block&& block)
{
    // If no rows meet, the range is empty: the walk then calls block not once, yet the function
    // still returns true for a narrow mask, because the overlap has been dealt with.
    const int64_t rowBegin = std::max<int64_t>(0, -o.y);
    const int64_t rowEnd = std::min<int64_t>(a.GetHeight(), b.GetHeight() - o.y);
    const auto walk = [&](int64_t col, auto&& rowBits)
    {
        // The buffer is reused for each block of rows, so the callback has to finish with the
        // words before it returns.
        uint64_t words[64];
        for (int64_t first = rowBegin; first < rowEnd; first += 64)
        {
            const int n = static_cast<int>(std::min<int64_t>(64, rowEnd - first));
            for (int i = 0; i < n; ++i)
                words[i] = rowBits(first + i);
            // Rows without a shared cell are passed on as zero words, unlike in
            // ForEachSharedChunk, because a word's index is what tells its row.
            block(words, n, col, first);
        }
    };
    const int64_t dy = o.y;
    if (a.IsNarrow() && b.IsNarrow())
    {
        // True here means "handled, nothing shared". False would send the caller to its fallback
        // for two wide masks.
        if (o.x >= 64 || o.x <= -64)
            return true;
        const uint64_t* rowsA = a.NarrowRows();
        const uint64_t* rowsB = b.NarrowRows();
        const int shift = static_cast<int>(o.x >= 0 ? o.x : -o.x);
        if (o.x >= 0)
            walk(0, [&](int64_t q) { return rowsA[q] & (rowsB[q + dy] >> shift); });
        else
            walk(0, [&](int64_t q) { return rowsA[q] & (rowsB[q + dy] << shift); });
        return true;
    }
    if (a.IsNarrow())
    {
        const uint64_t* rowsA = a.NarrowRows();
        const BitMask::ColumnWindows windowsB = b.WideWindows(o.x);
        walk(0, [&](int64_t q) { return rowsA[q] & windowsB(q + dy); });
        return true;
    }
    if (b.IsNarrow())
    {
        const uint64_t* rowsB = b.NarrowRows();
        const BitMask::ColumnWindows windowsA = a.WideWindows(-o.x);
        // B's rows are the base here, so bit 0 stands for column -o.x of A. That column can be
        // negative, but no set bit can then belong to a column outside A.
        walk(-o.x, [&](int64_t q) { return rowsB[q + dy] & windowsA(q); });
        return true;
    }
    return false;
}

// Sum of the indices of the set bits: each index bit weighs its popcount.
int64_t BitIndexSum(uint64_t v)
{
    // Each mask picks the positions whose index has one given binary digit set. For bits 1 and 5
    // the first line counts 2 odd indices, the second mask finds none, and the third finds bit 5
    // and adds 4, which makes 6 = 1 + 5.
    return PopCount64(v & 0xAAAAAAAAAAAAAAAAull) + (PopCount64(v & 0xCCCCCCCCCCCCCCCCull) << 1) +
           (PopCount64(v & 0xF0F0F0F0F0F0F0F0ull) << 2) +
           (PopCount64(v & 0xFF00FF00FF00FF00ull) << 3) +
           (PopCount64(v & 0xFFFF0000FFFF0000ull) << 4) +
           (PopCount64(v & 0xFFFFFFFF00000000ull) << 5);
}
} // namespace

MaskAlignment AlignMasks(const BitMask& a, const BitMask& b, const Vector2F& posA,
                         const Vector2F& posB)
{
    const Fixed xa = CornerX(a, posA), ya = CornerY(a, posA);
    const Fixed xb = CornerX(b, posB), yb = CornerY(b, posB);
    MaskAlignment al;
    // The order is fixed by position and not by argument, so exchanging A and B gives the same
    // pairing of cells. Equal x falls back on y.
    al.swapped = xb < xa || (xb == xa && yb < ya);
    // The left corner less the other one, then floored: with A at 0 and B at 2.5 the result is
    // floor(-2.5) = -3, so column 3 of A meets column 0 of B. Subtracting the other way round
    // would give 2 and pair different columns.
    al.dx = al.swapped ? Floor(xb - xa) : Floor(xa - xb);
    al.dy = al.swapped ? Floor(yb - ya) : Floor(ya - yb);
    return al;
}

bool MasksShareBitAligned(const BitMask& a, const BitMask& b, const MaskAlignment& al)
{
    const CellOffset o = OffsetOf(al);
    if (a.IsNarrow() && b.IsNarrow())
    {
        const int64_t rowBegin = std::max<int64_t>(0, -o.y);
        const int64_t rowEnd = std::min<int64_t>(a.GetHeight(), b.GetHeight() - o.y);
        // Has to come before the row pointers are formed, since without a common row they could
        // point beyond a mask. Past it, rowBegin + o.y is at least 0 because rowBegin is at least
        // -o.y.
        if (rowBegin >= rowEnd || o.x >= 64 || o.x <= -64)
            return false;
        return AnySharedNarrow(a.NarrowRows() + rowBegin, b.NarrowRows() + rowBegin + o.y,
                               static_cast<int>(rowEnd - rowBegin), static_cast<int>(o.x));
    }
    // The walk skips chunks without a shared cell, so the first visit already proves an overlap
    // and stopping there is enough.
    return ForEachSharedChunk(a, b, OffsetOf(al), [](uint64_t, int64_t, int64_t) { return true; });
}

int MaskOverlapCountAligned(const BitMask& a, const BitMask& b, const MaskAlignment& al)
{
    const CellOffset o = OffsetOf(al);
    if (a.IsNarrow() && b.IsNarrow())
    {
        // Without a row in common, or every column apart, nothing is shared.
        const int64_t rowBegin = std::max<int64_t>(0, -o.y);
        const int64_t rowEnd = std::min<int64_t>(a.GetHeight(), b.GetHeight() - o.y);
        if (rowBegin >= rowEnd || o.x >= 64 || o.x <= -64)
            return 0;
        return static_cast<int>(
            CountSharedNarrow(a.NarrowRows() + rowBegin, b.NarrowRows() + rowBegin + o.y,
                              static_cast<int>(rowEnd - rowBegin), static_cast<int>(o.x)));
    }
    // One narrow mask against a wider one: the shared rows counted as they are read.
    const int64_t rowBegin = std::max<int64_t>(0, -o.y);
    const int64_t rowEnd = std::min<int64_t>(a.GetHeight(), b.GetHeight() - o.y);
    // Exactly one mask is narrow. Its rows are compared with 64-column windows of the wider mask,
    // so the two cases below differ in whose grid the windows are placed.
    if (a.IsNarrow() != b.IsNarrow())
    {
        if (rowBegin >= rowEnd)
            return 0;
        const int n = static_cast<int>(rowEnd - rowBegin);
        if (a.IsNarrow())
            return static_cast<int>(CountSharedWindows(a.NarrowRows() + rowBegin,
                                                       b.WideWindows(o.x), rowBegin + o.y, n));
        // With B as the base the column offset changes sign, and the row start changes sides: B's
        // rows begin at rowBegin + o.y, the windows on A at rowBegin.
        return static_cast<int>(
            CountSharedWindows(b.NarrowRows() + rowBegin + o.y, a.WideWindows(-o.x), rowBegin, n));
    }
    int64_t blocks = 0;
    if (ForEachSharedBlock(a, b, o,
                           [&](const uint64_t* words, int n, int64_t, int64_t)
                           { blocks += PopCountWords(words, n); }))
        return static_cast<int>(blocks);
    int count = 0;
    ForEachSharedChunk(a, b, OffsetOf(al),
                       [&](uint64_t bits, int64_t, int64_t)
                       {
                           count += PopCount64(bits);
                           // False keeps the walk going; true would end it after the first chunk
                           // with only part of the count.
                           return false;
                       });
    return count;
}

void MaskOverlapCountsAround(const BitMask& a, const BitMask& b, const Vector2F& posA,
                             const Vector2F& posB, int counts[4])
{
    const Vector2F moves[4] = {Vector2F(1, 0), Vector2F(-1, 0), Vector2F(0, 1), Vector2F(0, -1)};
    if (a.IsNarrow() && b.IsNarrow())
    {
        const uint64_t* rowsA = a.NarrowRows();
        const uint64_t* rowsB = b.NarrowRows();
        for (int k = 0; k < 4; ++k)
        {
            // The offset is worked out anew for each move and not stepped by one. If A's corner is
            // 0.5 left of B's, it is -1; one unit to the right A is 0.5 past B, the roles swap,
            // and it is 1. Stepping would give 0 and a different count.
            const MaskOffset o = MaskOffsetOf(a, b, posA + moves[k], posB);
            const int64_t first = std::max<int64_t>(0, -o.y);
            const int64_t rows = std::min<int64_t>(a.GetHeight(), b.GetHeight() - o.y) - first;
            // The tests come first so that row pointers are formed only for a real overlap; a move
            // without one still writes its 0, and the caller finds all four entries set.
            counts[k] = rows > 0 && o.x < 64 && o.x > -64
                            ? static_cast<int>(CountSharedNarrow(rowsA + first, rowsB + first + o.y,
                                                                 static_cast<int>(rows),
                                                                 static_cast<int>(o.x)))
                            : 0;
        }
        return;
    }
    for (int k = 0; k < 4; ++k)
        counts[k] = MaskOverlapCountAligned(a, b, AlignMasks(a, b, posA + moves[k], posB));
}

// The limit leaves headroom in Fixed's whole part: two saturated coordinates differ by at most
// 2^21, so MaskCastRay can double their distance without overflow.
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
    // The comparisons are strict, so rectangles that merely touch pass: [0, 8] and [8, 16] give
    // true although the masks share no cell. True therefore only means that a pixel test is worth
    // making.
    return !(ax1 < bx0 || bx1 < ax0 || ay1 < by0 || by1 < ay0);
}

bool PointInMaskBounds(const BitMask& mask, const Vector2F& position, const Vector2F& point)
{
    const Fixed x0 = CornerX(mask, position), y0 = CornerY(mask, position);
    // The left and upper edges belong to the mask, the right and lower ones do not. A mask 8 wide
    // at 0 takes x from 0 to just under 8, which floors to columns 0 to 7.
    return point.x >= x0 && point.y >= y0 && point.x < x0 + Fixed(mask.GetWidth()) &&
           point.y < y0 + Fixed(mask.GetHeight());
}

bool PointInMaskRect16(const BitMask& mask, const Vector2F& position, const Fixed16Point& point)
{
    // Held in 64 bits because the corner may be saturated near the int32 limit, where adding width
    // * 65536 would overflow 32 bits.
    const int64_t x0 = fixed16::FromFixed(CornerX(mask, position));
    const int64_t y0 = fixed16::FromFixed(CornerY(mask, position));
    return point.x >= x0 && point.x < x0 + static_cast<int64_t>(mask.GetWidth()) * 65536 &&
           point.y >= y0 && point.y < y0 + static_cast<int64_t>(mask.GetHeight()) * 65536;
}

bool MaskBitAtPoint(const BitMask& mask, const Vector2F& position, const Vector2F& point)
{
    int64_t col = 0, row = 0;
    // The order matters: Get needs the cell that CellUnder fills in, and may be called only once
    // that cell is known to lie in the mask.
    return PointInMaskBounds(mask, position, point) && CellUnder(mask, position, point, col, row) &&
           mask.Get(static_cast<int>(col), static_cast<int>(row));
}

bool MaskRowBitAtPoint(const BitMask& mask, const Vector2F& position, const Vector2F& point)
{
    int64_t col = 0, row = 0;
    // The window begins at column col, so the wanted cell is its bit 0.
    return CellUnder(mask, position, point, col, row) &&
           (mask.Window(static_cast<int>(row), col) & 1u) != 0;
}

bool MaskBitAtPoint16(const BitMask& mask, const Vector2F& position, const Fixed16Point& point)
{
    if (!PointInMaskRect16(mask, position, point))
        return false;
    const int64_t x0 = fixed16::FromFixed(CornerX(mask, position));
    const int64_t y0 = fixed16::FromFixed(CornerY(mask, position));
    // The corner went through the same rounding in PointInMaskRect16, so the difference is not
    // negative here. The shift drops the fraction: a point at 98304 and a corner at 32768 give
    // column 1.
    const int64_t col = (point.x - x0) >> 16;
    const int64_t row = (point.y - y0) >> 16;
    return CellInMask(mask, col, row) && mask.Get(static_cast<int>(col), static_cast<int>(row));
}

bool MaskAnyBitInSpan(const BitMask& mask, int64_t x, int64_t y, int64_t length)
{
    if (length == 0 || y < 0 || y >= mask.GetHeight() || x >= mask.GetWidth() || x + length <= 0)
        return false;
    // Only the part inside the mask is read: x = -5 with length 8 becomes columns 0 to 2. The sum
    // x + length must use the unclipped x, or the span would reach too far right.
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
    // The walk's spans are 2x and 2y long, which is 0 throughout at radius 0, so the centre's cell
    // is tested by itself.
    if (!radius.IsNonZero())
        return MaskBitAtPoint(mask, position, centre);
    const Fixed x0 = CornerX(mask, position), y0 = CornerY(mask, position);
    // Compares the circle's bounding box with the mask so that a distant circle costs no walk.
    if (centre.x + radius < x0 || centre.y + radius < y0 ||
        centre.x - radius >= x0 + Fixed(mask.GetWidth()) ||
        centre.y - radius >= y0 + Fixed(mask.GetHeight()))
        return false;
    const int64_t cx = Floor(centre.x - x0), cy = Floor(centre.y - y0);
    // The cap bounds the number of steps for huge radii; beyond it only the circle of
    // MaxWalkRadius is searched.
    const int64_t r = std::min<int64_t>(Floor(radius), physics::MaxWalkRadius);
    // Spans start at cx - x and are 2x long, so their right end is exclusive. For r = 2 the walk
    // covers columns cx - 2 to cx + 1 in rows cy - 1 to cy + 1, and columns cx - 1 to cx in rows
    // cy - 2 and cy + 2. Some rows are visited twice, which does not change the answer.
    return maskdetail::CircleWalk(cx, cy, r,
                                  [&](int64_t start, int64_t row, int64_t length)
                                  { return MaskAnyBitInSpan(mask, start, row, length); });
}

bool MaskAnyBitInBox(const BitMask& mask, const Vector2F& position, const Vector2F& corner1,
                     const Vector2F& corner2)
{
    const Fixed x0 = CornerX(mask, position), y0 = CornerY(mask, position);
    // corner1 has to be the upper left one. If the corners are reversed and lie in different
    // cells, the last index falls below the first and nothing is found.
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
    // Tested after saturating, because two different points beyond the limit can become equal. A
    // ray without length reports no hit, even from a solid cell.
    if (from == to)
        return false;
    const Vector2F& pos = shape.position;
    const Fixed x0 = CornerX(*mask, pos), y0 = CornerY(*mask, pos);
    const Fixed x1 = x0 + Fixed(mask->GetWidth()), y1 = y0 + Fixed(mask->GetHeight());
    // If the ray's bounding box misses the mask, no point on it can hit, and the stepping is
    // saved.
    if (std::max(from.x, to.x) < x0 || std::min(from.x, to.x) >= x1 ||
        std::max(from.y, to.y) < y0 || std::min(from.y, to.y) >= y1)
        return false;
    if (MaskBitAtPoint(*mask, pos, from))
    {
        // With ignoreStart a solid start ends the cast without a hit; the ray does not go on to
        // look for another solid cell.
        if (ignoreStart)
            return false;
        hit = from;
        return true;
    }
    const Fixed dx = fixed_math::abs(to.x - from.x), dy = fixed_math::abs(to.y - from.y);
    // The walk moves one unit per step along the longer axis, x on a tie, and at most one along
    // the other. Choosing the shorter axis would leave gaps between the tested points.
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
    // The error is kept doubled, so no halves are needed. From (0, 0) to (4, 2) it starts at 0 and
    // the points tested are (1, 0), (2, 1), (3, 1) and (4, 2): y moves whenever the error was
    // above 0 at the start of a step.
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
        // A point exactly at the end is still tested. If the longer distance is 3.5, the last
        // point tested lies 3 units along, because steps are whole.
        if (majorSign > 0 ? pMajor > majorEnd : pMajor < majorEnd)
            return false;
        // Only the far side in the direction of travel ends the walk. A ray that has not yet
        // reached the near side must go on, since it may still enter the mask.
        if (majorSign > 0 ? pMajor >= majorHigh : pMajor < majorLow)
            return false;
        if (minorSign > 0 ? pMinor >= minorHigh : pMinor < minorLow)
            return false;
        // Puts the coordinates back into x, y order, which the major and minor naming had
        // exchanged for steep rays.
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
    return MasksShareBitAligned(a, b, AlignMasks(a, b, posA, posB));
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
    const CellOffset offset = OffsetOf(AlignMasks(a, b, posA, posB));
    const int64_t firstRow = std::max<int64_t>(0, -offset.y);
    const int64_t rows = std::min<int64_t>(a.GetHeight(), b.GetHeight() - offset.y) - firstRow;
    if (a.IsNarrow() && b.IsNarrow())
    {
        // The rows' sums in one pass; sums.weightedByWord counts rows from firstRow.
        if (rows > 0 && offset.x < 64 && offset.x > -64)
        {
            const BitSums sums =
                SumSharedNarrow(a.NarrowRows() + firstRow, b.NarrowRows() + firstRow + offset.y,
                                static_cast<int>(rows), static_cast<int>(offset.x));
            n = sums.count;
            // weightedByWord numbers rows from 0, so firstRow is added once per cell: cells in
            // rows 4 and 6 with firstRow = 4 give 4 * 2 + 2 = 10, a mean of 5.
            sumY = firstRow * sums.count + sums.weightedByWord;
            sumX = sums.bitIndices;
        }
    }
    else
    {
        const auto block = [&](const uint64_t* words, int size, int64_t col, int64_t first)
        {
            const BitSums sums = SumBits(words, size);
            n += sums.count;
            sumY += first * sums.count + sums.weightedByWord;
            // Bit indices count from the block's base column, which each cell has to add. The base
            // may be negative when B is the narrow mask, and the sum still comes out in A's
            // columns.
            sumX += col * sums.count + sums.bitIndices;
        };
        // Two wide masks have no single-word rows, so the block walk declines and the sums are
        // gathered chunk by chunk. Block has not run in that case, so nothing is counted twice.
        if (!ForEachSharedBlock(a, b, offset, block))
            ForEachSharedChunk(a, b, offset,
                               [&](uint64_t bits, int64_t col, int64_t row)
                               {
                                   const int c = PopCount64(bits);
                                   n += c;
                                   sumY += row * c;
                                   sumX += col * c + BitIndexSum(bits);
                                   return false;
                               });
    }
    count = static_cast<int>(n);
    // Must precede the division below, which would otherwise divide by zero.
    if (n == 0)
    {
        point = Vector2F();
        return;
    }
    // Moves a whole number into the upper 32 bits of the raw value, where Fixed keeps its integer
    // part, so that the quotient keeps its fraction: 5 over 2 cells gives 2.5.
    const auto whole = [](int64_t v)
    { return Fixed::FromRaw(static_cast<int64_t>(static_cast<uint64_t>(v) << 32)); };
    // The mean is taken over cell indices without adding half a cell, so a single shared cell (3,
    // 2) yields its upper left corner, (3, 2) plus A's origin.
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
    // The box test above has passed, so a centre level with the rectangle on one axis is at most r
    // away from it on the other and must touch it.
    if ((c.x >= x0 && c.x <= x1) || (c.y >= y0 && c.y <= y1))
        return true;
    // Here the centre lies diagonally off the rectangle, and the nearest point of it is the corner
    // on the centre's side.
    const Fixed nx = c.x < x0 ? x0 : x1;
    const Fixed ny = c.y < y0 ? y0 : y1;
    const Fixed ddx = c.x - nx, ddy = c.y - ny;
    // Comparing squares avoids a root, and equality counts as touching: a corner 3 and 4 units
    // away gives 9 + 16 = 25, which radius 5 just reaches.
    return Fixed::Multiply(ddx, ddx) + Fixed::Multiply(ddy, ddy) <= Fixed::Multiply(r, r);
}
