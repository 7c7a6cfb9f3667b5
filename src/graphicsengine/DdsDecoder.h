// Decodes the first level of a DDS file (DXT1, DXT3, DXT5 or uncompressed 24/32-bit) to RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx
{
bool IsDds(const void* data, size_t size);
// False for a header, format or size that does not fit the bytes, or a picture of more than
// maxPixels pixels; out is then empty. Everything is checked before the pixels are allocated.
[[nodiscard]] bool DecodeDds(const void* data, size_t size, int& width, int& height,
                             std::vector<uint8_t>& rgba, uint64_t maxPixels);

// Block decoders (4 x 4 pixels to 64 RGBA bytes, row by row), also used by the tools' tests.
void DecodeDxt1Block(const uint8_t* block, uint8_t out[64], bool allowTransparent);
void DecodeDxt3Block(const uint8_t* block, uint8_t out[64]);
void DecodeDxt5Block(const uint8_t* block, uint8_t out[64]);
} // namespace gfx
