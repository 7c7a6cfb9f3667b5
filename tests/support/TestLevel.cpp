// The test's own level.
#include "support/TestLevel.h"

#include "physics/PhysicsWorld.h"
#include "simulator/Simulator.h"

namespace TestSupport
{
namespace
{
Simulator* g_current = nullptr;
}

LevelScope::LevelScope()
    : m_physics(std::make_unique<PhysicsWorld>()),
      m_simulator(std::make_unique<Simulator>(*m_physics)), m_previous(g_current)
{
    g_current = m_simulator.get();
}

LevelScope::~LevelScope()
{
    g_current = m_previous;
    m_simulator.reset();
    m_physics.reset();
}

Simulator* LevelSimulator()
{
    return g_current;
}
} // namespace TestSupport
