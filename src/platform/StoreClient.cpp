// The store client singleton and the neutral store.
#include "platform/StoreClient.h"

#include "util/Filepath.h"

namespace
{
// The one owner of the run's client. It is returned by reference so that GetStoreClient and
// SetStoreClient work on the same pointer, and being a local static it is ready at the first call,
// whenever that comes.
std::unique_ptr<IStoreClient>& Current()
{
    static std::unique_ptr<IStoreClient> client;
    return client;
}

class NoStore final : public IStoreClient
{
public:
    bool IsAvailable() const override { return false; }
    void RunCallbacks() override
    {
        // The list is moved aside first: a callback that makes a new request appends to m_pending,
        // which would upset a loop over that same vector. The new request waits for the next
        // RunCallbacks.
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto& call : pending)
            call();
    }
    uint64_t GetUserId() const override { return 0; }
    std::string GetUserName() const override { return {}; }
    // The refusal is queued, not called here, so callers see the same later-frame timing as with a
    // real store.
    void RequestCurrentStats(std::function<void(bool)> done) override
    {
        if (done)
            m_pending.push_back([done] { done(false); });
    }
    bool GetStat(const std::string&, int32_t&) const override { return false; }
    std::vector<std::string> GetAchievementNames() const override { return {}; }
    bool SetStat(const std::string&, int32_t) override { return false; }
    bool GetAchievement(const std::string&, bool&) const override { return false; }
    bool SetAchievement(const std::string&) override { return false; }
    bool ClearAchievement(const std::string&) override { return false; }
    bool IndicateAchievementProgress(const std::string&, uint32_t, uint32_t) override
    {
        return false;
    }
    // The caller gets the failure twice: as the return value now and through the callback at the
    // next RunCallbacks.
    bool StoreStats(std::function<void(bool)> done) override
    {
        if (done)
            m_pending.push_back([done] { done(false); });
        return false;
    }
    bool FileWrite(const std::string&, const void*, size_t) override { return false; }
    bool FileRead(const std::string&, std::vector<uint8_t>&, uint64_t) const override
    {
        return false;
    }
    bool FileExists(const std::string&) const override { return false; }
    bool FileDelete(const std::string&) override { return false; }
    int64_t GetFileSize(const std::string&) const override { return 0; }
    std::vector<std::string> ListFiles() const override { return {}; }
    bool ActivateWebPage(const std::string&) override { return false; }

private:
    std::vector<std::function<void()>> m_pending;
};
} // namespace

// Filters the whole cloud listing and keeps its order. Both comparisons are exact, so the folder
// and extension must be spelled as Filepath returns them.
std::vector<std::string> IStoreClient::ListFolder(const std::string& folder,
                                                  const std::string& extension) const
{
    std::vector<std::string> names;
    for (const std::string& name : ListFiles())
        if (Filepath::GetDirectory(name) == folder && Filepath::GetExtension(name) == extension)
            names.push_back(name);
    return names;
}

// Never returns null: with no client set, or after one was reset to null, a neutral store is put
// in place. The pointer stays owned here.
IStoreClient* GetStoreClient()
{
    if (!Current())
        Current() = CreateNoStore();
    return Current().get();
}

// Destroys the previous client, so pointers obtained earlier from GetStoreClient must not be used
// afterwards.
void SetStoreClient(std::unique_ptr<IStoreClient> client)
{
    Current() = std::move(client);
}

std::unique_ptr<IStoreClient> CreateNoStore()
{
    return std::make_unique<NoStore>();
}
