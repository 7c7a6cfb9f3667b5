// Simulator singleton (stand-in).
#include "game/Simulator.h"

#include "fxengine/FXConstants.h"
#include "fxengine/FXManager.h"
#include "object/Object.h"

Simulator* Simulator::s_instance = nullptr;

void Simulator::AddObject(Object* object)
{
    if (object)
        m_objects.push_back(object->GetHandle());
}

void Simulator::UpdateEditing(float) {}

void Simulator::Render(float fraction)
{
    FXManager* effects = FXManager::GetInstance();
    if (!effects)
        return;
    for (int layer : {FXL_Background, FXL_Midground, FXL_Goal, FXL_Foreground})
        effects->Render(layer, fraction);
}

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
