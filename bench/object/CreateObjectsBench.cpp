// Creating and removing a level's worth of objects, each with its own Lua state.
#include "object/ExtensionRegistry.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "script/LuaLibManager.h"
#include "script/LuaObjectManager.h"
#include "script/LuaTable.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
// The game's own data folder, so the bench runs the shipped blueprints.
struct Services
{
    Services()
    {
        // Comes first, so that debug output is already off while the managers start.
        SetDebugOutputEnabled(false);
        Filepath::RegisterAlias("DATA", VRIK_DATA_DIR);
        LuaObjectManager::Create();
        LuaLibManager::Create();
        InstallLuaLibObject();
        ObjectManager::Create();
        ExtensionRegistry::Create();
        InitializeRegisterExtensionsModule();
    }
    // Destroys the four managers in the reverse of the order in which they were created.
    ~Services()
    {
        ExtensionRegistry::Destroy();
        ObjectManager::Destroy();
        LuaLibManager::Destroy();
        LuaObjectManager::Destroy();
    }
};

void BM_Create500Objects(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the managers are set up only on the first call.
    static Services services;
    const char* names[] = {"box", "ball", "platform", "box"};
    ObjectManager* manager = ObjectManager::GetInstance();
    std::vector<Object*> objects;
    objects.reserve(500);
    for (auto _ : state)
    {
        for (int i = 0; i < 500; ++i)
        {
            // The name list holds box twice, so 500 objects are 250 boxes, 125 balls and 125
            // platforms.
            Object* object = manager->CreateObject(names[i % 4]);
            if (object)
                object->OnInit(false);
            objects.push_back(object);
        }
        // Removal runs with the clock stopped, so the time covers only creation and OnInit, and
        // each pass starts after the last one's objects were handed back.
        state.PauseTiming();
        for (Object* object : objects)
            manager->RemoveObject(object);
        // Keeps the reserved capacity, so push_back does not allocate in the timed part.
        objects.clear();
        state.ResumeTiming();
    }
    state.counters["objects_per_second"] =
        benchmark::Counter(500.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Create500Objects)->Unit(benchmark::kMillisecond);

// The parts of one creation: a state with the default libraries, and a physics body.
void BM_ScriptState(benchmark::State& state)
{
    static Services services;
    for (auto _ : state)
    {
        LuaTable table;
        table.CreateState(LuaLibManager::GetDefaultLibraries());
        benchmark::DoNotOptimize(table.GetState());
    }
}
BENCHMARK(BM_ScriptState)->Unit(benchmark::kMicrosecond);

void BM_Body(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Built and destroyed inside the loop, so the time includes the destructor as well.
        Model body(1, Vector2F());
        benchmark::DoNotOptimize(&body);
    }
}
BENCHMARK(BM_Body)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
