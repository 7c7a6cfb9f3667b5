// The font list as a data file: run in the data mode, read through the table cursor.
#include "graphicsengine/FontList.h"

#include "script/LuaTable.h"
#include "util/Log.h"

namespace
{
// A font list names a handful of fonts; these bounds are generous for it.
constexpr size_t kMemoryCap = 4 * 1024 * 1024;
constexpr uint64_t kInstructionCap = 1'000'000;
} // namespace

bool ReadFontList(const void* data, size_t size, std::vector<FontListEntry>& out)
{
    out.clear();
    Script::DataLimits limits;
    limits.maxMemory = kMemoryCap;
    limits.maxInstructions = kInstructionCap;
    LuaTable table;
    if (!table.LoadDataBuffer(static_cast<const char*>(data), size, "fonts", limits))
    {
        Warning("Font list failed: %s", table.GetLastError().c_str());
        return false;
    }
    if (!table.PushTable("fonts"))
    {
        Warning("Font list has no table \"fonts\".");
        return false;
    }
    // The entries in order, up to the first index that holds no table.
    for (int i = 1; table.PushTable(i); ++i)
    {
        FontListEntry& entry = out.emplace_back();
        table.GetRawString("name", &entry.name);
        table.GetRawString("filepath", &entry.filepath);
        table.GetRawString("alias", &entry.alias);
        table.GetFloat("scale", &entry.scale);
        table.PopTable();
    }
    table.PopTable();
    return true;
}
