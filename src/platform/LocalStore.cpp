// The local store: statistics and achievements of this user, and cloud files in a folder.
#include "platform/StoreClient.h"

#include "util/AtomicFile.h"
#include "util/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A cloud name is a relative path of plain characters that cannot leave the cloud folder.
bool IsSafeCloudName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.size() > 255)
        return false;
    for (unsigned char c : name)
    {
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '/' || c == ' '))
            return false;
    }
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

class LocalStore final : public IStoreClient
{
public:
    explicit LocalStore(const std::string& folder) : m_folder(folder), m_cloud(fs::path(folder) / "cloud")
    {
        std::error_code ec;
        fs::create_directories(m_cloud, ec);
        const char* user = std::getenv("USER");
        if (user == nullptr || user[0] == 0)
        {
            const passwd* pw = getpwuid(getuid());
            user = pw ? pw->pw_name : "player";
        }
        m_userName = user;
        // A stable id per local account, in the range a store uses for individual users.
        m_userId = 0x0110000100000000ull + static_cast<uint64_t>(getuid());
    }

    bool IsAvailable() const override { return true; }

    void RunCallbacks() override
    {
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto& call : pending)
            call();
    }

    uint64_t GetUserId() const override { return m_userId; }
    std::string GetUserName() const override { return m_userName; }

    void RequestCurrentStats(std::function<void(bool)> done) override
    {
        m_pending.push_back([this, done] {
            m_statsReceived = true;
            if (done)
                done(true);
        });
    }
    bool GetStat(const std::string& name, int32_t& value) const override
    {
        auto it = m_stats.find(name);
        if (it == m_stats.end())
            return false;
        value = it->second;
        return true;
    }
    bool SetStat(const std::string& name, int32_t value) override
    {
        m_stats[name] = value;
        return true;
    }
    bool GetAchievement(const std::string& id, bool& achieved) const override
    {
        achieved = m_achievements.count(id) != 0;
        return true;
    }
    bool SetAchievement(const std::string& id) override
    {
        m_achievements.insert(id);
        return true;
    }
    bool ClearAchievement(const std::string& id) override
    {
        m_achievements.erase(id);
        return true;
    }
    bool IndicateAchievementProgress(const std::string&, uint32_t, uint32_t) override
    {
        return true;
    }
    bool StoreStats(std::function<void(bool)> done) override
    {
        m_pending.push_back([done] {
            if (done)
                done(true);
        });
        return true;
    }

    bool FileWrite(const std::string& name, const void* data, size_t size) override
    {
        if (!IsSafeCloudName(name))
        {
            Warning("Store: refusing cloud file name '%s'", name.c_str());
            return false;
        }
        const fs::path path = m_cloud / name;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        return Util::WriteFileAtomically(path.string(), data, size);
    }
    bool FileRead(const std::string& name, std::vector<uint8_t>& data) const override
    {
        if (!IsSafeCloudName(name))
            return false;
        return Util::ReadWholeFile((m_cloud / name).string(), data);
    }
    bool FileExists(const std::string& name) const override
    {
        std::error_code ec;
        return IsSafeCloudName(name) && fs::is_regular_file(m_cloud / name, ec);
    }
    bool FileDelete(const std::string& name) override
    {
        std::error_code ec;
        return IsSafeCloudName(name) && fs::remove(m_cloud / name, ec);
    }
    int64_t GetFileSize(const std::string& name) const override
    {
        std::error_code ec;
        if (!IsSafeCloudName(name))
            return 0;
        auto size = fs::file_size(m_cloud / name, ec);
        return ec ? 0 : static_cast<int64_t>(size);
    }
    std::vector<std::string> ListFiles() const override
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(m_cloud, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        {
            if (it->is_regular_file(ec) && !Util::IsTemporaryFileName(it->path().filename().string()))
                names.push_back(fs::relative(it->path(), m_cloud, ec).generic_string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    bool ActivateWebPage(const std::string&) override { return false; }

private:
    fs::path m_folder;
    fs::path m_cloud;
    std::string m_userName;
    uint64_t m_userId = 0;
    bool m_statsReceived = false;
    std::map<std::string, int32_t> m_stats;
    std::set<std::string> m_achievements;
    std::vector<std::function<void()>> m_pending;
};
} // namespace

std::unique_ptr<IStoreClient> CreateLocalStore(const std::string& folder)
{
    return std::make_unique<LocalStore>(folder);
}
