// Whole-file operations on aliased paths: existence, folders, delete, rename, listings, copy.
// CLOUD paths go to cloud storage while it is in use; everything else to the disk.
#pragma once

#include "util/Filepath.h"

#include <string>
#include <vector>

// One listed file or level. Two entries name the same level only when both texts are equal.
struct FileListEntry
{
    std::string name;     // the file name without its extension
    std::string filename; // the file name with its extension, without folder
};

namespace Filepath
{
using FileNamePair = FileListEntry;

// Cloud paths ask cloud storage; others: any existing file or folder. A status error other
// than "not found" is logged and gives false.
bool Exists(const Path& path);
bool FileExists(Path path);
// True for a disk path whose last component is a symbolic link, dangling or not (never for
// cloud paths).
bool IsLink(const Path& path);
// The first of base + suffix, base + suffix + "2", ... base + suffix + `most` that names
// nothing yet: no file, folder or link (a dangling link too, which writing would follow).
// Empty when every one is taken.
Path FreeNumberedName(const Path& base, const std::string& suffix, int most);
// Creates the missing folders above the file; nothing for a cloud path. False (with a
// warning) when the folders could not be made or the path has no parent folder.
bool CreateParentDirectories(const Path& path);
// Logs "failed to delete: %s" on failure.
[[nodiscard]] bool Delete(const Path& path);
// Moves a file. Never replaces an existing destination, and deletes the source only after its
// copy (for cloud paths) was written completely. False, with a warning, on failure.
[[nodiscard]] bool Rename(const Path& from, const Path& to);
// Appends the entries matching a pattern such as "CLOUD:custom levels/*.vrk" ("*" and "?"
// wildcards in the last component, letters matched without regard to case), sorted by file
// name. "." and ".." are never listed.
void ListFiles(const Path& pattern, std::vector<FileListEntry>& out);
// The folder's files with the extension (".vrk"): pattern folder/"*" + extension.
void ListFilesInFolder(Path folder, const std::string& extension, std::vector<FileListEntry>& out);
std::vector<FileListEntry> ListFilesInFolder(Path folder, const std::string& extension);
// Copies a file, replacing the destination only once the copy is complete. True when the
// destination exists afterwards and the copy succeeded.
[[nodiscard]] bool CopyFile(const std::wstring& from, const std::wstring& to);
// name = file without extension, filename = file + suffix. The path is not used.
void MakeFileListEntry(const Path& path, const std::string& file, const std::string& suffix,
                       FileListEntry& out);
} // namespace Filepath
