// Encoding and checked decoding of the diagnostic records' values.
#include "util/DiagnosticStream.h"

#include <cstring>
#include <limits>

void MessageWriter::WriteBytes(const void* data, size_t n)
{
    const char* bytes = static_cast<const char*>(data);
    m_out.insert(m_out.end(), bytes, bytes + n);
}

void MessageWriter::WriteU32(uint32_t value)
{
    unsigned char bytes[4];
    // Shifting sends the low byte first on any machine: 0x12345678 goes out as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    WriteBytes(bytes, 4);
}

void MessageWriter::WriteU64(uint64_t value)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    WriteBytes(bytes, 8);
}

void MessageWriter::WriteDouble(double value)
{
    uint64_t bits;
    // Copies the bit pattern without converting the value, so ReadDouble gets back exactly the
    // same bits.
    std::memcpy(&bits, &value, sizeof bits);
    WriteU64(bits);
}

void MessageWriter::WriteVarint(uint32_t value)
{
    while (value >= 0x80)
    {
        // The cast keeps the low seven bits plus the mark that more follow: 300 goes out as AC 02.
        // The largest value takes five bytes.
        WriteU8(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    WriteU8(static_cast<uint8_t>(value));
}

void MessageWriter::WriteString(const std::string& text)
{
    // A longer text is cut to what the 32-bit length can state, so the length and the bytes that
    // follow agree.
    size_t n = std::min<size_t>(text.size(), std::numeric_limits<uint32_t>::max());
    WriteVarint(static_cast<uint32_t>(n));
    WriteBytes(text.data(), n);
}

void MessageWriter::WriteU32Vector(const std::vector<uint32_t>& values)
{
    WriteVarint(static_cast<uint32_t>(values.size()));
    for (uint32_t value : values)
        WriteU32(value);
}

void MessageWriter::WriteStringVector(const std::vector<std::string>& texts)
{
    WriteVarint(static_cast<uint32_t>(texts.size()));
    for (const std::string& text : texts)
        WriteString(text);
}

bool MessageReader::ReadBytes(void* target, unsigned n)
{
    // Checked before anything is copied, so a failed read leaves both the position and the target
    // as they were.
    if (n > GetRemaining())
        return false;
    // memcpy must not be given a null pointer even for zero bytes, and an empty buffer may have
    // one.
    if (n != 0)
        std::memcpy(target, m_data + m_position, n);
    m_position += n;
    return true;
}

bool MessageReader::ReadU32(uint32_t* out)
{
    unsigned char bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    *out = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
    return true;
}

bool MessageReader::ReadU64(uint64_t* out)
{
    unsigned char bytes[8];
    if (!ReadBytes(bytes, 8))
        return false;
    uint64_t value = 0;
    // Starts at the last byte, the highest, so that byte 0 ends up lowest and undoes WriteU64.
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[i];
    *out = value;
    return true;
}

bool MessageReader::ReadDouble(double* out)
{
    uint64_t bits;
    if (!ReadU64(&bits))
        return false;
    std::memcpy(out, &bits, sizeof bits);
    return true;
}

bool MessageReader::ReadVarint(unsigned* out)
{
    uint32_t value = 0;
    // Five groups of seven bits cover all 32; of the fifth only the low four bits fit. AC 02 gives
    // 44 + (2 << 7) = 300.
    for (int i = 0; i < 5; ++i)
    {
        uint8_t byte;
        if (!ReadU8(&byte))
            return false;
        value |= uint32_t(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0)
        {
            *out = value;
            return true;
        }
    }
    // Five bytes and still no end: the value is dropped, the stream goes on after them.
    *out = 0;
    return true;
}

bool MessageReader::ReadString(std::string* out)
{
    unsigned length;
    // The length is compared with the bytes left before the assign, so a corrupt one can neither
    // read past the end nor cause a huge allocation.
    if (!ReadVarint(&length) || length > GetRemaining())
        return false;
    out->assign(reinterpret_cast<const char*>(m_data + m_position), length);
    m_position += length;
    return true;
}

bool MessageReader::ReadU32Vector(std::vector<uint32_t>* out)
{
    unsigned count;
    // Dividing the bytes left avoids the wrap of count * 4, where 0x40000001 would pass as 4. With
    // 10 bytes left, at most 2 values are accepted.
    if (!ReadVarint(&count) || count > GetRemaining() / 4)
        return false;
    out->resize(count);
    for (uint32_t& value : *out)
        if (!ReadU32(&value))
            return false;
    return true;
}

bool MessageReader::ReadStringVector(std::vector<std::string>* out)
{
    unsigned count;
    // Every text takes at least its length byte.
    if (!ReadVarint(&count) || count > GetRemaining())
        return false;
    out->resize(count);
    // A text can still run past the end despite the count check; those read before it then stay in
    // `*out`.
    for (std::string& text : *out)
        if (!ReadString(&text))
            return false;
    return true;
}
