// The guard that keeps a profile the game could not read from being replaced unseen.
#pragma once

#include "util/Filepath.h"

#include <cstdint>
#include <string>

// Keeps a profile that the game could not read from being overwritten by the next save, and
// newer progress that another copy of the game wrote from being replaced by this copy's older
// progress.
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

    // Told once, after the level manager tried to read the profile at `path`; notes what is on
    // disk there now.
    void SetStatus(Status status, const Filepath::Path& path);
    Status GetStatus() const { return m_status; }

    // Asked before every save: true when the save may replace the profile file. The file on
    // disk must be the one read or last written by this copy: when something else has written
    // it meanwhile (another copy of the game), no save of this session replaces it and the
    // player is told. The first save after an unreadable read copies the file to a free backup
    // name beside it first; when that copy fails, no save replaces the file in this session.
    // Either way the player is told once (TakeNotice).
    [[nodiscard]] bool MaySave();
    // After a save wrote the profile (whole or not): notes what is on disk now.
    void NoteWritten();
    // True once a save was refused because the file on disk had changed under this copy.
    bool IsNewerOnDisk() const { return m_newerOnDisk; }
    // The localized text ("$<id>") to show the player, once; empty when there is nothing to say.
    // `detail` (may be null) receives plain text to show after it (the reason), or "".
    std::string TakeNotice(std::string* detail = nullptr);
    bool HasNotice() const { return !m_notice.empty(); }
    // A save failed for `reason` (plain text for the player): the first failure of the session
    // becomes the notice; later ones are only logged by the caller.
    void NoteSaveFailed(const std::string& reason);
    // The backup made by MaySave; empty before and when it failed.
    const Filepath::Path& GetBackupPath() const { return m_backup; }

    // What a profile file is, to tell whether it changed: its presence, size and checksum.
    struct Stamp
    {
        bool exists = false;
        uint64_t size = 0;
        uint32_t checksum = 0;
        bool operator==(const Stamp& other) const
        {
            return exists == other.exists && size == other.size && checksum == other.checksum;
        }
        bool operator!=(const Stamp& other) const { return !(*this == other); }
    };
    static Stamp StampOf(const Filepath::Path& path);

private:
    [[nodiscard]] bool Preserve();
    [[nodiscard]] bool MoveAside();
    // A backup name nobody uses yet; empty when all are taken.
    Filepath::Path FreeBackupName() const;

    Status m_status = Status::NotRead;
    Filepath::Path m_path;
    Filepath::Path m_backup;
    Stamp m_stamp;
    bool m_newerOnDisk = false;
    bool m_decided = false;
    bool m_saveAllowed = true;
    bool m_failureTold = false;
    std::string m_notice;
    std::string m_noticeDetail;
};
