// Writers of the engine's image, texture and atlas formats (the converter tools use these).
#pragma once

#include "graphicsengine/HitMask.h"
#include "graphicsengine/TextureMesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gfx
{
// Plain RGBA pixels, rows from the top.
struct RgbaPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

struct QoxaLevel
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

// The mip chain of a picture down to 1 x 1 (at most 12 levels), each a 2 x 2 box average.
std::vector<RgbaPicture> BuildMipChain(const RgbaPicture& picture, int maxLevels);
// S3TC blocks of one picture: kind 1 (DXT1), 2 (DXT3) or 3 (DXT5).
std::vector<uint8_t> CompressDxt(const RgbaPicture& picture, int kind);
// "QOXA" bytes: kind, level count, the level table and the levels.
std::vector<uint8_t> WriteQoxa(int kind, const std::vector<QoxaLevel>& levels);
// A picture as a "QOXA" file of the kind (0 RGBA, 1..3 DXT), with mipmaps when asked.
std::vector<uint8_t> EncodeQoxa(const RgbaPicture& picture, int kind, bool mipmaps);
// ".atlas" bytes around an image file: length L = 12 + image size at bytes 4..7.
std::vector<uint8_t> WriteAtlas(const std::vector<uint8_t>& imageBytes);
// A PNG file of the picture.
std::vector<uint8_t> EncodePng(const RgbaPicture& picture);
// A 32-bit BMP file of the picture (empty for an empty picture).
std::vector<uint8_t> EncodeBmp(const RgbaPicture& picture);
// A JPEG file of the picture's colours (quality 1..100).
std::vector<uint8_t> EncodeJpeg(const RgbaPicture& picture, int quality);

// The trimmed geometry of a picture, centred as the whole-texture quad: cells of cellSize
// pixels that are fully opaque go to the opaque list, partly visible ones to the translucent
// list, empty ones are dropped.
void BuildTrimmedMesh(const RgbaPicture& picture, int cellSize, TextureMesh& mesh);
// The same over rows of RGBA pixels from the top.
void BuildTrimmedMesh(const uint8_t* rgba, int width, int height, int cellSize, TextureMesh& mesh);
// Translucent triangles over only the texels of a picture that show something (alpha above
// 0), for a mostly clear picture drawn turned or scaled: the picture's parts between fully
// clear columns, each as the convex hull of its showing texels grown by a texel each way (a
// filtered sample reaches one texel), so every pixel the whole quad would change is still
// drawn. Positions span the whole-texture quad, halfWidth and halfHeight either side of the
// centre; empty when no texel shows.
std::vector<MeshVertex> BuildShapedMesh(const uint8_t* rgba, int width, int height, float halfWidth,
                                        float halfHeight);
// The hit mask of a whole picture (alpha 113 and above solid).
HitMask BuildHitMask(const RgbaPicture& picture);
} // namespace gfx
