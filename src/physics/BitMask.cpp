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

uint64_t BitMask::ReadRow(int row, int col, int count) const
{
    if (count <= 0)
        return 0;
    const size_t bit = static_cast<size_t>(row) * m_width + col;
    const size_t word = bit >> 5;
    const unsigned shift = bit & 31;
    // Gather 96 bits from three words so any 64-bit window fits.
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

int MaskPopCount(const BitMask& mask)
{
    int count = 0;
    for (uint32_t w : mask.GetWords())
        count += std::popcount(w);
    return count;
}
