// The game service: store statistics, achievements and mementos.
#pragma once

class VrikGameService
{
public:
    static VrikGameService* GetInstance() { return s_instance; }

private:
    static VrikGameService* s_instance;
    friend bool CreateVrikGameService();
    friend bool DestroyVrikGameService();
};

bool CreateVrikGameService();
bool DestroyVrikGameService();
