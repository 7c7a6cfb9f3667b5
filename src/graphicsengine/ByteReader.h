// Bounds-checked little-endian reads over a byte buffer, for the image and texture readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gfx
{
// Every read checks offset and length against the size in 64-bit arithmetic; a read that
// does not fit answers false and leaves the output untouched.
class ByteReader
{
public:
    ByteReader(const void* data, size_t size)
        : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0)
    {
    }

    size_t Size() const { return m_size; }
    const uint8_t* Data() const { return m_data; }

    bool Fits(int64_t offset, int64_t length) const
    {
        return offset >= 0 && length >= 0 && static_cast<uint64_t>(offset) <= m_size &&
               static_cast<uint64_t>(length) <= m_size - static_cast<uint64_t>(offset);
    }
    bool I32(int64_t offset, int32_t& out) const
    {
        if (!Fits(offset, 4))
            return false;
        const uint8_t* p = m_data + offset;
        out = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                   uint32_t(p[3]) << 24);
        return true;
    }
    bool U32(int64_t offset, uint32_t& out) const
    {
        int32_t v;
        if (!I32(offset, v))
            return false;
        out = static_cast<uint32_t>(v);
        return true;
    }
    bool I16(int64_t offset, int16_t& out) const
    {
        if (!Fits(offset, 2))
            return false;
        out = static_cast<int16_t>(uint16_t(m_data[offset]) | uint16_t(m_data[offset + 1]) << 8);
        return true;
    }
    bool F32(int64_t offset, float& out) const
    {
        uint32_t bits;
        if (!U32(offset, bits))
            return false;
        std::memcpy(&out, &bits, 4);
        return true;
    }
    bool HasMagic(const char magic[4]) const
    {
        return Fits(0, 4) && std::memcmp(m_data, magic, 4) == 0;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

inline void PutI32(uint8_t* p, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}
} // namespace gfx
