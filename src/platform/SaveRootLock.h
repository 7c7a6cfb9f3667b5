// One running game per save root: an advisory lock on a file inside it, held while the game runs.
#pragma once

#include <string>

// The lock is the operating system's (flock), so it goes with the process however it ends: a
// copy killed outright leaves no stale lock behind. The file itself stays in the save root.
class SaveRootLock
{
public:
    static constexpr const char* kFileName = "vrik2.lock";

    enum class [[nodiscard]] Result{
        Held,        // this process holds the lock
        Busy,        // another process holds it
        Unavailable, // the lock file could not be opened (a read-only save root, say)
    };

    SaveRootLock() = default;
    ~SaveRootLock() { Release(); }
    SaveRootLock(const SaveRootLock&) = delete;
    SaveRootLock& operator=(const SaveRootLock&) = delete;

    // Takes the lock on kFileName in `saveRoot` (made when missing) without waiting. While held,
    // the file names this process; Busy leaves the other copy's file as it is. A link or
    // anything but a regular file of that name is not opened (Unavailable).
    [[nodiscard]] Result Acquire(const std::string& saveRoot);
    // Lets the lock go (the file stays); nothing when not held.
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // The process the lock file names, as the holder wrote it; 0 when unknown.
    static long ReadHolder(const std::string& saveRoot);

private:
    int m_fd = -1;
};
