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
    // A wipe asked for in the settings file: every cloud file goes, then the flag is cleared.
    GlobalSettings* settings = GlobalSettings::GetInstance();
    if (settings && settings->WIPECLOUD)
    {
        Printf("WIPECLOUD is set in the settings: deleting every cloud file\n");
        if (PersistentStorage* storage = PersistentStorage::GetInstance())
            storage->DeleteAll();
        settings->WIPECLOUD = false;
        settings->Save();
    }
}

void LogStoreWarning(int /*severity*/, const char* text)
{
    Printf("%s", text ? text : "");
}
