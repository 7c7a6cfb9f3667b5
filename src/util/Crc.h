// The standard CRC-32 (zlib, PNG, Ethernet) as an accumulator over bytes fed in order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Util
{
// Polynomial 0x04C11DB7 reflected, register starting at 0xFFFFFFFF, final complement: the
// nine bytes "123456789" give 0xCBF43926. A plain value used by one caller at a time.
class Crc
{
public:
    Crc() = default;

    // Feeds the bytes from first up to, not including, last.
    void Process(const void* first, const void* last);
    void Process(const void* data, std::size_t size);
    // The checksum of everything fed so far (0 for nothing); feeding may go on.
    std::uint32_t GetChecksum() const { return ~register_; }

private:
    std::uint32_t register_ = 0xFFFFFFFFu;
};
} // namespace Util
