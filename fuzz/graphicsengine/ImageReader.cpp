// Fuzz target: every image reader (QOXA, VRIK, DDS, PNG, TGA, JPEG) and the atlas wrapper.
#include "graphicsengine/Image.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/TextureManager.h"
#include "util/Log.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = []
    {
        SetDebugOutputEnabled(false);
        gfx::FileSource none;
        none.getFile = [](const std::string&, std::vector<uint8_t>&) { return false; };
        gfx::SetFileSource(none);
        TextureManager::Create();
        return true;
    }();
    (void)ready;
    Image image;
    if (image.Load(data, size, "fuzz.font.png"))
    {
        // Touch every level's bytes so a level pointing past its store shows up.
        uint32_t sum = 0;
        for (int i = 0; i < image.GetLevelCount(); ++i)
        {
            const Image::Level& level = image.GetLevel(i);
            for (int32_t b = 0; b < level.size; b += 61)
                sum += level.data[b];
            if (level.size > 0)
                sum += level.data[level.size - 1];
        }
        if (sum == 0xFFFFFFFFu)
            return 1;
    }
    TextureManager* textures = TextureManager::GetInstance();
    if (textures->LoadAtlasImage(data, size, "DATA:fuzz.atlas"))
        textures->UnloadAtlases(nullptr);
    return 0;
}
