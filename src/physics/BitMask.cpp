// Bit storage of collision masks.
#include "physics/BitMask.h"

#include <algorithm>
#include <bit>

BitMask::BitMask(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_largerSide = std::max(m_width, m_height);
    m_bitCount = static_cast<size_t>(m_width) * m_height;
    m_words.assign((m_bitCount + 31) / 32, 0u);
}

void BitMask::Resize(int width, int height)
{
    m_rowsValid = false;
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::fill(m_words.begin(), m_words.end(), 0u);
    m_width = width;
    m_height = height;
    const size_t cells = static_cast<size_t>(width) * height;
    if (cells != m_bitCount)
    {
        m_words.resize((cells + 31) / 32, 0u);
        m_bitCount = cells;
    }
}

void BitMask::OrRow(int row, int col, int count, uint64_t bits)
{
    if (count <= 0 || !bits)
        return;
    m_rowsValid = false;
    if (count < 64)
        bits &= (uint64_t(1) << count) - 1;
    size_t bit = static_cast<size_t>(row) * m_width + col;
    while (bits)
    {
        const unsigned shift = bit & 31;
        m_words[bit >> 5] |= static_cast<uint32_t>(bits << shift);
        const unsigned taken = 32 - shift;
        bits = taken >= 64 ? 0 : bits >> taken;
        bit += taken;
    }
}

void BitMask::BuildRows() const
{
    m_rows.resize(m_height);
    for (int row = 0; row < m_height; ++row)
        m_rows[row] = m_width ? ReadBits(row, 0, m_width) : 0;
    m_rowsValid = true;
}

int MaskPopCount(const BitMask& mask)
{
    int count = 0;
    for (uint32_t w : mask.GetWords())
        count += std::popcount(w);
    return count;
}
