// Where the player's files live: $XDG_DATA_HOME (default ~/.local/share) + "Brev/Vrik2/".
#pragma once

#include <string>

// The user's data folder followed by "/".
std::string GetDocumentsFolder();
// GetDocumentsFolder() + "Brev/Vrik2/"; always ends with "/".
std::string GetSaveRoot();
// A folder named by a setting, taken relative to the save root when relative: `out` gets it
// (without "." and ".." steps) and true is returned only when it lies under the save root and
// is not the save root itself, symbolic links followed as far as they exist.
[[nodiscard]] bool ResolveUnderSaveRoot(const std::string& folder, std::string* out);
