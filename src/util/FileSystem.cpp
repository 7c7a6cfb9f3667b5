// File operations on disk and in cloud storage.
#include "util/FileSystem.h"

#include "util/CloudStorage.h"
#include "util/FileIO.h"
#include "util/FolderAccess.h"
#include "util/InputLimits.h"
#include "util/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Filepath
{
namespace
{
// Handles ASCII letters only and ignores the locale, so the bytes of a multi-byte UTF-8 character
// pass unchanged.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "*" any run, "?" one character; letters without regard to case, so a listing finds files
// whatever case their names were saved in.
bool MatchWildcard(const char* pattern, const char* name)
{
    // The last "*" met, and where in the name the text after that star is currently being tried.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            // The star first stands for nothing; the mismatch branch below lengthens it as needed.
            star = pattern++;
            resume = name;
        }
        else if (*pattern == '?' || (*pattern && Lower(*pattern) == Lower(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (star)
        {
            // Gives the last star one more character and tries again. "*.vrk" against "a.b.vrk"
            // fails at "a", at ".b" and at "b", then matches from ".vrk". Going back to an earlier
            // star is not needed, since the last one can absorb the same characters.
            pattern = star + 1;
            name = ++resume;
        }
        else
            return false;
    }
    // The name is used up; remaining stars may stand for nothing, but any other pattern character
    // means the name was too short.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// Moves a disk file without ever replacing an existing destination. In the save root both
// folders are reached inside it.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    std::string fromName, toName;
    // Both parent folders must open before anything moves; the rename then works on names relative
    // to these descriptors, not on the full paths.
    Util::FileDescriptor fromFolder(Util::OpenParentFolder(from, false, &fromName));
    Util::FileDescriptor toFolder(Util::OpenParentFolder(to, false, &toName));
    if (!fromFolder.IsOpen() || !toFolder.IsOpen())
        return false;
    return Util::RenameNoReplaceAt(fromFolder.Get(), fromName, toFolder.Get(), toName);
}

// Adapts MatchWildcard to the callback of ListFolderAt. The void pointer must be the address of a
// std::string that lives until the listing ends.
bool MatchesPattern(const char* name, unsigned char, void* pattern)
{
    return MatchWildcard(static_cast<const std::string*>(pattern)->c_str(), name);
}
} // namespace

bool Exists(const Path& path)
{
    if (path.IsCloud())
    {
        Util::CloudStorage* storage = Util::GetCloudStorage();
        // Without a storage object no cloud file exists.
        return storage && storage->CloudExists(path.GetPath());
    }
    const std::string system = path.ToSystemPath();
    if (system.empty())
        return false;
    std::error_code ec;
    const fs::file_status status = fs::status(system, ec);
    // A missing name, or a path that runs through a plain file, is ordinary absence and stays
    // quiet; other errors, such as denied permission, are logged.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        Warning("Cannot query %s: %s", system.c_str(), ec.message().c_str());
    // fs::status follows links, so a dangling link counts as not existing here. Callers that care
    // ask IsLink as well.
    return !ec && fs::exists(status);
}

bool FileExists(Path path)
{
    return Exists(path);
}

bool IsLink(const Path& path)
{
    if (path.IsCloud())
        return false;
    const std::string system = path.ToSystemPath();
    std::error_code error;
    // is_symlink looks at the link itself, not its target; an error reads as "not a link".
    return !system.empty() && fs::is_symlink(system, error);
}

Path FreeNumberedName(const Path& base, const std::string& suffix, int most)
{
    // With suffix "-copy" and most 3 the tries are "-copy", "-copy2" and "-copy3"; a most below 1
    // tries nothing. The name found is not reserved, so another process can still take it before
    // the caller does.
    for (int n = 1; n <= most; ++n)
    {
        Path candidate = base;
        candidate += (n == 1 ? suffix : suffix + std::to_string(n)).c_str();
        if (!Exists(candidate) && !IsLink(candidate))
            return candidate;
    }
    return Path();
}

bool CreateParentDirectories(const Path& path)
{
    if (path.IsCloud())
        return true;
    const std::string system = path.ToSystemPath();
    // A bare name such as "a.vrk" has no parent folder and is reported as a failure here, unlike
    // in CreateParentDirectoriesOf.
    const fs::path parent = fs::path(system).parent_path();
    if (system.empty() || parent.empty())
    {
        Warning("CreateParentDirectories failed.");
        return false;
    }
    // The save root's folders are made inside it: none through a link out of it.
    if (Util::IsInSaveRoot(system))
    {
        std::string name;
        Util::FileDescriptor folder(Util::OpenParentFolder(system, true, &name));
        if (!folder.IsOpen())
            Warning("CreateParentDirectories failed for %s", parent.c_str());
        return folder.IsOpen();
    }
    std::error_code ec;
    fs::create_directories(parent, ec);
    // Judged by the folder being there, because create_directories also returns false when it
    // already existed.
    if (!fs::is_directory(parent, ec))
    {
        Warning("CreateParentDirectories failed for %s", parent.c_str());
        return false;
    }
    return true;
}

bool Delete(const Path& path)
{
    bool ok;
    if (path.IsCloud())
    {
        Util::CloudStorage* storage = Util::GetCloudStorage();
        ok = storage && storage->CloudDelete(path.GetPath());
    }
    else
    {
        // Inside its folder (in the save root, a folder reached without a link out): a link
        // is removed, never what it points to.
        std::string name;
        const std::string system = path.ToSystemPath();
        // An empty system path becomes the descriptor -1, so it fails the IsOpen test and ends in
        // the warning like other failures.
        Util::FileDescriptor folder(system.empty() ? -1
                                                   : Util::OpenParentFolder(system, false, &name));
        ok = folder.IsOpen() && Util::RemoveFileAt(folder.Get(), name);
    }
    if (!ok)
        Warning("failed to delete: %s", path.ToSystemPath().c_str());
    return ok;
}

bool Rename(const Path& from, const Path& to)
{
    // Resolved for cloud paths too, because the warnings below print these texts.
    const std::string fromText = from.ToSystemPath();
    const std::string toText = to.ToSystemPath();
    if (!from.IsCloud() && !to.IsCloud())
    {
        // The system rename would silently replace an existing destination.
        if (fromText.empty() || toText.empty() || !RenameNoReplace(fromText, toText))
        {
            Warning("failed to rename: %s to %s", fromText.c_str(), toText.c_str());
            return false;
        }
        return true;
    }
    // At least one side is in the cloud, so the move becomes a copy and a delete. WriteWholeFile
    // would replace an existing destination, hence this check first.
    if (Exists(to))
    {
        Warning("failed to rename: %s to %s - destination file already exists", fromText.c_str(),
                toText.c_str());
        return false;
    }
    // An empty handle also stands for a source above the size limit; nothing has been changed at
    // this point.
    Util::FileHandle source = Util::FileOpenAtMost(from, Limits::kMaxPlayerFileSize);
    if (!source)
    {
        Warning("failed to rename: %s to %s - source file doesn't exist", fromText.c_str(),
                toText.c_str());
        return false;
    }
    // A copy of its own, so the bytes do not depend on the source record once it is closed.
    std::vector<uint8_t> bytes = source->Contents();
    Util::FileCloseRead(source);
    // The source goes only once its copy is safely stored.
    if (!Util::WriteWholeFile(to, bytes.data(), bytes.size()))
    {
        Warning("failed to rename: %s to %s - couldn't write the copy", fromText.c_str(),
                toText.c_str());
        return false;
    }
    // If the delete fails, both files exist and the result is false although the copy is complete.
    return Delete(from);
}

void ListFiles(const Path& pattern, std::vector<FileListEntry>& out)
{
    if (pattern.IsCloud())
    {
        if (Util::CloudStorage* storage = Util::GetCloudStorage())
            storage->CloudListFiles(pattern.GetPath(), out);
        return;
    }
    const std::string system = pattern.ToSystemPath();
    if (system.empty())
        return;
    // The folder is reached as a write would reach it, and listed within a budget: a folder
    // others can fill (the save root's, the workshop's) costs no more than a moment.
    std::string filePattern;
    // Splits the path: the last component, wildcards included, goes to filePattern, and the folder
    // part is opened as it stands, without wildcards.
    Util::FileDescriptor folder(Util::OpenParentFolder(system, false, &filePattern));
    if (!folder.IsOpen())
        return;
    const Util::FolderListing listing =
        Util::ListFolderAt(folder.Get(), Util::ListingBudget(), &MatchesPattern, &filePattern);
    // A listing that was cut short is still used; the caller sees only the names gathered so far.
    if (!listing.complete)
        Warning("The listing of %s stopped (%s): the files after are not listed",
                GetDirectory(system).c_str(), listing.stopped.c_str());
    // Gathered apart from out, so the sort leaves entries the caller already had in their places.
    std::vector<FileListEntry> found;
    for (const std::string& name : listing.names)
        found.push_back({StripExtension(name), name});
    // Compares bytes, so capitals come before small letters: "B.vrk" sorts ahead of "a.vrk".
    std::sort(found.begin(), found.end(),
              [](const FileListEntry& a, const FileListEntry& b)
              { return a.filename < b.filename; });
    out.insert(out.end(), found.begin(), found.end());
}

void ListFilesInFolder(Path folder, const std::string& extension, std::vector<FileListEntry>& out)
{
    folder.Append("*" + extension);
    ListFiles(folder, out);
}

std::vector<FileListEntry> ListFilesInFolder(Path folder, const std::string& extension)
{
    std::vector<FileListEntry> out;
    ListFilesInFolder(std::move(folder), extension, out);
    return out;
}

bool CopyFile(const std::wstring& from, const std::wstring& to)
{
    const std::string source = ToNarrow(from);
    const std::string target = ToNarrow(to);
    // Beside the target, so the rename stays on one file system and can replace the target in one
    // step.
    const std::string temp = target + ".vrik-copy";
    std::error_code ec;
    // overwrite_existing lets a temporary file left by an interrupted copy be reused.
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(temp, target, ec);
    if (ec)
    {
        // A separate code for the clean-up, so that ec still holds the copy's error for the
        // warning.
        std::error_code ignored;
        fs::remove(temp, ignored);
        Warning("failed to copy: %s to %s - %s", source.c_str(), target.c_str(),
                ec.message().c_str());
        return false;
    }
    return fs::exists(target, ec);
}

void MakeFileListEntry(const Path&, const std::string& file, const std::string& suffix,
                       FileListEntry& out)
{
    // Only the file's own extension is dropped: "a.vrk" with suffix ".bak" gives the name "a" and
    // the filename "a.vrk.bak".
    out.name = StripExtension(file);
    out.filename = file + suffix;
}
} // namespace Filepath
