// One simulation step of ten walking heroes and a hundred crates on a terrain of the game's
// terrain pieces, with the collision-shape builds it costs. Target: under 2 ms per step on one
// core. Prints steps per second and shape builds per step.
#include "animation/LuaLibAnimation.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/WalkingExtension.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/ObjectManager.h"
#include "scenes/ExtensionScene.h"
#include "script/LuaLibManager.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
// DATA: laid out as the game sees it (common pack plus loose data) in a scratch folder, with
// one bench blueprint: a plain 32 x 32 crate.
struct Services
{
    Services()
    {
        SetDebugOutputEnabled(false);
        namespace fs = std::filesystem;
        dir = (fs::temp_directory_path() / "vrik-walkers-bench").string() + "/";
        fs::remove_all(dir);
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(std::string(VRIK_SOURCE_DIR) + "/data/data_common", dir, options);
        fs::copy(std::string(VRIK_SOURCE_DIR) + "/data/loose/data", dir, options);
        std::ofstream(dir + "objects/crate.lua") << R"(
ObjectData = { DoesNotAnimate = true,
    Extensions = { PositionExtension = {}, PhysicsExtension = { mass = 10.0 } },
    MotionModel = { Motions = { { Name = "show", Animations = {
        { Path = "DATA:images/shifter.anim", Name = "crate", MinFreq = 0, MaxFreq = 0 } } } } } }
)";
        Filepath::RegisterAlias("DATA", dir);
        GuidPool::ResetAll();
        LuaLibManager::Create();
        InstallLuaLibAnimation();
        InstallLuaLibObject();
        TextureManager::Create();
        SpriteManager::Create();
        ObjectManager::Create();
        ExtensionRegistry::Create();
        InstallGameplayExtensions();
        InitializeRegisterExtensionsModule();
    }
    ~Services()
    {
        ExtensionRegistry::Destroy();
        UninstallGameplayExtensions();
        ObjectManager::Destroy();
        SpriteManager::Destroy();
        TextureManager::Destroy();
        LuaLibManager::Destroy();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

// Floors across the level at y = 600, a ramp and a block; ten heroes walking; a hundred crates
// dropped in rows onto the floors. Started and run 40 steps, so everything is in motion.
std::unique_ptr<scenes::ExtensionScene> MakeScene()
{
    auto scene = std::make_unique<scenes::ExtensionScene>();
    for (int left = -40; left < 1060; left += 400)
        scene->Add("terrain_floor", Vector2F(left + 200, 620));
    scene->Add("terrain_ramp20", Vector2F(300, 563));
    scene->Add("terrain_cliff", Vector2F(900, 607));
    for (int i = 0; i < 10; ++i)
        scene->Add("hero", Vector2F(40 + i * 90, 540), i % 2 == 1);
    for (int i = 0; i < 100; ++i)
        scene->Add("crate", Vector2F(30 + (i % 25) * 40 + (i / 25) * 7, 300 - (i / 25) * 45));
    scene->Start();
    scene->Run(40);
    return scene;
}

void BM_TenWalkersAndAHundredBodies(benchmark::State& state)
{
    static Services services;
    std::unique_ptr<scenes::ExtensionScene> scene = MakeScene();
    int steps = 0;
    int64_t totalSteps = 0;
    uint64_t builds = 0;
    for (auto _ : state)
    {
        // Fresh scenes now and then, so the steps measured are those of a lively level.
        if (steps == 200)
        {
            state.PauseTiming();
            scene.reset();
            scene = MakeScene();
            steps = 0;
            state.ResumeTiming();
        }
        const uint64_t before = PhysicsExtension::GetShapeBuildCount();
        scene->Step();
        builds += PhysicsExtension::GetShapeBuildCount() - before;
        ++steps;
        ++totalSteps;
    }
    state.counters["steps_per_second"] =
        benchmark::Counter(double(totalSteps), benchmark::Counter::kIsRate);
    state.counters["shape_builds_per_step"] = double(builds) / double(totalSteps);
}
BENCHMARK(BM_TenWalkersAndAHundredBodies)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
