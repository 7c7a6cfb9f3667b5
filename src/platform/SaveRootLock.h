// One running game per save root: advisory locks on the save root and a file inside it, held
// while the game runs.
#pragma once

#include <string>

// The locks are the operating system's (flock), so they go with the process however it ends: a
// copy killed outright leaves no stale lock behind. Two are taken: one on the save root folder
// itself, which nothing put inside the folder can disturb, and one on the lock file in it, which
// also names the holder for a person looking. A lock file that is not a plain file (a link, a
// dangling link, an empty folder, a pipe, a socket, a file this user may not open) is replaced
// while the folder's lock is held, so no other copy can be making its own meanwhile.
class SaveRootLock
{
public:
    static constexpr const char* kFileName = "vrik2.lock";

    enum class [[nodiscard]] Result{
        Held,        // this process holds the save root
        Busy,        // another process holds it
        Unavailable, // neither lock could be taken; GetReason says why
    };

    SaveRootLock() = default;
    ~SaveRootLock() { Release(); }
    SaveRootLock(const SaveRootLock&) = delete;
    SaveRootLock& operator=(const SaveRootLock&) = delete;

    // Takes the locks in `saveRoot` (made when missing) without waiting. Held when the folder's
    // lock is held (the lock file then too where it can be made: a read-only save root has
    // none), or, where a folder cannot be locked, the lock file's. While held, the lock file
    // names this process; Busy leaves the other copy's file as it is.
    [[nodiscard]] Result Acquire(const std::string& saveRoot);
    // Lets the locks go (the file stays); nothing when not held.
    void Release();
    bool IsHeld() const { return m_folder >= 0 || m_file >= 0; }
    // Unavailable: why no lock could be taken. Held: what was in the lock file's place and
    // replaced, or why the lock file could not be had beside the folder's lock; empty when
    // nothing was amiss.
    const std::string& GetReason() const { return m_reason; }

    // The process holding the save root's lock, as the system's lock table names it; 0 when
    // none is known. Never a number merely left in the lock file by an earlier run.
    static long ReadHolder(const std::string& saveRoot);

private:
    // Opens the lock file in the folder, replacing what is in its place when `mend`.
    int OpenLockFile(int folder, bool mend);

    int m_folder = -1;
    int m_file = -1;
    std::string m_reason;
};
