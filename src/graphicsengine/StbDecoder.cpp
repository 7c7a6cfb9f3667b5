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

#include <cstring>

namespace gfx
{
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

bool DecodeStb(const void* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba)
{
    rgba.clear();
    if (!data || size == 0 || size > size_t(INT_MAX))
        return false;
    int w = 0, h = 0, components = 0;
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
