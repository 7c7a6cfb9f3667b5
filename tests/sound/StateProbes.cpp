// The sound service's singleton, checked after every test of this folder.
#include "sound/SoundInterpreter.h"
#include "support/TestSupport.h"

namespace
{
const TestSupport::StateProbe
    kSound("sound", [] { return TestSupport::Presence(SoundInterpreter::GetInstance()); });
} // namespace
