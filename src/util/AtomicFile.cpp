// Temporary-file-and-rename writes.
#include "util/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Util
{
namespace
{
const char kTempSuffix[] = ".vrik-tmp";

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        ssize_t n = ::write(fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    const std::string temp = path + kTempSuffix;
    // The temporary is always a new file: whatever lies under its name (a left-over of a
    // killed write, or a pipe that would block the open) goes first.
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

int OpenRegularFile(const std::string& path, int flags, unsigned mode)
{
    // O_NONBLOCK keeps open from waiting for the other end of a pipe; a regular file ignores
    // it, and it is cleared again once the file is known to be one.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0)
    {
        const int current = ::fcntl(fd, F_GETFL);
        if (current != -1)
            ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
    }
    return fd;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxSize)
{
    data.clear();
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) > maxSize)
    {
        ::close(fd);
        errno = EFBIG;
        return false;
    }
    std::vector<uint8_t> buffer;
    uint8_t chunk[65536];
    bool ok = true;
    for (;;)
    {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (buffer.size() + static_cast<uint64_t>(n) > maxSize)
        {
            errno = EFBIG;
            ok = false;
            break;
        }
        buffer.insert(buffer.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (ok)
        data.swap(buffer);
    return ok;
}

bool IsTemporaryFileName(const std::string& fileName)
{
    const size_t n = sizeof kTempSuffix - 1;
    return fileName.size() >= n && fileName.compare(fileName.size() - n, n, kTempSuffix) == 0;
}
} // namespace Util
