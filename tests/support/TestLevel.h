// The level a test's Creators, objects and scenes work on: a physics world and a Simulator of the
// test's own, as the game's running level is, without the object hooks the game installs with it
// (a test that wants them installs them over this Simulator).
#pragma once

#include <memory>

class CreatorLinks;
class CreatorProgress;
class IScreenFlow;
class PhysicsWorld;
class Simulator;
struct CreatorContext;

namespace TestSupport
{
// While it lives: a Simulator over its physics world, answered by LevelSimulator(). Scopes nest
// (the innermost one answers); each must go before the services its Simulator stands on.
class LevelScope
{
public:
    LevelScope();
    ~LevelScope();
    LevelScope(const LevelScope&) = delete;
    LevelScope& operator=(const LevelScope&) = delete;

    Simulator& Get() const { return *m_simulator; }

private:
    std::unique_ptr<PhysicsWorld> m_physics;
    std::unique_ptr<Simulator> m_simulator;
    Simulator* m_previous;
};

// The innermost live scope's Simulator; null when none lives.
Simulator* LevelSimulator();
// A Creator's context over that Simulator (one must live), with the other parts given (made in
// the Creator's test support, vrik_testsupport_creator).
CreatorContext LevelContext(CreatorLinks* links = nullptr, CreatorProgress* progress = nullptr,
                            IScreenFlow* game = nullptr);
} // namespace TestSupport
