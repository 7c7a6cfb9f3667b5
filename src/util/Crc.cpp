// CRC-32 on zlib's table-driven implementation.
#include "util/Crc.h"

#include <zlib.h>

namespace Util
{
void Crc::Process(const void* first, const void* last)
{
    const auto* begin = static_cast<const unsigned char*>(first);
    const auto* end = static_cast<const unsigned char*>(last);
    if (end > begin)
        Process(begin, static_cast<std::size_t>(end - begin));
}

void Crc::Process(const void* data, std::size_t size)
{
    // zlib takes and returns the complemented register.
    if (size != 0)
        register_ =
            ~static_cast<std::uint32_t>(crc32_z(~register_, static_cast<const Bytef*>(data), size));
}
} // namespace Util
