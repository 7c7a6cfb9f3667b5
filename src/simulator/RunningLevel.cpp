// The running level's physics world, Simulator and hooks.
#include "simulator/RunningLevel.h"

#include "physics/PhysicsWorld.h"
#include "simulator/Simulator.h"

RunningLevel::RunningLevel()
    : m_physics(std::make_unique<PhysicsWorld>()),
      m_simulator(std::make_unique<Simulator>(*m_physics))
{
    InstallSimulatorObjectHooks(*m_simulator);
}

RunningLevel::~RunningLevel()
{
    RemoveSimulatorObjectHooks();
    m_simulator.reset();
    m_physics.reset();
}
