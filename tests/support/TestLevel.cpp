// The test's own level.
#include "support/TestLevel.h"

#include "simulator/RunningLevel.h"
#include "simulator/Simulator.h"
#include "util/MessageRouter.h"

namespace TestSupport
{
namespace
{
RunningLevel* g_current = nullptr;
}

// Over the services the fixture made before it.
LevelScope::LevelScope()
    : m_level(
          std::make_unique<RunningLevel>(LevelServices{.messages = MessageRouter::GetInstance()})),
      m_previous(g_current)
{
    g_current = m_level.get();
}

LevelScope::~LevelScope()
{
    g_current = m_previous;
    m_level.reset();
}

Simulator& LevelScope::GetSimulator() const
{
    return m_level->GetSimulator();
}

RunningLevel* CurrentLevel()
{
    return g_current;
}

Simulator* LevelSimulator()
{
    return g_current ? &g_current->GetSimulator() : nullptr;
}
} // namespace TestSupport
