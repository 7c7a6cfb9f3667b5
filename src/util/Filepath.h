// Aliased paths ("LOG:game.log") and their resolution to folders on disk.
// This is the small core the log needs; the full path type builds on it.
#pragma once

#include <string>

namespace Filepath
{
// Registers (or replaces) an alias naming a folder; the folder ends with "/".
void RegisterAlias(const std::string& name, const std::string& folder);
void ClearAliases();
bool HasAlias(const std::string& name);

// "ALIAS:relative/path" to a path on disk. A text without a known alias is returned as it is.
std::string ResolveSystemPath(const std::string& aliasedPath);

// Creates the folders above a file path; false when they do not exist afterwards.
bool CreateParentDirectoriesOf(const std::string& systemPath);
} // namespace Filepath
