// The current running level's effects, as the "FX" script library sees them.
#include "fxengine/LevelEffects.h"

namespace
{
const LevelEffects* g_level = nullptr;
} // namespace

void SetLevelEffects(const LevelEffects* level)
{
    g_level = level;
}

const LevelEffects* GetLevelEffects()
{
    return g_level;
}
