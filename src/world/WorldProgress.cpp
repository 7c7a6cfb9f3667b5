// The World's use of the level manager in one place.
#include "world/WorldProgress.h"

#include "creator/CreatorProgress.h"
#include "progress/LevelManager.h"
#include "progress/MenuProgress.h"
#include "progress/VrikGameService.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <cstdint>

// Connects the level manager, which it owns, to the menus and the Creator. While a WorldProgress
// lives, its manager is installed as the menu progress, and the one installed before is put back
// at the end. The Creator reaches the same manager through the nested adapter, which knows levels
// by name alone: most level calls first turn the name into a full key by searching the current
// hub, so their answers depend on which hub is current. Completions and saves go back through the
// outer class, where credits are counted and the profile guard is asked.
class WorldProgress::ForCreator : public CreatorProgress
{
public:
    explicit ForCreator(WorldProgress& progress)
        : m_progress(progress), m_levels(*progress.m_levels)
    {
    }

    bool IsItemUnlocked(const std::string& blueprint) override
    {
        return m_levels.IsItemUnlocked(static_cast<uint32_t>(HashString(blueprint.c_str())));
    }
    bool IsNextLevelUnlocked(const std::string& name) override
    {
        FileListEntry key;
        // The key is filled only when the name is found, so the lookup must stay on the left of
        // the &&.
        return m_progress.FindCurrentHubLevel(name, &key) &&
               m_levels.IsNextLevelUnlocked(key, nullptr);
    }
    bool IsHubComplete(const std::string& hub) override
    {
        return m_levels.IsHubComplete(hub.c_str());
    }
    bool FindNextLevel(const std::string& name, Filepath::Path* next, std::string* hub) override
    {
        FileListEntry key;
        if (!m_progress.FindCurrentHubLevel(name, &key))
            return false;
        const HubLevel* level = m_levels.FindNextLevel(key);
        if (!level)
            return false;
        *next = Filepath::Path(level->key.name, level->key.filename);
        // The next level may belong to another hub than the current one, so its owner is looked
        // up; the current hub's name stands in when no hub lists it.
        const char* owner = m_levels.FindHubOfLevel(level->key);
        *hub = owner ? owner : m_levels.GetCurrentHubName();
        return true;
    }
    std::string NextHub(const std::string&) override
    {
        return std::string(m_levels.GetNextHub(nullptr));
    }
    void EnterHub(const std::string& hub) override { m_levels.SetCurrentHub(hub.c_str()); }
    int CompleteLevel(const std::string& name, int, int64_t seconds) override
    {
        std::vector<CollectibleRecord> records;
        if (m_progress.m_collectibles)
            records = m_progress.m_collectibles();
        // Clamped before narrowing to int: 3000000000 seconds becomes 2147483647 instead of
        // wrapping to another value.
        const int clamped = seconds > INT32_MAX ? INT32_MAX : static_cast<int>(seconds);
        return m_progress.CompleteLevel(name, records, clamped);
    }
    void MarkComplete(const std::string& name) override
    {
        FileListEntry key;
        if (m_progress.FindCurrentHubLevel(name, &key))
            m_levels.MarkCurrentLevelComplete(key);
    }
    // A failure is told by the profile guard.
    void SaveProfile() override { (void)m_progress.SaveProfile(); }
    void UnlockAchievements(const std::vector<std::string>& names) override
    {
        VrikGameService* service = VrikGameService::GetInstance();
        if (!service)
            return;
        std::vector<VrikGameService::Report> reports;
        for (const std::string& name : names)
            reports.push_back({name.c_str(), 1, 1});
        service->UnlockAchievements(reports);
    }

private:
    WorldProgress& m_progress;
    LevelManager& m_levels;
};

// The adapter's constructor dereferences m_levels, so the manager must be initialised before
// m_creatorProgress; members are built in the order the class declares them, not the order written
// here.
WorldProgress::WorldProgress()
    : m_levels(std::make_unique<LevelManager>()), m_savedMenu(GetInstalledMenuProgress()),
      m_creatorProgress(std::make_unique<ForCreator>(*this))
{
    SetMenuProgress(m_levels.get());
}

WorldProgress::~WorldProgress()
{
    // Restores the earlier menu progress only if ours is still installed, so one set later by
    // someone else is left in place.
    if (GetInstalledMenuProgress() == m_levels.get())
        SetMenuProgress(m_savedMenu);
}

CreatorProgress& WorldProgress::GetCreatorProgress()
{
    return *m_creatorProgress;
}

const std::string& WorldProgress::GetCurrentHub() const
{
    return m_levels->GetCurrentHubName();
}

void WorldProgress::SetCurrentHub(const char* name)
{
    m_levels->SetCurrentHub(name);
}

const std::string& WorldProgress::GetLastPlayedHub() const
{
    return m_levels->GetLastPlayedHub();
}

const FileListEntry& WorldProgress::GetLastPlayedLevel() const
{
    return m_levels->GetLastPlayedLevel();
}

void WorldProgress::OnStoryLevelStarted(const Filepath::Path& level)
{
    m_levels->SetLastPlayed({level.GetAlias(), level.GetPath()}, m_levels->GetCurrentHub());
}

ProfileGuard& WorldProgress::GetProfileGuard()
{
    return m_levels->GetProfileGuard();
}

bool WorldProgress::SaveProfile()
{
    if (!GetProfileGuard().MaySave())
        return false;
    // Counts the saves the guard let through, including those that then fail.
    ++m_saves;
    return m_levels->SaveProfile();
}

bool WorldProgress::FindCurrentHubLevel(const std::string& name, FileListEntry* key)
{
    if (!m_levels->HasHub(m_levels->GetCurrentHub()))
        return false;
    // The first level with this name wins and its file name is not compared; without a match the
    // key is left untouched.
    for (const HubLevel& level : m_levels->GetHub(m_levels->GetCurrentHub()).levels)
        if (level.key.name == name)
        {
            *key = level.key;
            return true;
        }
    return false;
}

int WorldProgress::CompleteLevel(const std::string& name,
                                 const std::vector<CollectibleRecord>& collectibles, int seconds)
{
    FileListEntry key;
    if (!FindCurrentHubLevel(name, &key))
    {
        Warning("Invalid level [%s] in hub [%s]!", name.c_str(), m_levels->GetCurrentHub());
        return 0;
    }
    // The result is the credits this completion added: 3 before and 5 after gives 2. An unknown
    // level also gives 0.
    const int before = m_levels->GetUnlockCredits();
    m_levels->CompleteLevel(key, collectibles, seconds);
    return m_levels->GetUnlockCredits() - before;
}
