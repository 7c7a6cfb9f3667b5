// Value forms of screen files.
#include "gui/LuaRead.h"

namespace gui
{
// Reads colours and vectors from script tables over the caller's defaults: a colour's sub-table is
// entered and must be left again, and a vector is written only when complete.
bool ReadColourTable(LuaTable& table, const char* key, Colour& colour)
{
    if (!table.PushTable(key))
        return false;
    table.GetByte("r", &colour.r);
    table.GetByte("g", &colour.g);
    table.GetByte("b", &colour.b);
    table.GetByte("alpha", &colour.a);
    table.PopTable();
    return true;
}

bool ReadVector(LuaTable& table, const char* key, Vector2& out)
{
    float x = out.x, y = out.y;
    if (!table.GetFloat2(key, &x, &y))
        return false;
    out = Vector2(x, y);
    return true;
}
} // namespace gui
