// Sampling a narrow mask's rows along lines, portable and with AVX-512 permutes.
#include "physics/RowSampling.h"

#include "physics/ProcessorPaths.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VRIK_ROW_SAMPLING_AVX512 1
#include <immintrin.h>
#endif

namespace rowsampling
{
uint64_t GatherPortable(const uint64_t* rows, int64_t c, int64_t s, const Run& run)
{
    int64_t px = run.x + run.lo * c, py = run.y - run.lo * s;
    uint64_t bits = 0;
    for (int k = run.lo; k < run.hi; ++k, px += c, py -= s)
        bits |= ((rows[py >> 16] >> (px >> 16)) & 1) << k;
    return bits;
}

namespace
{
void GatherEach(const uint64_t* rows, int /*rowCount*/, int64_t c, int64_t s, const Run* runs,
                int count, uint64_t* out)
{
    for (int i = 0; i < count; ++i)
        out[i] = GatherPortable(rows, c, s, runs[i]);
}

#ifdef VRIK_ROW_SAMPLING_AVX512
#if defined(__GNUC__) && !defined(__clang__)
// The unmasked intrinsics start from an undefined register, which GCC reports as
// uninitialised once they are inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
// Sixteen lines side by side in 32-bit lanes, one sample each per round. The rows sit in
// registers as 32-bit halves, 32 rows to a table pair that one permute reads; Tall picks between
// two pairs (rows 32..63) by bit 5 of the row, Wide reads the high halves too (columns 32..63).
// A variable shift by 32 or more, or by a negative amount, gives 0, so each half yields only its
// own columns, and a column outside the rows yields 0 (a narrow mask's rows are clear past its
// width). Rows outside the table read some row's word: with CheckRows a sample outside
// [0, rowCount) gives 0, without it the caller drops those bits. The permutes and shifts read
// no memory. The coordinates wrap at 32 bits, which leaves every sample inside the rows exact
// (it lies below 2^22).
struct LaneTables
{
    __m512i half[2][4];
    bool wide; // some row has a cell past column 31
};

__attribute__((target("avx512f"))) LaneTables LoadLaneTables(const uint64_t* rows, int rowCount)
{
    // Sixteen rows at a time, as two registers of eight that two permutes split into their
    // halves. Rows past the last one load as zero (the masked load touches no memory for them).
    const __m512i lowHalves =
        _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i highHalves = _mm512_add_epi32(lowHalves, _mm512_set1_epi32(1));
    const __m512i highBits = _mm512_set1_epi64(int64_t(0xFFFFFFFF00000000));
    LaneTables tables;
    __mmask8 high = 0;
    for (int t = 0; t < 4; ++t)
    {
        __m512i words[2];
        for (int group = 0; group < 2; ++group)
        {
            const int first = 16 * t + 8 * group, n = rowCount - first;
            const unsigned mask = n >= 8 ? 0xFFu : n > 0 ? (1u << n) - 1 : 0u;
            words[group] =
                _mm512_maskz_loadu_epi64(static_cast<__mmask8>(mask), rows + (n > 0 ? first : 0));
            high |= _mm512_test_epi64_mask(words[group], highBits);
        }
        tables.half[0][t] = _mm512_permutex2var_epi32(words[0], lowHalves, words[1]);
        tables.half[1][t] = _mm512_permutex2var_epi32(words[0], highHalves, words[1]);
    }
    tables.wide = high != 0;
    return tables;
}

// Lane i starts at (startX[i], startY[i]) and steps (c, -s) per cell; cells lo..hi - 1 (within
// 0..63) are sampled. Bit k of lane i lands in bit k & 31 of cellBits[k >> 5][i].
template <bool Tall, bool Wide, bool CheckRows>
__attribute__((target("avx512f"))) void
SampleLanes(const LaneTables& tables, const uint32_t* startX, const uint32_t* startY, int64_t c,
            int64_t s, int lo, int hi, int rowCount, uint32_t (*cellBits)[16])
{
    const __m512i stepX = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(c)));
    const __m512i stepY = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(s)));
    const __m512i one = _mm512_set1_epi32(1), thirtyTwo = _mm512_set1_epi32(32);
    const __m512i height = _mm512_set1_epi32(rowCount << 16);
    const auto& table = tables.half;
    __m512i px = _mm512_loadu_si512(startX), py = _mm512_loadu_si512(startY);
    int k = lo;
    for (int part = 0; part < 2; ++part)
    {
        const int end = part == 0 ? (hi < 32 ? hi : 32) : hi;
        __m512i bits = _mm512_setzero_si512(), place = _mm512_set1_epi32(k & 31);
        for (; k < end; ++k)
        {
            const __m512i row = _mm512_srai_epi32(py, 16), col = _mm512_srai_epi32(px, 16);
            __m512i word = _mm512_permutex2var_epi32(table[0][0], row, table[0][1]);
            if constexpr (Tall)
                word = _mm512_mask_blend_epi32(
                    _mm512_test_epi32_mask(row, thirtyTwo), word,
                    _mm512_permutex2var_epi32(table[0][2], row, table[0][3]));
            __m512i sample = _mm512_srlv_epi32(word, col);
            if constexpr (Wide)
            {
                __m512i highWord = _mm512_permutex2var_epi32(table[1][0], row, table[1][1]);
                if constexpr (Tall)
                    highWord = _mm512_mask_blend_epi32(
                        _mm512_test_epi32_mask(row, thirtyTwo), highWord,
                        _mm512_permutex2var_epi32(table[1][2], row, table[1][3]));
                sample = _mm512_or_si512(
                    sample, _mm512_srlv_epi32(highWord, _mm512_sub_epi32(col, thirtyTwo)));
            }
            if constexpr (CheckRows)
                sample = _mm512_maskz_and_epi32(_mm512_cmplt_epu32_mask(py, height), sample, one);
            else
                sample = _mm512_and_si512(sample, one);
            bits = _mm512_or_si512(bits, _mm512_sllv_epi32(sample, place));
            place = _mm512_add_epi32(place, one);
            px = _mm512_add_epi32(px, stepX);
            py = _mm512_sub_epi32(py, stepY);
        }
        _mm512_storeu_si512(cellBits[part], bits);
    }
}

template <bool Tall, bool Wide>
__attribute__((target("avx512f"))) void GatherLanesAvx512(const LaneTables& tables, int rowCount,
                                                          int64_t c, int64_t s, const Run* runs,
                                                          int count, uint64_t* out)
{
    for (int first = 0; first < count; first += 16)
    {
        // The cells any of the sixteen runs covers; bits outside a run are dropped.
        const int n = count - first < 16 ? count - first : 16;
        int lo = 64, hi = 0;
        for (int i = 0; i < n; ++i)
        {
            const Run& run = runs[first + i];
            if (run.lo < run.hi)
                lo = run.lo < lo ? run.lo : lo, hi = run.hi > hi ? run.hi : hi;
        }
        alignas(64) uint32_t startX[16] = {}, startY[16] = {};
        for (int i = 0; i < n; ++i)
        {
            startX[i] = static_cast<uint32_t>(runs[first + i].x + lo * c);
            startY[i] = static_cast<uint32_t>(runs[first + i].y - lo * s);
        }
        alignas(64) uint32_t cellBits[2][16] = {};
        SampleLanes<Tall, Wide, false>(tables, startX, startY, c, s, lo, hi, rowCount, cellBits);
        for (int i = 0; i < n; ++i)
        {
            const Run& run = runs[first + i];
            const uint64_t all = cellBits[0][i] | static_cast<uint64_t>(cellBits[1][i]) << 32;
            const uint64_t below = run.hi < 64 ? (uint64_t(1) << run.hi) - 1 : ~uint64_t(0);
            out[first + i] = run.lo < run.hi ? all & below & ~((uint64_t(1) << run.lo) - 1) : 0;
        }
    }
}

// Sixteen destination rows at a time, each a lane, over the whole row.
template <bool Tall, bool Wide>
__attribute__((target("avx512f"))) void SampleGridAvx512(const LaneTables& tables, int rowCount,
                                                         const Grid& grid, uint64_t* out)
{
    for (int first = 0; first < grid.height; first += 16)
    {
        alignas(64) uint32_t startX[16], startY[16];
        for (int i = 0; i < 16; ++i)
        {
            startX[i] = static_cast<uint32_t>(grid.x + (first + i) * grid.rowX);
            startY[i] = static_cast<uint32_t>(grid.y + (first + i) * grid.rowY);
        }
        alignas(64) uint32_t cellBits[2][16] = {};
        SampleLanes<Tall, Wide, true>(tables, startX, startY, grid.c, grid.s, 0, grid.width,
                                      rowCount, cellBits);
        const int n = grid.height - first < 16 ? grid.height - first : 16;
        for (int i = 0; i < n; ++i)
            out[first + i] = cellBits[0][i] | static_cast<uint64_t>(cellBits[1][i]) << 32;
    }
}

__attribute__((target("avx512f"))) void GatherAvx512(const uint64_t* rows, int rowCount, int64_t c,
                                                     int64_t s, const Run* runs, int count,
                                                     uint64_t* out)
{
    if (rowCount > 64)
        return GatherEach(rows, rowCount, c, s, runs, count, out);
    const LaneTables tables = LoadLaneTables(rows, rowCount);
    if (rowCount > 32)
        (tables.wide ? GatherLanesAvx512<true, true>
                     : GatherLanesAvx512<true, false>)(tables, rowCount, c, s, runs, count, out);
    else
        (tables.wide ? GatherLanesAvx512<false, true>
                     : GatherLanesAvx512<false, false>)(tables, rowCount, c, s, runs, count, out);
}

__attribute__((target("avx512f"))) bool SampleGridAvx512(const uint64_t* rows, int rowCount,
                                                         const Grid& grid, uint64_t* out)
{
    // The 32-bit lanes hold every coordinate of the grid exactly: the corners bound them.
    constexpr int64_t kLimit = int64_t(1) << 30;
    for (int corner = 0; corner < 4; ++corner)
    {
        const int64_t k = (corner & 1) ? grid.width - 1 : 0;
        const int64_t r = (corner & 2) ? grid.height - 1 : 0;
        const int64_t x = grid.x + r * grid.rowX + k * grid.c;
        const int64_t y = grid.y + r * grid.rowY - k * grid.s;
        if (x <= -kLimit || x >= kLimit || y <= -kLimit || y >= kLimit)
            return false;
    }
    const LaneTables tables = LoadLaneTables(rows, rowCount);
    if (rowCount > 32)
        (tables.wide ? SampleGridAvx512<true, true>
                     : SampleGridAvx512<true, false>)(tables, rowCount, grid, out);
    else
        (tables.wide ? SampleGridAvx512<false, true>
                     : SampleGridAvx512<false, false>)(tables, rowCount, grid, out);
    return true;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

} // namespace

bool SampleGrid(const uint64_t* rows, int rowCount, const Grid& grid, uint64_t* out)
{
#ifdef VRIK_ROW_SAMPLING_AVX512
    if (processorpaths::UseAvx512() && rowCount <= 64 && grid.width <= 64 && grid.height > 0)
        return SampleGridAvx512(rows, rowCount, grid, out);
#endif
    (void)rows, (void)rowCount, (void)grid, (void)out;
    return false;
}

void Gather(const uint64_t* rows, int rowCount, int64_t c, int64_t s, const Run* runs, int count,
            uint64_t* out)
{
#ifdef VRIK_ROW_SAMPLING_AVX512
    if (processorpaths::UseAvx512())
        return GatherAvx512(rows, rowCount, c, s, runs, count, out);
#endif
    GatherEach(rows, rowCount, c, s, runs, count, out);
}
} // namespace rowsampling
