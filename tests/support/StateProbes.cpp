// The singletons the game tests start and end, checked after every test of this folder.
#include "platform/PersistentStorage.h"
#include "platform/StoreClient.h"
#include "progress/VrikGameService.h"
#include "script/GlobalSettings.h"
#include "simulator/GameScriptHost.h"
#include "support/TestLevel.h"
#include "support/TestSupport.h"
#include "world/World.h"

namespace
{
using TestSupport::Presence;
using TestSupport::StateProbe;
// Pairs a name with a small function for each singleton that could outlive a test. The functions
// look the singleton up when called, so a probe reports the state at that moment, not at program
// start, when these constants are built.
const StateProbe kSettings("settings", [] { return Presence(GlobalSettings::GetInstance()); });
const StateProbe kStorage("persistent storage",
                          [] { return Presence(PersistentStorage::GetInstance()); });
const StateProbe kStore("store client", [] { return Presence(GetStoreClient()); });
const StateProbe kWorld("world", [] { return Presence(World::GetInstance()); });
// Follows the current level, so it finds a Simulator exactly while some LevelScope is alive.
const StateProbe kSimulator("simulator", [] { return Presence(TestSupport::LevelSimulator()); });
const StateProbe kService("game service", [] { return Presence(VrikGameService::GetInstance()); });
const StateProbe kScriptHost("game script host",
                             [] { return Presence(GameScript::GetInstalledHost()); });
} // namespace
