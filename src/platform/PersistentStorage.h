// Persistent storage: the save folder, and cloud files in the store's remote storage.
#pragma once

#include "util/CloudStorage.h"
#include "util/Filepath.h"
#include "util/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

class IStoreClient;
struct FileListEntry;

// The one instance exists from CreatePersistentStorage (before the module tables) to
// DeletePersistentStorage (after them); while it exists the file layer reaches cloud files
// through it. Cloud files live in the store's remote storage when a store is present and the
// setting DISABLECLOUD is not set; otherwise CLOUD paths are plain files under the save root.
class PersistentStorage : public Util::CloudStorage, public Singleton<PersistentStorage>
{
public:
    // Uses the save root of this user and the store client of the run. Creates the save
    // folders (failures are ignored; later writes report them).
    explicit PersistentStorage(int unused = 0);
    // A storage over a chosen folder and store (null: the store client of the run).
    PersistentStorage(std::string saveRoot, IStoreClient* store);
    ~PersistentStorage() override;

    // Answers whether DISABLECLOUD is set; asked on every call. Installed by the settings.
    using CloudDisabledQuery = bool (*)();
    static void SetCloudDisabledQuery(CloudDisabledQuery query);

    const std::string& GetSaveRoot() const override { return m_saveRoot; }
    bool IsCloudEnabled() const override;

    // By path or name: false / 0 while the cloud is off.
    bool Exists(const Filepath::Path& path) const;
    bool Exists(const std::string& name) const;
    uint64_t GetFileSize(const Filepath::Path& path) const;
    [[nodiscard]] bool Read(const Filepath::Path& path, void* buffer, size_t size) const;
    [[nodiscard]] bool Delete(const Filepath::Path& path);
    // Creates an empty cloud file; true when it exists afterwards.
    [[nodiscard]] bool Touch(const Filepath::Path& path);
    // By name, without the cloud test (callers have passed Path::IsCloud).
    uint64_t GetFileSize(const std::string& name) const;
    // True only when exactly `size` bytes were read.
    [[nodiscard]] bool Read(const std::string& name, void* buffer, size_t size) const;
    [[nodiscard]] bool Write(const std::string& name, const void* data, size_t size);
    // Deletes every cloud file, from the last one back to the first, logging each name and
    // then how many went.
    void DeleteAll();
    // The cloud files directly in the pattern's folder with its extension ("levels/*.vrk").
    void ListFiles(const Filepath::Path& pattern, std::vector<FileListEntry>& out) const;

    // Cloud storage as the file layer sees it.
    bool CloudExists(const std::string& name) const override;
    uint64_t CloudFileSize(const std::string& name) const override;
    [[nodiscard]] bool CloudRead(const std::string& name, std::vector<uint8_t>& data,
                                 uint64_t maxSize) const override;
    [[nodiscard]] bool CloudWrite(const std::string& name, const void* data, size_t size) override;
    [[nodiscard]] bool CloudDelete(const std::string& name) override;
    [[nodiscard]] bool CloudTouch(const std::string& name) override;
    void CloudListFiles(const std::string& pattern, std::vector<FileListEntry>& out) const override;
    std::string CloudFolderOnDisk(const std::string& name) const override;

private:
    IStoreClient* Store() const;
    // The store for one cloud name; null (with a warning) for a name that leaves its folder.
    IStoreClient* StoreFor(const std::string& name) const;

    std::string m_saveRoot;
    IStoreClient* m_store = nullptr;
};

// Creates the instance and installs it as the file layer's cloud storage.
void CreatePersistentStorage();
void DeletePersistentStorage();
