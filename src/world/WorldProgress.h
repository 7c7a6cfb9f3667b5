// The World's use of the level manager in one place: the current hub, the last played hub and
// level, the profile saves and the guard that keeps an unreadable profile from being replaced.
// While it lives, its level manager is what the screens read (SetMenuProgress), put back as it
// was when it goes; the World's Creators are given it as their progress (GetCreatorProgress).
#pragma once

#include "progress/ProfileGuard.h"
#include "util/FileSystem.h"
#include "util/Filepath.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CreatorProgress;
class IMenuProgress;
class LevelManager;
struct CollectibleRecord;

// The level manager's state as the World uses it: the World's one LevelManager, made with it.
class WorldProgress
{
public:
    WorldProgress();
    ~WorldProgress();
    WorldProgress(const WorldProgress&) = delete;
    WorldProgress& operator=(const WorldProgress&) = delete;

    LevelManager& GetLevelManager() { return *m_levels; }

    // The hub the player is in; null sets "".
    const std::string& GetCurrentHub() const;
    void SetCurrentHub(const char* name);
    const std::string& GetLastPlayedHub() const;
    // Name and file name of the level last started from a story hub.
    const FileListEntry& GetLastPlayedLevel() const;
    // A level of a story hub starts: the current hub and the level (alias = level name, path =
    // file name) become the last played ones.
    void OnStoryLevelStarted(const Filepath::Path& level);

    // The profile save (the main-menu transition and the level manager's own callers); false
    // when the guard refuses it or the save fails, which the guard tells the player.
    [[nodiscard]] bool SaveProfile();
    ProfileGuard& GetProfileGuard();
    int GetSaveCount() const { return m_saves; }

    // The level of the current hub whose name is `name`; false when the hub has none.
    bool FindCurrentHubLevel(const std::string& name, FileListEntry* key);
    // Records a won level of the current hub with the collectibles the level held; the credits
    // the win earned.
    int CompleteLevel(const std::string& name, const std::vector<CollectibleRecord>& collectibles,
                      int seconds);
    // Where the win reads the level's collectibles: the World points it at its running
    // Creator's (a test may set its own); without a source a win records none.
    using CollectiblesSource = std::function<std::vector<CollectibleRecord>()>;
    void SetCollectiblesSource(CollectiblesSource source) { m_collectibles = std::move(source); }

    // What the Creators ask of this progress: item unlocks, a story win's record and what
    // follows it (in the current hub), the profile save and the win's achievements.
    CreatorProgress& GetCreatorProgress();

private:
    class ForCreator;

    std::unique_ptr<LevelManager> m_levels;
    int m_saves = 0;
    IMenuProgress* m_savedMenu = nullptr; // what the screens read before
    CollectiblesSource m_collectibles;
    std::unique_ptr<ForCreator> m_creatorProgress;
};
