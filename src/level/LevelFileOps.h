// File operations of the level map on the player's level folders: file names made from level
// names, unique names, renaming a level inside its file and moving levels between folders.
#pragma once

#include "util/Filepath.h"

#include <string>
#include <string_view>

namespace LevelFileOps
{
// Longest file name (without extension) MakeFileName gives; a longer result is cut there so
// a suffix and the extension still fit the file system's limit.
constexpr size_t kMaxFileNameLength = 120;

// A file name (without extension) for a level name: blank, '_' and '-' become "_", 'A'..'Z'
// lower case, 'a'..'z' and '0'..'9' stay, anything else "_" and its code point in lower-case
// hex (so '/', '.' and '\\' never reach the name). An empty text gives "level".
std::string MakeFileName(std::u16string_view text);

// Keeps `name` when folder/name+extension is free; else the first free name_1, name_2, ...
// (numbers of at most 5 digits). False, with `name` as given, when none is free.
[[nodiscard]] bool MakeUniqueFileName(const Filepath::Path& folder, std::string& name,
                                      const char* extension);

// Rewrites the level file with Level.Name set to `name`, keeping a preview head and its
// pixels byte for byte. The level text runs as data (no bytecode, no calls out); a file that
// does not read as a level is left untouched and false returned; an empty one (a level made on
// the level map, not built yet) has no name to change and gives true.
[[nodiscard]] bool RenameLevelInFile(const Filepath::Path& path, const std::wstring& name);

// Moves every ".vrk" file of the source folder into the target folder under the same file name
// (never replacing a file there). Nothing when both are the same folder.
void MoveLevels(const Filepath::Path& target, const Filepath::Path& source);
} // namespace LevelFileOps
