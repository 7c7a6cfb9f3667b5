// The save root's locks, over flock.
#include "platform/SaveRootLock.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// A regular file of that name in the folder, opened without following a link and without
// blocking on a pipe; -1 otherwise (errno EINVAL for anything but a regular file).
int OpenRegularAt(int folder, int flags)
{
    const int fd = ::openat(folder, SaveRootLock::kFileName, flags | kOpenFlags, 0644);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

const char* KindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return "a link";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISREG(mode))
        return "a file this user may not open";
    return "a device";
}

// Locks a descriptor without waiting: 0 held, EWOULDBLOCK another holds it, else the error.
int TryLock(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}
} // namespace

int SaveRootLock::OpenLockFile(int folder, bool mend)
{
    int fd = OpenRegularAt(folder, O_RDWR | O_CREAT);
    // A save root this user may only read still tells a second copy apart: flock needs no
    // write access to the file.
    if (fd < 0 && errno != EINVAL)
        fd = OpenRegularAt(folder, O_RDONLY);
    if (fd >= 0)
        return fd;
    struct stat st;
    if (::fstatat(folder, kFileName, &st, AT_SYMLINK_NOFOLLOW) != 0)
    {
        m_reason = std::string("the lock file cannot be made: ") + std::strerror(errno);
        return -1;
    }
    const std::string was = std::string(kFileName) + " was " + KindOf(st.st_mode);
    if (!mend)
    {
        m_reason = was;
        return -1;
    }
    // The folder's lock is held: nobody else makes a lock file now. What is in the way goes
    // (a link itself, never what it points to; a folder only when empty); a file of this user
    // that it may not open is opened up again.
    bool cleared;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        cleared = ::fchmodat(folder, kFileName, 0644, 0) == 0;
    else if (S_ISDIR(st.st_mode))
        cleared = ::unlinkat(folder, kFileName, AT_REMOVEDIR) == 0;
    else
        cleared = ::unlinkat(folder, kFileName, 0) == 0;
    if (!cleared)
    {
        m_reason = was + " and cannot be replaced: " + std::strerror(errno);
        return -1;
    }
    fd = S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
             ? OpenRegularAt(folder, O_RDWR)
             : OpenRegularAt(folder, O_RDWR | O_CREAT | O_EXCL);
    m_reason = fd >= 0 ? was + "; it was replaced"
                       : was + " and cannot be replaced: " + std::strerror(errno);
    return fd;
}

SaveRootLock::Result SaveRootLock::Acquire(const std::string& saveRoot)
{
    Release();
    m_reason.clear();
    std::error_code ec;
    std::filesystem::create_directories(saveRoot, ec);
    // The folder itself: what lies inside it cannot move this lock.
    m_folder = ::open(saveRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string folderReason;
    if (m_folder >= 0)
    {
        const int error = TryLock(m_folder);
        if (error == EWOULDBLOCK)
        {
            Release();
            return Result::Busy;
        }
        if (error != 0)
        {
            folderReason = std::string("the save folder cannot be locked: ") + std::strerror(error);
            ::close(m_folder);
            m_folder = -1;
        }
    }
    else
        folderReason = std::string("the save folder cannot be opened: ") + std::strerror(errno);

    // The lock file is reached through the folder (searchable even where it is not readable).
    const int at = ::open(saveRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0)
        m_reason = std::string("the save folder cannot be opened: ") + std::strerror(errno);
    else
    {
        m_file = OpenLockFile(at, m_folder >= 0);
        ::close(at);
    }
    if (m_file >= 0)
    {
        const int error = TryLock(m_file);
        if (error != 0)
        {
            // Another copy (one that locks only the file) holds it.
            ::close(m_file);
            m_file = -1;
            if (error == EWOULDBLOCK)
            {
                Release();
                return Result::Busy;
            }
            m_reason = std::string("the lock file cannot be locked: ") + std::strerror(error);
        }
    }
    if (!IsHeld())
    {
        if (!folderReason.empty())
            m_reason = folderReason + (m_reason.empty() ? "" : "; " + m_reason);
        return Result::Unavailable;
    }
    // The holder's process id, for a person looking; the locks themselves are flock's.
    if (m_file >= 0 && ftruncate(m_file, 0) == 0)
    {
        const std::string text = std::to_string(static_cast<long>(getpid())) + "\n";
        const ssize_t written = pwrite(m_file, text.data(), text.size(), 0);
        (void)written;
    }
    return Result::Held;
}

void SaveRootLock::Release()
{
    for (int* fd : {&m_file, &m_folder})
    {
        if (*fd < 0)
            continue;
        flock(*fd, LOCK_UN);
        close(*fd);
        *fd = -1;
    }
}

long SaveRootLock::ReadHolder(const std::string& saveRoot)
{
    // The system's table of locks names the process that took each one, so a lock file that
    // could not be written (a read-only save root) never names an earlier run.
    std::string file = saveRoot;
    if (!file.empty() && file.back() != '/')
        file += '/';
    file += kFileName;
    struct stat wanted[2];
    const bool known[2] = {::stat(saveRoot.c_str(), &wanted[0]) == 0,
                           ::lstat(file.c_str(), &wanted[1]) == 0};
    std::ifstream locks("/proc/locks");
    std::string line;
    long byInode = 0;
    while (std::getline(locks, line))
    {
        // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952977 0 EOF"
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        long pid = 0;
        if (!(fields >> number >> kind >> mode >> access >> pid >> device) || kind != "FLOCK")
            continue;
        unsigned major = 0, minor = 0;
        uint64_t inode = 0;
        if (std::sscanf(device.c_str(), "%x:%x:%" SCNu64, &major, &minor, &inode) != 3 || pid <= 0)
            continue;
        for (int i = 0; i < 2; ++i)
        {
            if (!known[i] || static_cast<uint64_t>(wanted[i].st_ino) != inode)
                continue;
            if (::major(wanted[i].st_dev) == major && ::minor(wanted[i].st_dev) == minor)
                return pid;
            // A file system whose files show another device than its locks do.
            if (byInode == 0)
                byInode = pid;
        }
    }
    return byInode;
}
