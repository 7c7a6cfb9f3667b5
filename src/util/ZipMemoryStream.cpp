// A read-only byte stream over a zip package held in memory.
#include "util/ZipMemoryStream.h"

#include <algorithm>
#include <cstring>

size_t ZipMemoryStream::Read(void* target, size_t n)
{
    size_t count = std::min<size_t>(n, static_cast<size_t>(end - position));
    // memcpy must not be given a null pointer even for zero bytes, so an empty read skips it.
    if (count != 0)
        std::memcpy(target, position, count);
    position += count;
    return count;
}

int ZipMemoryStream::Seek(uint64_t offset, int origin)
{
    const uint64_t size = static_cast<uint64_t>(end - begin);
    const uint64_t here = Tell();
    uint64_t target;
    switch (origin)
    {
    case Set:
        target = offset;
        break;
    case Current:
        // Compared with the room left, since here + offset could wrap. With size 100 and position
        // 40, an offset of 60 lands on the end and is allowed; 61 fails.
        if (offset > size - here)
            return -1;
        target = here + offset;
        break;
    case End:
        if (offset > size)
            return -1;
        target = size - offset;
        break;
    default:
        return -1;
    }
    if (target > size)
        return -1;
    position = begin + target;
    return 0;
}
