// The save root's lock file, over flock.
#include "platform/SaveRootLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string LockPath(const std::string& saveRoot)
{
    std::string path = saveRoot;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + SaveRootLock::kFileName;
}

// A regular file opened without following a link and without blocking on a pipe; -1 otherwise.
int OpenRegular(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace

SaveRootLock::Result SaveRootLock::Acquire(const std::string& saveRoot)
{
    Release();
    std::error_code ec;
    std::filesystem::create_directories(saveRoot, ec);
    const std::string path = LockPath(saveRoot);
    int fd = OpenRegular(path, O_RDWR | O_CREAT);
    // A save root this user may only read still tells a second copy apart: flock needs no
    // write access to the file.
    if (fd < 0)
        fd = OpenRegular(path, O_RDONLY);
    if (fd < 0)
        return Result::Unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Result::Busy : Result::Unavailable;
    }
    m_fd = fd;
    // The holder's process id, for the message a second copy shows; the lock itself is flock's.
    const std::string text = std::to_string(static_cast<long>(getpid())) + "\n";
    if (ftruncate(fd, 0) == 0)
    {
        const ssize_t written = pwrite(fd, text.data(), text.size(), 0);
        (void)written;
    }
    return Result::Held;
}

void SaveRootLock::Release()
{
    if (m_fd < 0)
        return;
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}

long SaveRootLock::ReadHolder(const std::string& saveRoot)
{
    const int fd = OpenRegular(LockPath(saveRoot), O_RDONLY);
    if (fd < 0)
        return 0;
    char text[32] = {};
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return end != text && pid > 0 ? pid : 0;
}
