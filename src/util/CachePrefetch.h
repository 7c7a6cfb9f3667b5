// Asking the caches for memory that a loop is about to read.
#pragma once

#include <cstddef>

// Asks for the cache line holding `p` (any address, null too: a prefetch never faults). It
// changes when later loads find their data, never what they read.
inline void PrefetchLine(const void* p)
{
#if defined(__x86_64__) || defined(__i386__)
    // g++ 12 drops __builtin_prefetch in some guarded loops (those below among them); the
    // instruction itself always stays.
    asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
    __builtin_prefetch(p);
#endif
}

// Prefetches every cache line of the `bytes` bytes at `p` (nothing for null or none).
inline void PrefetchBytes(const void* p, size_t bytes)
{
    if (!p || bytes == 0)
        return;
    // A block that does not start on a line spills into one more, the last byte's.
    constexpr size_t kLine = 64;
    const char* const at = static_cast<const char*>(p);
    for (size_t offset = 0; offset < bytes; offset += kLine)
        PrefetchLine(at + offset);
    PrefetchLine(at + bytes - 1);
}
