// Opening object states with the default list of their script libraries.
#include "object/ObjectScript.h"

#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "script/ScriptInclude.h"
#include "util/Log.h"

namespace ObjectScript
{
// Opens a Lua state with the given manager's default libraries, or a plain one for null, and
// offers include either way. LoadFile opens a fresh state and then runs the file.
void CreateState(LuaTable& table, const LuaLibManager* libraries)
{
    if (libraries)
        table.CreateState(*libraries, libraries->GetDefaultList());
    else
        table.CreateState();
    Script::OfferInclude(table.GetState());
}

bool LoadFile(LuaTable& table, const std::string& aliasPath, const LuaLibManager* libraries)
{
    CreateState(table, libraries);
    return RunFile(table, aliasPath);
}

bool RunFile(LuaTable& table, const std::string& aliasPath)
{
    // Uses the state already open, so globals set since CreateState are visible to the file.
    return table.RunFile(aliasPath);
}
} // namespace ObjectScript
