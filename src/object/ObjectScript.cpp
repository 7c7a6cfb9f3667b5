// Opening object and extension-default states with the default script libraries.
#include "object/ObjectScript.h"

#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "script/ScriptInclude.h"
#include "util/Log.h"

namespace ObjectScript
{
void CreateState(LuaTable& table)
{
    table.CreateState(LuaLibManager::GetDefaultLibraries());
    Script::OfferInclude(table.GetState());
}

bool LoadFile(LuaTable& table, const std::string& aliasPath)
{
    CreateState(table);
    return RunFile(table, aliasPath);
}

bool RunFile(LuaTable& table, const std::string& aliasPath)
{
    return table.RunFile(aliasPath);
}
} // namespace ObjectScript
