// Reading files that others can write (a shared workshop folder, the save root, downloads): the
// one bounded read path. A file is read only when it is a regular file reached without a link
// out of its folder, and never beyond the bound its caller names, whatever the file or an index
// says of its size: the size is taken on the open descriptor and the read stops at the bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Util
{
// Why a bounded read gave nothing; None when it read.
enum class [[nodiscard]] ReadRefusal{
    None,
    Missing,     // no such file, or no such folder on the way
    OutOfFolder, // a link or a ".." step leads out of the folder
    NotRegular,  // a pipe, device, socket or folder
    TooLarge,    // more bytes than the bound
    Failed,      // no permission, or the read failed
};
// The reason as a player reads it after the file's name ("it is a link out of its folder").
const char* DescribeRefusal(ReadRefusal refusal);

// What an open file is: its identity, size and last change. Two stamps differ when the file was
// replaced or written in between, so a file read once (or refused) need not be read again.
struct FileStamp
{
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified = 0; // nanoseconds
    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified == o.modified;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// Opens a regular file with the open(2) flags (O_CLOEXEC and O_NOCTTY added; `mode` for a file
// O_CREAT makes). A pipe, device or folder of that name is refused without blocking: the
// result is -1 with errno EINVAL. The descriptor returned blocks as usual.
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0644);

// Opens `name`, a path relative to `folder`, for reading. Links are followed only while they
// stay inside the folder (the folder itself may be reached through one); "..", absolute names,
// and links out of it are refused, and so is anything but a regular file, without blocking on
// a pipe. -1 with the refusal in `*refusal` (when given) on failure.
int OpenInFolder(const std::string& folder, const std::string& name,
                 ReadRefusal* refusal = nullptr);
// The stamp of an open file; false when fstat fails.
[[nodiscard]] bool StampOf(int fd, FileStamp* stamp);

// Reads an open regular file from its start to its end, at most `maxSize` bytes: TooLarge when
// fstat says more or when more arrives. `data` is left empty unless the read succeeds.
ReadRefusal ReadOpenFile(int fd, std::vector<uint8_t>& data, uint64_t maxSize);

// The whole of `name` in `folder`, at most `maxSize` bytes; its stamp when asked.
ReadRefusal ReadFileInFolder(const std::string& folder, const std::string& name,
                             std::vector<uint8_t>& data, uint64_t maxSize,
                             FileStamp* stamp = nullptr);
// Up to `size` bytes from `offset` of `name` in `folder`, read only when the whole file holds at
// most `maxSize` bytes; the bytes read in `*got` (fewer at the end of the file). The file's
// stamp when asked.
ReadRefusal ReadFilePartInFolder(const std::string& folder, const std::string& name,
                                 uint64_t offset, void* buffer, size_t size, uint64_t maxSize,
                                 size_t* got, FileStamp* stamp = nullptr);
// The stamp of `name` in `folder`, opened as a read would open it.
ReadRefusal StampFileInFolder(const std::string& folder, const std::string& name, FileStamp* stamp);

// True for a system path under the save root (while cloud storage knows it).
bool IsInSaveRoot(const std::string& path);
// A file on disk by its system path, at most `maxSize` bytes. A path under the save root (while
// cloud storage knows it) is read inside the save root as ReadFileInFolder reads; any other
// path is the game's own and read as it stands, a regular file only.
ReadRefusal ReadDiskFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxSize,
                         FileStamp* stamp = nullptr);
// Up to `size` bytes from `offset` of a file on disk, reached as ReadDiskFile reaches it and
// read only when the whole file holds at most `maxSize` bytes; the bytes read in `*got`.
ReadRefusal ReadDiskFilePart(const std::string& path, uint64_t offset, void* buffer, size_t size,
                             uint64_t maxSize, size_t* got);
// The stamp of a file on disk, reached as ReadDiskFile reaches it.
ReadRefusal StampDiskFile(const std::string& path, FileStamp* stamp);

// Reads a whole regular file of the game's own (its data, its build, a log) by its path; false
// (and `data` empty) when it cannot be read completely, with errno EFBIG when it holds more
// than `maxSize` bytes. A pipe of that name is refused at once instead of waiting for a writer.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data,
                                 uint64_t maxSize = UINT64_MAX);
} // namespace Util
