// Readers the widget extensions share for the value forms of screen files.
#pragma once

#include "math/Colour.h"
#include "math/Vector2.h"
#include "script/LuaTable.h"

#include <string>

namespace gui
{
// Longest name an "items" or similar list element may have; longer ones are cut.
constexpr size_t kMaxItemName = 255;

// Calls fn (table) with each table element [1], [2], ... of the array `key`, entered; stops at
// the first element that is not a table.
template <class F> void ForEachArrayTable(LuaTable& table, const char* key, F&& fn)
{
    if (!table.PushTable(key))
        return;
    for (int i = 1; table.PushTable(i); ++i)
    {
        fn(table);
        table.PopTable();
    }
    table.PopTable();
}

// Calls fn (text) with each string (or number) element of the array `key`, resolved like
// GetString and cut to kMaxItemName bytes; stops at the first missing element.
template <class F> void ForEachArrayString(LuaTable& table, const char* key, F&& fn)
{
    if (!table.PushTable(key))
        return;
    std::string text;
    for (int i = 1; table.GetString(std::to_string(i).c_str(), &text); ++i)
    {
        if (text.size() > kMaxItemName)
            text.resize(kMaxItemName);
        fn(text);
    }
    table.PopTable();
}

// A sub-table with the optional keys "r", "g", "b", "alpha" (low 8 bits each) over the colour
// it starts from; false when the sub-table is missing.
bool ReadColourTable(LuaTable& table, const char* key, Colour& colour);
// An {x, y} array; false (unchanged) unless both numbers are present.
bool ReadVector(LuaTable& table, const char* key, Vector2& out);
} // namespace gui
