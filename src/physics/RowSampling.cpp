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
// Up to 32 rows sit in four registers; eight samples per round pick their row words with two
// table permutes (the permute reads the low four bits of the row, bit 4 chooses the table),
// shift them by their columns and keep bit 0. Lanes past hi may hold any row or column: the
// permutes read no memory and their bits are dropped.
__attribute__((target("avx512f"))) void GatherAvx512(const uint64_t* rows, int rowCount, int64_t c,
                                                     int64_t s, const Run* runs, int count,
                                                     uint64_t* out)
{
    if (rowCount > 32)
        return GatherEach(rows, rowCount, c, s, runs, count, out);
    __m512i table[4];
    for (int t = 0; t < 4; ++t)
    {
        // Rows past the last one load as zero; the masked load touches no memory for them.
        const int first = 8 * t, n = rowCount - first;
        const unsigned mask = n >= 8 ? 0xFFu : n > 0 ? (1u << n) - 1 : 0u;
        table[t] =
            _mm512_maskz_loadu_epi64(static_cast<__mmask8>(mask), rows + (n > 0 ? first : 0));
    }
    const __m512i laneX = _mm512_set_epi64(7 * c, 6 * c, 5 * c, 4 * c, 3 * c, 2 * c, c, 0);
    const __m512i laneY = _mm512_set_epi64(7 * s, 6 * s, 5 * s, 4 * s, 3 * s, 2 * s, s, 0);
    const __m512i stepX = _mm512_set1_epi64(8 * c), stepY = _mm512_set1_epi64(8 * s);
    const __m512i one = _mm512_set1_epi64(1), sixteen = _mm512_set1_epi64(16);
    for (int i = 0; i < count; ++i)
    {
        const Run& run = runs[i];
        __m512i px = _mm512_add_epi64(_mm512_set1_epi64(run.x + run.lo * c), laneX);
        __m512i py = _mm512_sub_epi64(_mm512_set1_epi64(run.y - run.lo * s), laneY);
        uint64_t bits = 0;
        for (int k = run.lo; k < run.hi; k += 8)
        {
            const __m512i row = _mm512_srai_epi64(py, 16);
            const __m512i low = _mm512_permutex2var_epi64(table[0], row, table[1]);
            const __m512i high = _mm512_permutex2var_epi64(table[2], row, table[3]);
            const __m512i words =
                _mm512_mask_blend_epi64(_mm512_test_epi64_mask(row, sixteen), low, high);
            const __m512i shifted = _mm512_srlv_epi64(words, _mm512_srai_epi64(px, 16));
            const unsigned live = run.hi - k >= 8 ? 0xFFu : (1u << (run.hi - k)) - 1;
            bits |= static_cast<uint64_t>(_mm512_test_epi64_mask(shifted, one) & live) << k;
            px = _mm512_add_epi64(px, stepX);
            py = _mm512_sub_epi64(py, stepY);
        }
        out[i] = bits;
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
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
