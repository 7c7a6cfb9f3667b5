// The running level's physics world, object store, Simulator and the answers it gives while
// current.
#include "simulator/RunningLevel.h"

#include "extensions/EmotionManager.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/SimulationView.h"
#include "math/Vector2.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectStore.h"
#include "physics/PhysicsWorld.h"
#include "simulator/InputRecorder.h"
#include "simulator/LevelObjects.h"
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
      m_simulator(std::make_unique<Simulator>(*m_physics, *m_objects, services)),
      m_scriptEffects{services.effects}, m_below(g_current)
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
    // The objects' scripts no longer cast over the level while it empties; the view, the hero
    // and the effects its scripts make stay the level's until its Simulator is gone.
    ObjectScriptHooks& script = GetObjectScriptHooks();
    script.terrain = std::move(m_previous.terrain);
    script.objectsInPlay = std::move(m_previous.objectsInPlay);
    m_simulator.reset();
    if (GetSimulationView() == self)
        SetSimulationView(m_previous.view);
    SetSoundHeroLocator(m_previous.heroLocator);
    SetLevelEffects(m_previous.scriptEffects);
    g_current = m_below;
    m_objects.reset();
    m_physics.reset();
}

RunningLevel* RunningLevel::Current()
{
    return g_current;
}

void RunningLevel::MakeCurrent()
{
    m_previous.view = GetSimulationView();
    SetSimulationView(m_simulator.get());
    // Sounds placed in the level fall off with their distance from the hero.
    m_previous.heroLocator = GetSoundHeroLocator();
    SetSoundHeroLocator(&LocateHeroForSound);
    // The effects its objects' scripts make are the level's.
    m_previous.scriptEffects = GetLevelEffects();
    SetLevelEffects(&m_scriptEffects);
    // Object scripts cast over the level's terrain and the objects in play.
    ObjectScriptHooks& script = GetObjectScriptHooks();
    m_previous.terrain = std::move(script.terrain);
    m_previous.objectsInPlay = std::move(script.objectsInPlay);
    Simulator& simulator = *m_simulator;
    script.terrain = [&simulator]() -> const PixelCollision*
    { return simulator.GetLevelCollision(); };
    script.objectsInPlay = [&simulator] { return simulator.GetCurrentObjects(); };
}

Object* RunningLevel::Make(const char* blueprint, const Vector2F& at, bool flipped)
{
    ObjectManager* blueprints = m_simulator->GetBlueprintsToMake();
    Object* object = blueprints ? blueprints->CreateObject(blueprint, *m_objects) : nullptr;
    if (!object)
        return nullptr;
    object->SetFlipped(flipped);
    object->ForcePosition(at);
    return object;
}

Object* RunningLevel::Add(const char* blueprint, const Vector2F& at, bool flipped)
{
    Object* object = Make(blueprint, at, flipped);
    if (!object)
        return nullptr;
    if (auto* physics = object->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
    m_simulator->AddObject(object);
    if (!m_simulator->IsSimulating())
        m_simulator->MergePendingObjects();
    return object;
}

Object* RunningLevel::AddHero(const char* blueprint, const Vector2F& at, bool flipped)
{
    Object* hero = Make(blueprint, at, flipped);
    if (!hero)
        return nullptr;
    if (!m_simulator->GetEmotions().AddObject(hero))
    {
        m_objects->Remove(hero);
        return nullptr;
    }
    // Filed, the angry hero shows its first frame of anger: the shape is that frame's.
    if (auto* physics = hero->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
    return hero;
}

void RunningLevel::Remove(Object* object)
{
    m_simulator->RemoveObject(object);
}

void RunningLevel::Start(std::shared_ptr<InputRecorder> input)
{
    Simulator& simulator = *m_simulator;
    Object* current = simulator.GetEmotions().GetCurrentObject();
    if (current && !simulator.IsPendingAddition(current) &&
        !LevelObjects::Holds(simulator.GetLevelObjects(), current))
    {
        simulator.AddObject(current);
        simulator.MergePendingObjects();
    }
    simulator.StartSimulation(std::move(input));
}

void RunningLevel::Step()
{
    m_simulator->Step();
}

void RunningLevel::Stop()
{
    m_simulator->StopSimulation();
}
