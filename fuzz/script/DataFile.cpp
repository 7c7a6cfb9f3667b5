// Fuzz target: any text read as a data file, walked with the cursor, written and read back.
#include "script/LuaTable.h"
#include "util/Log.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
void Walk(LuaTable& table, int depth)
{
    if (depth > 8 || !table.BeginIteration())
        return;
    do
    {
        char key[64];
        table.GetKeyText(key, sizeof key);
        std::string text;
        table.GetValueString(&text);
        int i;
        float f, g;
        bool b;
        table.GetInt("1", &i);
        table.GetBool("x", &b);
        table.GetFloat2("pos", &f, &g);
        std::wstring wide;
        table.GetWideString("name", &wide);
        // At the global level the globals stay current during a walk; inside a table the
        // element is current, so the walk can descend into it.
        if (!table.IsAtGlobalLevel() && table.GetType() == LuaTable::VT_Table)
            Walk(table, depth + 1);
    } while (table.NextIteration());
    table.EndIteration();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetDebugOutputEnabled(false);
    Script::DataLimits limits;
    limits.maxInstructions = 200000;
    limits.maxMemory = 4u << 20;
    LuaTable table;
    if (!table.LoadDataBuffer(reinterpret_cast<const char*>(data), size, "fuzz", limits))
        return 0;
    Walk(table, 0);
    if (table.PushTable("Level"))
    {
        Walk(table, 1);
        table.PopTable();
    }
    std::string text;
    // Only a missing table name stops the writer.
    if (!table.WriteTable(text, "Level"))
        __builtin_trap();
    LuaTable back;
    // The written text is run for crashes and hangs; one the limits refuse is an outcome here
    // (the savers read their text back and write nothing their reader refuses).
    (void)back.LoadDataBuffer(text.data(), text.size(), "written", limits);
    if (lua_gettop(table.GetState()) != 0)
        __builtin_trap();
    return 0;
}
