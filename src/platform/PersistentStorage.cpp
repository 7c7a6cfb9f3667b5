// Save folder and cloud storage over the store client.
#include "platform/PersistentStorage.h"

#include "platform/SaveRoot.h"
#include "platform/StoreClient.h"
#include "util/FileSystem.h"
#include "util/Log.h"

#include <atomic>
#include <cstring>
#include <filesystem>

namespace
{
// Turns the file layer's cloud calls, and the overloads by path and name, into calls on a store
// client. Path overloads other than ListFiles ask IsCloudEnabled first; a given name then passes
// StoreFor, which refuses one that leaves the cloud folder before the store sees it. A missing
// store and a refused name look alike to callers: false, 0 or an empty result. This query is
// shared by all instances, and null means that no setting turns the cloud off.
std::atomic<PersistentStorage::CloudDisabledQuery> g_cloudDisabled{nullptr};
}

// The leading :: is needed: inside the class the plain name would find the member GetSaveRoot,
// which reads the folder not yet set here.
PersistentStorage::PersistentStorage(int) : PersistentStorage(::GetSaveRoot(), nullptr) {}

PersistentStorage::PersistentStorage(std::string saveRoot, IStoreClient* store)
    : m_saveRoot(std::move(saveRoot)), m_store(store)
{
    if (!m_saveRoot.empty() && m_saveRoot.back() != '/')
        m_saveRoot += '/';
    std::error_code ec;
    std::filesystem::create_directories(m_saveRoot, ec);
}

PersistentStorage::~PersistentStorage()
{
    // Only the installed storage takes itself out; destroying another one, made over a chosen
    // folder, leaves the file layer's storage in place.
    if (Util::GetCloudStorage() == this)
        Util::SetCloudStorage(nullptr);
}

void PersistentStorage::SetCloudDisabledQuery(CloudDisabledQuery query)
{
    g_cloudDisabled.store(query);
}

IStoreClient* PersistentStorage::Store() const
{
    // The run's client is looked up on each call and not kept, so a change of client takes effect
    // at once. Neither client is owned here.
    return m_store ? m_store : GetStoreClient();
}

IStoreClient* PersistentStorage::StoreFor(const std::string& name) const
{
    // A cloud name comes from a path or a listing; it must not climb out of the cloud folder.
    if (!Filepath::IsContainedName(name))
    {
        Warning("Refusing cloud file name %s", name.c_str());
        return nullptr;
    }
    return Store();
}

bool PersistentStorage::IsCloudEnabled() const
{
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces the
    // query in between.
    const CloudDisabledQuery disabled = g_cloudDisabled.load();
    if (disabled && disabled())
        return false;
    IStoreClient* store = Store();
    return store && store->IsAvailable();
}

bool PersistentStorage::Exists(const Filepath::Path& path) const
{
    return Exists(path.GetPath());
}

bool PersistentStorage::Exists(const std::string& name) const
{
    // Unlike the size, read and write calls by name, this one includes the cloud test.
    return IsCloudEnabled() && CloudExists(name);
}

uint64_t PersistentStorage::GetFileSize(const Filepath::Path& path) const
{
    return IsCloudEnabled() ? CloudFileSize(path.GetPath()) : 0;
}

bool PersistentStorage::Read(const Filepath::Path& path, void* buffer, size_t size) const
{
    return IsCloudEnabled() && Read(path.GetPath(), buffer, size);
}

bool PersistentStorage::Delete(const Filepath::Path& path)
{
    return IsCloudEnabled() && CloudDelete(path.GetPath());
}

bool PersistentStorage::Touch(const Filepath::Path& path)
{
    // The order matters: the file is written first, and the last test then asks the store whether
    // it is really there.
    return IsCloudEnabled() && CloudTouch(path.GetPath()) && Exists(path);
}

uint64_t PersistentStorage::GetFileSize(const std::string& name) const
{
    return CloudFileSize(name);
}

bool PersistentStorage::Read(const std::string& name, void* buffer, size_t size) const
{
    std::vector<uint8_t> data;
    // The size wanted is also the read limit. Data that comes up short fails before the buffer is
    // touched, so 10 bytes for a 16-byte request leave it as it was.
    if (!CloudRead(name, data, size) || data.size() < size)
        return false;
    if (size > 0)
        std::memcpy(buffer, data.data(), size);
    return true;
}

bool PersistentStorage::Write(const std::string& name, const void* data, size_t size)
{
    return CloudWrite(name, data, size);
}

void PersistentStorage::DeleteAll()
{
    // Only a store is needed here: the setting that disables the cloud is not asked, so files can
    // be deleted while it is set.
    IStoreClient* store = Store();
    if (!store)
    {
        Printf("No cloud storage: no cloud file deleted\n");
        return;
    }
    // Deleting saves is never silent: every name goes to the log before it goes.
    const std::vector<std::string> names = store->ListFiles();
    size_t deleted = 0;
    // The index is tested before it is lowered: three names give 2, 1, 0, and an empty list ends
    // at once without wrapping the unsigned index.
    for (size_t i = names.size(); i-- > 0;)
    {
        Printf("Deleting cloud file %s\n", names[i].c_str());
        if (store->FileDelete(names[i]))
            ++deleted;
        else
            Warning("Could not delete cloud file %s", names[i].c_str());
    }
    Printf("Deleted %zu of %zu cloud files\n", deleted, names.size());
}

void PersistentStorage::ListFiles(const Filepath::Path& pattern,
                                  std::vector<FileListEntry>& out) const
{
    CloudListFiles(pattern.GetPath(), out);
}

bool PersistentStorage::CloudExists(const std::string& name) const
{
    IStoreClient* store = StoreFor(name);
    return store && store->FileExists(name);
}

uint64_t PersistentStorage::CloudFileSize(const std::string& name) const
{
    IStoreClient* store = StoreFor(name);
    const int64_t size = store ? store->GetFileSize(name) : 0;
    // The store's size is signed. A negative one becomes 0 instead of wrapping to a huge unsigned
    // number, so 0 can mean empty, absent or refused.
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

bool PersistentStorage::CloudRead(const std::string& name, std::vector<uint8_t>& data,
                                  uint64_t maxSize) const
{
    IStoreClient* store = StoreFor(name);
    // Cleared even when the name is refused, so no bytes of an earlier read remain.
    data.clear();
    return store && store->FileExists(name) && store->FileRead(name, data, maxSize);
}

bool PersistentStorage::CloudWrite(const std::string& name, const void* data, size_t size)
{
    IStoreClient* store = StoreFor(name);
    return store && store->FileWrite(name, data, size);
}

bool PersistentStorage::CloudDelete(const std::string& name)
{
    IStoreClient* store = StoreFor(name);
    return store && store->FileDelete(name);
}

bool PersistentStorage::CloudTouch(const std::string& name)
{
    IStoreClient* store = StoreFor(name);
    return store && store->FileWrite(name, "", 0);
}

std::string PersistentStorage::CloudFolderOnDisk(const std::string& name) const
{
    IStoreClient* store = StoreFor(name);
    return store ? store->FileFolder(name) : std::string();
}

void PersistentStorage::CloudListFiles(const std::string& pattern,
                                       std::vector<FileListEntry>& out) const
{
    IStoreClient* store = Store();
    if (!store)
        return;
    const std::string folder = Filepath::GetDirectory(pattern);
    const std::string extension = Filepath::GetExtension(pattern);
    for (const std::string& name : store->ListFolder(folder, extension))
    {
        if (Filepath::GetDirectory(name) != folder || Filepath::GetExtension(name) != extension)
            continue;
        const std::string file = Filepath::GetFileName(name);
        // A listed name becomes part of later paths: it must stay inside its folder.
        if (!Filepath::IsContainedName(file) || file == ".")
        {
            Warning("Ignoring cloud file name %s", name.c_str());
            continue;
        }
        // Entries are added to what the caller's list already holds; "levels/a.vrk" gives the pair
        // "a" and "a.vrk".
        out.push_back({Filepath::StripExtension(file), file});
    }
}

void CreatePersistentStorage()
{
    // When creation fails, the file layer's cloud storage stays as it was.
    if (PersistentStorage::Create())
        Util::SetCloudStorage(PersistentStorage::GetInstance());
}

void DeletePersistentStorage()
{
    // No uninstalling is needed here, since the destructor does it.
    PersistentStorage::Destroy();
}
