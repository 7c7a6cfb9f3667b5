// Whether the level is running: the one answer every layer asks (objects, effects, extensions,
// the collision sweep, the game scripts). It lives at the bottom so that all of them can reach
// it; the level's view installs itself as the answer with SetSimulationView (the Simulator while
// it lives), and with none installed the level is not running.
#pragma once

class ILevelRunning
{
public:
    virtual ~ILevelRunning() = default;
    // True from the start of a run to its stop (also while it is paused).
    virtual bool IsSimulating() const = 0;
};

// Installs the answer (null removes it). The caller keeps it alive while installed.
void SetLevelRunning(const ILevelRunning* level);
const ILevelRunning* GetLevelRunning();
// The installed answer; false without one.
bool IsLevelRunning();
