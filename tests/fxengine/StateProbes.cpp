// The singletons the effect tests start and end, checked after every test of this folder.
#include "fxengine/FXManager.h"
#include "object/ObjectManager.h"
#include "script/LuaLibManager.h"
#include "support/TestSupport.h"

namespace
{
using TestSupport::Presence;
using TestSupport::StateProbe;
const StateProbe kEffects("effect manager", [] { return Presence(FXManager::GetInstance()); });
const StateProbe kObjects("object manager", [] { return Presence(ObjectManager::GetInstance()); });
const StateProbe kLibraries("script libraries",
                            [] { return Presence(LuaLibManager::GetInstance()); });
} // namespace
