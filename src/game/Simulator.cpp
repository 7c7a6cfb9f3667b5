// Simulator singleton.
#include "game/Simulator.h"

Simulator* Simulator::s_instance = nullptr;

bool InitSimulatorModule()
{
    if (!Simulator::s_instance)
        Simulator::s_instance = new Simulator;
    return true;
}

bool ShutdownSimulatorModule()
{
    delete Simulator::s_instance;
    Simulator::s_instance = nullptr;
    return true;
}
