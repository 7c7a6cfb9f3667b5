// Fills the path alias table at start-up from the save root and the file "alias.lua".
#pragma once

#include <string>

namespace Filepath
{
// Creates the alias table and fills it: APPDATA and CLOUD name the save root, then every
// element of the table "Alias" in the alias file (its "AliasName" and "AliasPath"; the file
// is read as data), then LOG names saveRoot + "log". A missing file or table leaves the three
// built-in aliases, and the file cannot change them. Always true.
bool InitializeAliasTable(const std::string& saveRoot, const char* aliasFile = "alias.lua");
// Adds the aliases of one alias file; returns how many elements were applied. Elements naming
// a built-in alias are skipped with a warning.
int LoadAliasFile(const char* aliasFile);
// APPDATA, CLOUD and LOG: the save folders, set from the save root only.
bool IsBuiltInAlias(const std::string& name);
} // namespace Filepath
