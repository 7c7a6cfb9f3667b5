// The physics world singleton, checked after every test of this folder.
#include "physics/PhysicsWorld.h"
#include "support/TestSupport.h"

namespace
{
const TestSupport::StateProbe
    kWorld("physics world", [] { return TestSupport::Presence(PhysicsWorld::GetInstance()); });
} // namespace
