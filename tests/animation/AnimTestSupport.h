// Helpers for the animation tests: in-memory files, frame pictures and animation fixtures.
#pragma once

#include "animation/AnimationFormat.h"
#include "graphicsengine/ImageWriter.h"

#include <map>
#include <string>
#include <vector>

namespace animtest
{
// Serves files to the texture manager and the animation loader while it lives, with a texture
// and sprite manager; paths are normalised.
class Environment
{
public:
    Environment();
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    void Add(const std::string& path, std::vector<uint8_t> bytes);
    void Add(const std::string& path, const std::string& text);
    int reads = 0;

private:
    std::map<std::string, std::vector<uint8_t>> m_files;
};

gfx::RgbaPicture Solid(int width, int height, uint8_t alpha = 255);
std::vector<uint8_t> Png(int width, int height, uint8_t alpha = 255);
std::vector<uint8_t> Bytes(const std::string& text);

// "DATA:frames/f<i>.png" for i in [0, count): frame i is (i + 1) pixels wide and 4 high, so a
// frame is recognised by its width. Returns the "ANIM" bytes naming them.
std::vector<uint8_t> AddNumberedFrames(Environment& env, int count);
} // namespace animtest
