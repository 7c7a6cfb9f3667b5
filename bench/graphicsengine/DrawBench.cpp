// Rendering benchmarks: a frame of 300 sprites and 2000 particle-sized quads on the software
// renderer (run under xvfb-run), and the hit-mask build of a 256 x 256 picture.
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/HitMask.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "util/Log.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <map>

namespace
{
// Makes a square RGBA picture with the same colour in all pixels; the round shape comes from alpha
// alone, which fades at the rim.
gfx::RgbaPicture Disc(int size, uint8_t r, uint8_t g, uint8_t b)
{
    gfx::RgbaPicture p{size, size, std::vector<uint8_t>(size_t(size) * size * 4)};
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            uint8_t* px = &p.pixels[(size_t(y) * size + x) * 4];
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            px[0] = r;
            px[1] = g;
            px[2] = b;
            // Distances are taken from pixel centres, and alpha falls from full to zero over one
            // pixel around radius c - 1. For size 8, c is 4: pixel (1, 3) lies 2.55 from the
            // centre and gets 0.95 * 255 = 242, while pixel (0, 3) at 3.54 is clamped to 0.
            px[3] = uint8_t(std::fmin(1.0f, std::fmax(0.0f, c - 1 - d + 0.5f)) * 255);
        }
    return p;
}

std::map<std::string, std::vector<uint8_t>>& Files()
{
    static std::map<std::string, std::vector<uint8_t>> files;
    return files;
}

// Sets up the window and sprites on the first call and remembers the outcome, so later calls
// neither open a second window nor retry a failure.
bool OpenEngine()
{
    static bool open = []
    {
        if (!std::getenv("DISPLAY"))
            return false;
        SetDebugOutputEnabled(false);
        // Six tints, with red rising and blue falling by 40 a step. The last has red 200 and blue
        // 55, so the values stay within a byte.
        for (int i = 0; i < 6; ++i)
            Files()[gfx::NormalisePath("DATA:sprite" + std::to_string(i) + ".png")] =
                gfx::EncodePng(Disc(64, uint8_t(40 * i), 200, uint8_t(255 - 40 * i)));
        Files()["DATA:particle.png"] = gfx::EncodePng(Disc(8, 255, 255, 200));
        gfx::FileSource source;
        source.getFile = [](const std::string& path, std::vector<uint8_t>& out)
        {
            // The path is compared as it arrives, without normalising, so a key must match the
            // requested path exactly.
            auto it = Files().find(path);
            if (it == Files().end())
                return false;
            out = it->second;
            return true;
        };
        gfx::SetFileSource(source);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SetGraphicsWindowTitle("rendering test");
        CreateGraphicsEngine(1024, 768, false, nullptr, nullptr);
        // Without this, presenting could wait for the display's refresh and the frame time would
        // show the wait rather than the work.
        SDL_GL_SetSwapInterval(0);
        SpriteManager::Create();
        return IGraphicsEngine::GetInstance() != nullptr;
    }();
    return open;
}

void BM_Frame300Sprites2000Quads(benchmark::State& state)
{
    if (!OpenEngine())
    {
        state.SkipWithError("no window: run under xvfb-run");
        return;
    }
    IGraphicsEngine* engine = IGraphicsEngine::GetInstance();
    std::vector<SpritePtr> sprites;
    // Sprites are fetched by name before the loop, which keeps those lookups out of the frame
    // time.
    for (int i = 0; i < 6; ++i)
        sprites.push_back(
            SpriteManager::GetInstance()->GetSprite("DATA:sprite" + std::to_string(i) + ".png"));
    SpritePtr particle = SpriteManager::GetInstance()->GetSprite("DATA:particle.png");
    int frame = 0;
    engine->SetRenderCallback(
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                // The multipliers scatter the sprites over the 1024 x 768 window, and frame shifts
                // them one pixel right per frame with wrapping. At frame 0, sprite 11 sits at x =
                // 1067 % 1024 = 43, y = 583.
                const float x = float((i * 97 + frame) % 1024), y = float((i * 53) % 768);
                // Neighbouring draws take different sprites, cycling through the six, whereas the
                // second loop repeats one sprite 2000 times.
                engine->DrawSprite({x, y}, *sprites[size_t(i) % sprites.size()], 0.01f * i, {0, 0},
                                   1.0f, i % 2 == 0, gfx::White());
            }
            for (int i = 0; i < 2000; ++i)
            {
                const float x = float((i * 31 + frame * 3) % 1024), y = float((i * 17) % 768);
                engine->DrawSprite({x, y}, *particle, 0.0f, {0, 0}, 0.7f, false,
                                   Colour(255, 200, 100, 255));
            }
            // Forces the drawing to complete inside the callback, so rasterising counts towards
            // this frame.
            glFinish();
        });
    for (auto _ : state)
    {
        engine->RenderFrame();
        ++frame;
    }
    // The callback refers to local sprites and the frame counter, so it is cleared before they are
    // destroyed.
    engine->SetRenderCallback(nullptr);
    state.counters["ms_per_frame"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame300Sprites2000Quads)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same frame with nothing drawn: clearing and presenting alone.
void BM_EmptyFrame(benchmark::State& state)
{
    if (!OpenEngine())
    {
        state.SkipWithError("no window: run under xvfb-run");
        return;
    }
    IGraphicsEngine* engine = IGraphicsEngine::GetInstance();
    // Ends with the same glFinish as the full frame, so the difference between the two benchmarks
    // is the drawing.
    engine->SetRenderCallback([] { glFinish(); });
    for (auto _ : state)
        engine->RenderFrame();
    engine->SetRenderCallback(nullptr);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_HitMaskBuild256(benchmark::State& state)
{
    // Made once outside the loop, so the timing covers the mask build and not the picture. The
    // disc gives the build both opaque and transparent areas.
    const gfx::RgbaPicture picture = Disc(256, 1, 2, 3);
    for (auto _ : state)
    {
        HitMask mask = HitMask::FromPixels(picture.pixels.data(), 256, 256, 0, 256, 0, 256, 0, 0);
        benchmark::DoNotOptimize(mask.bits.data());
    }
}
BENCHMARK(BM_HitMaskBuild256)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
