// Whole-number keys of a table, ascending.
#include "script/WholeNumberKeys.h"

#include "script/LuaTable.h"

#include <algorithm>
#include <cstdlib>

namespace Script
{
std::vector<int> WholeNumberKeys(LuaTable& table, int lowest, int highest, bool tablesOnly)
{
    std::vector<int> keys;
    if (!table.BeginIteration())
        return keys;
    do
    {
        char key[64];
        if (tablesOnly && table.GetType() != LuaTable::VT_Table)
            continue;
        if (!table.GetKeyText(key, sizeof key))
            continue;
        char* end = nullptr;
        const double value = std::strtod(key, &end);
        // The range test comes first: it keeps the conversion to int defined.
        if (end != key && *end == 0 && value >= lowest && value <= highest &&
            value == static_cast<int>(value))
            keys.push_back(static_cast<int>(value));
    } while (table.NextIteration());
    table.EndIteration();
    std::sort(keys.begin(), keys.end());
    return keys;
}
} // namespace Script
