// Level caps: objects, toolbar items and area-force objects counted before any is made.
#include "level/LevelLimits.h"

#include "script/LuaTable.h"
#include "util/InputLimits.h"

#include <cstddef>

namespace
{
// Blueprints whose objects push or turn others from their update (see AreaForces.h).
bool IsAreaForceBlueprint(const std::string& blueprint)
{
    return blueprint == "fan" || blueprint == "vortex" || blueprint == "antigravity" ||
           blueprint == "reflector";
}

// Entries of the table `name` of the current table, and how many of them are area forces.
// Every entry counts, whatever its key: nothing of the table is made before it is counted.
void CountEntries(LuaTable& table, const char* name, size_t* entries, size_t* areaForces)
{
    *entries = 0;
    if (!table.PushTable(name))
        return;
    if (table.BeginIteration())
    {
        do
        {
            ++*entries;
            std::string blueprint;
            if (table.GetType() == LuaTable::VT_Table &&
                table.GetRawString("blueprint", &blueprint) && IsAreaForceBlueprint(blueprint))
                ++*areaForces;
        } while (table.NextIteration());
        table.EndIteration();
    }
    table.PopTable();
}

std::string TooMany(const char* what, size_t count, size_t cap)
{
    return std::string("too many ") + what + " (" + std::to_string(count) + "; at most " +
           std::to_string(cap) + ")";
}
} // namespace

bool CheckLevelLimits(LuaTable& level, std::string* reason)
{
    size_t objects = 0, toolbar = 0, areaForces = 0;
    CountEntries(level, "Objects", &objects, &areaForces);
    CountEntries(level, "ToolbarItems", &toolbar, &areaForces);
    std::string why;
    if (objects > Limits::kMaxLevelObjects)
        why = TooMany("objects", objects, Limits::kMaxLevelObjects);
    else if (toolbar > Limits::kMaxToolbarItems)
        why = TooMany("toolbar items", toolbar, Limits::kMaxToolbarItems);
    else if (areaForces > Limits::kMaxAreaForceObjects)
        why = TooMany("fans, vortices, switches and reflectors", areaForces,
                      Limits::kMaxAreaForceObjects);
    if (reason)
        *reason = why;
    return why.empty();
}
