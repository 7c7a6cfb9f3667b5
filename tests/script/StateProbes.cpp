// The script host's singletons, checked after every test of this folder.
#include "script/GlobalSettings.h"
#include "script/LuaLibManager.h"
#include "script/LuaObjectManager.h"
#include "support/TestSupport.h"

namespace
{
using TestSupport::Presence;
using TestSupport::StateProbe;
const StateProbe kLibraries("script libraries",
                            [] { return Presence(LuaLibManager::GetInstance()); });
const StateProbe kScripts("script cache", [] { return Presence(LuaObjectManager::GetInstance()); });
const StateProbe kSettings("settings", [] { return Presence(GlobalSettings::GetInstance()); });
} // namespace
