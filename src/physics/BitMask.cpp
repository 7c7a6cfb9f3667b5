// Bit storage of collision masks.
#include "physics/BitMask.h"

#include "physics/ProcessorPaths.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Sets `bits` (bit 0 first) in the packed 32-bit words from bit index `bit` on.
void OrIntoWords(std::vector<uint32_t>& words, size_t bit, uint64_t bits)
{
    // Each pass fills one 32-bit word and drops the bits it took. From bit 60 with bits 0xFF, word
    // 1 gets four bits at shift 28, then word 2 gets the other four at shift 0. The loop ends once
    // no set bit is left, so words past the last set bit are not touched.
    while (bits)
    {
        const unsigned shift = bit & 31;
        words[bit >> 5] |= static_cast<uint32_t>(bits << shift);
        const unsigned taken = 32 - shift;
        bits = taken >= 64 ? 0 : bits >> taken;
        bit += taken;
    }
}
} // namespace

BitMask::BitMask(int width, int height)
{
    // The sizes are clamped before anything is derived from them, so a negative side gives an
    // empty mask instead of a huge count.
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_largerSide = std::max(m_width, m_height);
    // One factor is widened first, so the product is not computed in int. The word count below
    // rounds up: 33 cells take 2 words.
    m_bitCount = static_cast<size_t>(m_width) * m_height;
    m_words.assign((m_bitCount + 31) / 32, 0u);
    ClearRows();
}

// Leaves `origin` alone. Both sides must be stored before ClearRows, which takes its stride and
// row count from them.
void BitMask::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    m_width = width;
    m_height = height;
    m_largerSide = std::max(width, height);
    const size_t cells = static_cast<size_t>(width) * height;
    // A 4 x 6 mask turned into 6 x 4 keeps its words. Whatever they held stays there until
    // BuildWords zeroes them.
    if (cells != m_bitCount)
    {
        m_words.resize((cells + 31) / 32, 0u);
        m_bitCount = cells;
    }
    // The clear row copies stand for the words until they are read.
    ClearRows();
    m_wordsValid = false;
}

void BitMask::ClearRows()
{
    // A cleared mask has its row copies at once: all clear.
    m_rowStride = m_width <= 64 ? 1 : static_cast<size_t>(m_width + 63) / 64 + 2;
    // A wide row takes its cell words plus a clear word at each end: width 100 gives 2 + 2 = 4
    // words. The clear ends let a window hang over either side of the mask without a bounds test
    // per row.
    m_rows.assign(m_rowStride * m_height, 0);
    m_rowsValid = true;
}

// Writes one form only: the row copies when they are valid, which makes the words stale, otherwise
// the words, which must then be the valid form. The caller keeps col + count within the width.
void BitMask::OrRow(int row, int col, int count, uint64_t bits)
{
    if (count <= 0 || !bits)
        return;
    // Bits above `count` are dropped so they can't reach neighbouring cells. A count of 64 skips
    // this, since shifting a 64-bit value by 64 is undefined.
    if (count < 64)
        bits &= (uint64_t(1) << count) - 1;
    if (m_rowsValid)
    {
        // For width 100, row 0, column 60 and bits 0xFF, this is word 1 with shift 60: four bits
        // land there and the other four go to the bottom of word 2, columns 64 to 67. A zero shift
        // has nothing to carry, and its carry would shift by 64.
        const size_t word = RowWord(row, col);
        const unsigned shift = col & 63;
        m_rows[word] |= bits << shift;
        if (m_width > 64 && shift)
            m_rows[word + 1] |= bits >> (64 - shift);
        m_wordsValid = false;
        return;
    }
    OrIntoWords(m_words, static_cast<size_t>(row) * m_width + col, bits);
}

// The mask must be at most 64 wide, and `rows` must hold a word for each row and not point into
// this mask's own row copies. Row readers take the words unmasked, so a bit set past the width
// would show up in their results.
void BitMask::AssignNarrowRows(const uint64_t* rows)
{
    m_rowStride = 1;
    m_rows.assign(rows, rows + m_height);
    m_rowsValid = true;
    m_wordsValid = false;
}

BitMask::ColumnWindows BitMask::WideWindows(int64_t col) const
{
    // Columns whose windows hold no cell read a clear pair of words, whatever the row: so do all
    // of a mask without rows, whose row copies are empty.
    static const uint64_t clear[2] = {0, 0};
    ColumnWindows windows;
    // The stride stays 0 here, so every row index lands on the same clear pair.
    windows.m_words = clear;
    if (col >= m_width || col <= -64 || m_height <= 0)
        return windows;
    if (!m_rowsValid)
        BuildRows();
    // Column 0 is bit 64 of a row copy, after the leading clear word. Column -10 gives position
    // 54: word 0, shift 54, so window bits 0 to 9 come from the clear word and bit 10 is cell 0.
    // The last column still has the trailing clear word after its own word.
    const size_t position = static_cast<size_t>(col + 64);
    // This points into the row copies, so a write that reallocates or rebuilds them leaves the
    // windows stale.
    windows.m_words = m_rows.data() + (position >> 6);
    windows.m_stride = m_rowStride;
    windows.m_shift = position & 63;
    return windows;
}

// Needs valid words. It fills mutable members from a const method, so a first read after a Set
// counts as a write where threads share the mask.
void BitMask::BuildRows() const
{
    m_rows.assign(m_rowStride * m_height, 0);
    for (int row = 0; row < m_height; ++row)
        for (int col = 0; col < m_width; col += 64)
        {
            // The last piece of a row is short: width 100 reads 64 cells, then 36. ReadBits masks
            // to that count, which keeps the start of the next row out of this one.
            const uint64_t bits = ReadBits(row, col, std::min(64, m_width - col));
            m_rows[RowWord(row, col)] = bits;
        }
    m_rowsValid = true;
}

void BitMask::BuildWords() const
{
    // OrIntoWords can only set bits, so old contents, including those Resize left behind, have to
    // go first.
    std::fill(m_words.begin(), m_words.end(), 0u);
    for (int row = 0; row < m_height; ++row)
        for (int col = 0; col < m_width; col += 64)
        {
            const int count = std::min(64, m_width - col);
            uint64_t bits = m_rows[RowWord(row, col)];
            // Rows follow each other in the words without padding, so a bit past the width would
            // become a cell of the next row.
            if (count < 64)
                bits &= (uint64_t(1) << count) - 1;
            OrIntoWords(m_words, static_cast<size_t>(row) * m_width + col, bits);
        }
    m_wordsValid = true;
}

int MaskPopCount(const BitMask& mask)
{
    // Whole words can be counted because the bits past the last cell are kept clear. GetWords may
    // first rebuild the words from the row copies.
    int count = 0;
    for (uint32_t w : mask.GetWords())
        count += std::popcount(w);
    return count;
}

namespace
{
// The bodies of the counting loops, inlined into a copy built with the popcount instruction and
// into the portable one.
[[gnu::always_inline]] inline int64_t PopCountWordsBody(const uint64_t* words, int n)
{
    int64_t count = 0;
    for (int i = 0; i < n; ++i)
        count += __builtin_popcountll(words[i]);
    return count;
}

[[gnu::always_inline]] inline int64_t CountSharedWindowsBody(const uint64_t* narrow,
                                                             const BitMask::ColumnWindows& windows,
                                                             int64_t first, int n)
{
    int64_t count = 0;
    for (int i = 0; i < n; ++i)
        count += __builtin_popcountll(narrow[i] & windows(first + i));
    return count;
}

[[gnu::always_inline]] inline int64_t CountSharedNarrowBody(const uint64_t* a, const uint64_t* b,
                                                            int n, int shift)
{
    // Bit k of a[i] meets bit k + shift of b[i]: with shift 3, column 0 of `a` is tested against
    // column 3 of `b`, with -3, column 3 of `a` against column 0 of `b`. The sign is tested once,
    // outside the loops.
    int64_t count = 0;
    if (shift >= 0)
        for (int i = 0; i < n; ++i)
            count += __builtin_popcountll(a[i] & (b[i] >> shift));
    else
        for (int i = 0; i < n; ++i)
            count += __builtin_popcountll(a[i] & (b[i] << -shift));
    return count;
}

// Adds the set bits of word `i` of a row to the sums.
[[gnu::always_inline]] inline void AddWordSums(BitSums& sums, uint64_t v, int i)
{
    // For v = 0x28 (bits 3 and 5) and i = 2, the count is 2 and the word sum 4. The six masks give
    // 2 + 2 + 4 + 0 + 0 + 0 = 8, which is 3 + 5, without walking the bits.
    const int64_t c = __builtin_popcountll(v);
    sums.count += c;
    sums.weightedByWord += i * c;
    // Each bit of the index weighs the set bits whose index has it.
    sums.bitIndices += __builtin_popcountll(v & 0xAAAAAAAAAAAAAAAAull) +
                       (int64_t(__builtin_popcountll(v & 0xCCCCCCCCCCCCCCCCull)) << 1) +
                       (int64_t(__builtin_popcountll(v & 0xF0F0F0F0F0F0F0F0ull)) << 2) +
                       (int64_t(__builtin_popcountll(v & 0xFF00FF00FF00FF00ull)) << 3) +
                       (int64_t(__builtin_popcountll(v & 0xFFFF0000FFFF0000ull)) << 4) +
                       (int64_t(__builtin_popcountll(v & 0xFFFFFFFF00000000ull)) << 5);
}

[[gnu::always_inline]] inline BitSums SumBitsBody(const uint64_t* words, int n)
{
    BitSums sums;
    for (int i = 0; i < n; ++i)
        AddWordSums(sums, words[i], i);
    return sums;
}

[[gnu::always_inline]] inline BitSums SumSharedNarrowBody(const uint64_t* a, const uint64_t* b,
                                                          int n, int shift)
{
    BitSums sums;
    for (int i = 0; i < n; ++i)
        AddWordSums(sums, a[i] & (shift >= 0 ? b[i] >> shift : b[i] << -shift), i);
    return sums;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The attribute enables the instruction for single functions, so the rest of the file still runs
// on processors without it. Where the macro is empty, the Fast copies are the same as the portable
// ones.
#define VRIK_POPCOUNT_TARGET __attribute__((target("popcnt")))
#else
#define VRIK_POPCOUNT_TARGET
#endif

// The Fast copies may run only on a processor that has the instruction; each is called only behind
// a UsePopCount test.
VRIK_POPCOUNT_TARGET int64_t PopCountWordsFast(const uint64_t* words, int n)
{
    return PopCountWordsBody(words, n);
}

VRIK_POPCOUNT_TARGET int64_t CountSharedWindowsFast(const uint64_t* narrow,
                                                    const BitMask::ColumnWindows& windows,
                                                    int64_t first, int n)
{
    return CountSharedWindowsBody(narrow, windows, first, n);
}

VRIK_POPCOUNT_TARGET int64_t CountSharedNarrowFast(const uint64_t* a, const uint64_t* b, int n,
                                                   int shift)
{
    return CountSharedNarrowBody(a, b, n, shift);
}

VRIK_POPCOUNT_TARGET BitSums SumBitsFast(const uint64_t* words, int n)
{
    return SumBitsBody(words, n);
}

VRIK_POPCOUNT_TARGET BitSums SumSharedNarrowFast(const uint64_t* a, const uint64_t* b, int n,
                                                 int shift)
{
    return SumSharedNarrowBody(a, b, n, shift);
}
} // namespace

int64_t PopCountWords(const uint64_t* words, int n)
{
    return processorpaths::UsePopCount() ? PopCountWordsFast(words, n)
                                         : PopCountWordsBody(words, n);
}

int64_t CountSharedWindows(const uint64_t* narrow, const BitMask::ColumnWindows& windows,
                           int64_t first, int n)
{
    return processorpaths::UsePopCount() ? CountSharedWindowsFast(narrow, windows, first, n)
                                         : CountSharedWindowsBody(narrow, windows, first, n);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Guards each use of the AVX-512 functions below, so builds without them still have the other
// paths.
#define VRIK_SHARED_AVX512 1
#include <immintrin.h>

namespace
{
#if defined(__GNUC__) && !defined(__clang__)
// The unmasked intrinsics (and the lane sums) start from an undefined register, which GCC
// reports as uninitialised once they are inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
// AnySharedNarrow eight rows at a time; the last rows load through a mask, which reads no
// memory past row n.
__attribute__((target("avx512f"))) bool AnySharedNarrowAvx512(const uint64_t* a, const uint64_t* b,
                                                              int n, int shift)
{
    // B's rows move by a variable count, a negative shift being a left shift.
    const __m512i right = _mm512_set1_epi64(shift >= 0 ? shift : 0);
    // One of the two counts is 0, so shifting right and then left moves the rows in either
    // direction without a branch: shift -5 gives right 0 and left 5.
    const __m512i left = _mm512_set1_epi64(shift >= 0 ? 0 : -shift);
    __m512i any = _mm512_setzero_si512();
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m512i rowsB =
            _mm512_sllv_epi64(_mm512_srlv_epi64(_mm512_loadu_si512(b + i), right), left);
        any = _mm512_or_si512(any, _mm512_and_si512(_mm512_loadu_si512(a + i), rowsB));
    }
    if (i < n)
    {
        // One to seven rows are left here. With n = 19, i is 16 and the mask is 7, so three lanes
        // load and the others are zero.
        const __mmask8 live = static_cast<__mmask8>((1u << (n - i)) - 1);
        const __m512i rowsB = _mm512_sllv_epi64(
            _mm512_srlv_epi64(_mm512_maskz_loadu_epi64(live, b + i), right), left);
        any = _mm512_or_si512(any, _mm512_and_si512(_mm512_maskz_loadu_epi64(live, a + i), rowsB));
    }
    return _mm512_test_epi64_mask(any, any) != 0;
}

// CountSharedNarrow and SumSharedNarrow eight rows at a time, with the per-lane population
// count; lane k of a group holds row i + k, so its word index is a lane of `index`.
__attribute__((target("avx512f,avx512vpopcntdq"))) int64_t
CountSharedNarrowAvx512(const uint64_t* a, const uint64_t* b, int n, int shift)
{
    const __m512i right = _mm512_set1_epi64(shift >= 0 ? shift : 0);
    const __m512i left = _mm512_set1_epi64(shift >= 0 ? 0 : -shift);
    __m512i count = _mm512_setzero_si512();
    for (int i = 0; i < n; i += 8)
    {
        // Full and partial groups share one loop body. The test for 8 or more rows also keeps the
        // shift below from exceeding the width of its operand when many rows remain.
        const __mmask8 live = static_cast<__mmask8>(n - i >= 8 ? 0xFFu : (1u << (n - i)) - 1);
        const __m512i rowsB = _mm512_sllv_epi64(
            _mm512_srlv_epi64(_mm512_maskz_loadu_epi64(live, b + i), right), left);
        const __m512i shared = _mm512_and_si512(_mm512_maskz_loadu_epi64(live, a + i), rowsB);
        count = _mm512_add_epi64(count, _mm512_popcnt_epi64(shared));
    }
    return _mm512_reduce_add_epi64(count);
}

__attribute__((target("avx512f,avx512vpopcntdq"))) BitSums
SumSharedNarrowAvx512(const uint64_t* a, const uint64_t* b, int n, int shift)
{
    const __m512i right = _mm512_set1_epi64(shift >= 0 ? shift : 0);
    const __m512i left = _mm512_set1_epi64(shift >= 0 ? 0 : -shift);
    // The bits whose index within the word has bit j set, j = 0..5.
    const __m512i indexBits[6] = {_mm512_set1_epi64(static_cast<int64_t>(0xAAAAAAAAAAAAAAAAull)),
                                  _mm512_set1_epi64(static_cast<int64_t>(0xCCCCCCCCCCCCCCCCull)),
                                  _mm512_set1_epi64(static_cast<int64_t>(0xF0F0F0F0F0F0F0F0ull)),
                                  _mm512_set1_epi64(static_cast<int64_t>(0xFF00FF00FF00FF00ull)),
                                  _mm512_set1_epi64(static_cast<int64_t>(0xFFFF0000FFFF0000ull)),
                                  _mm512_set1_epi64(static_cast<int64_t>(0xFFFFFFFF00000000ull))};
    // The arguments run from the highest lane down, so lane 0 starts at 0 and lane 7 at 7. The
    // loop adds 8 to each lane along with `i`; if the two fell out of step, weightedByWord would
    // be wrong.
    __m512i index = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i eight = _mm512_set1_epi64(8);
    __m512i count = _mm512_setzero_si512(), weighted = _mm512_setzero_si512(),
            indices = _mm512_setzero_si512();
    for (int i = 0; i < n; i += 8, index = _mm512_add_epi64(index, eight))
    {
        const __mmask8 live = static_cast<__mmask8>(n - i >= 8 ? 0xFFu : (1u << (n - i)) - 1);
        const __m512i rowsB = _mm512_sllv_epi64(
            _mm512_srlv_epi64(_mm512_maskz_loadu_epi64(live, b + i), right), left);
        // Lanes past row n are zero, so they add nothing to the three sums although their index
        // goes on counting.
        const __m512i v = _mm512_and_si512(_mm512_maskz_loadu_epi64(live, a + i), rowsB);
        const __m512i c = _mm512_popcnt_epi64(v);
        count = _mm512_add_epi64(count, c);
        // Counts and word indices are below 2^32: the low halves' product is exact.
        weighted = _mm512_add_epi64(weighted, _mm512_mul_epu32(c, index));
        for (int j = 0; j < 6; ++j)
            indices = _mm512_add_epi64(
                indices,
                _mm512_slli_epi64(_mm512_popcnt_epi64(_mm512_and_si512(v, indexBits[j])), j));
    }
    BitSums sums;
    sums.count = _mm512_reduce_add_epi64(count);
    sums.weightedByWord = _mm512_reduce_add_epi64(weighted);
    sums.bitIndices = _mm512_reduce_add_epi64(indices);
    return sums;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace
#endif

namespace
{
// Declared ahead because the two functions below use it before its definition.
bool AnySharedNarrowPortable(const uint64_t* a, const uint64_t* b, int n, int shift);
}

// Makes the same choice as AnySharedNarrow, so the two have to change together. A stored pointer
// keeps the path chosen at the time of the call.
AnySharedNarrowPath ChooseAnySharedNarrow()
{
#ifdef VRIK_SHARED_AVX512
    if (processorpaths::UseAvx512())
        return AnySharedNarrowAvx512;
#endif
    return AnySharedNarrowPortable;
}

bool AnySharedNarrow(const uint64_t* a, const uint64_t* b, int n, int shift)
{
#ifdef VRIK_SHARED_AVX512
    // This path needs only the AVX-512 foundation set, as it counts nothing. CountSharedNarrow and
    // SumSharedNarrow ask for the population count extension too.
    if (processorpaths::UseAvx512())
        return AnySharedNarrowAvx512(a, b, n, shift);
#endif
    return AnySharedNarrowPortable(a, b, n, shift);
}

namespace
{
bool AnySharedNarrowPortable(const uint64_t* a, const uint64_t* b, int n, int shift)
{
    // Every row is read, two at a time: a test that stopped at the first shared row would
    // branch on each row, and a mask is a few dozen rows.
    uint64_t any = 0;
    // Shared by both loops: after the SSE2 pairs the scalar loop takes at most one odd row, and
    // without SSE2 it takes them all.
    int i = 0;
#if defined(__SSE2__)
    __m128i wide = _mm_setzero_si128();
    // The shift intrinsics take one count for both lanes and have no negative form, so the
    // magnitude goes here and the sign picks the loop.
    const __m128i count = _mm_cvtsi32_si128(shift >= 0 ? shift : -shift);
    const auto load = [](const uint64_t* p)
    { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    if (shift >= 0)
        for (; i + 2 <= n; i += 2)
            wide =
                _mm_or_si128(wide, _mm_and_si128(load(a + i), _mm_srl_epi64(load(b + i), count)));
    else
        for (; i + 2 <= n; i += 2)
            wide =
                _mm_or_si128(wide, _mm_and_si128(load(a + i), _mm_sll_epi64(load(b + i), count)));
    // Folds the upper lane onto the lower one, so a shared bit in either makes `any` nonzero.
    any = static_cast<uint64_t>(
        _mm_cvtsi128_si64(_mm_or_si128(wide, _mm_unpackhi_epi64(wide, wide))));
#endif
    for (; i < n; ++i)
        any |= a[i] & (shift >= 0 ? b[i] >> shift : b[i] << -shift);
    return any != 0;
}
} // namespace

int64_t CountSharedNarrow(const uint64_t* a, const uint64_t* b, int n, int shift)
{
#ifdef VRIK_SHARED_AVX512
    // The widest path comes first, then the popcount copy, then the portable one. All give the
    // same result, so a change to the arithmetic has to be made in the AVX-512 version as well as
    // in the shared body.
    if (processorpaths::UseAvx512PopCount())
        return CountSharedNarrowAvx512(a, b, n, shift);
#endif
    return processorpaths::UsePopCount() ? CountSharedNarrowFast(a, b, n, shift)
                                         : CountSharedNarrowBody(a, b, n, shift);
}

BitSums SumBits(const uint64_t* words, int n)
{
    return processorpaths::UsePopCount() ? SumBitsFast(words, n) : SumBitsBody(words, n);
}

BitSums SumSharedNarrow(const uint64_t* a, const uint64_t* b, int n, int shift)
{
#ifdef VRIK_SHARED_AVX512
    if (processorpaths::UseAvx512PopCount())
        return SumSharedNarrowAvx512(a, b, n, shift);
#endif
    return processorpaths::UsePopCount() ? SumSharedNarrowFast(a, b, n, shift)
                                         : SumSharedNarrowBody(a, b, n, shift);
}
