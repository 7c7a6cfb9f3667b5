// The optional preview head of a level file: "VRIK", 0, width, height, 32, 0 (little-endian
// 32-bit words), then width x height x 4 bytes of pixels, then the level's Lua text.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kLevelHeadSize = 24;
// Larger pictures are not previews: such a head is not believed (the level's picture is
// 189 x 142).
constexpr uint32_t kMaxLevelPreviewSide = 2048;

struct LevelFileLayout
{
    bool hasPreview = false;
    uint32_t width = 0;
    uint32_t height = 0;
    // Where the pixels begin (kLevelHeadSize) and how many bytes they take; 0 without preview.
    size_t pixelOffset = 0;
    size_t pixelSize = 0;
    // Where the Lua text begins: after the pixels, or at 0 when the head is missing, too big
    // or announces more pixels than the file holds.
    size_t textOffset = 0;
};

// Reads the layout of a level file of `size` bytes from its first bytes (`head` holds
// min(size, kLevelHeadSize) of them). Sizes are computed in 64 bits.
LevelFileLayout ReadLevelFileLayout(const uint8_t* head, size_t size);
