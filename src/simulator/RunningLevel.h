// The running level: the one Simulator of a game or a headless run with its physics world, and
// the object hooks that reach it, held for the owner's life. The World owns the game's (made by
// the module "Simulator" after the World and gone before it); the replay and preview runners
// own theirs. Everything else is handed the Simulator it works on (`Simulator&`).
#pragma once

#include <memory>

class PhysicsWorld;
class Simulator;

class RunningLevel
{
public:
    // Makes the level's physics world and its Simulator over it, and installs the object hooks.
    RunningLevel();
    // Removes the hooks, then deletes the Simulator (with everything left in its level) and the
    // physics world.
    ~RunningLevel();
    RunningLevel(const RunningLevel&) = delete;
    RunningLevel& operator=(const RunningLevel&) = delete;

    Simulator& GetSimulator() const { return *m_simulator; }
    PhysicsWorld& GetPhysics() const { return *m_physics; }

private:
    std::unique_ptr<PhysicsWorld> m_physics;
    std::unique_ptr<Simulator> m_simulator;
};
