// Temporary-file-and-rename writes.
#include "util/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

bool IsTemporaryFileName(const std::string& fileName)
{
    const size_t n = sizeof kTempSuffix - 1;
    return fileName.size() >= n && fileName.compare(fileName.size() - n, n, kTempSuffix) == 0;
}
} // namespace Util
