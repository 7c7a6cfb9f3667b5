// The Lua form of an input record.
#include "gui/InputEvent.h"

#include "script/LuaTable.h"

// Supplies one shared blank record and writes records to Lua sparsely, so whoever reads the table
// must take a missing key as zero.
const InputEvent& InputEvent::Empty()
{
    static const InputEvent empty;
    return empty;
}

void InputEvent::WriteToLua(LuaTable& table) const
{
    const auto integer = [&](const char* key, int value)
    {
        // A left press at (0, 7) writes type = 5, y = 7 and button = 1, with no x.
        if (value != 0)
            table.SetInt(key, &value);
    };
    const auto number = [&](const char* key, float value)
    {
        if (value != 0.0f)
        {
            // SetNumber takes a pointer to double, so the float is widened into a local first.
            const double d = value;
            table.SetNumber(key, &d);
        }
    };
    integer("type", type);
    integer("x", x);
    integer("y", y);
    integer("dx", dx);
    integer("dy", dy);
    integer("dz", dz);
    integer("button", button);
    integer("modifiers", modifiers);
    number("direction.x", directionX);
    number("direction.y", directionY);
    integer("keychar", keychar);
}
