// The position extension's parameters and clone.
#include "extensions/PositionExtension.h"

#include "script/LuaTable.h"

// Reads an object's layer flags from its blueprint and hands them on to clones.
void PositionExtension::LoadParams(LuaTable& table)
{
    table.GetBool("foreground", &m_foreground);
    table.GetBool("background", &m_background);
}

std::unique_ptr<ObjectExtensionBase> PositionExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<PositionExtension>(*this);
    // A Reset before the clone's own SaveStartState puts it on the middle layer.
    copy->m_startForeground = false;
    copy->m_startBackground = false;
    copy->SetOwner(newOwner);
    return copy;
}
