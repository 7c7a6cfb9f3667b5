// The installed answer to whether the level is running.
#include "object/LevelRunning.h"

namespace
{
const ILevelRunning* g_level = nullptr;
}

void SetLevelRunning(const ILevelRunning* level)
{
    g_level = level;
}

const ILevelRunning* GetLevelRunning()
{
    return g_level;
}

bool IsLevelRunning()
{
    return g_level && g_level->IsSimulating();
}
