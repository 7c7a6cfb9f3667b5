// DDS reader: header checks against the byte count, S3TC block decoding.
#include "graphicsengine/DdsDecoder.h"

#include "graphicsengine/ByteReader.h"

#include <cstring>

namespace gfx
{
namespace
{
// Turns the first picture of a DDS file into RGBA bytes. The header is checked first, then the
// pixel data it promises is measured against the bytes at hand, and the output is allocated after
// that. Compressed pictures pass block by block through a 64-byte scratch block; the DXT3 and DXT5
// decoders reuse the DXT1 one for colour and then write their own alpha over it. Uncompressed
// pixels are taken apart with the channel masks of the header. The caller's picture is filled at
// the very end, once nothing can be refused any more.
constexpr int kHeaderSize = 128;
constexpr int kMaxDimension = 16384;
constexpr uint32_t kFourCC = 0x4;
constexpr uint32_t kRgb = 0x40;

uint32_t MakeFourCC(const char* s)
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

void Expand565(uint16_t c, uint8_t out[3])
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // The top bits are repeated in the low ones so that the full range is reached: a red of 31
    // gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
    out[0] = uint8_t((r << 3) | (r >> 2));
    out[1] = uint8_t((g << 2) | (g >> 4));
    out[2] = uint8_t((b << 3) | (b >> 2));
}

int MaskShift(uint32_t mask)
{
    int shift = 0;
    // Testing mask itself ends the loop for a zero mask, which has no set bit to find.
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

uint8_t ExtractChannel(uint32_t pixel, uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = MaskShift(mask);
    // The shifted mask is the channel's largest value, provided its bits are contiguous. The
    // scaling rounds to nearest: mask 0xF800 gives max 31, and a value of 16 becomes (4080 + 15) /
    // 31 = 132. A wide mask would overflow a 32-bit product.
    const uint32_t max = mask >> shift;
    const uint32_t v = (pixel & mask) >> shift;
    return uint8_t(max ? (uint64_t(v) * 255 + max / 2) / max : 0);
}
} // namespace

void DecodeDxt1Block(const uint8_t* b, uint8_t out[64], bool allowTransparent)
{
    const uint16_t c0 = uint16_t(b[0] | b[1] << 8), c1 = uint16_t(b[2] | b[3] << 8);
    uint8_t colours[4][4];
    Expand565(c0, colours[0]);
    Expand565(c1, colours[1]);
    colours[0][3] = colours[1][3] = 255;
    // The order of the stored colours picks the palette. With c0 above c1 there are two blends at
    // thirds, so 255 and 0 give 170 and 85; otherwise one midpoint and a transparent black. DXT3
    // and DXT5 pass false, as their colour blocks use four colours in either order.
    if (c0 > c1 || !allowTransparent)
    {
        for (int c = 0; c < 3; ++c)
        {
            colours[2][c] = uint8_t((2 * colours[0][c] + colours[1][c]) / 3);
            colours[3][c] = uint8_t((colours[0][c] + 2 * colours[1][c]) / 3);
        }
        colours[2][3] = colours[3][3] = 255;
    }
    else
    {
        for (int c = 0; c < 3; ++c)
        {
            colours[2][c] = uint8_t((colours[0][c] + colours[1][c]) / 2);
            colours[3][c] = 0;
        }
        colours[2][3] = 255;
        colours[3][3] = 0;
    }
    const uint32_t indices =
        uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    // Two bits select a pixel's colour, the lowest pair belonging to the top left pixel.
    for (int i = 0; i < 16; ++i)
        std::memcpy(out + i * 4, colours[(indices >> (2 * i)) & 3], 4);
}

void DecodeDxt3Block(const uint8_t* b, uint8_t out[64])
{
    // Colour has to come first, since this call writes an alpha of 255 that the loop then
    // replaces.
    DecodeDxt1Block(b + 8, out, false);
    for (int i = 0; i < 16; ++i)
    {
        // Even pixels take the low nibble. Multiplying by 17 spreads 0..15 over 0..255, so 8 gives
        // 136.
        const int nibble = (b[i / 2] >> ((i & 1) * 4)) & 15;
        out[i * 4 + 3] = uint8_t(nibble * 17);
    }
}

void DecodeDxt5Block(const uint8_t* b, uint8_t out[64])
{
    DecodeDxt1Block(b + 8, out, false);
    const int a0 = b[0], a1 = b[1];
    int alphas[8] = {a0, a1};
    // With a0 above a1 six blends fill the table: 255 and 0 give 1530 / 7 = 218 as the first.
    // Otherwise four blends leave two places for an exact 0 and 255.
    if (a0 > a1)
        for (int i = 1; i < 7; ++i)
            alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    else
    {
        for (int i = 1; i < 5; ++i)
            alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // The 3-bit codes cross byte borders (pixel 2 uses bits 6 to 8), so the six bytes are joined
    // first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(b[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i * 4 + 3] = uint8_t(alphas[(bits >> (3 * i)) & 7]);
}

bool IsDds(const void* data, size_t size)
{
    return ByteReader(data, size).HasMagic("DDS ");
}

bool DecodeDds(const void* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
               uint64_t maxPixels)
{
    // Emptied up front so that each failure below leaves it empty; width and height are written on
    // success alone.
    rgba.clear();
    const ByteReader r(data, size);
    int32_t h, w;
    uint32_t pfFlags, fourCC, bitCount, rMask, gMask, bMask, aMask;
    if (!IsDds(data, size) || !r.Fits(0, kHeaderSize) || !r.I32(12, h) || !r.I32(16, w) ||
        !r.U32(80, pfFlags) || !r.U32(84, fourCC) || !r.U32(88, bitCount) || !r.U32(92, rMask) ||
        !r.U32(96, gMask) || !r.U32(100, bMask) || !r.U32(104, aMask))
        return false;
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension ||
        uint64_t(w) * uint64_t(h) > maxPixels)
        return false;

    // The header must be backed by the bytes before anything is allocated for its pixels.
    const uint8_t* bytes = r.Data() + kHeaderSize;
    const int64_t available = int64_t(size) - kHeaderSize;
    // Rounded up, because a side that is not a multiple of 4 still ends in a whole block: a width
    // of 5 takes 2.
    const int64_t blocksX = (int64_t(w) + 3) / 4, blocksY = (int64_t(h) + 3) / 4;
    int format = 0;
    if (pfFlags & kFourCC)
    {
        int blockBytes;
        if (fourCC == MakeFourCC("DXT1"))
            blockBytes = 8, format = 1;
        else if (fourCC == MakeFourCC("DXT3"))
            blockBytes = 16, format = 3;
        else if (fourCC == MakeFourCC("DXT5"))
            blockBytes = 16, format = 5;
        else
            return false;
        if (blocksX * blocksY * blockBytes > available)
            return false;
    }
    else if (pfFlags & kRgb)
    {
        if (bitCount != 24 && bitCount != 32)
            return false;
        // Rows are taken as packed without padding, the same stride the copy loop below steps by.
        if (int64_t(w) * (bitCount / 8) * h > available)
            return false;
    }
    else
    {
        return false;
    }

    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    if (format != 0)
    {
        const int blockBytes = format == 1 ? 8 : 16;
        uint8_t block[64];
        for (int64_t by = 0; by < blocksY; ++by)
            for (int64_t bx = 0; bx < blocksX; ++bx)
            {
                const uint8_t* src = bytes + (by * blocksX + bx) * blockBytes;
                if (format == 1)
                    DecodeDxt1Block(src, block, true);
                else if (format == 3)
                    DecodeDxt3Block(src, block);
                else
                    DecodeDxt5Block(src, block);
                for (int py = 0; py < 4; ++py)
                    for (int px = 0; px < 4; ++px)
                    {
                        const int64_t x = bx * 4 + px, y = by * 4 + py;
                        // Blocks at the right and bottom edge may reach past the picture; those
                        // pixels are dropped.
                        if (x < w && y < h)
                            std::memcpy(&out[size_t((y * w + x) * 4)], block + (py * 4 + px) * 4,
                                        4);
                    }
            }
    }
    else
    {
        const int64_t stride = int64_t(w) * (bitCount / 8);
        // ExtractChannel gives 0 for a zero mask, which as alpha would make the picture invisible,
        // so 255 is used unless both the flag and a mask are present.
        const bool hasAlpha = (pfFlags & 0x1) && aMask;
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x)
            {
                const uint8_t* p = bytes + y * stride + x * (bitCount / 8);
                uint32_t pixel = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                if (bitCount == 32)
                    pixel |= uint32_t(p[3]) << 24;
                uint8_t* o = &out[size_t((y * w + x) * 4)];
                o[0] = ExtractChannel(pixel, rMask);
                o[1] = ExtractChannel(pixel, gMask);
                o[2] = ExtractChannel(pixel, bMask);
                o[3] = hasAlpha ? ExtractChannel(pixel, aMask) : 255;
            }
    }
    width = w;
    height = h;
    rgba = std::move(out);
    return true;
}
} // namespace gfx
