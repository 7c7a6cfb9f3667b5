// The store client: user identity, statistics, achievements and cloud files.
// The game reaches the store only through this interface. Results of asynchronous calls come
// back through callbacks delivered by RunCallbacks, on the main thread, on a later frame.
#pragma once

#include "util/InputLimits.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IWorkshopStorage;

class IStoreClient
{
public:
    virtual ~IStoreClient() = default;

    // False when there is no store at all (the neutral client).
    virtual bool IsAvailable() const = 0;
    // Delivers every result queued before this call.
    virtual void RunCallbacks() = 0;

    // Identity; 0 and "" when there is no user.
    virtual uint64_t GetUserId() const = 0;
    virtual std::string GetUserName() const = 0;

    // Statistics and achievements. RequestCurrentStats answers through its callback.
    virtual void RequestCurrentStats(std::function<void(bool ok)> done) = 0;
    virtual bool GetStat(const std::string& name, int32_t& value) const = 0;
    // The achievements the store knows of this game, after the statistics arrived.
    virtual std::vector<std::string> GetAchievementNames() const = 0;
    virtual bool SetStat(const std::string& name, int32_t value) = 0;
    virtual bool GetAchievement(const std::string& id, bool& achieved) const = 0;
    virtual bool SetAchievement(const std::string& id) = 0;
    virtual bool ClearAchievement(const std::string& id) = 0;
    virtual bool IndicateAchievementProgress(const std::string& id, uint32_t progress,
                                             uint32_t maximum) = 0;
    // Writes statistics and achievements; answers through the callback on a later frame.
    virtual bool StoreStats(std::function<void(bool ok)> done = {}) = 0;

    // Remote storage ("cloud"): whole files by name ("profiles/profile.prf").
    [[nodiscard]] virtual bool FileWrite(const std::string& name, const void* data,
                                         size_t size) = 0;
    // Reads the whole file when it holds at most `maxSize` bytes; false when it is missing,
    // larger or unreadable.
    [[nodiscard]] virtual bool FileRead(const std::string& name, std::vector<uint8_t>& data,
                                        uint64_t maxSize = Limits::kMaxPlayerFileSize) const = 0;
    virtual bool FileExists(const std::string& name) const = 0;
    [[nodiscard]] virtual bool FileDelete(const std::string& name) = 0;
    virtual int64_t GetFileSize(const std::string& name) const = 0;
    // Every cloud file's name, in name order.
    virtual std::vector<std::string> ListFiles() const = 0;
    // The cloud files directly in `folder` ("custom levels/"; empty for the top) whose names end
    // in `extension` (".vrk"), in name order. The local store lists that folder alone, within a
    // listing's budget (util/FolderAccess.h): others can fill the cloud folder.
    virtual std::vector<std::string> ListFolder(const std::string& folder,
                                                const std::string& extension) const;
    // The folder of this machine where the cloud file of that name is kept, for messages;
    // empty when the store keeps it elsewhere.
    virtual std::string FileFolder(const std::string& /*name*/) const { return std::string(); }

    // The overlay's web page; false when the store cannot show it (the caller opens a browser).
    virtual bool ActivateWebPage(const std::string& url) = 0;

    // What the player should be told of a store file refused at start-up (the file and why),
    // once; empty when nothing was.
    virtual std::string TakeNotice() { return std::string(); }

    // The user-content workshop; null when the store has none.
    virtual IWorkshopStorage* GetWorkshop() { return nullptr; }
    // Moves the local store's shared workshop folder (a setting); false for other stores.
    virtual bool SetWorkshopFolder(const std::string& /*folder*/) { return false; }
};

// The store client of this run: the local store, or the neutral one when none could start.
IStoreClient* GetStoreClient();
void SetStoreClient(std::unique_ptr<IStoreClient> client);

// A store that answers every question neutrally: no user, no stats, no files.
std::unique_ptr<IStoreClient> CreateNoStore();
// The local store: a folder holding the user, statistics, achievements and cloud files, and a
// workshop folder (by default "workshop" inside it) that several stores may share.
std::unique_ptr<IStoreClient> CreateLocalStore(const std::string& folder,
                                               const std::string& workshopFolder = {});
