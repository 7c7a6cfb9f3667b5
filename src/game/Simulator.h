// The Simulator: runs a level's simulation step by step.
#pragma once

class Simulator
{
public:
    static Simulator* GetInstance() { return s_instance; }

private:
    static Simulator* s_instance;
    friend bool InitSimulatorModule();
    friend bool ShutdownSimulatorModule();
};

bool InitSimulatorModule();
bool ShutdownSimulatorModule();
