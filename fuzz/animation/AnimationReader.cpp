// Fuzz target: animation files from arbitrary bytes ("ANIM" frame lists and zipped frame sets
// with their descriptions), loaded, played through and cleared.
#include "animation/Animation.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "util/Log.h"

#include <cstdlib>
#include <vector>

namespace
{
// Every image path the frames name is served one small picture.
void InstallFiles()
{
    // A 4 by 3 picture of 48 bytes, all 255, encoded to PNG once. It is static, so the getFile
    // lambda below can use it without a capture and after this function has returned.
    static std::vector<uint8_t> picture = []
    {
        gfx::RgbaPicture p;
        p.width = 4;
        p.height = 3;
        p.pixels.assign(4 * 3 * 4, 255);
        return gfx::EncodePng(p);
    }();
    gfx::FileSource source;
    source.getFile = [](const std::string& path, std::vector<uint8_t>& out)
    {
        // The length test comes first because size() - 4 would wrap around on a shorter path.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".png") != 0)
            return false;
        out = picture;
        return true;
    };
    source.unloadLooseFile = [](const std::string&) {};
    source.reloadLooseFile = [](const std::string&) {};
    source.listFilesWithExtension = [](const std::string&, const std::string&)
    { return std::vector<gfx::FoundFile>(); };
    source.toSystemPath = [](const std::string& path) { return path; };
    gfx::SetFileSource(source);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (SetDebugOutputEnabled(false), InstallFiles(), true);
    (void)ready;
    // Both managers are made anew for each input and destroyed after the inner block, so the
    // animation is gone before they are.
    TextureManager::Create();
    SpriteManager::Create();
    {
        // The input's length picks the options: 7 bytes give high resolution on, playback 1 and no
        // kept names.
        Anim::Animation::SetHighResolution(size % 2 == 1);
        Anim::Animation animation;
        animation.LoadFromBytes("DATA:fuzz.anim", data, size, int(size % 3), size % 5 == 0);
        const uint32_t frames = animation.FrameCount();
        // Two updates more than there are frames, so playback runs into its end: 3 frames get 5
        // updates, and the index must stay at 2.
        for (uint32_t i = 0; i < frames + 2 && i < 1000; ++i)
        {
            animation.Update(Fixed::FromRaw(Anim::Animation::kDefaultFrameDurationRaw));
            if (frames && animation.GetCurrentFrame() >= frames)
                std::abort();
            if (frames && !animation.GetCurrentSprite())
                std::abort();
        }
        animation.Clear();
    }
    SpriteManager::Destroy();
    TextureManager::Destroy();
    return 0;
}
