// Working inside a folder that others can write (the save root above all): folders reached and
// made without a link out of it, files written fresh and renamed into place, files removed and
// folders listed there alone, each listing under a budget of its own.
#pragma once

#include "util/BoundedRead.h"
#include "util/InputLimits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Util
{
// A descriptor closed when it leaves scope.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

// The refusal that an open's errno means (a missing name, a link out, any other failure).
ReadRefusal RefusalOfError(int error);

// Opens `name`, a path relative to the folder `folder` (a descriptor), with the open(2) flags.
// Links are followed only while they stay inside the folder; "..", absolute names and links
// out of it give -1 with OutOfFolder in `*refusal`. Where openat2 is missing, no link at all
// is followed.
int OpenBeneath(int folder, const std::string& name, int flags, ReadRefusal* refusal);

// Splits a system path under the save root (while cloud storage knows it) into the root and
// the rest; false when it does not lie there.
bool SplitSaveRoot(const std::string& path, std::string* root, std::string* rest);

// The folder `relative` inside `root` (empty: the root itself), opened for *at calls and
// listings; with `create`, the folders missing on the way are made, each inside the root.
// -1 with the refusal when it cannot be reached inside the root.
int OpenFolderInside(const std::string& root, const std::string& relative, bool create,
                     ReadRefusal* refusal = nullptr);
// A folder on disk by its path: reached inside the save root when it lies there, else as the
// path stands. -1 when it cannot be opened (or made, with `create`).
int OpenDiskFolder(const std::string& path, bool create, ReadRefusal* refusal = nullptr);
// The folder of a disk path's parent, and the path's last name in `*name`: reached inside the
// save root when the path lies there, else as the path stands (folders of the game's own, a
// runtime folder, a test's). -1 when it cannot be opened (or made, with `create`).
int OpenParentFolder(const std::string& path, bool create, std::string* name,
                     ReadRefusal* refusal = nullptr);

// Writes all `size` bytes to the descriptor (again after an interruption); false when it
// cannot.
[[nodiscard]] bool WriteEverything(int fd, const void* data, size_t size);

// The end of the names of the temporaries written below (util/AtomicFile.h names them).
constexpr const char* kTemporaryFileSuffix = ".vrik-tmp";

// Writes a whole file as `name` in the folder: a new temporary file (never an existing one,
// never through a link) is written, flushed and renamed over `name`, so whatever stood there
// (a link, a hard link to another file) is replaced, not written through. False, with the old
// file untouched and the temporary gone, on failure.
[[nodiscard]] bool WriteFileAt(int folder, const std::string& name, const void* data, size_t size);
// Makes a new regular file for writing as `name` in the folder and returns it open: a fresh
// temporary, renamed over `name`. -1 on failure (errno set).
int CreateFileAt(int folder, const std::string& name);
// Removes `name` from the folder when it is not a folder (a link goes, not what it points to).
[[nodiscard]] bool RemoveFileAt(int folder, const std::string& name);
// Moves `fromName` in one folder to `toName` in another (or the same), never replacing what
// already stands at `toName`. False when it cannot (errno set).
[[nodiscard]] bool RenameNoReplaceAt(int fromFolder, const std::string& fromName, int toFolder,
                                     const std::string& toName);

// How far a listing of a folder others can fill may go. It stops at the first bound met and
// says which (a later listing starts again from the top).
struct ListingBudget
{
    // Entries read from the folder, whatever their names.
    size_t maxEntries = 1'000'000;
    // Entries kept: as many as a folder's index lists (a level folder's listing becomes its
    // tiles).
    size_t maxKept = Limits::kMaxIndexEntries;
    // Wall-clock seconds.
    double maxSeconds = 0.5;
};
struct FolderListing
{
    std::vector<std::string> names; // in the order the folder gave them
    bool complete = true;
    // Why it stopped early: "too many entries", "took too long", "the game is quitting".
    std::string stopped;
};
// Which entries a listing keeps: the name and the kind readdir gives (DT_REG, DT_DIR, ...;
// DT_UNKNOWN where the file system does not say).
using ListingFilter = bool (*)(const char* name, unsigned char type, void* context);
// The names in the folder (but "." and ".."), those `keep` accepts (all when null), within the
// budget. A quit request (SetListingInterrupt) stops it within a few thousand entries.
FolderListing ListFolderAt(int folder, const ListingBudget& budget, ListingFilter keep = nullptr,
                           void* context = nullptr);
// Asked while a listing runs; true stops it (a quit request). Null: never.
using ListingInterruptHook = bool (*)();
void SetListingInterrupt(ListingInterruptHook interrupted);
bool IsListingInterrupted();
} // namespace Util
