// The local store: statistics and achievements of this user, and cloud files in a folder.
#include "platform/LocalWorkshop.h"
#include "platform/LoginName.h"
#include "platform/StoreCallQueue.h"
#include "platform/StoreClient.h"
#include "script/LuaTable.h"
#include "util/AtomicFile.h"
#include "util/BoundedRead.h"
#include "util/Filepath.h"
#include "util/FolderAccess.h"
#include "util/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sys/stat.h>

namespace fs = std::filesystem;

// A cloud name is a relative path of plain characters that cannot leave the cloud folder.
bool IsSafeLocalStoreName(const std::string& name)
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

namespace
{
bool IsSafeCloudName(const std::string& name)
{
    return IsSafeLocalStoreName(name);
}

// Files of the store folder: user.lua (this store's user), stats.lua (statistics and
// achievements), subscriptions.lua (workshop subscriptions), cloud/ (cloud files).
class LocalStore final : public IStoreClient
{
public:
    LocalStore(const std::string& folder, const std::string& workshopFolder)
        : m_folder(folder), m_cloud(fs::path(folder) / "cloud")
    {
        std::error_code ec;
        fs::create_directories(m_cloud, ec);
        LoadUser();
        LoadStats();
        m_workshop = std::make_unique<LocalWorkshop>(
            m_calls, m_cloud.string(), m_folder.string(),
            workshopFolder.empty() ? (m_folder / "workshop").string() : workshopFolder, m_userId);
        m_workshop->SetAuthorSource([this] { return AuthorName(); });
    }

    bool IsAvailable() const override { return true; }
    void RunCallbacks() override { m_calls.Run(); }

    uint64_t GetUserId() const override { return m_userId; }
    std::string GetUserName() const override { return m_userName; }

    void RequestCurrentStats(std::function<void(bool)> done) override
    {
        m_calls.Post(
            [done]
            {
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
        if (!IsStatName(name))
            return false;
        m_stats[name] = value;
        return true;
    }
    std::vector<std::string> GetAchievementNames() const override
    {
        std::vector<std::string> names;
        for (const auto& [name, state] : m_achievements)
            names.push_back(name);
        return names;
    }
    bool GetAchievement(const std::string& id, bool& achieved) const override
    {
        auto it = m_achievements.find(id);
        achieved = it != m_achievements.end() && it->second.achieved;
        return true;
    }
    bool SetAchievement(const std::string& id) override
    {
        if (!IsStatName(id))
            return false;
        m_achievements[id].achieved = true;
        return true;
    }
    bool ClearAchievement(const std::string& id) override
    {
        m_achievements.erase(id);
        return true;
    }
    bool IndicateAchievementProgress(const std::string& id, uint32_t progress,
                                     uint32_t maximum) override
    {
        if (!IsStatName(id) || progress >= maximum)
            return false;
        Achievement& a = m_achievements[id];
        a.progress = progress;
        a.maximum = maximum;
        return true;
    }
    bool StoreStats(std::function<void(bool)> done) override
    {
        m_calls.Post(
            [this, done]
            {
                const bool ok = SaveStats();
                if (done)
                    done(ok);
            });
        return true;
    }

    IWorkshopStorage* GetWorkshop() override { return m_workshop.get(); }
    bool SetWorkshopFolder(const std::string& folder) override
    {
        if (folder.empty())
            return false;
        m_workshop->SetFolder(folder);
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
        // In the save root the writer makes the folders on the way, inside it.
        std::error_code ec;
        if (!Util::IsInSaveRoot(path.string()))
            fs::create_directories(path.parent_path(), ec);
        return Util::WriteFileAtomically(path.string(), data, size);
    }
    bool FileRead(const std::string& name, std::vector<uint8_t>& data,
                  uint64_t maxSize) const override
    {
        if (!IsSafeCloudName(name))
            return false;
        // The cloud folder is the player's, but others can write it too: a link out of it is
        // not followed (it could show any file of the machine), nor is anything but a file.
        const Util::ReadRefusal refusal =
            Util::ReadFileInFolder(m_cloud.string(), name, data, maxSize);
        if (refusal != Util::ReadRefusal::None && refusal != Util::ReadRefusal::Missing)
            Warning("Store: not reading cloud file %s: %s", name.c_str(),
                    Util::DescribeRefusal(refusal));
        return refusal == Util::ReadRefusal::None;
    }
    // Anything under the name but a folder exists: a link or a pipe there is refused when it is
    // read (and told), not taken for a missing file.
    bool FileExists(const std::string& name) const override
    {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(m_cloud / name, ec);
        return IsSafeCloudName(name) && !ec && fs::exists(status) && !fs::is_directory(status);
    }
    bool FileDelete(const std::string& name) override
    {
        // Inside the cloud's folder: a link is removed, never what it points to.
        std::string leaf;
        Util::FileDescriptor folder(
            IsSafeCloudName(name) ? Util::OpenParentFolder((m_cloud / name).string(), false, &leaf)
                                  : -1);
        return folder.IsOpen() && Util::RemoveFileAt(folder.Get(), leaf);
    }
    int64_t GetFileSize(const std::string& name) const override
    {
        Util::FileStamp stamp;
        if (!IsSafeCloudName(name) ||
            Util::StampFileInFolder(m_cloud.string(), name, &stamp) != Util::ReadRefusal::None)
            return 0;
        return static_cast<int64_t>(std::min<uint64_t>(stamp.size, INT64_MAX));
    }
    std::string FileFolder(const std::string& name) const override
    {
        return IsSafeCloudName(name) ? (m_cloud / name).parent_path().string() : std::string();
    }
    // Every file of the cloud folder, within one listing's budget for the whole walk: only
    // WIPECLOUD's deletion asks for all of them.
    std::vector<std::string> ListFiles() const override
    {
        std::vector<std::string> names;
        const Util::ListingBudget budget;
        std::vector<std::string> folders{""};
        size_t entries = 0;
        std::string stopped;
        while (!folders.empty() && stopped.empty())
        {
            const std::string folder = folders.back();
            folders.pop_back();
            Util::FileDescriptor dir(Util::OpenDiskFolder(
                folder.empty() ? m_cloud.string() : (m_cloud / folder).string(), false));
            if (!dir.IsOpen())
                continue;
            Util::ListingBudget left = budget;
            left.maxEntries = budget.maxEntries - std::min(entries, budget.maxEntries);
            left.maxKept = left.maxEntries;
            const Util::FolderListing listing = Util::ListFolderAt(dir.Get(), left);
            entries += listing.names.size();
            stopped = listing.stopped;
            for (const std::string& name : listing.names)
            {
                const std::string path = folder.empty() ? name : folder + "/" + name;
                struct stat st;
                if (::fstatat(dir.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                if (S_ISDIR(st.st_mode))
                    folders.push_back(path);
                else if (S_ISREG(st.st_mode) && !Util::IsTemporaryFileName(name))
                    names.push_back(path);
            }
        }
        if (!stopped.empty())
            Warning("Store: the listing of the cloud folder stopped (%s)", stopped.c_str());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> ListFolder(const std::string& folder,
                                        const std::string& extension) const override
    {
        std::string inside = folder;
        while (!inside.empty() && inside.back() == '/')
            inside.pop_back();
        if (!inside.empty() && !IsSafeCloudName(inside))
            return {};
        Util::ReadRefusal refusal = Util::ReadRefusal::None;
        Util::FileDescriptor dir(Util::OpenDiskFolder(
            inside.empty() ? m_cloud.string() : (m_cloud / inside).string(), false, &refusal));
        if (!dir.IsOpen())
        {
            if (refusal != Util::ReadRefusal::Missing)
                Warning("Store: not listing cloud folder %s: %s", folder.c_str(),
                        Util::DescribeRefusal(refusal));
            return {};
        }
        auto keep = [](const char* name, unsigned char type, void* context)
        {
            return type != DT_DIR &&
                   Filepath::GetExtension(name) == *static_cast<const std::string*>(context) &&
                   !Util::IsTemporaryFileName(name);
        };
        std::string wanted = extension;
        const Util::FolderListing listing =
            Util::ListFolderAt(dir.Get(), Util::ListingBudget(), keep, &wanted);
        if (!listing.complete)
            Warning("Store: the listing of cloud folder %s stopped (%s); the files after are not "
                    "listed",
                    folder.c_str(), listing.stopped.c_str());
        std::vector<std::string> names;
        for (const std::string& name : listing.names)
            if (IsSafeCloudName(name))
                names.push_back(inside.empty() ? name : inside + "/" + name);
        std::sort(names.begin(), names.end());
        return names;
    }
    bool ActivateWebPage(const std::string&) override { return false; }
    std::string TakeNotice() override
    {
        std::string notice;
        notice.swap(m_notice);
        return notice;
    }

private:
    struct Achievement
    {
        bool achieved = false;
        uint32_t progress = 0;
        uint32_t maximum = 0;
    };

    // Statistic and achievement names are identifiers: they become keys of stats.lua.
    static bool IsStatName(const std::string& name)
    {
        if (name.empty() || name.size() > 127)
            return false;
        return std::all_of(name.begin(), name.end(),
                           [](unsigned char c)
                           { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
    }

    std::string UserFile() const { return (m_folder / "user.lua").string(); }

    // Each store folder has its own user, made on first use, so two save roots on one
    // machine are two players. The user is a random id; a name only once the player has one
    // (see AuthorName).
    void LoadUser()
    {
        const std::string path = UserFile();
        LuaTable table;
        std::vector<uint8_t> bytes;
        std::string id;
        if (Util::ReadFileInFolder(m_folder.string(), "user.lua", bytes, kMaxUserFileSize) ==
                Util::ReadRefusal::None &&
            table.LoadDataBuffer(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                 path.c_str()) &&
            table.PushTable("User"))
        {
            table.GetRawString("name", &m_userName);
            CleanName(m_userName);
            if (table.GetRawString("id", &id))
                m_userId = std::strtoull(id.c_str(), nullptr, 10);
        }
        if (m_userId != 0)
            return;
        // An id in the range a store uses for individual users.
        std::random_device random;
        const uint32_t low = random() | 1u;
        m_userId = 0x0110000100000000ull + low;
        SaveUser();
    }

    // The name is printed in logs and on screen: no line breaks or other controls.
    static void CleanName(std::string& name)
    {
        for (char& c : name)
            if (static_cast<unsigned char>(c) < ' ' || c == '\x7f')
                c = ' ';
    }

    void SaveUser() const
    {
        const std::string path = UserFile();
        LuaTable out;
        out.CreateState({});
        out.NewTable("User");
        out.PushTable("User");
        out.SetString("id", std::to_string(m_userId).c_str());
        if (!m_userName.empty())
            out.SetString("name", m_userName.c_str());
        out.PopTable();
        std::string text;
        if (!out.WriteTable(text, "User") ||
            !Util::WriteFileAtomically(path, text.data(), text.size()))
            Warning("Store: could not write %s", path.c_str());
    }

    // The author name of the levels this user publishes: user.lua's name, else, the first time
    // the player publishes, the login name, which user.lua keeps from then on (the player may
    // change it there). Nothing else reads the login: a start, play and browsing read no name.
    std::string AuthorName()
    {
        if (m_userName.empty())
        {
            m_userName = GetLoginName();
            CleanName(m_userName);
            if (m_userName.empty())
                m_userName = "player";
            // The log names the file, not the name.
            Printf("Store: the author name of your published levels is your login name from now "
                   "on; %s keeps it and may change it\n",
                   UserFile().c_str());
            SaveUser();
        }
        return m_userName;
    }

    // Statistics the game keeps are a few dozen short lines; a file past this is no statistics
    // file of the game's.
    static constexpr uint64_t kMaxStatsFileSize = 4u << 20;
    static constexpr uint64_t kMaxUserFileSize = 4095;

    void LoadStats()
    {
        const std::string path = (m_folder / "stats.lua").string();
        std::vector<uint8_t> bytes;
        const Util::ReadRefusal refusal =
            Util::ReadFileInFolder(m_folder.string(), "stats.lua", bytes, kMaxStatsFileSize);
        if (refusal == Util::ReadRefusal::Missing)
            return;
        LuaTable table;
        if (refusal != Util::ReadRefusal::None)
            RefuseStats(Util::DescribeRefusal(refusal));
        else if (!table.LoadDataBuffer(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                       path.c_str()) ||
                 !table.PushTable("Stats"))
            RefuseStats(table.GetLastError().empty() ? "it holds no table Stats"
                                                     : table.GetLastError());
        else
            ReadStats(table);
    }

    // A refused statistics file is moved aside before the next save replaces it, and the player
    // is told once.
    void RefuseStats(const std::string& reason)
    {
        Warning("Store: statistics file stats.lua refused: %s", reason.c_str());
        // Inside the store's folder (in the save root, reached without a link out of it), and
        // never over a file already there.
        Util::FileDescriptor folder(Util::OpenDiskFolder(m_folder.string(), false));
        std::string kept;
        for (int i = 0; i < 10 && kept.empty() && folder.IsOpen(); ++i)
        {
            const std::string to = "stats.lua.refused" + (i ? std::to_string(i) : "");
            if (Util::RenameNoReplaceAt(folder.Get(), "stats.lua", folder.Get(), to))
                kept = to;
        }
        if (kept.empty())
            Warning("Store: stats.lua could not be kept aside");
        else
            Warning("Store: stats.lua kept as %s", kept.c_str());
        m_notice = "stats.lua: " + reason + (kept.empty() ? "" : " (kept as " + kept + ")");
    }

    void ReadStats(LuaTable& table)
    {
        m_stats.clear();
        m_achievements.clear();
        for (int i = 1; table.PushTable(i); ++i)
        {
            std::string name, kind;
            table.GetRawString("name", &name);
            table.GetRawString("kind", &kind);
            int value = 0;
            if (IsStatName(name) && kind == "stat" && table.GetInt("value", &value))
                m_stats[name] = value;
            else if (IsStatName(name) && kind == "achievement")
            {
                Achievement& a = m_achievements[name];
                table.GetBool("achieved", &a.achieved);
                table.GetUnsigned("progress", &a.progress);
                table.GetUnsigned("max", &a.maximum);
            }
            table.PopTable();
        }
    }

    bool SaveStats() const
    {
        LuaTable table;
        table.CreateState({});
        table.NewTable("Stats");
        table.PushTable("Stats");
        int i = 1;
        for (const auto& [name, value] : m_stats)
        {
            table.NewTable(i);
            table.PushTable(i++);
            table.SetString("kind", "stat");
            table.SetString("name", name.c_str());
            table.SetInt("value", &value);
            table.PopTable();
        }
        for (const auto& [name, a] : m_achievements)
        {
            table.NewTable(i);
            table.PushTable(i++);
            table.SetString("kind", "achievement");
            table.SetString("name", name.c_str());
            table.SetBool("achieved", a.achieved);
            table.SetUnsigned("progress", &a.progress);
            table.SetUnsigned("max", &a.maximum);
            table.PopTable();
        }
        table.PopTable();
        std::string text;
        const std::string path = (m_folder / "stats.lua").string();
        return table.WriteTable(text, "Stats") &&
               Util::WriteFileAtomically(path, text.data(), text.size());
    }

    fs::path m_folder;
    fs::path m_cloud;
    std::string m_userName;
    uint64_t m_userId = 0;
    std::map<std::string, int32_t> m_stats;
    std::map<std::string, Achievement> m_achievements;
    std::string m_notice; // what the player is told of a refused store file; empty when none
    StoreCallQueue m_calls;
    std::unique_ptr<LocalWorkshop> m_workshop;
};
} // namespace

std::unique_ptr<IStoreClient> CreateLocalStore(const std::string& folder,
                                               const std::string& workshopFolder)
{
    return std::make_unique<LocalStore>(folder, workshopFolder);
}
