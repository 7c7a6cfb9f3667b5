// The level file's preview head.
#include "level/LevelFileHead.h"

#include <cstring>

namespace
{
// Decides whether a preview picture precedes the level text and where each begins. A head failing
// any check gives the default layout, whose text offset 0 treats the whole file as text.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

LevelFileLayout ReadLevelFileLayout(const uint8_t* head, size_t size)
{
    LevelFileLayout layout;
    if (head == nullptr || size < kLevelHeadSize || std::memcmp(head, "VRIK", 4) != 0)
        return layout;
    const uint32_t width = ReadU32(head + 8);
    const uint32_t height = ReadU32(head + 12);
    if (width > kMaxLevelPreviewSide || height > kMaxLevelPreviewSide)
        return layout;
    // Both sides are at most 2048, so this is at most 16777216; 189 x 142 gives 107352.
    const uint64_t pixels = uint64_t(width) * height * 4;
    if (uint64_t(size) < kLevelHeadSize + pixels)
        return layout;
    layout.hasPreview = true;
    layout.width = width;
    layout.height = height;
    layout.pixelOffset = kLevelHeadSize;
    layout.pixelSize = static_cast<size_t>(pixels);
    layout.textOffset = kLevelHeadSize + layout.pixelSize;
    return layout;
}
