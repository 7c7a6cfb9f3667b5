// Sampling a narrow mask's rows along lines: the inner loop of rotated mask copies, with a
// vector path where the processor has one.
#pragma once

#include <cstdint>

namespace rowsampling
{
// One destination row's samples: cell k, for lo <= k < hi, samples the 16.16 point
// (x + k * c, y - k * s) of the source, with c and s shared by all rows of a copy.
struct Run
{
    int64_t x, y;
    int lo, hi;
};

// For each run, bit k of out[i] (0 <= lo <= k < hi <= 64) is bit (x + k * c) >> 16 of the row
// rows[(y - k * s) >> 16] of the rowCount rows; the other bits are clear. Every sample of every
// run must lie inside the rows (both shifted coordinates non-negative and in range). The AVX-512
// path (processorpaths::UseAvx512) and the portable one give the same bits.
void Gather(const uint64_t* rows, int rowCount, int64_t c, int64_t s, const Run* runs, int count,
            uint64_t* out);

// A whole grid of destination cells: cell k of row r samples the 16.16 point
// (x + r * rowX + k * c, y + r * rowY - k * s).
struct Grid
{
    int64_t x, y, rowX, rowY, c, s;
    int width, height;
};

// For each row r < height, bit k (k < width <= 64) of out[r] is the source cell under the
// sample of cell k: bit (x >> 16) of rows[y >> 16], clear when the sample lies outside the
// rowCount rows or beyond bit 63. The rows must be clear past the source's width (as a narrow
// mask's rows are). Only the vector path samples grids: false, with out untouched, when the
// processor or the source leaves it out (the caller then samples runs).
bool SampleGrid(const uint64_t* rows, int rowCount, const Grid& grid, uint64_t* out);

// The portable path, one sample at a time (the same contract, any number of rows).
uint64_t GatherPortable(const uint64_t* rows, int64_t c, int64_t s, const Run& run);

} // namespace rowsampling
