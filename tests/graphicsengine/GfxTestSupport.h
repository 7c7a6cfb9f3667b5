// Helpers for the rendering tests: in-memory files, pictures and a test window.
#pragma once

#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/Texture.h"

#include <map>
#include <string>
#include <vector>

namespace gfxtest
{
// Files served to the texture manager, fonts and sprites while it lives; paths are normalised.
class MemoryFiles
{
public:
    MemoryFiles();
    ~MemoryFiles();
    void Add(const std::string& path, std::vector<uint8_t> bytes);
    void Remove(const std::string& path);
    int unloads = 0;
    int reloads = 0;

private:
    std::map<std::string, std::vector<uint8_t>> m_files;
};

// A texture's quad: its translucent list, or its opaque list when the picture is opaque.
const MeshList& QuadOf(const Texture& texture);
// A picture filled with one colour.
gfx::RgbaPicture Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void SetPixel(gfx::RgbaPicture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// A valid PNG of a transparent black picture, written row by row: pictures far larger than
// memory would hold uncompressed come out small.
std::vector<uint8_t> BlankPng(int width, int height);
} // namespace gfxtest
