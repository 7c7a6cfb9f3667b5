// Animation costs: a frame step, a motion-model update, a pick among many entries, and a load
// of a path that is already loaded (registry lookup and frame copy).
#include "animation/AnimationFormat.h"
#include "animation/MotionModel.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "util/Log.h"
#include "util/Random.h"

#include <benchmark/benchmark.h>
#include <map>

namespace
{
// Raw length of one default frame. Both Update benchmarks feed it through Fixed::FromRaw, so an
// iteration advances the clock by one default frame.
constexpr int64_t D = Anim::Animation::kDefaultFrameDurationRaw;

// In-memory files: eight frame pictures and an "ANIM" list naming them.
struct Files
{
    // The getFile callback set up below captures this, so the object has to outlive any load made
    // through the file source. Keeping the single instance in Shared's static ensures that.
    Files()
    {
        SetDebugOutputEnabled(false);
        TextureManager::Create();
        SpriteManager::Create();
        Anim::AnimFileLayout layout;
        for (int i = 0; i < 8; ++i)
        {
            // Widths run from 16 to 23, so no two frames have the same size. Filling with 255
            // makes them opaque white; for i = 3 the buffer is 19 * 16 * 4 = 1216 bytes.
            gfx::RgbaPicture p;
            p.width = 16 + i;
            p.height = 16;
            p.pixels.assign(size_t(p.width) * 16 * 4, 255);
            files["DATA:b/f" + std::to_string(i) + ".png"] = gfx::EncodePng(p);
            layout.standard.push_back({8, 8, "b/f" + std::to_string(i) + ".png"});
        }
        files["DATA:b/eight.anim"] = Anim::WriteAnimFile(layout);
        gfx::FileSource source;
        source.getFile = [this](const std::string& path, std::vector<uint8_t>& out)
        {
            // Lookups use the normalised path while the keys were stored as plain literals, so a
            // new key must already be in the form NormalisePath returns.
            auto it = files.find(gfx::NormalisePath(path));
            if (it == files.end())
                return false;
            out = it->second;
            return true;
        };
        source.unloadLooseFile = [](const std::string&) {};
        source.reloadLooseFile = [](const std::string&) {};
        source.listFilesWithExtension = [](const std::string&, const std::string&)
        { return std::vector<gfx::FoundFile>(); };
        source.toSystemPath = [](const std::string& p) { return p; };
        gfx::SetFileSource(source);
    }
    std::map<std::string, std::vector<uint8_t>> files;
};

// Builds the services on the first call and returns the same instance afterwards. The benchmarks
// call it first, so a filtered run of a single one still finds its files.
Files& Shared()
{
    static Files files;
    return files;
}

void BM_AnimationUpdate(benchmark::State& state)
{
    Shared();
    Anim::Animation a("DATA:b/eight.anim", Anim::Animation::kPingPong);
    a.AddDistortion(2, 5, Fixed(3));
    for (auto _ : state)
    {
        a.Update(Fixed::FromRaw(D));
        // Restarting here keeps later iterations from timing an animation that has already ended.
        if (a.IsFinished())
            a.Restart();
        benchmark::DoNotOptimize(a.GetCurrentFrame());
    }
}
BENCHMARK(BM_AnimationUpdate);

void BM_MotionModelUpdate(benchmark::State& state)
{
    Shared();
    RandomModeScope deterministic(true);
    Anim::MotionModel model;
    model.AddMotion("idle", nullptr);
    // The last three arguments run (0, 3, 0), (1, 4, 1), (2, 5, 2) and (3, 6, 0), so the entries
    // are not all alike.
    for (int i = 0; i < 4; ++i)
        model.GetMotion("idle")->AddAnimation(("a" + std::to_string(i)).c_str(),
                                              "DATA:b/eight.anim", i, i + 3, i % 3);
    model.Restart();
    for (auto _ : state)
    {
        model.Update(Fixed::FromRaw(D));
        benchmark::DoNotOptimize(model.HasAnimationFinished());
    }
}
BENCHMARK(BM_MotionModelUpdate);

void BM_MotionAdvance(benchmark::State& state)
{
    Shared();
    RandomModeScope deterministic(true);
    Anim::Motion motion;
    for (int i = 0; i < state.range(0); ++i)
        motion.AddAnimation(("a" + std::to_string(i)).c_str(), "DATA:b/eight.anim", 0, 20, 0);
    for (auto _ : state)
        motion.Advance();
}
BENCHMARK(BM_MotionAdvance)->Arg(2)->Arg(16);

void BM_LoadSharedPath(benchmark::State& state)
{
    Shared();
    // Loaded before timing starts and alive through the loop, so the path is already known
    // whenever the inner object is built. The timing covers that object's destruction too.
    Anim::Animation first("DATA:b/eight.anim");
    for (auto _ : state)
    {
        Anim::Animation again("DATA:b/eight.anim");
        benchmark::DoNotOptimize(again.FrameCount());
    }
}
BENCHMARK(BM_LoadSharedPath);
} // namespace

BENCHMARK_MAIN();
