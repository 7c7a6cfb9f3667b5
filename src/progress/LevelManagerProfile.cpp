// Level manager: saving and loading the player profile.
#include "progress/LevelManager.h"
#include "progress/ProfileContainer.h"
#include "progress/ProfileGuard.h"
#include "script/LuaTable.h"
#include "script/WholeNumberKeys.h"
#include "util/CloudStorage.h"
#include "util/FileIO.h"
#include "util/HashString.h"
#include "util/InputLimits.h"
#include "util/Log.h"

#include <algorithm>
#include <filesystem>

namespace
{
const char* OrEmpty(const char* name)
{
    return name ? name : "";
}

// Characters of a folder's path a message shows: with the rest of the message it keeps to the
// message box, which wraps a path where it must.
constexpr size_t kShownPathLength = 64;

// The path cut in its middle to at most `length` characters, keeping its first folder and as
// many of its last ones as fit ("/home/.../Brev/Vrik2/store/cloud/profiles").
std::string ShortenPath(const std::string& path, size_t length)
{
    if (path.size() <= length)
        return path;
    const std::string gap = "...";
    const size_t second = path.find('/', 1);
    std::string head = second != std::string::npos && second + 1 <= length / 3
                           ? path.substr(0, second + 1)
                           : std::string();
    const size_t room = length - head.size() - gap.size();
    size_t tail = path.size() - room;
    const size_t slash = path.find('/', tail);
    if (slash != std::string::npos && slash + 1 < path.size())
        tail = slash;
    return head + gap + path.substr(tail);
}

// The folder the profile was to be written into, for the player: on disk, or, while the store
// keeps the cloud files, the store's own folder for them.
std::string ProfileFolder(const Filepath::Path& path)
{
    std::string folder;
    if (!path.IsCloud())
        folder = Filepath::GetDirectory(path.ToSystemPath());
    else if (const Util::CloudStorage* cloud = Util::GetCloudStorage())
        folder = cloud->CloudFolderOnDisk(path.GetPath());
    folder = std::filesystem::path(folder).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string DescribeProfileFolder(const Filepath::Path& path)
{
    const std::string folder = ProfileFolder(path);
    if (folder.empty())
        return "the store's cloud storage";
    return "the folder " + ShortenPath(folder, kShownPathLength);
}

} // namespace

Filepath::Path LevelManager::GetProfilePath() const
{
    return Filepath::Path(kProfileFolder).Append(m_profileFileName);
}

std::vector<int> LevelManager::ElementIndices(LuaTable& table)
{
    std::vector<int> indices = Script::WholeNumberKeys(table, 1, 1000000000, true);
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

void LevelManager::ForEachProfileElement(LuaTable& table, const std::function<bool(int)>& visit)
{
    const std::vector<int> indices = ElementIndices(table);
    for (size_t k = 0; k < indices.size(); ++k)
    {
        if (m_profileRead.elements >= kMaxProfileElements ||
            m_profileRead.refused >= kMaxRefusedProfileElements)
        {
            m_profileRead.passedOver += indices.size() - k;
            return;
        }
        ++m_profileRead.elements;
        if (!visit(indices[k]))
            return;
    }
}

bool LevelManager::SaveProfile()
{
    if (m_profileFileName.empty())
        return false;
    const Filepath::Path path = GetProfilePath();
    // Without its folder the path would name a file in the working folder.
    if (!path.IsCloud() && !Filepath::HasAlias(path.GetAlias()))
    {
        Warning("Failed to save profile: %s", m_profileFileName.c_str());
        return false;
    }
    if (!m_guard.MaySave())
        return false;
    Filepath::CreateParentDirectories(path);
    LuaTable table;
    if (!table.CreateFile(path, {}))
    {
        Warning("Failed to save profile: %s (folder %s)", m_profileFileName.c_str(),
                ProfileFolder(path).c_str());
        m_guard.NoteSaveFailed(DescribeProfileFolder(path) + " cannot be written.");
        return false;
    }
    table.NewTable("Profile");
    table.PushTable("Profile");
    const uint32_t version = kProfileVersion;
    table.SetUnsigned("Version", &version);
    table.SetString("last_played_level", m_lastPlayedLevel.filename.c_str());
    table.SetString("last_played_hub", m_lastPlayedHub.c_str());
    SaveUnlocks(table);
    SaveHubs(table);
    table.PopTable();

    // Never a profile the next start would refuse: the text must read back as data and fit
    // the container before anything is replaced.
    std::string text;
    std::string error;
    if (!table.WriteTable(text, "Profile") || text.size() > ProfileContainer::kMaxDataSize ||
        !LuaTable::ReadsAsData(text, path.ToString().c_str(), Script::DataLimits::GameWritten(),
                               &error))
    {
        Warning("Failed to save profile: %s: too large to read back (%zu bytes) %s",
                m_profileFileName.c_str(), text.size(), error.c_str());
        m_guard.NoteSaveFailed("the profile is too large.");
        return false;
    }
    // The text form replaces the old profile first (in one step), then the container replaces
    // the text (in one step): whenever the process stops, the file is a whole profile.
    std::vector<char> bytes;
    bool saved = table.SaveCompiledTable(bytes, path, "Profile") && !bytes.empty();
    if (saved)
    {
        ProfileContainer container;
        saved = container.Wrap(static_cast<uint32_t>(bytes.size()), bytes.data()) &&
                container.Write(path);
    }
    // Whatever was written is this copy's own from now on.
    m_guard.NoteWritten();
    if (!saved)
    {
        Warning("Failed to save profile: %s (folder %s)", m_profileFileName.c_str(),
                ProfileFolder(path).c_str());
        m_guard.NoteSaveFailed("the profile " + path.GetFileName() + " in " +
                               DescribeProfileFolder(path) + " could not be written.");
    }
    CheckAchievements();
    return saved;
}

void LevelManager::SaveHubs(LuaTable& table)
{
    table.NewTable("Hubs");
    table.PushTable("Hubs");
    // Positions count every hub and every level, written or not; readers place an element by
    // its "hub" and "level_index" alone.
    int i = 1;
    for (const std::string& name : m_hubOrder)
    {
        const Hub& hub = m_hubs.at(name);
        if (hub.unlocked)
        {
            table.NewTable(i);
            table.PushTable(i);
            table.SetString("hub", name.c_str());
            table.NewTable("Levels");
            table.PushTable("Levels");
            int j = 1;
            for (const HubLevel& level : hub.levels)
            {
                if (level.unlocked)
                {
                    table.NewTable(j);
                    table.PushTable(j);
                    const uint32_t index = static_cast<uint32_t>(j - 1);
                    table.SetUnsigned("level_index", &index);
                    table.SetBool("complete", level.complete);
                    table.NewTable("Collectibles");
                    table.PushTable("Collectibles");
                    int k = 1;
                    for (const CollectibleRecord& record : level.collectibles)
                    {
                        table.NewTable(k);
                        table.PushTable(k);
                        ++k;
                        table.SetBool("collected", record.collected);
                        table.SetString("blueprint", record.blueprint.c_str());
                        table.PopTable();
                    }
                    table.PopTable();
                    table.PopTable();
                }
                ++j;
            }
            table.PopTable();
            table.PopTable();
        }
        ++i;
    }
    table.PopTable();
}

bool LevelManager::LoadProfile(const char* displayName, const char* fileName)
{
    ResetProgress();
    m_profileName = OrEmpty(displayName);
    m_profileFileName = OrEmpty(fileName);
    const Filepath::Path path = GetProfilePath();
    const std::string name = path.ToString();

    // The compiled form is taken only from a whole container, and only when it does nothing
    // but build the table; anything else is read as text through the data mode.
    LuaTable table;
    bool loaded = false;
    ProfileContainer container;
    std::string reason;
    // A profile that is a link is not followed (it could name any file of the machine); it
    // counts as unreadable, so the guard moves the link aside before a save.
    if (Filepath::IsLink(path))
        Warning("Profile %s refused: it is a symbolic link", name.c_str());
    else if (container.Read(path, &reason))
    {
        if (!IsPlainTableChunk(container.GetData(), container.GetDataSize(), &reason))
            Warning("Profile %s refused: %s", name.c_str(), reason.c_str());
        else
        {
            Script::DataLimits limits = Script::DataLimits::GameWritten();
            limits.allowCompiled = true;
            loaded = table.LoadDataBuffer(reinterpret_cast<const char*>(container.GetData()),
                                          container.GetDataSize(), name.c_str(), limits);
        }
    }
    else if (Filepath::Exists(path))
        loaded = table.LoadDataFile(path, Script::DataLimits::GameWritten());
    // A file without the table "Profile" (an empty one, say) is a fresh game as well.
    if (!loaded || !table.PushTable("Profile"))
    {
        // A file that is there but gave no profile is kept until it has been copied aside.
        // No file at all is a new player's first start, nothing gone wrong.
        const bool present = Filepath::Exists(path);
        m_guard.SetStatus(
            present ? ProfileGuard::Status::Unreadable : ProfileGuard::Status::NotRead, path);
        if (present || Filepath::IsLink(path))
            Warning("Failed to load profile: %s!", m_profileFileName.c_str());
        else
            Printf("No profile %s yet: a new game begins\n", m_profileFileName.c_str());
        return false;
    }

    m_guard.SetStatus(ProfileGuard::Status::Read, path);
    m_profileRead = ProfileRead();
    LoadUnlocks(table);
    std::string level;
    table.GetString("last_played_level", &level);
    if (!IsPlainLevelFileName(level))
    {
        Warning("Profile: ignoring last played level '%s'", level.c_str());
        level.clear();
    }
    Filepath::MakeFileListEntry(Filepath::Path(), level, "", m_lastPlayedLevel);
    table.GetString("last_played_hub", &m_lastPlayedHub);
    LoadHubs(table);
    table.PopTable();
    if (m_profileRead.passedOver > 0)
        Warning("Profile %s: %zu more entries were not read (it had %zu refused entries; a "
                "profile is read up to %zu entries, or %zu refused ones)",
                name.c_str(), m_profileRead.passedOver, m_profileRead.refused, kMaxProfileElements,
                kMaxRefusedProfileElements);
    return true;
}

void LevelManager::LoadHubs(LuaTable& table)
{
    if (!table.PushTable("Hubs"))
        return;
    // Collectible records read so far, against the profile's cap.
    size_t records = 0;
    ForEachProfileElement(table,
                          [&](int i)
                          {
                              LoadHubElement(table, i, records);
                              return true;
                          });
    table.PopTable();
}

void LevelManager::LoadHubElement(LuaTable& table, int i, size_t& records)
{
    if (!table.PushTable(i))
        return;
    std::string name;
    table.GetString("hub", &name);
    Hub* hub = FindHub(name);
    if (!hub)
    {
        Warning("Trying to load hub %s. Does not exist!", name.c_str());
        RefuseProfileElement();
    }
    else
    {
        hub->unlocked = true;
        if (table.PushTable("Levels"))
        {
            ForEachProfileElement(table,
                                  [&](int j)
                                  {
                                      LoadLevelElement(table, j, name, *hub, records);
                                      return true;
                                  });
            table.PopTable();
        }
    }
    table.PopTable();
}

void LevelManager::LoadLevelElement(LuaTable& table, int j, const std::string& hubName, Hub& hub,
                                    size_t& records)
{
    if (!table.PushTable(j))
        return;
    uint32_t index = 0;
    if (!table.GetUnsigned("level_index", &index))
    {
        Warning("Trying to unlock a level without index in hub %s", hubName.c_str());
        RefuseProfileElement();
    }
    else if (index >= hub.levels.size())
    {
        Warning("Trying to unlock level %d in hub %s -- hub doesn't have that many levels!",
                static_cast<int>(index), hubName.c_str());
        RefuseProfileElement();
    }
    else
    {
        HubLevel& level = hub.levels[index];
        level.unlocked = true;
        table.GetBool("complete", &level.complete);
        // A level listed twice takes the later element's collectibles only.
        records -= std::min(records, level.collectibles.size());
        level.collectibles.clear();
        if (table.PushTable("Collectibles"))
        {
            ForEachProfileElement(
                table,
                [&](int k)
                {
                    if (level.collectibles.size() >= Limits::kMaxProfileRecordsPerLevel ||
                        records >= Limits::kMaxProfileRecords)
                    {
                        Warning("Profile: level %d of hub %s has too many collectible records; "
                                "the rest are ignored",
                                static_cast<int>(index), hubName.c_str());
                        return false;
                    }
                    if (table.PushTable(k))
                    {
                        CollectibleRecord record;
                        table.GetBool("collected", &record.collected);
                        table.GetString("blueprint", &record.blueprint);
                        record.blueprintHash = HashString(record.blueprint);
                        level.collectibles.push_back(std::move(record));
                        ++records;
                        table.PopTable();
                    }
                    return true;
                });
            table.PopTable();
        }
    }
    table.PopTable();
}
