// PNG, TGA and JPEG decoding to RGBA through stb_image, format tests in that order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx
{
enum class StbFormat
{
    None,
    Png,
    Tga,
    Jpeg
};

// The first of PNG, TGA and JPEG whose test accepts the bytes.
StbFormat DetectStbFormat(const void* data, size_t size);
// Decodes to 4 components; false (out empty) when the decoder fails or the header claims more
// than maxPixels pixels (checked before decoding) or more than the bytes can describe.
[[nodiscard]] bool DecodeStb(const void* data, size_t size, int& width, int& height,
                             std::vector<uint8_t>& rgba, uint64_t maxPixels);
} // namespace gfx
