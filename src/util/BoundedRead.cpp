// The bounded read path: regular files only, inside their folder, never beyond the bound.
#include "util/BoundedRead.h"

#include "util/FolderAccess.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Util
{
namespace
{
// Opens files, checks on the open descriptor that they are regular, and reads them within the
// caller's size bound. Functions taking a folder and a name go through OpenInFolder; the DiskFile
// functions send paths in the save root the same way and open other paths directly. ReadWholeFile
// opens its path directly in every case. Size, stamp and contents all come from one descriptor, so
// replacing the name meanwhile cannot mix two files. These flags keep the open from waiting on a
// pipe; KeepRegular clears that mode afterwards.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Keeps a descriptor only when it is a regular file, and lets it block again.
int KeepRegular(int fd, int flags, ReadRefusal* refusal)
{
    // The descriptor is examined, not the path, so the answer holds for the very file that is read
    // later. On refusal it is closed here, and the caller must not close it again.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        *refusal = ReadRefusal::NotRegular;
        return -1;
    }
    // Blocking is restored only if the caller did not ask for O_NONBLOCK itself.
    if ((flags & O_NONBLOCK) == 0)
    {
        const int current = ::fcntl(fd, F_GETFL);
        if (current != -1)
            ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
    }
    return fd;
}

// Reads up to `size` bytes at `offset`; the count, or -1.
ssize_t ReadAt(int fd, uint64_t offset, uint8_t* buffer, size_t size)
{
    // One pread may deliver less than asked: of 100 bytes, 60 may come first and 40 on the next
    // turn. The descriptor's own file position is neither used nor moved.
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n =
            ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0)
        {
            // An interrupted call is repeated; any other error gives up the bytes read so far and
            // returns -1.
            if (errno == EINTR)
                continue;
            return -1;
        }
        // End of file is not an error; the caller sees it as a count below the size asked for.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Up to `size` bytes from `offset` of an open regular file holding at most `maxSize` bytes.
ReadRefusal ReadOpenFilePart(int fd, uint64_t offset, void* buffer, size_t size, uint64_t maxSize,
                             size_t* got, FileStamp* stamp)
{
    // The stamp is handed out before the size check, so a file refused as too large is still
    // stamped. The count is written only after a successful read; callers set it to 0 beforehand.
    FileStamp own;
    if (!StampOf(fd, &own))
        return ReadRefusal::Failed;
    if (stamp)
        *stamp = own;
    // The bound applies to the whole file, not to the part asked for: a small part of a file over
    // the bound is refused too.
    if (own.size > maxSize)
        return ReadRefusal::TooLarge;
    // Starting at or past the end succeeds with 0 bytes. This also keeps the subtraction below
    // from wrapping.
    if (offset >= own.size || size == 0)
        return ReadRefusal::None;
    // Asking for 4096 bytes at offset 900 of a 1000-byte file reads 100.
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, own.size - offset));
    const ssize_t n = ReadAt(fd, offset, static_cast<uint8_t*>(buffer), wanted);
    if (n < 0)
        return ReadRefusal::Failed;
    *got = static_cast<size_t>(n);
    return ReadRefusal::None;
}
} // namespace

// The phrases are string literals, so the caller has nothing to free; each is worded to follow the
// name of a file in a message.
const char* DescribeRefusal(ReadRefusal refusal)
{
    switch (refusal)
    {
    case ReadRefusal::None:
        return "it was read";
    case ReadRefusal::Missing:
        return "it is missing";
    case ReadRefusal::OutOfFolder:
        return "it is a link out of its folder";
    case ReadRefusal::NotRegular:
        return "it is not a plain file";
    case ReadRefusal::TooLarge:
        return "it is too large";
    case ReadRefusal::Failed:
        return "it cannot be read";
    }
    // Reached for a value that none of the cases names.
    return "it cannot be read";
}

// Returns a descriptor the caller must close, or -1 with the reason in errno.
int OpenRegularFile(const std::string& path, int flags, unsigned mode)
{
    // O_NONBLOCK keeps open from waiting for the other end of a pipe; a regular file ignores
    // it, and it is cleared again once the file is known to be one.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0)
        return -1;
    ReadRefusal refusal = ReadRefusal::None;
    const int kept = KeepRegular(fd, flags, &refusal);
    // KeepRegular gives its reason through the refusal, not errno, so EINVAL is set here; the
    // DiskFile functions translate it back to NotRegular.
    if (kept < 0)
        errno = EINVAL;
    return kept;
}

// The refusal pointer may be null; a local then takes its place so that the steps below can write
// to it freely.
int OpenInFolder(const std::string& folder, const std::string& name, ReadRefusal* refusal)
{
    ReadRefusal ignored = ReadRefusal::None;
    if (!refusal)
        refusal = &ignored;
    *refusal = ReadRefusal::None;
    // An absolute name would ignore the folder it is meant to be looked up in, so it is refused
    // before anything is opened.
    if (name.empty() || name.front() == '/')
    {
        *refusal = ReadRefusal::OutOfFolder;
        return -1;
    }
    // An empty folder means the current directory. O_DIRECTORY makes the open fail with ENOTDIR
    // for anything else than a directory, which counts as missing below. Links in the folder's own
    // path are followed.
    FileDescriptor dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
    {
        *refusal = errno == ENOENT || errno == ENOTDIR ? ReadRefusal::Missing : ReadRefusal::Failed;
        return -1;
    }
    // The file is opened non-blocking, but KeepRegular is given plain O_RDONLY so that it clears
    // that mode.
    const int fd = OpenBeneath(dir.Get(), name, kReadFlags, refusal);
    return fd < 0 ? -1 : KeepRegular(fd, O_RDONLY, refusal);
}

// The time is joined into one count of nanoseconds: 2 seconds and 5 nanoseconds give 2000000005.
// The stamp is left untouched when fstat fails.
bool StampOf(int fd, FileStamp* stamp)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    stamp->device = static_cast<uint64_t>(st.st_dev);
    stamp->inode = static_cast<uint64_t>(st.st_ino);
    stamp->size = static_cast<uint64_t>(st.st_size);
    stamp->modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Reads from the start of the file wherever the descriptor stands. Pieces gather in a local buffer
// that is swapped in only at the end, so any refusal leaves data empty.
ReadRefusal ReadOpenFile(int fd, std::vector<uint8_t>& data, uint64_t maxSize)
{
    data.clear();
    FileStamp stamp;
    if (!StampOf(fd, &stamp))
        return ReadRefusal::Failed;
    if (stamp.size > maxSize)
        return ReadRefusal::TooLarge;
    // The size has been checked against the bound, so a huge file cannot cause a huge allocation
    // here.
    std::vector<uint8_t> buffer(static_cast<size_t>(stamp.size));
    const ssize_t n = ReadAt(fd, 0, buffer.data(), buffer.size());
    if (n < 0)
        return ReadRefusal::Failed;
    uint64_t got = static_cast<uint64_t>(n);
    // If the file shrank after the stamp, the unread tail is cut off, and the shorter count also
    // skips the loop below.
    buffer.resize(static_cast<size_t>(got));
    // The size fstat gives is a hint: a file under /proc says 0 and holds more, another may
    // grow while it is read. What follows is taken in pieces, never past the bound.
    if (got == stamp.size)
        for (;;)
        {
            // The piece is tested before it is appended. With a bound of 100000 and a reported
            // size of 0, a first 65536 bytes are kept; a second full piece would make 131072 and
            // is refused.
            uint8_t chunk[65536];
            const ssize_t more = ReadAt(fd, got, chunk, sizeof chunk);
            if (more < 0)
                return ReadRefusal::Failed;
            if (more == 0)
                break;
            if (got + static_cast<uint64_t>(more) > maxSize)
                return ReadRefusal::TooLarge;
            buffer.insert(buffer.end(), chunk, chunk + more);
            got += static_cast<uint64_t>(more);
        }
    data.swap(buffer);
    return ReadRefusal::None;
}

ReadRefusal ReadFileInFolder(const std::string& folder, const std::string& name,
                             std::vector<uint8_t>& data, uint64_t maxSize, FileStamp* stamp)
{
    data.clear();
    ReadRefusal refusal = ReadRefusal::None;
    FileDescriptor file(OpenInFolder(folder, name, &refusal));
    if (file.Get() < 0)
        return refusal;
    // Stamped before the read and on the same descriptor, so a later stamp can reveal a change
    // made during the read.
    if (stamp && !StampOf(file.Get(), stamp))
        return ReadRefusal::Failed;
    return ReadOpenFile(file.Get(), data, maxSize);
}

ReadRefusal ReadFilePartInFolder(const std::string& folder, const std::string& name,
                                 uint64_t offset, void* buffer, size_t size, uint64_t maxSize,
                                 size_t* got, FileStamp* stamp)
{
    *got = 0;
    ReadRefusal refusal = ReadRefusal::None;
    FileDescriptor file(OpenInFolder(folder, name, &refusal));
    if (file.Get() < 0)
        return refusal;
    return ReadOpenFilePart(file.Get(), offset, buffer, size, maxSize, got, stamp);
}

// Reads no contents, but the file must still open and be regular, so a stamp is refused for the
// same reasons as a read.
ReadRefusal StampFileInFolder(const std::string& folder, const std::string& name, FileStamp* stamp)
{
    ReadRefusal refusal = ReadRefusal::None;
    FileDescriptor file(OpenInFolder(folder, name, &refusal));
    if (file.Get() < 0)
        return refusal;
    return StampOf(file.Get(), stamp) ? ReadRefusal::None : ReadRefusal::Failed;
}

bool IsInSaveRoot(const std::string& path)
{
    // The two parts are needed only for the call; the answer is whether the split succeeds.
    std::string root, name;
    return SplitSaveRoot(path, &root, &name);
}

// A path in the save root is split and read beneath that root, which rules out links leading out
// of it; any other path is opened as given, links included.
ReadRefusal ReadDiskFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxSize,
                         FileStamp* stamp)
{
    std::string root, name;
    if (SplitSaveRoot(path, &root, &name))
        return ReadFileInFolder(root, name, data, maxSize, stamp);
    data.clear();
    FileDescriptor file(OpenRegularFile(path, O_RDONLY));
    // errno must be read before another call can change it. EINVAL is the mark OpenRegularFile
    // sets for a file that is not regular.
    if (file.Get() < 0)
        return errno == EINVAL ? ReadRefusal::NotRegular : RefusalOfError(errno);
    if (stamp && !StampOf(file.Get(), stamp))
        return ReadRefusal::Failed;
    return ReadOpenFile(file.Get(), data, maxSize);
}

// The count is set to 0 on both routes before the open, so a refusal never leaves an old value in
// it.
ReadRefusal ReadDiskFilePart(const std::string& path, uint64_t offset, void* buffer, size_t size,
                             uint64_t maxSize, size_t* got)
{
    std::string root, name;
    if (SplitSaveRoot(path, &root, &name))
        return ReadFilePartInFolder(root, name, offset, buffer, size, maxSize, got);
    *got = 0;
    FileDescriptor file(OpenRegularFile(path, O_RDONLY));
    if (file.Get() < 0)
        return errno == EINVAL ? ReadRefusal::NotRegular : RefusalOfError(errno);
    return ReadOpenFilePart(file.Get(), offset, buffer, size, maxSize, got, nullptr);
}

ReadRefusal StampDiskFile(const std::string& path, FileStamp* stamp)
{
    std::string root, name;
    if (SplitSaveRoot(path, &root, &name))
        return StampFileInFolder(root, name, stamp);
    FileDescriptor file(OpenRegularFile(path, O_RDONLY));
    if (file.Get() < 0)
        return errno == EINVAL ? ReadRefusal::NotRegular : RefusalOfError(errno);
    return StampOf(file.Get(), stamp) ? ReadRefusal::None : ReadRefusal::Failed;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxSize)
{
    data.clear();
    FileDescriptor file(OpenRegularFile(path, O_RDONLY));
    if (file.Get() < 0)
        return false;
    const ReadRefusal refusal = ReadOpenFile(file.Get(), data, maxSize);
    // Exceeding the bound is found by comparing sizes, not by a failing system call, so errno has
    // to be set by hand for callers that report it.
    if (refusal == ReadRefusal::TooLarge)
        errno = EFBIG;
    return refusal == ReadRefusal::None;
}
} // namespace Util
