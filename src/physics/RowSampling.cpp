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
// The unmasked intrinsics start from an undefined register, which GCC reports as maybe
// uninitialised once they are inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Sixteen runs side by side in 32-bit lanes, one sample each per round, over the cells any of
// them covers. The rows sit in registers as 32-bit halves, 32 rows to a table pair that one
// permute reads; Tall picks between two pairs (rows 32..63) by bit 5 of the row, Wide reads the
// high halves too (columns 32..63). A variable shift by 32 or more, or by a negative amount,
// gives 0, so each half yields only its own columns. A lane outside its own run samples whatever
// its line passes (the permutes and shifts read no memory); those bits are dropped at the end.
// The coordinates wrap at 32 bits, which leaves every sample inside the rows exact: it lies
// below 2^22.
template <bool Tall, bool Wide>
__attribute__((target("avx512f"))) void GatherLanesAvx512(const uint64_t* rows, int rowCount,
                                                          int64_t c, int64_t s, const Run* runs,
                                                          int count, uint64_t* out)
{
    // [half][row]: the low and high 32 bits of each row, clear past the last row.
    alignas(64) uint32_t words[2][64] = {};
    for (int r = 0; r < rowCount; ++r)
    {
        words[0][r] = static_cast<uint32_t>(rows[r]);
        words[1][r] = static_cast<uint32_t>(rows[r] >> 32);
    }
    __m512i table[2][4];
    for (int half = 0; half < 2; ++half)
        for (int t = 0; t < 4; ++t)
            table[half][t] = _mm512_load_si512(words[half] + 16 * t);
    const __m512i stepX = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(c)));
    const __m512i stepY = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(s)));
    const __m512i one = _mm512_set1_epi32(1), thirtyTwo = _mm512_set1_epi32(32);
    for (int first = 0; first < count; first += 16)
    {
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
        __m512i px = _mm512_load_si512(startX), py = _mm512_load_si512(startY);
        // Bits 0..31 of each run's word, then bits 32..63: each sample's bit moves to its cell.
        alignas(64) uint32_t cellBits[2][16];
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
                bits =
                    _mm512_or_si512(bits, _mm512_sllv_epi32(_mm512_and_si512(sample, one), place));
                place = _mm512_add_epi32(place, one);
                px = _mm512_add_epi32(px, stepX);
                py = _mm512_sub_epi32(py, stepY);
            }
            _mm512_store_si512(cellBits[part], bits);
        }
        for (int i = 0; i < n; ++i)
        {
            const Run& run = runs[first + i];
            const uint64_t all = cellBits[0][i] | static_cast<uint64_t>(cellBits[1][i]) << 32;
            const uint64_t below = run.hi < 64 ? (uint64_t(1) << run.hi) - 1 : ~uint64_t(0);
            out[first + i] = run.lo < run.hi ? all & below & ~((uint64_t(1) << run.lo) - 1) : 0;
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void GatherAvx512(const uint64_t* rows, int rowCount, int64_t c, int64_t s, const Run* runs,
                  int count, uint64_t* out)
{
    if (rowCount > 64)
        return GatherEach(rows, rowCount, c, s, runs, count, out);
    uint64_t high = 0;
    for (int r = 0; r < rowCount; ++r)
        high |= rows[r] >> 32;
    const bool tall = rowCount > 32, wide = high != 0;
    if (tall)
        (wide ? GatherLanesAvx512<true, true>
              : GatherLanesAvx512<true, false>)(rows, rowCount, c, s, runs, count, out);
    else
        (wide ? GatherLanesAvx512<false, true>
              : GatherLanesAvx512<false, false>)(rows, rowCount, c, s, runs, count, out);
}
#endif

} // namespace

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
