// The web services' singletons, checked after every test of this folder.
#include "support/TestSupport.h"
#include "web/HttpClient.h"
#include "web/Metrics.h"

namespace
{
using TestSupport::Presence;
using TestSupport::StateProbe;
const StateProbe kClient("web client", [] { return Presence(GetWebClient()); });
const StateProbe kMetrics("metrics", [] { return Presence(Metrics::GetInstance()); });
} // namespace
