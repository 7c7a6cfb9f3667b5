// The level a test's Creators, objects and scenes work on: a running level of the test's own, as
// the game's is (its physics world and Simulator, current while it lives).
#pragma once

#include <memory>

class CreatorLinks;
class CreatorProgress;
class IScreenFlow;
class RunningLevel;
class Simulator;
struct CreatorContext;

namespace TestSupport
{
// While it lives: a running level, answered by CurrentLevel() and LevelSimulator(). Scopes nest
// (the innermost one answers); each must go before the services its level stands on.
class LevelScope
{
public:
    LevelScope();
    ~LevelScope();
    LevelScope(const LevelScope&) = delete;
    LevelScope& operator=(const LevelScope&) = delete;

    RunningLevel& Get() const { return *m_level; }
    Simulator& GetSimulator() const;

private:
    std::unique_ptr<RunningLevel> m_level;
    RunningLevel* m_previous;
};

// The innermost live scope's level, and its Simulator; null when none lives.
RunningLevel* CurrentLevel();
Simulator* LevelSimulator();
// A Creator's context over that level (one must live), with the other parts given (made in the
// Creator's test support, vrik_testsupport_creator).
CreatorContext LevelContext(CreatorLinks* links = nullptr, CreatorProgress* progress = nullptr,
                            IScreenFlow* game = nullptr);
} // namespace TestSupport
