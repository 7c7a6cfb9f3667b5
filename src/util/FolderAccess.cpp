// Folders reached, files written and removed, and folders listed inside a folder others can write.
#include "util/FolderAccess.h"

#include "util/CloudStorage.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Util
{
namespace
{
// Opens, writes, renames and lists files through folder descriptors, so a name is looked up below
// a folder already held open. A path under the save root is split, and its remainder is opened
// beneath that root; other folder paths are opened as they stand. The descriptor gained this way
// then goes to the functions that write, create, remove, rename or list inside it. New content is
// built under a temporary name in the same folder and renamed into place. Descriptors returned as
// int belong to the caller, who must close them.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// Entries a listing reads between two looks at the clock and the quit request.
constexpr size_t kEntriesPerCheck = 1024;

// Atomic because the hook may be set on one thread while a listing on another reads it; null means
// no hook.
std::atomic<ListingInterruptHook> g_listingInterrupt{nullptr};

} // namespace

// Folder creation depends on this split: only Missing lets OpenFolderInside make folders. EXDEV is
// what openat2 reports when a name leads out of the folder, ELOOP what O_NOFOLLOW reports for a
// link. Other errors, such as denied access, become Failed.
ReadRefusal RefusalOfError(int error)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        return ReadRefusal::Missing;
    case EXDEV:
    case ELOOP:
        return ReadRefusal::OutOfFolder;
    default:
        return ReadRefusal::Failed;
    }
}

namespace
{
// Where openat2 is missing (an old kernel, a filter), the name is walked one step at a time
// without following any link: stricter than openat2, which follows links that stay inside.
int OpenEachStep(int folder, const std::string& name, int flags, ReadRefusal* refusal)
{
    // The folder reached so far. For "a/b/c" it moves from `folder` to "a" and then to "a/b", and
    // "c" is opened with the caller's flags.
    int at = folder;
    size_t start = 0;
    for (;;)
    {
        const size_t end = name.find('/', start);
        const bool last = end == std::string::npos;
        const std::string part = name.substr(start, last ? std::string::npos : end - start);
        int fd = -1;
        // An empty part comes from a doubled or trailing "/", and ".." would climb, so both end
        // the walk before anything is opened.
        if (part.empty() || part == "..")
            *refusal = ReadRefusal::OutOfFolder;
        else
        {
            // Only the last part gets the caller's flags; the parts before it must be folders. The
            // error is turned into a refusal at once, since the close below may change errno.
            fd = ::openat(at, part.c_str(), last ? flags | O_NOFOLLOW : kFolderFlags | O_NOFOLLOW,
                          0644);
            if (fd < 0)
                *refusal = RefusalOfError(errno);
        }
        // Closes the step just left, but not the caller's `folder`, which stays the caller's to
        // close.
        if (at != folder)
            ::close(at);
        if (fd < 0 || last)
            return fd;
        at = fd;
        start = end + 1;
    }
}

// The path of the folder part of `name` ("a/b" of "a/b/c"), empty for a plain name.
std::string FolderPart(const std::string& name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::string LastPart(const std::string& name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

int OpenTemporaryAt(int folder, const std::string& name, int flags)
{
    // The name must be a single component, or the unlink and open below could act in another
    // folder. EINVAL gives callers an errno as a failed open would.
    if (!IsPlainName(name))
    {
        errno = EINVAL;
        return -1;
    }
    const std::string temporary = name + kTemporaryFileSuffix;
    // Whatever lies under the temporary's name (a left-over of a killed write, a link, a
    // pipe) goes first; the temporary is always a file of its own.
    ::unlinkat(folder, temporary.c_str(), 0);
    // O_EXCL makes the open fail if something takes the name again after the unlink, instead of
    // writing into it.
    return ::openat(folder, temporary.c_str(),
                    flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
}

} // namespace

// write may take only part of the data, so the loop goes on from the first byte not yet written.
// Size 0 succeeds without a write.
bool WriteEverything(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too; going on without progress could loop forever.
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

// Hands the descriptor over without closing it; -1 marks this object as empty, so a later Reset
// closes nothing.
int FileDescriptor::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

// Takes ownership of fd and closes the one held before. Do not pass the descriptor already held:
// it would be closed and then kept.
void FileDescriptor::Reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

int OpenBeneath(int folder, const std::string& name, int flags, ReadRefusal* refusal)
{
    ReadRefusal ignored = ReadRefusal::None;
    if (!refusal)
        refusal = &ignored;
    *refusal = ReadRefusal::None;
    // Refused here so that openat2 and the step-by-step walk give the same answer for an empty or
    // absolute name.
    if (name.empty() || name.front() == '/')
    {
        *refusal = ReadRefusal::OutOfFolder;
        return -1;
    }
    open_how how;
    // The kernel rejects unknown bits in this structure, so each field not set below has to be
    // zero.
    std::memset(&how, 0, sizeof how);
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    // openat2 fails with EINVAL on a mode without O_CREAT, unlike openat, which ignores it.
    how.mode = (flags & O_CREAT) ? 0644 : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, folder, name.c_str(), &how, sizeof how);
    if (fd >= 0)
        return static_cast<int>(fd);
    // These errors mean the call itself was not available. Other errors are an answer about the
    // name and are reported as they are.
    if (errno == ENOSYS || errno == EPERM || errno == E2BIG)
        return OpenEachStep(folder, name, flags | O_CLOEXEC, refusal);
    *refusal = RefusalOfError(errno);
    return -1;
}

// Cuts "/s/a/b" into "/s/" and "a/b" for a save root of "/s/". The root itself gives false, as
// nothing would be left for rest; on false both outputs stay untouched.
bool SplitSaveRoot(const std::string& path, std::string* root, std::string* rest)
{
    const CloudStorage* storage = GetCloudStorage();
    if (!storage)
        return false;
    const std::string& saveRoot = storage->GetSaveRoot();
    if (saveRoot.empty() || path.size() <= saveRoot.size() ||
        path.compare(0, saveRoot.size(), saveRoot) != 0)
        return false;
    *root = saveRoot;
    *rest = path.substr(saveRoot.size());
    return true;
}

int OpenFolderInside(const std::string& root, const std::string& relative, bool create,
                     ReadRefusal* refusal)
{
    ReadRefusal ignored = ReadRefusal::None;
    if (!refusal)
        refusal = &ignored;
    *refusal = ReadRefusal::None;
    std::string inside = relative;
    // OpenEachStep refuses the empty part after a final "/", so "a/b/" has to become "a/b" first.
    while (!inside.empty() && inside.back() == '/')
        inside.pop_back();
    if (create && !root.empty())
    {
        // The error is not looked at here, because the open of the root just below fails and
        // reports the reason.
        std::error_code error;
        std::filesystem::create_directories(root, error);
    }
    FileDescriptor top(::open(root.empty() ? "." : root.c_str(), kFolderFlags));
    if (!top.IsOpen())
    {
        *refusal = RefusalOfError(errno);
        return -1;
    }
    if (inside.empty())
        return top.Release();
    // The whole path is tried first, so existing folders cost one open. Out-of-folder and other
    // failures return here and create nothing.
    int fd = OpenBeneath(top.Get(), inside, kFolderFlags, refusal);
    if (fd >= 0 || !create || *refusal != ReadRefusal::Missing)
        return fd;
    // Each missing folder is made in the one above it, which was reached inside the root.
    size_t end = 0;
    while (end != std::string::npos)
    {
        // For "a/b/c" the steps are "a", "a/b" and "a/b/c"; the last one has no "/" after it,
        // which ends the loop.
        end = inside.find('/', end + 1);
        const std::string step = inside.substr(0, end);
        fd = OpenBeneath(top.Get(), step, kFolderFlags, refusal);
        if (fd < 0 && *refusal == ReadRefusal::Missing)
        {
            const std::string above = FolderPart(step);
            // The parent object closes what it owns, so the top folder is duplicated to stay open
            // for the later steps.
            FileDescriptor parent(above.empty()
                                      ? ::dup(top.Get())
                                      : OpenBeneath(top.Get(), above, kFolderFlags, refusal));
            if (!parent.IsOpen())
                return -1;
            // EEXIST is accepted because someone else may have made the folder meanwhile; the open
            // that follows decides whether it can be used.
            if (::mkdirat(parent.Get(), LastPart(step).c_str(), 0755) != 0 && errno != EEXIST)
            {
                *refusal = RefusalOfError(errno);
                return -1;
            }
            fd = OpenBeneath(top.Get(), step, kFolderFlags, refusal);
        }
        if (fd < 0)
            return -1;
        // Descriptors of the steps in between are closed; only the last one is kept for the
        // caller.
        if (end != std::string::npos)
            ::close(fd);
    }
    return fd;
}

int OpenDiskFolder(const std::string& path, bool create, ReadRefusal* refusal)
{
    std::string root, rest;
    if (SplitSaveRoot(path, &root, &rest))
        return OpenFolderInside(root, rest, create, refusal);
    return OpenFolderInside(path, "", create, refusal);
}

int OpenParentFolder(const std::string& path, bool create, std::string* name, ReadRefusal* refusal)
{
    ReadRefusal ignored = ReadRefusal::None;
    if (!refusal)
        refusal = &ignored;
    std::string root, rest;
    if (SplitSaveRoot(path, &root, &rest))
    {
        *name = LastPart(rest);
        if (!IsPlainName(*name))
        {
            *refusal = ReadRefusal::OutOfFolder;
            return -1;
        }
        return OpenFolderInside(root, FolderPart(rest), create, refusal);
    }
    *name = LastPart(path);
    // "b.txt" gives ".", "a/b.txt" gives "a", and "/b.txt" gives an empty folder part that becomes
    // "/" below.
    const std::string folder = path.find('/') == std::string::npos ? "." : FolderPart(path);
    if (!IsPlainName(*name))
    {
        *refusal = ReadRefusal::Missing;
        return -1;
    }
    return OpenFolderInside(folder.empty() ? "/" : folder, "", create, refusal);
}

bool WriteFileAt(int folder, const std::string& name, const void* data, size_t size)
{
    const int fd = OpenTemporaryAt(folder, name, O_WRONLY);
    if (fd < 0)
        return false;
    // The data is flushed to disk before the rename, so the final name is not switched to content
    // still waiting to be written.
    bool ok = WriteEverything(fd, data, size) && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write; its own failure also counts.
    ok = ::close(fd) == 0 && ok;
    const std::string temporary = name + kTemporaryFileSuffix;
    // The rename replaces an existing file in one step, so readers see the old or the new content,
    // not a part.
    if (ok)
        ok = ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0;
    if (!ok)
        ::unlinkat(folder, temporary.c_str(), 0);
    return ok;
}

// The descriptor refers to the file, not its name, so it stays valid after the rename and appends
// to the file under its final name. The caller owns it.
int CreateFileAt(int folder, const std::string& name)
{
    const int fd = OpenTemporaryAt(folder, name, O_WRONLY | O_APPEND);
    if (fd < 0)
        return -1;
    const std::string temporary = name + kTemporaryFileSuffix;
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
    {
        // The cleanup calls may overwrite errno, so the rename's error is kept for the caller.
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Without AT_REMOVEDIR, unlinkat does not remove folders, and a link is removed itself, not its
// target.
bool RemoveFileAt(int folder, const std::string& name)
{
    return IsPlainName(name) && ::unlinkat(folder, name.c_str(), 0) == 0;
}

bool RenameNoReplaceAt(int fromFolder, const std::string& fromName, int toFolder,
                       const std::string& toName)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(fromFolder, fromName.c_str(), toFolder, toName.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only a missing feature leads to the fallback; other errors, such as an existing target, are
    // final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // A file system without the no-replace rename: a hard link fails on an existing name.
    struct stat st;
    if (::fstatat(fromFolder, fromName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
    {
        if (::linkat(fromFolder, fromName.c_str(), toFolder, toName.c_str(), 0) != 0)
            return false;
        ::unlinkat(fromFolder, fromName.c_str(), 0);
        return true;
    }
    // Folders cannot be hard-linked, and a plain rename would replace an empty folder, so the
    // target name is looked up first.
    if (::fstatat(toFolder, toName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return false;
    return ::renameat(fromFolder, fromName.c_str(), toFolder, toName.c_str()) == 0;
}

FolderListing ListFolderAt(int folder, const ListingBudget& budget, ListingFilter keep,
                           void* context)
{
    FolderListing listing;
    // closedir closes the descriptor it was given, so it gets a duplicate. Duplicates share one
    // read position, hence the rewind below, without which a second listing could start at the
    // end.
    const int own = ::dup(folder);
    DIR* dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir)
    {
        if (own >= 0)
            ::close(own);
        return listing;
    }
    ::rewinddir(dir);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(budget.maxSeconds));
    size_t read = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        // Counts what is read, including ".", ".." and names the filter drops, so a strict filter
        // cannot make the listing run on.
        if (++read > budget.maxEntries)
        {
            listing.stopped = "too many entries";
            break;
        }
        // With 1024 entries per check, a folder of 1000 entries is read without a look at the
        // clock or the hook.
        if (read % kEntriesPerCheck == 0)
        {
            if (IsListingInterrupted())
            {
                listing.stopped = "the game is quitting";
                break;
            }
            if (Clock::now() > deadline)
            {
                listing.stopped = "took too long";
                break;
            }
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Some file systems report DT_UNKNOWN as the type, so a filter must be ready for it. A
        // null filter keeps every name.
        if (keep && !keep(name, entry->d_type, context))
            continue;
        // Tested before adding: with maxKept 2, two matches fit and a third stops the listing.
        if (listing.names.size() >= budget.maxKept)
        {
            listing.stopped = "too many entries";
            break;
        }
        listing.names.emplace_back(name);
    }
    ::closedir(dir);
    listing.complete = listing.stopped.empty();
    return listing;
}

void SetListingInterrupt(ListingInterruptHook interrupted)
{
    g_listingInterrupt.store(interrupted);
}

bool IsListingInterrupted()
{
    // Loaded once, so the pointer tested for null is the one called, even if the hook is changed
    // in between.
    const ListingInterruptHook interrupted = g_listingInterrupt.load();
    return interrupted && interrupted();
}
} // namespace Util
