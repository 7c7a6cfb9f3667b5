// Effects: one frame's update and draw-call building for 2,000 live particles (thread CPU time,
// so the software renderer's own threads do not count). Run under xvfb-run.
#include "animation/AnimationFormat.h"
#include "fxengine/FXManager.h"
#include "fxengine/LuaLibFX.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/SpriteManager.h"
#include "object/LuaLibObject.h"
#include "script/LuaLibManager.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

namespace
{
// Open divides this by 1000 to get the number of effects, here 2, because the script below spawns
// 1000 particles per effect. Change it together with spawn_number; a value that is not a multiple
// of 1000 rounds down.
constexpr int kParticles = 2000;

// A function-local static, so the file source's callback can reach the map without capturing
// anything.
std::map<std::string, std::vector<uint8_t>>& Files()
{
    static std::map<std::string, std::vector<uint8_t>> files;
    return files;
}

// Counts CPU time of the calling thread alone, so waiting and work on other threads add nothing. A
// reading is useful just as a difference from another one taken on the same thread.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The window, the effect manager and an effect file of 1,000 spinning, drifting sparks.
bool Open()
{
    // The lambda runs once and its result is kept, so a failed opening is not retried and the
    // benchmarks share one window and one set of effects.
    static bool open = []
    {
        // Leaves before anything is created, and the benchmarks then report an error instead of
        // touching managers that do not exist.
        if (!std::getenv("DISPLAY"))
            return false;
        SetDebugOutputEnabled(false);
        gfx::RgbaPicture dot{8, 8, std::vector<uint8_t>(8 * 8 * 4, 255)};
        // Keys are normalised here and again in the lookup, so the two spellings of a path agree.
        Files()[gfx::NormalisePath("DATA:fx/dot.png")] = gfx::EncodePng(dot);
        Anim::AnimFileLayout layout;
        layout.standard.push_back({4, 4, "fx/dot.png"});
        Files()[gfx::NormalisePath("DATA:fx/dot.anim")] = Anim::WriteAnimFile(layout);
        gfx::FileSource source;
        source.getFile = [](const std::string& path, std::vector<uint8_t>& out)
        {
            auto it = Files().find(gfx::NormalisePath(path));
            if (it == Files().end())
                return false;
            out = it->second;
            return true;
        };
        gfx::SetFileSource(source);

        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vrik-fx-bench";
        std::filesystem::create_directories(dir / "effects");
        // The script goes to a real folder that the DATA alias points at, while the picture and
        // the animation come from the map. The temporary stream closes at the end of this
        // statement, so the text is on disk before SpawnEffect asks for the effect.
        std::ofstream(dir / "effects" / "sparks.lua")
            << "Effect = { FXType = 'Spark', Data = { spawn_number = 1000, jitter = 300, "
               "speed = 0.5, scale_change = 0.01, Particles = { animation = 'DATA:fx/dot.anim', "
               "fade = 'pulse', pulse_period = 3, velocity = { 3, -2 }, angular_velocity = 1, "
               "modulate = { 255, 200, 120, 255 } } } }\n";
        Filepath::RegisterAlias("DATA", dir.string() + "/");

        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SetGraphicsWindowTitle("effects benchmark");
        CreateGraphicsEngine(1024, 768, false, nullptr, nullptr);
        // Turns off waiting for the display's refresh, which would stretch the run without adding
        // to the measured time.
        SDL_GL_SetSwapInterval(0);
        SpriteManager::Create();
        LuaLibManager::Create();
        InstallLuaLibObject();
        InstallLuaLibFX();
        InitFXEngine(nullptr);
        FXManager& fx = *FXManager::GetInstance();
        for (int i = 0; i < kParticles / 1000; ++i)
        {
            const Vector2 at(512.0f, 384.0f);
            fx.SpawnEffect("sparks", nullptr, &at);
        }
        // One step before any timing, so the first measured update is not the effects' very first.
        fx.Update(1.0f / 30.0f);
        return IGraphicsEngine::GetInstance() != nullptr;
    }();
    return open;
}

// Adds up the particles of the effects alive at the moment of the call. The benchmarks call it
// after their loops, so the counters reflect the final population.
size_t LiveParticles()
{
    size_t n = 0;
    for (const auto& effect : FXManager::GetInstance()->GetLiveEffects())
        n += effect->GetParticles().size();
    return n;
}

void DrawAllLayers(float factor)
{
    for (int layer = 0; layer < 6; ++layer)
        FXManager::GetInstance()->Render(layer, factor);
}

// One simulation step of every particle.
void BM_Update2000(benchmark::State& state)
{
    if (!Open())
    {
        state.SkipWithError("no window: run under xvfb-run");
        return;
    }
    for (auto _ : state)
    {
        const double start = ThreadSeconds();
        FXManager::GetInstance()->Update(1.0f / 30.0f);
        // With UseManualTime this value replaces the library's own clock, both for the reported
        // time and for deciding when MinTime is reached.
        state.SetIterationTime(ThreadSeconds() - start);
    }
    state.counters["particles"] = double(LiveParticles());
    // The rate divides by the manual time: 100 iterations of 2000 particles in 0.1 s of measured
    // time would give 2,000,000 per second.
    state.counters["particles_per_second"] = benchmark::Counter(
        double(state.iterations()) * double(LiveParticles()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Update2000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The six layer passes of a frame: the draw calls the graphics engine receives, without the
// rasterising (the frame is finished and presented outside the measured time).
void BM_Render2000(benchmark::State& state)
{
    if (!Open())
    {
        state.SkipWithError("no window: run under xvfb-run");
        return;
    }
    IGraphicsEngine* engine = IGraphicsEngine::GetInstance();
    // Carries the time out of the callback to the loop, which reads it right after RenderFrame.
    // This relies on the callback having run by the time RenderFrame returns.
    double measured = 0;
    engine->SetRenderCallback(
        [&]
        {
            const double start = ThreadSeconds();
            DrawAllLayers(0.5f);
            measured = ThreadSeconds() - start;
            // Waits for the queued drawing after the clock has been read, so one frame's
            // rasterising stays out of its own figure and does not pile up into the next frame.
            glFinish();
        });
    for (auto _ : state)
    {
        engine->RenderFrame();
        state.SetIterationTime(measured);
    }
    // The callback holds references to this function's locals, so it must be removed before they
    // go out of scope.
    engine->SetRenderCallback(nullptr);
    state.counters["particles_per_second"] = benchmark::Counter(
        double(state.iterations()) * double(LiveParticles()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Render2000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both together: the effects' whole CPU share of one frame (target: under 2 ms).
void BM_UpdateAndRender2000(benchmark::State& state)
{
    if (!Open())
    {
        state.SkipWithError("no window: run under xvfb-run");
        return;
    }
    IGraphicsEngine* engine = IGraphicsEngine::GetInstance();
    double measured = 0;
    engine->SetRenderCallback(
        [&]
        {
            // One pair of clock readings spans both the update and the layer passes. The update
            // runs inside the callback, so each frame draws the state it has just computed.
            const double start = ThreadSeconds();
            FXManager::GetInstance()->Update(1.0f / 30.0f);
            DrawAllLayers(0.5f);
            measured = ThreadSeconds() - start;
            glFinish();
        });
    for (auto _ : state)
    {
        engine->RenderFrame();
        state.SetIterationTime(measured);
    }
    // Removed before returning, since the callback refers to the local measured.
    engine->SetRenderCallback(nullptr);
    state.counters["particles_per_second"] = benchmark::Counter(
        double(state.iterations()) * double(LiveParticles()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateAndRender2000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

BENCHMARK_MAIN();
