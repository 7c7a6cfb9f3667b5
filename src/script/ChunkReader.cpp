// The checked cursor over a compiled chunk.
#include "script/ChunkReader.h"

#include <cstring>

namespace Script
{
// Reads a compiled chunk front to back: only Take moves the cursor, and Byte, Count and String
// decode the bytes it yields.
bool HasChunkHeader(const void* bytes, size_t size)
{
    return size >= sizeof kChunkHeader &&
           std::memcmp(bytes, kChunkHeader, sizeof kChunkHeader) == 0;
}

// A start past the end is clamped (20 in 12 bytes becomes 12), so the subtraction in Take cannot
// wrap.
ChunkReader::ChunkReader(const void* bytes, size_t size, size_t position)
    : m_bytes(static_cast<const uint8_t*>(bytes)), m_size(size),
      m_position(position < size ? position : size)
{
}

bool ChunkReader::Take(uint64_t n, const uint8_t** data)
{
    // Adding n to the position instead could overflow for a huge length.
    if (n > m_size - m_position)
        return false;
    *data = m_bytes + m_position;
    m_position += static_cast<size_t>(n);
    return true;
}

bool ChunkReader::Byte(uint8_t* value)
{
    const uint8_t* p;
    if (!Take(1, &p))
        return false;
    *value = *p;
    return true;
}

bool ChunkReader::Count(uint32_t elementSize, uint32_t* value)
{
    const uint8_t* p;
    if (!Take(4, &p))
        return false;
    int32_t n;
    std::memcpy(&n, p, 4);
    // The 64-bit product cannot overflow; with 40 bytes left and elements of 12, 3 passes (36) and
    // 4 fails (48).
    if (n < 0 || static_cast<uint64_t>(n) * elementSize > m_size - m_position)
        return false;
    *value = static_cast<uint32_t>(n);
    return true;
}

bool ChunkReader::String(const uint8_t** data, uint64_t* length)
{
    const uint8_t* p;
    if (!Take(8, &p))
        return false;
    uint64_t n;
    std::memcpy(&n, p, 8);
    if (!Take(n, &p))
        return false;
    // This points into the caller's buffer, not a copy.
    if (data)
        *data = p;
    if (length)
        *length = n;
    return true;
}
} // namespace Script
