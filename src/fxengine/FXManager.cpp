// Effect manager singleton.
#include "fxengine/FXManager.h"

FXManager* FXManager::s_instance = nullptr;

void InitFXEngine(SoundInterpreter* sound)
{
    if (!FXManager::s_instance)
        FXManager::s_instance = new FXManager(sound);
}

bool ShutdownFXEngine()
{
    delete FXManager::s_instance;
    FXManager::s_instance = nullptr;
    return true;
}
