// The World's use of the level manager in one place: the current hub, the last played hub and
// level, the profile saves and the guard that keeps an unreadable profile from being replaced.
#pragma once

#include "game/ProfileGuard.h"
#include "util/FileSystem.h"
#include "util/Filepath.h"

#include <memory>
#include <string>

class LevelManager;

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
    // when the guard refuses it.
    bool SaveProfile();
    ProfileGuard& GetProfileGuard();
    int GetSaveCount() const { return m_saves; }

private:
    std::unique_ptr<LevelManager> m_levels;
    int m_saves = 0;
};
