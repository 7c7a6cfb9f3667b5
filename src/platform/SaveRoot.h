// Where the player's files live: $XDG_DATA_HOME (default ~/.local/share) + "Brev/Vrik2/".
#pragma once

#include <string>

// The user's data folder followed by "/".
std::string GetDocumentsFolder();
// GetDocumentsFolder() + "Brev/Vrik2/"; always ends with "/".
std::string GetSaveRoot();
