// The World's use of the level manager in one place.
#include "world/WorldProgress.h"

#include "creator/Builder.h"
#include "progress/LevelManager.h"
#include "progress/MenuProgress.h"
#include "progress/VrikGameService.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <cstdint>

struct WorldProgress::Saved
{
    IMenuProgress* menu = nullptr;
    Builder::Progress win;
};

WorldProgress::WorldProgress()
    : m_levels(std::make_unique<LevelManager>()), m_saved(std::make_unique<Saved>())
{
    m_saved->menu = GetInstalledMenuProgress();
    m_saved->win = Builder::Progress::Get();
    SetMenuProgress(m_levels.get());
    InstallWinProgress();
}

WorldProgress::~WorldProgress()
{
    if (GetInstalledMenuProgress() == m_levels.get())
        SetMenuProgress(m_saved->menu);
    Builder::Progress::Get() = m_saved->win;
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
    ++m_saves;
    m_levels->SaveProfile();
    return true;
}

bool WorldProgress::FindCurrentHubLevel(const std::string& name, FileListEntry* key)
{
    if (!m_levels->HasHub(m_levels->GetCurrentHub()))
        return false;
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
    const int before = m_levels->GetUnlockCredits();
    m_levels->CompleteLevel(key, collectibles, seconds);
    return m_levels->GetUnlockCredits() - before;
}

void WorldProgress::InstallWinProgress()
{
    Builder::Progress progress;
    progress.isNextLevelUnlocked = [this](const std::string& name)
    {
        FileListEntry key;
        return FindCurrentHubLevel(name, &key) && m_levels->IsNextLevelUnlocked(key, nullptr);
    };
    progress.isHubComplete = [this](const std::string& hub)
    { return m_levels->IsHubComplete(hub.c_str()); };
    progress.findNextLevel = [this](const std::string& name, Filepath::Path* next, std::string* hub)
    {
        FileListEntry key;
        if (!FindCurrentHubLevel(name, &key))
            return false;
        const HubLevel* level = m_levels->FindNextLevel(key);
        if (!level)
            return false;
        *next = Filepath::Path(level->key.name, level->key.filename);
        const char* owner = m_levels->FindHubOfLevel(level->key);
        *hub = owner ? owner : m_levels->GetCurrentHubName();
        return true;
    };
    progress.nextHub = [this] { return std::string(m_levels->GetNextHub(nullptr)); };
    progress.enterHub = [this](const std::string& hub) { m_levels->SetCurrentHub(hub.c_str()); };
    progress.completeLevel = [this](const std::string& name, int, int64_t seconds)
    {
        std::vector<CollectibleRecord> records;
        if (m_collectibles)
            records = m_collectibles();
        const int clamped = seconds > INT32_MAX ? INT32_MAX : static_cast<int>(seconds);
        return CompleteLevel(name, records, clamped);
    };
    progress.markComplete = [this](const std::string& name)
    {
        FileListEntry key;
        if (FindCurrentHubLevel(name, &key))
            m_levels->MarkCurrentLevelComplete(key);
    };
    progress.saveProfile = [this] { SaveProfile(); };
    progress.unlockAchievements = [](const std::vector<std::string>& names)
    {
        VrikGameService* service = VrikGameService::GetInstance();
        if (!service)
            return;
        std::vector<VrikGameService::Report> reports;
        for (const std::string& name : names)
            reports.push_back({name.c_str(), 1, 1});
        service->UnlockAchievements(reports);
    };
    progress.isItemUnlocked = [this](const std::string& blueprint)
    { return m_levels->IsItemUnlocked(static_cast<uint32_t>(HashString(blueprint.c_str()))); };
    Builder::Progress::Get() = std::move(progress);
}
