// Level thumbnails: the 189 x 142 box-filtered picture and its raw "VRIK" file form.
#pragma once

#include <cstdint>
#include <vector>

namespace gfx
{
constexpr int kThumbnailWidth = 189;
constexpr int kThumbnailHeight = 142;
constexpr int kThumbnailHeaderSize = 24;
constexpr int kThumbnailFileSize = kThumbnailHeaderSize + kThumbnailWidth * kThumbnailHeight * 4;

// Box-filters a read-back framebuffer (RGBA rows, bottom row first, width x height) into
// 189 x 142 RGBA pixels, rows from the top, alpha 255. Portrait pictures are turned 90 degrees
// clockwise. A viewport smaller than the thumbnail repeats its pixels instead of averaging
// empty blocks; an empty one gives black.
std::vector<uint8_t> BoxFilterThumbnail(const uint8_t* glPixels, int width, int height,
                                        bool portrait);

// The whole thumbnail file: "VRIK", 0, 189, 142, 32, 0, then the pixels.
std::vector<uint8_t> MakeThumbnailFile(const std::vector<uint8_t>& pixels);
} // namespace gfx
