// Which blueprint names may become file paths.
#pragma once

#include <string_view>

// Blueprint names reach "DATA:Objects/" + name + ".lua" from level files, which come from
// outside. A safe name is non-empty, at most 255 characters of [A-Za-z0-9_ ./-], does not
// start with "/" and contains no "..".
bool IsSafeBlueprintName(std::string_view name);
