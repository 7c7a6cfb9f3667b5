// The running level's Simulator and hooks.
#include "simulator/RunningLevel.h"

#include "simulator/Simulator.h"

RunningLevel::RunningLevel() : m_simulator(std::make_unique<Simulator>())
{
    InstallSimulatorObjectHooks(*m_simulator);
}

RunningLevel::~RunningLevel()
{
    RemoveSimulatorObjectHooks();
    m_simulator.reset();
}
