// The one translation unit holding stb_image's implementation (static, PNG/TGA/JPEG only).
#include "graphicsengine/StbDecoder.h"

#include <climits>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cstring>

namespace gfx
{
namespace
{
// The JPEG decoder trusts the code counts of a Huffman table; more than 256 codes in one table
// write past its arrays. Walks every marker segment (and the entropy-coded data between scans)
// and checks each table's counts first.
bool JpegHuffmanTablesFit(const uint8_t* p, size_t size)
{
    size_t i = 0;
    while (i + 4 <= size)
    {
        if (p[i] != 0xFF)
            return false;
        const uint8_t marker = p[i + 1];
        if (marker == 0xFF)
        {
            ++i; // fill byte
            continue;
        }
        if (marker == 0xD9)
            return true;
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
        {
            i += 2;
            continue;
        }
        const size_t length = size_t(p[i + 2]) << 8 | p[i + 3];
        if (length < 2)
            return false;
        // The table walk follows the decoder's: it runs on the declared length and reads
        // counts past the segment (and as zeros past the end of the file).
        const size_t declaredEnd = i + 2 + length;
        if (marker == 0xC4)
        {
            auto at = [&](size_t k) { return k < size ? p[k] : uint8_t(0); };
            int64_t remaining = int64_t(length) - 2;
            size_t t = i + 4;
            while (remaining > 0)
            {
                size_t codes = 0;
                for (size_t k = 0; k < 16; ++k)
                    codes += at(t + 1 + k);
                if (codes > 256)
                    return false;
                remaining -= int64_t(17 + codes);
                t += 17 + codes;
            }
        }
        if (declaredEnd > size)
            return true;
        i = declaredEnd;
        if (marker == 0xDA)
        {
            // Entropy-coded data runs to the next marker that is not a stuffed byte or restart.
            while (i + 1 < size &&
                   !(p[i] == 0xFF && p[i + 1] != 0 && !(p[i + 1] >= 0xD0 && p[i + 1] <= 0xD7)))
                ++i;
        }
    }
    return true;
}
} // namespace

StbFormat DetectStbFormat(const void* data, size_t size)
{
    if (!data || size == 0 || size > size_t(INT_MAX))
        return StbFormat::None;
    stbi__context s;
    stbi__start_mem(&s, static_cast<const stbi_uc*>(data), static_cast<int>(size));
    if (stbi__png_test(&s))
        return StbFormat::Png;
    stbi__start_mem(&s, static_cast<const stbi_uc*>(data), static_cast<int>(size));
    if (stbi__tga_test(&s))
        return StbFormat::Tga;
    stbi__start_mem(&s, static_cast<const stbi_uc*>(data), static_cast<int>(size));
    if (stbi__jpeg_test(&s))
        return StbFormat::Jpeg;
    return StbFormat::None;
}

bool DecodeStb(const void* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
               uint64_t maxPixels)
{
    rgba.clear();
    if (!data || size == 0 || size > size_t(INT_MAX))
        return false;
    int w = 0, h = 0, components = 0;
    // The picture may not claim more pixels than its bytes can describe, so a short file
    // cannot make the decoder fill a huge picture from nothing: uncompressed or run-length
    // TGA holds at most 128 pixels per byte, PNG and JPEG far fewer than 16384.
    const StbFormat format = DetectStbFormat(data, size);
    if (format == StbFormat::Jpeg && !JpegHuffmanTablesFit(static_cast<const uint8_t*>(data), size))
        return false;
    if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h,
                               &components))
        return false;
    const uint64_t perByte = format == StbFormat::Tga ? 128 : 16384;
    const uint64_t claimed = uint64_t(w) * uint64_t(h);
    if (claimed > maxPixels || claimed > std::max<uint64_t>(uint64_t(size) * perByte, 4096))
        return false;
    stbi_uc* pixels = stbi_load_from_memory(static_cast<const stbi_uc*>(data),
                                            static_cast<int>(size), &w, &h, &components, 4);
    if (!pixels)
        return false;
    if (w <= 0 || h <= 0)
    {
        stbi_image_free(pixels);
        return false;
    }
    rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    width = w;
    height = h;
    return true;
}
} // namespace gfx
