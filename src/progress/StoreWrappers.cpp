// Store wrappers over the store-client interface.
#include "progress/StoreWrappers.h"

#include "platform/PersistentStorage.h"
#include "platform/SaveRoot.h"
#include "platform/StoreClient.h"
#include "script/GlobalSettings.h"
#include "util/Log.h"

#include <cstdlib>
#include <sstream>

void InitializeStore()
{
    // VRIK_NO_STORE runs the game as on a machine without a store; VRIK_WORKSHOP_FOLDER
    // points the local store at a workshop folder shared with other save roots.
    if (std::getenv("VRIK_NO_STORE") != nullptr)
        SetStoreClient(CreateNoStore());
    else
    {
        const char* workshop = std::getenv("VRIK_WORKSHOP_FOLDER");
        SetStoreClient(CreateLocalStore(GetSaveRoot() + "store", workshop ? workshop : ""));
    }
}

uint64_t GetStoreUserId()
{
    return GetStoreClient()->GetUserId();
}

std::string GetStoreUserIdString()
{
    std::ostringstream text;
    text << GetStoreUserId();
    return text.str();
}

void ShutdownStore()
{
    IStoreClient* store = GetStoreClient();
    if (store->IsAvailable())
        store->StoreStats();
    store->RunCallbacks();
    SetStoreClient(nullptr);
}

void RunStoreCallbacks()
{
    GetStoreClient()->RunCallbacks();
    // A wipe asked for in the settings file: the flag is cleared in the file first, so the
    // request is carried out once; a file that keeps it (one that cannot be written) would wipe
    // the player's new progress at every start, so then nothing is deleted.
    GlobalSettings* settings = GlobalSettings::GetInstance();
    if (!settings || !settings->WIPECLOUD)
        return;
    settings->WIPECLOUD = false;
    if (!settings->Save())
    {
        Warning("WIPECLOUD is set in the settings, but they cannot be saved without it: no cloud "
                "file is deleted");
        return;
    }
    Printf("WIPECLOUD is set in the settings: deleting every cloud file\n");
    if (PersistentStorage* storage = PersistentStorage::GetInstance())
        storage->DeleteAll();
}

void LogStoreWarning(int /*severity*/, const char* text)
{
    Printf("%s", text ? text : "");
}
