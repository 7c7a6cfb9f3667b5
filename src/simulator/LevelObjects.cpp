// The running level's object lists and their one teardown.
#include "simulator/LevelObjects.h"

#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "object/ObjectStore.h"
#include "simulator/SimulatorObjectKinds.h"
#include "util/Log.h"

#include <algorithm>

LevelObjects::~LevelObjects()
{
    for (auto& [object, id] : m_watched)
        object->DisconnectDestroyedSignal(id);
}

void LevelObjects::Watch(Object* object)
{
    if (!object || m_watched.count(object))
        return;
    m_watched[object] = object->ConnectDestroyedSignal([this, object]() { Forget(object); });
}

void LevelObjects::Forget(Object* object)
{
    ++m_forgets;
    m_watched.erase(object);
    deadCountdowns.erase(object);
    if (auto* walker = object->GetExtension<WalkingExtension>())
        walkers.erase(std::remove(walkers.begin(), walkers.end(), walker), walkers.end());
    for (std::vector<Object*>* list :
         {&active, &spawned, &level, &pendingAdd, &pendingRemove, &removedDuringRun,
          &removedSpawned, &decor, &customPlatforms})
    {
        for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(list->size()) - 1; i >= 0; --i)
        {
            if ((*list)[static_cast<size_t>(i)] != object)
                continue;
            list->erase(list->begin() + i);
            // Walks in progress over this list go on with the object after it.
            for (WalkCursor* walk : m_walks)
                if (walk->list == list && walk->index >= i)
                    --walk->index;
        }
    }
}

void LevelObjects::Delete(Object* object)
{
    if (!object)
        return;
    auto it = m_watched.find(object);
    if (it != m_watched.end())
        object->DisconnectDestroyedSignal(it->second);
    Forget(object);
    // The lists watch their objects, so this one is alive and knows its store.
    if (ObjectStore* owner = object->GetStore())
        owner->Remove(object);
    else
        Warning("LevelObjects::Delete: %s is owned by no store", object->GetName().c_str());
}

void LevelObjects::TearDown(bool keepLevel)
{
    // Each object is deleted once, whichever lists it stands in (an object added twice during
    // a run stands in the spawned list twice).
    std::vector<Object*> doomed;
    for (const std::vector<Object*>* list : {&spawned, &removedSpawned, &level})
    {
        if (keepLevel && list == &level)
            continue;
        for (Object* object : *list)
        {
            if (keepLevel && list == &spawned && simkind::IsHero(object))
                continue;
            if (!Holds(doomed, object))
                doomed.push_back(object);
        }
    }
    for (Object* object : doomed)
        Delete(object);
    active.clear();
    spawned.clear();
    if (!keepLevel)
        level.clear();
    removedDuringRun.clear();
    removedSpawned.clear();
    decor.clear();
    customPlatforms.clear();
    walkers.clear();
}
