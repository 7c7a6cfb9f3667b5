// Where this run's log goes when the save folder cannot take it.
#pragma once

#include <string>

// The user's private runtime folder for the game, $XDG_RUNTIME_DIR/vrik2/ (made, mode 0700, when
// missing), or empty when there is none that only this user can reach: XDG_RUNTIME_DIR unset or
// relative, or it or its vrik2 folder not a real folder of this user's closed to others. A folder
// others can write, such as /tmp, is never used: another user could plant the file there first,
// or read it.
std::string FindFallbackLogFolder();
