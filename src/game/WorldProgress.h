// The World's use of the level manager in one place: the current hub, the last played hub and
// level, the profile saves and the guard that keeps an unreadable profile from being replaced.
#pragma once

#include "util/FileSystem.h"
#include "util/Filepath.h"

#include <string>

// Keeps a profile that the game could not read from being overwritten by the next save.
class ProfileGuard
{
public:
    enum class Status
    {
        NotRead,    // no profile file was there (or none was read): saving starts one
        Read,       // the profile was read
        Unreadable, // a profile file is there but could not be read
    };
    // At most this many backups ("<file>.bak", "<file>.bak2", ...) are kept side by side.
    static constexpr int kMaxBackups = 20;

    // Told once, after the level manager tried to read the profile at `path`.
    void SetStatus(Status status, const Filepath::Path& path);
    Status GetStatus() const { return m_status; }

    // Asked before every save: true when the save may replace the profile file. The first save
    // after an unreadable read copies the file to a free backup name beside it first; when that
    // copy fails, no save replaces the file in this session. Either way the player is told once
    // (TakeNotice).
    bool MaySave();
    // The localized text ("$<id>") to show the player, once; empty when there is nothing to say.
    std::string TakeNotice();
    // The backup made by MaySave; empty before and when it failed.
    const Filepath::Path& GetBackupPath() const { return m_backup; }

private:
    bool Preserve();

    Status m_status = Status::NotRead;
    Filepath::Path m_path;
    Filepath::Path m_backup;
    bool m_decided = false;
    bool m_saveAllowed = true;
    std::string m_notice;
};

// The level manager's state as the World uses it. Until the level manager joins the World it
// keeps the hub and level names itself and a save writes no file.
class WorldProgress
{
public:
    WorldProgress();

    // The hub the player is in; null sets "".
    const std::string& GetCurrentHub() const { return m_currentHub; }
    void SetCurrentHub(const char* name);
    const std::string& GetLastPlayedHub() const { return m_lastPlayedHub; }
    // Name and file name of the level last started from a story hub.
    const FileListEntry& GetLastPlayedLevel() const { return m_lastPlayedLevel; }
    // A level of a story hub starts: the current hub and the level (alias = level name, path =
    // file name) become the last played ones.
    void OnStoryLevelStarted(const Filepath::Path& level);

    // The profile save (the main-menu transition and the level manager's own callers); false
    // when the guard refuses it.
    bool SaveProfile();
    ProfileGuard& GetProfileGuard() { return m_guard; }
    int GetSaveCount() const { return m_saves; }

private:
    std::string m_currentHub;
    std::string m_lastPlayedHub;
    FileListEntry m_lastPlayedLevel;
    ProfileGuard m_guard;
    int m_saves = 0;
};
