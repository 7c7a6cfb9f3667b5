// Game service singleton.
#include "game/VrikGameService.h"

// Keeps the single service object: creating allocates it only if none exists, destroying deletes
// it and clears the pointer, so either call may be repeated.
VrikGameService* VrikGameService::s_instance = nullptr;

bool CreateVrikGameService()
{
    if (!VrikGameService::s_instance)
        VrikGameService::s_instance = new VrikGameService;
    return true;
}

bool DestroyVrikGameService()
{
    delete VrikGameService::s_instance;
    VrikGameService::s_instance = nullptr;
    return true;
}
