// The level a test's Creators, objects and scenes work on: a running level of the test's own, as
// the game's is (its physics world and Simulator, current while it lives).
#pragma once

#include "simulator/LevelServices.h"

#include <memory>

class CreatorLinks;
class CreatorProgress;
class IScreenFlow;
class GameScriptHost;
class LevelOwner;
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
    // Over the services the fixture made before it, as the game's modules hand them to the
    // World's level: the object manager's blueprints, the message router, the effect manager,
    // the sound service and the input manager's keys (each null where the fixture made none),
    // with the owner and the "Game" library's host given (null: none, the neutral answers). A
    // service made after the scope is not the level's: a fixture makes it first, or hands it in
    // below.
    explicit LevelScope(LevelOwner* owner = nullptr, GameScriptHost* script = nullptr);
    // Over the services given (they outlive the scope).
    explicit LevelScope(const LevelServices& services);
    ~LevelScope();
    LevelScope(const LevelScope&) = delete;
    LevelScope& operator=(const LevelScope&) = delete;

    RunningLevel& Get() const { return *m_level; }
    Simulator& GetSimulator() const;

private:
    // The keys of the input manager, when the level reads them (made by the first constructor).
    std::unique_ptr<KeySource> m_keys;
    // What the first constructor borrowed from the fixture (checked still alive at the end).
    LevelServices m_borrowed;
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
