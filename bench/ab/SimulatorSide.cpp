// One side of the A/B harness (bench/ab_compare.sh): the Simulator step bench's level, stepped
// by the build this file is linked into. Only these functions leave the shared library;
// everything else in it (its managers, its heaps, its deterministic generator) is its own, so
// two builds live side by side in one process.
#include "../simulator/StepBenchLevel.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "util/Heap.h"

#include <cstdint>
#include <cstdlib>

#define VRIK_AB_API extern "C" __attribute__((visibility("default")))

namespace
{
// The scripting heap, made as the game makes it (see the step bench's main).
constexpr size_t kScriptArenaSize = size_t(1) << 30;
void* g_arena = nullptr;
} // namespace

VRIK_AB_API void ab_simulator_make(int objects)
{
    if (!g_arena)
    {
        g_arena = std::malloc(kScriptArenaSize);
        if (!g_arena || Heap::Create(1, g_arena, kScriptArenaSize) == 0)
            std::abort();
    }
    if (!steplevel::SharedServices())
        steplevel::SharedServices() = std::make_unique<steplevel::Services>();
    steplevel::MakeLevel(objects);
}

VRIK_AB_API void ab_simulator_steps(int steps)
{
    for (int i = 0; i < steps; ++i)
        steplevel::Level().Step();
}

// FNV-1a over the raw positions of every active object's particles.
VRIK_AB_API uint64_t ab_simulator_hash()
{
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](int64_t v)
    {
        for (int i = 0; i < 8; ++i)
            h = (h ^ ((static_cast<uint64_t>(v) >> (8 * i)) & 0xff)) * 1099511628211ull;
    };
    for (const Object* object : steplevel::Level().GetActiveObjects())
        if (const Model* body = object ? object->GetModel() : nullptr)
            for (const Particle* p : body->GetParticles())
            {
                mix(p->GetPosition().x.GetRaw()), mix(p->GetPosition().y.GetRaw());
                mix(p->GetPreviousPosition().x.GetRaw()), mix(p->GetPreviousPosition().y.GetRaw());
            }
    return h;
}

VRIK_AB_API void ab_simulator_stop()
{
    steplevel::Level().StopSimulation();
}

VRIK_AB_API void ab_simulator_end()
{
    steplevel::SharedServices().reset();
    Heap::Remove(1);
    std::free(g_arena);
    g_arena = nullptr;
}
