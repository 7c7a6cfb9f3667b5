// Reading a compiled Lua 5.1 chunk of this platform (the form lua_dump writes): its header and a
// cursor over the fields that follow, each checked against the bytes present.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Script
{
// Signature, version 0x51, official format, little-endian, sizes of int (4), size_t (8),
// Instruction (4) and lua_Number (8), floating-point numbers.
constexpr uint8_t kChunkHeader[12] = {0x1B, 'L', 'u', 'a', 0x51, 0, 1, 4, 8, 4, 8, 0};

// The bytes begin with kChunkHeader.
bool HasChunkHeader(const void* bytes, size_t size);

// A cursor over a chunk's bytes. A read that would pass the end takes nothing and is false.
class ChunkReader
{
public:
    ChunkReader(const void* bytes, size_t size, size_t position = 0);

    // The next `n` bytes.
    [[nodiscard]] bool Take(uint64_t n, const uint8_t** data);
    bool Byte(uint8_t* value);
    // An int count: not negative, and no more than the bytes left hold elements of at least
    // `elementSize` bytes each.
    bool Count(uint32_t elementSize, uint32_t* value);
    // A string: its size_t length, then its bytes (either out-parameter may be null).
    bool String(const uint8_t** data = nullptr, uint64_t* length = nullptr);
    bool AtEnd() const { return m_position == m_size; }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_position;
};
} // namespace Script
