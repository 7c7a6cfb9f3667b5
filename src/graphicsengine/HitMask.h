// One bit per pixel telling where a texture is solid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct HitMask
{
    // Alpha at or above this is solid.
    static constexpr uint8_t kSolidAlpha = 113;
    // The largest side a mask may have (as for images).
    static constexpr int32_t kMaxSide = 16384;

    int32_t width = 0;
    int32_t height = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    // width x height bits, row-major, bit index x + width * y in bit (i % 32) of word i / 32;
    // bits past the last one are always clear.
    std::vector<uint32_t> bits;

    // Sets the size and clears every bit. False (and an empty mask) for a negative size or a
    // side above kMaxSide.
    bool Resize(int32_t w, int32_t h);
    bool Get(int x, int y) const;
    void Set(int x, int y, bool on);
    size_t CountSet() const;

    // The rectangle [left, right) x [top, bottom) of RGBA pixels (rows of rowLength pixels,
    // imageHeight rows); pixels outside the image count as clear.
    static HitMask FromPixels(const uint8_t* rgba, int rowLength, int imageHeight, int left,
                              int right, int top, int bottom, int offsetX, int offsetY);
    // The block: 4 unread bytes, width, height, offset x, offset y, byte length L, L bytes of
    // words. Extra words beyond the mask are ignored; missing ones stay clear. False for a
    // block that does not fit its size.
    [[nodiscard]] bool ReadBlock(const void* block, size_t size);
    // The block form ReadBlock reads.
    std::vector<uint8_t> WriteBlock() const;
};
