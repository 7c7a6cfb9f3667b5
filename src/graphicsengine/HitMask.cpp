// Hit-mask building and block reading.
#include "graphicsengine/HitMask.h"

#include "graphicsengine/ByteReader.h"

#include <algorithm>
#include <cstring>

// Builds a packed solidity mask from the alpha of RGBA pixels or from a stored block, and writes
// it back to the same block form. Both builders size the mask through Resize, which leaves all
// bits clear, and then only fill in what the source has. Get and Set accept any coordinates:
// outside the mask Get reads false and Set does nothing. CountSet counts whole words, so it relies
// on the unused bits of the last word being clear.
bool HitMask::Resize(int32_t w, int32_t h)
{
    bits.clear();
    if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide)
    {
        width = height = 0;
        return false;
    }
    width = w;
    height = h;
    // Rounds up to whole words: 10 x 5 is 50 bits, and (50 + 31) / 32 = 2 words.
    bits.assign(size_t((int64_t(w) * h + 31) / 32), 0u);
    return true;
}

bool HitMask::Get(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    // In a mask 10 wide, (5, 4) is bit 45, which is bit 13 of word 1.
    const size_t i = size_t(x) + size_t(width) * size_t(y);
    return (bits[i / 32] >> (i % 32)) & 1u;
}

void HitMask::Set(int x, int y, bool on)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const size_t i = size_t(x) + size_t(width) * size_t(y);
    if (on)
        bits[i / 32] |= 1u << (i % 32);
    else
        bits[i / 32] &= ~(1u << (i % 32));
}

size_t HitMask::CountSet() const
{
    size_t n = 0;
    for (uint32_t w : bits)
        n += size_t(__builtin_popcount(w));
    return n;
}

HitMask HitMask::FromPixels(const uint8_t* rgba, int rowLength, int imageHeight, int left,
                            int right, int top, int bottom, int offsetX, int offsetY)
{
    HitMask mask;
    // An inverted rectangle becomes an empty side. One above kMaxSide leaves a 0 x 0 mask, so the
    // loops below do not run.
    mask.Resize(std::max(0, right - left), std::max(0, bottom - top));
    mask.offsetX = offsetX;
    mask.offsetY = offsetY;
    if (!rgba)
        return mask;
    for (int y = 0; y < mask.height; ++y)
    {
        const int sy = top + y;
        if (sy < 0 || sy >= imageHeight)
            continue;
        const uint8_t* row = rgba + size_t(sy) * size_t(rowLength) * 4;
        for (int x = 0; x < mask.width; ++x)
        {
            const int sx = left + x;
            if (sx < 0 || sx >= rowLength)
                continue;
            if (row[size_t(sx) * 4 + 3] >= kSolidAlpha)
            {
                // The index uses the mask's width, while the source row above steps by rowLength.
                const size_t i = size_t(x) + size_t(mask.width) * size_t(y);
                mask.bits[i / 32] |= 1u << (i % 32);
            }
        }
    }
    return mask;
}

bool HitMask::ReadBlock(const void* block, size_t size)
{
    const gfx::ByteReader r(block, size);
    int32_t w, h, ox, oy, length;
    if (!r.I32(4, w) || !r.I32(8, h) || !r.I32(12, ox) || !r.I32(16, oy) || !r.I32(20, length) ||
        !r.Fits(24, length))
        return false;
    // A header that fails the checks above leaves the mask as it was; a refused size empties it
    // but keeps the old offsets.
    if (!Resize(w, h))
        return false;
    offsetX = ox;
    offsetY = oy;
    const size_t copy = std::min(size_t(length), bits.size() * 4);
    if (copy > 0)
        std::memcpy(bits.data(), r.Data() + 24, copy);
    // Stray bits in the block's last word would be counted by CountSet. For 50 bits, 50 % 32 = 18,
    // so only the low 18 bits of word 1 are kept; at a multiple of 32 the whole word is in use.
    const size_t total = size_t(w) * size_t(h);
    if (total % 32 != 0 && !bits.empty())
        bits.back() &= (1u << (total % 32)) - 1u;
    return true;
}

std::vector<uint8_t> HitMask::WriteBlock() const
{
    std::vector<uint8_t> out(24 + bits.size() * 4, 0);
    gfx::PutI32(&out[4], width);
    gfx::PutI32(&out[8], height);
    gfx::PutI32(&out[12], offsetX);
    gfx::PutI32(&out[16], offsetY);
    gfx::PutI32(&out[20], static_cast<int32_t>(bits.size() * 4));
    for (size_t i = 0; i < bits.size(); ++i)
        gfx::PutI32(&out[24 + i * 4], static_cast<int32_t>(bits[i]));
    return out;
}
