// The test's own level.
#include "support/TestLevel.h"

#include "fxengine/FXManager.h"
#include "gui/InputManager.h"
#include "object/ObjectManager.h"
#include "simulator/KeySource.h"
#include "simulator/RunningLevel.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"
#include "util/MessageRouter.h"

#include <cstdio>
#include <cstdlib>

namespace TestSupport
{
namespace
{
// Keeps track of the level that tests work on. Each LevelScope builds a RunningLevel, remembers
// the level that was current and puts its own in this pointer; its destructor puts the old one
// back. The scopes thus form a stack without a container, and must end in reverse order of their
// creation.
RunningLevel* g_current = nullptr;

std::unique_ptr<KeySource> LiveKeys()
{
    const InputManager* input = InputManager::GetInstance();
    return input ? std::make_unique<InputKeys>(*input) : nullptr;
}
} // namespace

LevelScope::LevelScope(LevelOwner* owner, GameScriptHost* script) : m_keys(LiveKeys())
{
    m_borrowed = LevelServices{.blueprints = ObjectManager::GetInstance(),
                               .messages = MessageRouter::GetInstance(),
                               .effects = FXManager::GetInstance(),
                               .sound = SoundInterpreter::GetInstance(),
                               .keys = m_keys.get(),
                               .owner = owner,
                               .script = script};
    // The level gets only a bare pointer to the keys, so m_keys has to outlive it.
    m_level = std::make_unique<RunningLevel>(m_borrowed);
    m_previous = g_current;
    g_current = m_level.get();
}

LevelScope::LevelScope(const LevelServices& services)
    : m_level(std::make_unique<RunningLevel>(services)), m_previous(g_current)
{
    g_current = m_level.get();
}

LevelScope::~LevelScope()
{
    // A fixture that ended a service before the level it lent it to would have the level's end
    // reach a dead service: told here, where the test can still be named, instead.
    if ((m_borrowed.blueprints && m_borrowed.blueprints != ObjectManager::GetInstance()) ||
        (m_borrowed.messages && m_borrowed.messages != MessageRouter::GetInstance()) ||
        (m_borrowed.effects && m_borrowed.effects != FXManager::GetInstance()) ||
        (m_borrowed.sound && m_borrowed.sound != SoundInterpreter::GetInstance()))
    {
        std::fprintf(stderr, "LevelScope: a service of the level ended before the level\n");
        std::abort();
    }
    // The previous level becomes current before this one is destroyed, so code run by its
    // destruction doesn't get the dying level from CurrentLevel(). With scope B inside A, ending B
    // makes A's level answer again, and ending A gives null.
    g_current = m_previous;
    m_level.reset();
}

Simulator& LevelScope::GetSimulator() const
{
    return m_level->GetSimulator();
}

RunningLevel* CurrentLevel()
{
    return g_current;
}

Simulator* LevelSimulator()
{
    return g_current ? &g_current->GetSimulator() : nullptr;
}
} // namespace TestSupport
