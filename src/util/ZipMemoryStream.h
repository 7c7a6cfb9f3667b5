// A read-only byte stream over a zip package held in memory, for the zip library's callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

// Points into bytes it does not own: the image must outlive the stream. Positions are offsets
// from `begin`, checked in 64-bit arithmetic, so no seek can move outside [begin, end].
struct ZipMemoryStream
{
    enum Origin
    {
        Set = 0,     // from the first byte
        Current = 1, // from the position
        End = 2,     // back from one past the last byte
    };

    ZipMemoryStream(const void* data, size_t size)
        : begin(static_cast<const char*>(data)), end(begin + size), position(begin)
    {
    }

    // Copies min(n, bytes left) bytes and advances; returns the count.
    size_t Read(void* target, size_t n);
    uint64_t Tell() const { return static_cast<uint64_t>(position - begin); }
    // Set: begin + offset; Current: position + offset; End: end - offset. Returns 0, or -1
    // with the position unchanged when the target lies outside the image or the origin is
    // unknown.
    int Seek(uint64_t offset, int origin);

    const char* begin;
    const char* end;
    const char* position;
};
