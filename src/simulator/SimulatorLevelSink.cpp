// Taking a level read from its file into the Simulator.
#include "simulator/SimulatorLevelSink.h"

#include "extensions/CollectibleExtension.h"
#include "extensions/EmotionManager.h"
#include "object/Object.h"
#include "script/LuaTable.h"
#include "simulator/LevelCollectibles.h"
#include "simulator/Simulator.h"
#include "util/HashString.h"

#include <algorithm>

SimulatorLevelSink::SimulatorLevelSink(Simulator& simulator, LevelCollectibles* collectibles)
    : m_simulator(simulator), m_collectibles(collectibles)
{
}

ObjectStore* SimulatorLevelSink::GetObjectStore()
{
    return &m_simulator.GetObjectStore();
}

ObjectManager* SimulatorLevelSink::GetBlueprints()
{
    return m_simulator.GetBlueprintsToMake();
}

void SimulatorLevelSink::OnLevelProperties(const LevelProperties& properties, LuaTable&)
{
    // A name the level gives that is refused (or a preset that does not run) is warned, and
    // the level plays without that picture, as without the name.
    (void)m_simulator.SetBackgroundPicture(properties.backgroundPicture.c_str());
    (void)m_simulator.SetForegroundPicture(properties.foregroundPicture.c_str());
    (void)m_simulator.SetAmbientPreset(properties.ambientPreset.c_str());
}

void SimulatorLevelSink::LoadHeroes(LuaTable& level)
{
    if (!level.PushTable("EmotionManager"))
        return;
    level.PopTable();
    // The Simulator keeps the heroes: it swaps them when the emotion changes and deletes them
    // with the level.
    EmotionManager& heroes = m_simulator.GetEmotions();
    if (!heroes.Load(level))
    {
        m_refusal = heroes.GetRefusal();
        if (m_refusal.empty())
            m_refusal = "its heroes could not be read";
        return;
    }
    m_heroes = true;
    for (int emotion = 0; emotion < EMOTION_Count; ++emotion)
        PrepareObject(heroes.GetObject(emotion));
    m_hero = heroes.GetCurrentObject();
    if (m_hero && !m_simulator.IsPendingAddition(m_hero) && !IsListed(m_hero))
        m_simulator.AddObject(m_hero);
}

void SimulatorLevelSink::AddObject(Object* object)
{
    PrepareObject(object);
    m_simulator.AddObject(object);
    if (m_collectibles && object->GetExtension<CollectibleExtension>())
        m_collectibles->AddItem(HashString(object->GetName()), object->GetName().c_str());
    if (!m_heroes && !m_hero && object->GetName() == "hero")
        m_hero = object;
}

bool SimulatorLevelSink::FinishLevel(LuaTable&)
{
    // Heroes that were refused leave no level to play or edit. (A level with no
    // "EmotionManager" at all is a scene of objects, as the physics tests use.)
    if (!m_refusal.empty())
        return false;
    m_simulator.MergePendingObjects();
    m_simulator.SetHero(m_hero);
    return true;
}

bool SimulatorLevelSink::IsListed(const Object* object) const
{
    const std::vector<Object*>& level = m_simulator.GetLevelObjects();
    return std::find(level.begin(), level.end(), object) != level.end();
}
