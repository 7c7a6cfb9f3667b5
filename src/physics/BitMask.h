// The packed grid of collision bits, one per world unit.
#pragma once

#include "math/Vector2F.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Row-major bits: cell (col, row) is bit row * width + col, bit k in bit (k mod 32) of word
// k / 32. Bits past the bit count are always clear. The origin is the grid's top-left corner
// relative to the owning shape's position.
class BitMask
{
public:
    // Negative sizes count as 0.
    BitMask(int width, int height);

    // Clears every bit, stores the size and resizes the words only when the cell count changed.
    void Resize(int width, int height);

    bool Test(size_t bit) const
    {
        if (!m_wordsValid)
            BuildWords();
        return (m_words[bit >> 5] >> (bit & 31)) & 1u;
    }
    void Set(size_t bit, bool value)
    {
        if (!m_wordsValid)
            BuildWords();
        m_rowsValid = false;
        const uint32_t m = 1u << (bit & 31);
        if (value)
            m_words[bit >> 5] |= m;
        else
            m_words[bit >> 5] &= ~m;
    }
    // Cell access without a range check (callers check against width and height).
    bool Get(int col, int row) const { return Test(static_cast<size_t>(row) * m_width + col); }
    void Put(int col, int row, bool value)
    {
        if (m_wordsValid)
        {
            const size_t bit = static_cast<size_t>(row) * m_width + col;
            const uint32_t m = 1u << (bit & 31);
            if (value)
                m_words[bit >> 5] |= m;
            else
                m_words[bit >> 5] &= ~m;
        }
        if (m_rowsValid)
        {
            uint64_t& word = m_rows[RowWord(row, col)];
            const uint64_t r = uint64_t(1) << (col & 63);
            word = value ? word | r : word & ~r;
        }
    }
    // Up to 64 bits of one row starting at column col (col + count <= width), bit 0 = col.
    uint64_t ReadRow(int row, int col, int count) const
    {
        if (count <= 0)
            return 0;
        const uint64_t value = Window(row, col);
        return count < 64 ? value & ((uint64_t(1) << count) - 1) : value;
    }
    // Whether the mask is at most 64 wide: each row then fits one 64-bit word.
    bool IsNarrow() const { return m_width <= 64; }
    // The rows of a narrow mask, bit 0 = column 0; valid until the next write.
    const uint64_t* NarrowRows() const
    {
        if (!m_rowsValid)
            BuildRows();
        return m_rows.data();
    }
    // 64 cells of row `row` (in range) from column col, which may lie outside the mask: bit k
    // is cell (col + k), cells outside the mask read as clear.
    uint64_t Window(int row, int64_t col) const
    {
        if (!m_rowsValid)
            BuildRows();
        return m_width <= 64 ? NarrowWindow(m_rows[row], col) : WideWindow(row, col);
    }
    // Reads the windows (see Window) that start at one column, row after row, of a mask wider
    // than 64; the column's word and shift are worked out once. Valid until the next write.
    class ColumnWindows
    {
    public:
        uint64_t operator()(int64_t row) const
        {
            const uint64_t* w = m_words + row * static_cast<int64_t>(m_stride);
            // The second shift pair is a shift by 64 - m_shift that gives 0 for a shift of 0.
            return (w[0] >> m_shift) | ((w[1] << 1) << (63 - m_shift));
        }

    private:
        friend class BitMask;
        const uint64_t* m_words = nullptr;
        size_t m_stride = 0;
        unsigned m_shift = 0;
    };
    ColumnWindows WideWindows(int64_t col) const;
    // The cells (col + k) of a narrow row.
    static uint64_t NarrowWindow(uint64_t row, int64_t col)
    {
        if (col >= 0)
            return col < 64 ? row >> col : 0;
        return col > -64 ? row << -col : 0;
    }
    // ORs count (<= 64) bits into one row starting at column col.
    void OrRow(int row, int col, int count, uint64_t bits);
    // Replaces every row of a narrow mask with rows[0 .. height - 1], which are clear past the
    // width.
    void AssignNarrowRows(const uint64_t* rows);

private:
    uint64_t WideWindow(int row, int64_t col) const
    {
        if (col >= m_width || col <= -64)
            return 0;
        // Each row copy starts and ends with a clear word: cell c is bit 64 + c of the row.
        const uint64_t* words = m_rows.data() + static_cast<size_t>(row) * m_rowStride;
        const size_t position = static_cast<size_t>(col + 64);
        const unsigned shift = position & 63;
        const uint64_t low = words[position >> 6] >> shift;
        return shift ? low | (words[(position >> 6) + 1] << (64 - shift)) : low;
    }
    uint64_t ReadBits(int row, int col, int count) const
    {
        const size_t bit = static_cast<size_t>(row) * m_width + col;
        const size_t word = bit >> 5;
        const unsigned shift = bit & 31;
        // Gather up to 96 bits from three words so any 64-bit window fits.
        uint64_t lo = m_words[word];
        if (word + 1 < m_words.size())
            lo |= static_cast<uint64_t>(m_words[word + 1]) << 32;
        uint64_t value = lo >> shift;
        if (shift && word + 2 < m_words.size())
            value |= static_cast<uint64_t>(m_words[word + 2]) << (64 - shift);
        if (count < 64)
            value &= (uint64_t(1) << count) - 1;
        return value;
    }
    // Index of the row-copy word holding cell (col, row).
    size_t RowWord(int row, int col) const
    {
        return m_width <= 64 ? static_cast<size_t>(row)
                             : static_cast<size_t>(row) * m_rowStride + 1 + (col >> 6);
    }

public:
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetLargerSide() const { return m_largerSide; }
    size_t GetBitCount() const { return m_bitCount; }
    const std::vector<uint32_t>& GetWords() const
    {
        if (!m_wordsValid)
            BuildWords();
        return m_words;
    }

    Vector2F origin;

private:
    int m_width = 0;
    int m_height = 0;
    int m_largerSide = 0;
    size_t m_bitCount = 0;
    // The bits in 32-bit words. A mask written row by row (OrRow, as rotated copies are) leaves
    // them to be rebuilt from the row copies on the first read; at least one of the two forms is
    // valid at any time.
    void BuildWords() const;
    mutable std::vector<uint32_t> m_words;
    mutable bool m_wordsValid = true;
    // Row copies in 64-bit words for whole-row reads: one word per row of a narrow mask; for a
    // wider one each row is a clear word, the cells, and a clear word, m_rowStride words in all.
    // Kept up to date by Resize, Put and OrRow, rebuilt on the first read after a Set.
    void BuildRows() const;
    void ClearRows();
    size_t m_rowStride = 1;
    mutable std::vector<uint64_t> m_rows;
    mutable bool m_rowsValid = false;
};

// Number of set bits.
int MaskPopCount(const BitMask& mask);

// Set bits in n words; on processors with a popcount instruction it is used.
int64_t PopCountWords(const uint64_t* words, int n);
// Set bits shared by the n narrow rows a[i] and b[i] shifted right by shift (left by -shift when
// it is negative), |shift| < 64.
int64_t CountSharedNarrow(const uint64_t* a, const uint64_t* b, int n, int shift);
// Whether any such pair of rows shares a bit (the same rows and shift as CountSharedNarrow).
bool AnySharedNarrow(const uint64_t* a, const uint64_t* b, int n, int shift);
// The path AnySharedNarrow takes now, for loops that call it many times without choosing anew.
using AnySharedNarrowPath = bool (*)(const uint64_t* a, const uint64_t* b, int n, int shift);
AnySharedNarrowPath ChooseAnySharedNarrow();
// Set bits shared by narrow[i] and windows(first + i) for the n rows i: a narrow mask's rows
// against a wider mask's windows, counted without storing them.
int64_t CountSharedWindows(const uint64_t* narrow, const BitMask::ColumnWindows& windows,
                           int64_t first, int n);
// Over n words: the set bits, the same weighted by the index of their word, and the sum of their
// indices within their word.
struct BitSums
{
    int64_t count = 0;
    int64_t weightedByWord = 0;
    int64_t bitIndices = 0;
};
BitSums SumBits(const uint64_t* words, int n);
// SumBits of the n words a[i] & (b[i] shifted as in CountSharedNarrow), without storing them.
BitSums SumSharedNarrow(const uint64_t* a, const uint64_t* b, int n, int shift);

// Set bits of a 64-bit word without relying on a hardware instruction the build may not enable.
inline int PopCount64(uint64_t v)
{
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}
