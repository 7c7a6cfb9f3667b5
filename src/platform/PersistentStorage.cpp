// Save folder and cloud storage.
#include "platform/PersistentStorage.h"

#include "platform/SaveRoot.h"
#include "platform/StoreClient.h"

#include <filesystem>

PersistentStorage* PersistentStorage::s_instance = nullptr;

PersistentStorage::PersistentStorage(int) : m_saveRoot(::GetSaveRoot())
{
    std::error_code ec;
    std::filesystem::create_directories(m_saveRoot, ec);
}

PersistentStorage::~PersistentStorage() = default;

void PersistentStorage::DeleteAll()
{
    IStoreClient* store = GetStoreClient();
    for (const std::string& name : store->ListFiles())
        store->FileDelete(name);
}

void CreatePersistentStorage()
{
    if (!PersistentStorage::s_instance)
        PersistentStorage::s_instance = new PersistentStorage(0);
}

void DeletePersistentStorage()
{
    delete PersistentStorage::s_instance;
    PersistentStorage::s_instance = nullptr;
}
