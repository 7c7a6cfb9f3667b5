// The bit-mask collision shape a sprite hands to physics (mask bits plus the mask's offset).
#pragma once

#include "math/Fixed.h"
#include "math/Vector2F.h"

#include <cstdint>
#include <vector>

// Width x height bits, row-major, bit index x + width * y (bit i % 32 of word i / 32). The
// offset is in Q32.32 fixed point (raw values), so half units are exact: a 5 x 3 sprite's
// mask sits at (-2.5, -1.5). Physics copies this into its own pixel-collision shape.
struct CollisionBitmap
{
    int32_t width = 0;
    int32_t height = 0;
    int64_t offsetXRaw = 0;
    int64_t offsetYRaw = 0;
    std::vector<uint32_t> bits;

    static constexpr int64_t kOne = int64_t(1) << 32;
    // The offset as physics takes it (PixelCollision::SetOffset).
    Vector2F Offset() const
    {
        return Vector2F(Fixed::FromRaw(offsetXRaw), Fixed::FromRaw(offsetYRaw));
    }
    double OffsetX() const { return double(offsetXRaw) / double(kOne); }
    double OffsetY() const { return double(offsetYRaw) / double(kOne); }
    bool Get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        const uint64_t i = uint64_t(x) + uint64_t(width) * uint64_t(y);
        return i / 32 < bits.size() && ((bits[i / 32] >> (i % 32)) & 1u);
    }
    // The mask of the sprite drawn mirrored about its origin: columns reversed and the mask
    // placed at x = -(offset x + width).
    CollisionBitmap Mirrored() const
    {
        CollisionBitmap m = *this;
        m.offsetXRaw = -(offsetXRaw + int64_t(width) * kOne);
        for (uint32_t& w : m.bits)
            w = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Get(x, y))
                {
                    const uint64_t i = uint64_t(width - 1 - x) + uint64_t(width) * uint64_t(y);
                    m.bits[i / 32] |= 1u << (i % 32);
                }
        return m;
    }
};
