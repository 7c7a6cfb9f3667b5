// A full Simulator step (pending lists, world box, clicks, physics, every object's update and
// script, explosions, the collision sweep and reports, rest checks, messages) on a level of
// the game's terrain pieces, with 100 and with 300 objects, each with its script and
// extensions: heroes, rollers, jumpers (whose scripts draw random numbers) and crates.
// Prints steps per second. The services are gone, and their scratch folder removed, before main
// returns: statics the level's objects use are destroyed at exit, before a static would be.
#include "animation/LuaLibAnimation.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/PhysicsExtension.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaLibManager.h"
#include "simulator/Simulator.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/MessageRouter.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
struct Services
{
    Services()
    {
        SetDebugOutputEnabled(false);
        namespace fs = std::filesystem;
        dir = (fs::temp_directory_path() /
               ("vrik-simulator-bench-" + std::to_string(static_cast<long>(getpid()))))
                  .string() +
              "/";
        fs::remove_all(dir);
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(std::string(VRIK_SOURCE_DIR) + "/data/data_common", dir, options);
        fs::copy(std::string(VRIK_SOURCE_DIR) + "/data/loose/data", dir, options);
        std::ofstream(dir + "objects/crate.lua") << R"(
ObjectData = { DoesNotAnimate = true,
    Extensions = { PositionExtension = {}, PhysicsExtension = { mass = 10.0 } },
    MotionModel = { Motions = { { Name = "show", Animations = {
        { Path = "DATA:images/shifter.anim", Name = "crate", MinFreq = 0, MaxFreq = 0 } } } } } }
touches = 0
function Update()
    touches = touches + 1
end
)";
        Filepath::RegisterAlias("DATA", dir);
        GuidPool::ResetAll();
        LuaLibManager::Create();
        InstallLuaLibAnimation();
        InstallLuaLibObject();
        CreateTextureManager();
        CreateSpriteManager();
        CreateObjectManager();
        ObjectManager::GetInstance()->LoadDrawingOrder("DATA:DrawingOrder.lua");
        CreateExtensionRegistry();
        InstallGameplayExtensions();
        InitializeRegisterExtensionsModule();
        CreatePhysicsWorld();
        InitializeMessageRouter();
        InitSimulatorModule();
    }
    ~Services()
    {
        Simulator::GetInstance()->Clear();
        ShutdownSimulatorModule();
        MessageRouter::Destroy();
        DestroyPhysicsWorld();
        DestroyExtensionRegistry();
        UninstallGameplayExtensions();
        DestroyObjectManager();
        DestroySpriteManager();
        DestroyTextureManager();
        LuaLibManager::Destroy();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

void Add(const char* blueprint, int x, int y)
{
    Object* object = ObjectManager::GetInstance()->CreateObject(blueprint);
    object->ForcePosition(Vector2F(x, y));
    if (auto* physics = object->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
    Simulator::GetInstance()->AddObject(object);
}

// Floors across the level, a ramp and a block; the objects dropped in rows, one in ten a hero,
// one in ten a roller, two in ten jumpers, the rest crates. Started and run 40 steps.
void MakeLevel(int objects)
{
    Simulator& simulator = *Simulator::GetInstance();
    simulator.Clear();
    for (int left = -40; left < 1060; left += 400)
        Add("terrain_floor", left + 200, 620);
    Add("terrain_ramp20", 300, 563);
    Add("terrain_cliff", 900, 607);
    for (int i = 0; i < objects; ++i)
    {
        const char* kind = i % 10 == 0   ? "hero"
                           : i % 10 == 5 ? "roller"
                           : i % 5 == 2  ? "jumper"
                                         : "crate";
        Add(kind, 30 + (i % 25) * 40 + (i / 25) % 3 * 7, 540 - (i / 25) * 45);
    }
    simulator.UpdateEditing(0.0f);
    simulator.StartSimulation(nullptr);
    for (int i = 0; i < 40; ++i)
        simulator.Step();
}

// Made by the first benchmark that runs; main ends them.
std::unique_ptr<Services>& SharedServices()
{
    static std::unique_ptr<Services> services;
    return services;
}

void BM_SimulatorStep(benchmark::State& state)
{
    if (!SharedServices())
        SharedServices() = std::make_unique<Services>();
    const int objects = static_cast<int>(state.range(0));
    MakeLevel(objects);
    int steps = 0;
    int64_t totalSteps = 0;
    for (auto _ : state)
    {
        if (steps == 200)
        {
            state.PauseTiming();
            Simulator::GetInstance()->StopSimulation();
            MakeLevel(objects);
            steps = 0;
            state.ResumeTiming();
        }
        Simulator::GetInstance()->Step();
        ++steps;
        ++totalSteps;
    }
    Simulator::GetInstance()->StopSimulation();
    state.counters["steps_per_second"] =
        benchmark::Counter(double(totalSteps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatorStep)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SharedServices().reset();
    return 0;
}
