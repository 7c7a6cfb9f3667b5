// The whole-number keys of a table, for lists read back in the order of their indices.
#pragma once

#include <vector>

class LuaTable;

namespace Script
{
// The keys of `table`'s current table that read as whole numbers from `lowest` to `highest`
// (number keys, and string keys that spell a number), in ascending order; a number present
// both ways is listed twice. Keys are read through LuaTable::GetKeyText. With `tablesOnly`,
// keys whose value is not a table are skipped. Empty when the table cannot be walked.
std::vector<int> WholeNumberKeys(LuaTable& table, int lowest, int highest, bool tablesOnly = false);
} // namespace Script
