// The running level: the one Simulator of a game or a headless run, and the object hooks that
// reach it, held for the owner's life. The World owns the game's (made by the module
// "Simulator" after the World and gone before it); the replay and preview runners own theirs.
// Everything else is handed the Simulator it works on (`Simulator&`).
#pragma once

#include <memory>

class Simulator;

class RunningLevel
{
public:
    // Installs the object hooks over a new Simulator.
    RunningLevel();
    // Removes the hooks, then deletes the Simulator (with everything left in its level).
    ~RunningLevel();
    RunningLevel(const RunningLevel&) = delete;
    RunningLevel& operator=(const RunningLevel&) = delete;

    Simulator& GetSimulator() const { return *m_simulator; }

private:
    std::unique_ptr<Simulator> m_simulator;
};
