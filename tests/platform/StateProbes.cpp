// The platform layer's singletons, checked after every test of this folder.
#include "platform/PersistentStorage.h"
#include "platform/StoreClient.h"
#include "support/TestSupport.h"

namespace
{
using TestSupport::Presence;
using TestSupport::StateProbe;
const StateProbe kStorage("persistent storage",
                          [] { return Presence(PersistentStorage::GetInstance()); });
const StateProbe kStore("store client", [] { return Presence(GetStoreClient()); });
} // namespace
