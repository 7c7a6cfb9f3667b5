// The running level's physics world, object store, Simulator and the answers it gives while
// current.
#include "simulator/RunningLevel.h"

#include "extensions/SimulationView.h"
#include "math/Vector2.h"
#include "object/Object.h"
#include "object/ObjectStore.h"
#include "physics/PhysicsWorld.h"
#include "simulator/Simulator.h"

namespace
{
// Where the sound service hears from: the current level's hero, while a run plays.
bool LocateHeroForSound(Vector2* position)
{
    const Object* hero = SimulationQuery::Hero();
    if (!hero)
        return false;
    *position = hero->GetPosition().ToFloats();
    return true;
}

// The level that answers now; each level keeps the one it was made over.
RunningLevel* g_current = nullptr;
} // namespace

RunningLevel::RunningLevel(const LevelServices& services)
    : m_physics(std::make_unique<PhysicsWorld>()), m_objects(std::make_unique<ObjectStore>()),
      m_simulator(std::make_unique<Simulator>(*m_physics, *m_objects, services)), m_below(g_current)
{
    MakeCurrent();
    g_current = this;
}

RunningLevel::~RunningLevel()
{
    const ISimulationView* self = m_simulator.get();
    if (g_current != this)
    {
        // Ended under a level made after it: that one gives back, at its end, what answered
        // before this one.
        RunningLevel* above = g_current;
        while (above && above->m_below != this)
            above = above->m_below;
        if (above)
        {
            above->m_below = m_below;
            above->m_previous = std::move(m_previous);
        }
        m_simulator.reset();
        m_objects.reset();
        m_physics.reset();
        return;
    }
    // The objects' scripts no longer cast over the level while it empties; the view and the
    // hero stay the level's until its Simulator is gone.
    ObjectScriptHooks& script = GetObjectScriptHooks();
    script.terrain = std::move(m_previous.terrain);
    script.objectsInPlay = std::move(m_previous.objectsInPlay);
    m_simulator.reset();
    if (GetSimulationView() == self)
        SetSimulationView(m_previous.view);
    SetSoundHeroLocator(m_previous.heroLocator);
    g_current = m_below;
    m_objects.reset();
    m_physics.reset();
}

void RunningLevel::MakeCurrent()
{
    m_previous.view = GetSimulationView();
    SetSimulationView(m_simulator.get());
    // Sounds placed in the level fall off with their distance from the hero.
    m_previous.heroLocator = GetSoundHeroLocator();
    SetSoundHeroLocator(&LocateHeroForSound);
    // Object scripts cast over the level's terrain and the objects in play.
    ObjectScriptHooks& script = GetObjectScriptHooks();
    m_previous.terrain = std::move(script.terrain);
    m_previous.objectsInPlay = std::move(script.objectsInPlay);
    Simulator& simulator = *m_simulator;
    script.terrain = [&simulator]() -> const PixelCollision*
    { return simulator.GetLevelCollision(); };
    script.objectsInPlay = [&simulator] { return simulator.GetCurrentObjects(); };
}
