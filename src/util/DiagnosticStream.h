// Byte streams of the diagnostic message records: little-endian integers, varints and texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends encoded values to a caller's byte vector. Integers are little-endian at their width;
// counts and lengths are varints (seven bits a byte, low group first, high bit on every byte
// but the last).
class MessageWriter
{
public:
    explicit MessageWriter(std::vector<char>& out) : m_out(out) {}

    void WriteBytes(const void* data, size_t n);
    void WriteU8(uint8_t value) { WriteBytes(&value, 1); }
    void WriteU32(uint32_t value);
    void WriteU64(uint64_t value);
    void WriteDouble(double value);
    void WriteVarint(uint32_t value);
    // Length as a varint, then the bytes without a terminating zero. Texts longer than 2^32-1
    // bytes are cut there.
    void WriteString(const std::string& text);
    void WriteU32Vector(const std::vector<uint32_t>& values);
    void WriteStringVector(const std::vector<std::string>& texts);

private:
    std::vector<char>& m_out;
};

// Reads encoded values from a byte buffer it does not own. Every read checks what remains
// first: a short buffer fails without copying anything or advancing, and a count or length is
// checked against the remaining bytes before anything is allocated for it.
class MessageReader
{
public:
    MessageReader(const void* data, size_t size)
        : m_data(static_cast<const unsigned char*>(data)), m_size(data != nullptr ? size : 0)
    {
    }

    // Copies n bytes and advances; false, with nothing copied, when fewer than n remain.
    [[nodiscard]] bool ReadBytes(void* target, unsigned n);
    [[nodiscard]] bool ReadU8(uint8_t* out) { return ReadBytes(out, 1); }
    [[nodiscard]] bool ReadU32(uint32_t* out);
    [[nodiscard]] bool ReadU64(uint64_t* out);
    [[nodiscard]] bool ReadDouble(double* out);
    // False when the buffer ends before the varint's last byte. A varint whose fifth byte
    // still has the high bit set reads as 0 after those five bytes.
    [[nodiscard]] bool ReadVarint(unsigned* out);
    [[nodiscard]] bool ReadString(std::string* out);
    bool ReadU32Vector(std::vector<uint32_t>* out);
    [[nodiscard]] bool ReadStringVector(std::vector<std::string>* out);

    size_t GetPosition() const { return m_position; }
    size_t GetRemaining() const { return m_size - m_position; }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_position = 0;
};
