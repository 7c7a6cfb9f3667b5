// The Builder's progress hooks over the level manager: what a win asks of the player's profile
// (completion, collectibles, credits, the next level and hub) when the World holds the game.
#include "game/Builder.h"
#include "game/LevelManager.h"
#include "game/World.h"
#include "util/HashString.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The level manager names a level by its name and file; the Creator's level file gives both
// when it is the level asked about.
FileListEntry LevelKey(const std::string& level)
{
    // The file name of a current level is taken from the Creator, so a level whose file is not
    // simply its name plus ".vrk" still gets the right key.
    if (const Creator* creator = Creator::GetCurrent())
    {
        const Filepath::Path& file = creator->GetLevelFile();
        if (file.GetAlias() == level)
            return {file.GetAlias(), file.GetPath()};
    }
    // With no current Creator, or one that holds another level, the file is derived from the name:
    // "bridge" gives {"bridge", "bridge.vrk"}.
    return {level, level + ".vrk"};
}
} // namespace

// A single hook that is set makes the whole set count as installed, which is what
// InstallWorldProgress relies on.
bool Builder::Progress::IsEmpty() const
{
    return !isNextLevelUnlocked && !isHubComplete && !findNextLevel && !nextHub && !enterHub &&
           !completeLevel && !markComplete && !saveProfile && !unlockAchievements;
}

// The lambdas capture a bare pointer, so the level manager has to outlive the hooks.
// unlockAchievements is left unset.
Builder::Progress Builder::MakeLevelManagerProgress(LevelManager& levels)
{
    LevelManager* manager = &levels;
    Progress progress;
    progress.isNextLevelUnlocked = [manager](const std::string& level)
    { return manager->IsNextLevelUnlocked(LevelKey(level), manager->GetCurrentHub()); };
    progress.isHubComplete = [manager](const std::string& hub)
    { return manager->IsHubComplete(hub.c_str()); };
    progress.findNextLevel =
        [manager](const std::string& level, Filepath::Path* next, std::string* hub)
    {
        const HubLevel* found = manager->FindNextLevel(LevelKey(level));
        // On failure neither output is written; on success each is filled only if the caller
        // passed a pointer for it.
        if (!found)
            return false;
        if (next)
            *next = Filepath::Path(found->key.name, found->key.filename);
        if (hub)
        {
            // A level that belongs to no hub is still a success, with an empty hub name.
            const char* owner = manager->FindHubOfLevel(found->key);
            *hub = owner ? owner : "";
        }
        return true;
    };
    progress.nextHub = [manager]
    {
        const char* next = manager->GetNextHub(manager->GetCurrentHub());
        // Where there is no next hub the current one is returned, so the caller gets a name and
        // not a null.
        return std::string(next ? next : manager->GetCurrentHub());
    };
    progress.enterHub = [manager](const std::string& hub) { manager->SetCurrentHub(hub.c_str()); };
    progress.completeLevel = [manager](const std::string& level, int, int64_t seconds)
    {
        // Without a current Creator the list stays empty and the level is completed all the same.
        std::vector<CollectibleRecord> collectibles;
        if (Creator* creator = Creator::GetCurrent())
            for (const auto& item : creator->GetCollectibles().GetItems())
            {
                CollectibleRecord record;
                record.collected = item.collected;
                record.blueprint = item.name;
                record.blueprintHash = HashString(item.name.c_str());
                collectibles.push_back(record);
            }
        // The hook returns the credits this win added, so they are read on both sides of
        // CompleteLevel: 3 before and 5 after gives 2.
        const int before = manager->GetUnlockCredits();
        // The cap comes before the narrowing cast, so 3000000000 seconds becomes 2147483647 and
        // does not wrap.
        const int clamped = static_cast<int>(std::min<int64_t>(seconds, INT32_MAX));
        manager->CompleteLevel(LevelKey(level), collectibles, clamped);
        return manager->GetUnlockCredits() - before;
    };
    progress.markComplete = [manager](const std::string& level)
    { manager->MarkCurrentLevelComplete(LevelKey(level)); };
    progress.saveProfile = [manager] { manager->SaveProfile(); };
    return progress;
}

void Builder::InstallWorldProgress()
{
    World* world = World::GetInstance();
    // Hooks that are already in place are kept, and m_installedProgress is then left as it was.
    if (!world || !Progress::Get().IsEmpty())
        return;
    Progress::Get() = MakeLevelManagerProgress(world->GetProgress().GetLevelManager());
    m_installedProgress = true;
}
