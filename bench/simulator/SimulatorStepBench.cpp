// A full Simulator step (pending lists, world box, clicks, physics, every object's update and
// script, explosions, the collision sweep and reports, rest checks, messages) on a level of
// shelves and the game's terrain pieces, with 50 to 3000 objects, each with its script and
// extensions: heroes, rollers, jumpers (whose scripts draw random numbers) and crates. Every
// count starts all its objects in the world and keeps them there (the counter "live"). Prints steps
// per second. The level is made as a test makes one: handed what its step needs (the kit's
// blueprints and message router), with nothing process-wide set up for it. The kit and the level
// are gone, and their scratch folder removed, before main returns: statics the level's objects use
// are destroyed at exit, before a static would be.
#include "StepBenchLevel.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PlatformExtension.h"
#include "util/Heap.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{
using namespace steplevel;

void BM_SimulatorStep(benchmark::State& state)
{
    if (!SharedServices())
        SharedServices() = std::make_unique<Services>();
    const int objects = static_cast<int>(state.range(0));
    MakeLevel(objects);
    int steps = 0;
    int64_t totalSteps = 0;
    uint64_t shapeBuilds = 0;
    for (auto _ : state)
    {
        if (steps == 200)
        {
            state.PauseTiming();
            Level().StopSimulation();
            MakeLevel(objects);
            steps = 0;
            state.ResumeTiming();
        }
        const uint64_t builds = PhysicsExtension::GetShapeBuildCount();
        Level().Step();
        shapeBuilds += PhysicsExtension::GetShapeBuildCount() - builds;
        ++steps;
        ++totalSteps;
    }
    int live = 0;
    for (const Object* object : Level().GetActiveObjects())
        live += object && !object->IsDead() && !object->GetExtension<PlatformExtension>() &&
                object->GetName() != "shelf" && object->GetName() != "post";
    // The objects of the mix still in play at the end: every count keeps all of them.
    state.counters["live"] = live;
    // The scripting heap's use with the level in play, in megabytes.
    state.counters["script_mb"] = double(Heap::Get(1)->GetStatistics().liveBytes) / double(1 << 20);
    // The collision masks turned anew per step (a body's mask is kept while its facing holds).
    state.counters["shape_builds"] = double(shapeBuilds) / double(std::max<int64_t>(totalSteps, 1));
    Level().StopSimulation();
    state.counters["steps_per_second"] =
        benchmark::Counter(double(totalSteps), benchmark::Counter::kIsRate);
}
// Two whole episodes per case, so every count times the same steps of its run.
BENCHMARK(BM_SimulatorStep)
    ->Arg(50)
    ->Arg(100)
    ->Arg(300)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(3000)
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);
} // namespace

// The scripting heap is made as the game makes it, so the states' blocks lie where they lie in
// the game; its arena holds the largest case with room to spare (pages never touched cost
// nothing).
constexpr size_t kScriptArenaSize = size_t(1) << 30;

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    void* arena = std::malloc(kScriptArenaSize);
    if (!arena || Heap::Create(1, arena, kScriptArenaSize) == 0)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SharedServices().reset();
    Heap::Remove(1);
    std::free(arena);
    return 0;
}
