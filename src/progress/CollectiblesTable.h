// The "Collectibles" table of a level's stored progress, as the profile (a hub level's best win)
// and the custom levels' index (each custom level) write it: one element per collectible in
// level order, numbered from 1, with "collected" and "blueprint".
#pragma once

#include "script/LuaTable.h"

// Writes the records (anything with `collected` and `blueprint`) as the table "Collectibles" of
// the current table.
template <class Records> void WriteCollectiblesTable(LuaTable& table, const Records& records)
{
    table.NewTable("Collectibles");
    table.PushTable("Collectibles");
    int index = 1;
    for (const auto& record : records)
    {
        table.NewTable(index);
        table.PushTable(index);
        ++index;
        table.SetBool("collected", record.collected);
        table.SetString("blueprint", record.blueprint.c_str());
        table.PopTable();
    }
    table.PopTable();
}
