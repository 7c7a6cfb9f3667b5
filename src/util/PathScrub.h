// Texts shown or sent to people with the paths of this machine taken out.
#pragma once

#include <string>

namespace Util
{
// Each absolute path in the text ("/home/...", "~/...", "C:\...") is cut to what follows its
// last separator (its file name), so a message names the file, never the folders above it or
// the user's name among them. A path ends at a space, a quotation mark or a closing bracket.
std::string WithoutPaths(const std::string& text);
// True for the characters of a word (letters, digits, "_", "." and "-").
bool IsWordCharacter(char c);
} // namespace Util
