// The caps a level file must keep before anything is made of it, shared by the level reader,
// the custom-level index and the workshop's download check.
#pragma once

#include <string>

class LuaTable;

// Checks the caps of a level before anything is made of it (util/InputLimits.h): objects,
// toolbar items and area-force objects. `level` has the table "Level" current. False, with
// the reason for the player and the log ("too many objects (25000; at most 400)"), when the
// level asks for more.
[[nodiscard]] bool CheckLevelLimits(LuaTable& level, std::string* reason);
