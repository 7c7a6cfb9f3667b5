// One side of the A/B harness (bench/ab_compare.sh): the reference scene on either ground,
// stepped by the physics library of the build this file is linked into. Only these functions
// leave the shared library; everything else in it is hidden, so two builds live side by side.
#include "scenes/PlainScene.h"
#include "scenes/TerrainScene.h"

#include <cstdint>

#define VRIK_AB_API extern "C" __attribute__((visibility("default")))

VRIK_AB_API void* ab_physics_make(int bodies, int plain)
{
    return new scenes::TerrainScene(bodies, plain ? scenes::Plain() : scenes::Bowl());
}

VRIK_AB_API void ab_physics_steps(void* scene, int steps)
{
    for (int i = 0; i < steps; ++i)
        static_cast<scenes::TerrainScene*>(scene)->Step();
}

VRIK_AB_API uint64_t ab_physics_hash(void* scene)
{
    return static_cast<scenes::TerrainScene*>(scene)->Hash();
}

VRIK_AB_API void ab_physics_drop(void* scene)
{
    delete static_cast<scenes::TerrainScene*>(scene);
}
