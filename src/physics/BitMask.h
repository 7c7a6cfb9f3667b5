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

    bool Test(size_t bit) const { return (m_words[bit >> 5] >> (bit & 31)) & 1u; }
    void Set(size_t bit, bool value)
    {
        const uint32_t m = 1u << (bit & 31);
        if (value)
            m_words[bit >> 5] |= m;
        else
            m_words[bit >> 5] &= ~m;
    }
    // Cell access without a range check (callers check against width and height).
    bool Get(int col, int row) const { return Test(static_cast<size_t>(row) * m_width + col); }
    void Put(int col, int row, bool value) { Set(static_cast<size_t>(row) * m_width + col, value); }
    // Up to 64 bits of one row starting at column col (col + count <= width), bit 0 = col.
    uint64_t ReadRow(int row, int col, int count) const;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetLargerSide() const { return m_largerSide; }
    size_t GetBitCount() const { return m_bitCount; }
    const std::vector<uint32_t>& GetWords() const { return m_words; }

    Vector2F origin;

private:
    int m_width = 0;
    int m_height = 0;
    int m_largerSide = 0;
    size_t m_bitCount = 0;
    std::vector<uint32_t> m_words;
};

// Number of set bits.
int MaskPopCount(const BitMask& mask);
