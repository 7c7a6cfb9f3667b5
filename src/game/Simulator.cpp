// Simulator singleton (stand-in).
#include "game/Simulator.h"

#include "fxengine/FXConstants.h"
#include "fxengine/FXManager.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"

#include <algorithm>

// Keeps the level's objects as an ordered list of handles and takes them through editing, a run
// and the return to the start. New objects wait in a pending list until they are merged, which
// StartSimulation does before saving start states; StopSimulation resets the objects from there. A
// handle whose object is gone tests false, so each walk over the list either skips such handles or
// drops them first. The module functions at the end create and delete the single instance.
Simulator* Simulator::s_instance = nullptr;

namespace
{
void DropDead(std::vector<ObjectHandle>& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const ObjectHandle& h) { return !h; }),
               list.end());
}

bool Holds(const std::vector<ObjectHandle>& list, const Object* object)
{
    return std::any_of(list.begin(), list.end(),
                       [object](const ObjectHandle& h) { return h.Get() == object; });
}
} // namespace

void Simulator::AddObject(Object* object)
{
    // Null and objects already current or pending are ignored, so adding the same object twice has
    // no further effect.
    if (object && !Holds(m_objects, object) && !Holds(m_pending, object))
        m_pending.push_back(object->GetHandle());
}

void Simulator::MergePendingObjects()
{
    DropDead(m_pending);
    m_objects.insert(m_objects.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
}

std::vector<Object*> Simulator::GetCurrentObjects() const
{
    std::vector<Object*> objects;
    for (const ObjectHandle& handle : m_objects)
        if (Object* object = handle.Get())
            objects.push_back(object);
    return objects;
}

// Dead handles are not counted: in a list of A, a dead handle and B, the index of B is 1. An
// object that is not current gives -1.
int Simulator::GetObjectIndex(const Object* object) const
{
    int index = 0;
    for (const ObjectHandle& handle : m_objects)
    {
        if (!handle)
            continue;
        if (handle.Get() == object)
            return index;
        ++index;
    }
    return -1;
}

void Simulator::SetObjectIndex(Object* object, int index)
{
    // Dropping dead handles first makes raw list positions agree with the indices GetObjectIndex
    // reports.
    DropDead(m_objects);
    const auto it = std::find_if(m_objects.begin(), m_objects.end(),
                                 [object](const ObjectHandle& h) { return h.Get() == object; });
    if (it == m_objects.end())
        return;
    const ObjectHandle handle = *it;
    m_objects.erase(it);
    // The index applies to the list without the object. Moving A to 1 in A, B, C gives B, A, C;
    // negative values mean the front and too large ones the end.
    const size_t place = index < 0 ? 0 : std::min(static_cast<size_t>(index), m_objects.size());
    m_objects.insert(m_objects.begin() + static_cast<std::ptrdiff_t>(place), handle);
}

Object* Simulator::GetObjectByID(int id) const
{
    for (const ObjectHandle& handle : m_objects)
        if (Object* object = handle.Get(); object && object->GetID() == id)
            return object;
    return nullptr;
}

void Simulator::SortPlatformsFirst()
{
    // The predicate below dereferences each handle unchecked, so dead ones must be gone by then.
    DropDead(m_objects);
    // The stable form keeps the order within both groups: crate, platform 1, hero, platform 2
    // becomes platform 1, platform 2, crate, hero.
    std::stable_partition(m_objects.begin(), m_objects.end(),
                          [](const ObjectHandle& h) { return h.Get()->GetName() == "platform"; });
}

bool Simulator::IsObjectTouchingAny(const Object* object) const
{
    if (!object || !object->GetModel())
        return false;
    for (const ObjectHandle& handle : m_objects)
    {
        const Object* other = handle.Get();
        // Hidden objects and those without a model cannot be touched, and an object does not touch
        // itself.
        if (!other || other == object || !other->GetVisibility() || !other->GetModel())
            continue;
        if (ModelsOverlap(*object->GetModel(), *other->GetModel()))
            return true;
    }
    return false;
}

void Simulator::RemoveObject(Object* object)
{
    if (!object)
        return;
    // All three lists let go of the object while it still exists, because the handles are matched
    // by its pointer; only then is it given to the object manager.
    for (auto* list : {&m_objects, &m_pending, &m_removals})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [object](const ObjectHandle& h) { return h.Get() == object; }),
                    list->end());
    if (ObjectManager* manager = ObjectManager::GetInstance())
        manager->RemoveObject(object);
}

void Simulator::QueueRemoveObject(Object* object)
{
    if (object && !Holds(m_removals, object))
        m_removals.push_back(object->GetHandle());
}

bool Simulator::IsPendingRemoval(const Object* object) const
{
    return object && Holds(m_removals, object);
}

void Simulator::FlushPendingRemovals()
{
    // Takes the queued objects out of the current list only. Unlike RemoveObject, it does not pass
    // them to the object manager.
    for (const ObjectHandle& removal : m_removals)
        m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(),
                                       [&](const ObjectHandle& h) { return h == removal; }),
                        m_objects.end());
    m_removals.clear();
}

Object* Simulator::PickObjectAt(const Vector2F& point) const
{
    // Walks from the back, so where visible objects overlap the one latest in the list is picked.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
    {
        Object* object = it->Get();
        if (object && object->GetVisibility() && object->ContainsPoint(point, Fixed(0)))
            return object;
    }
    return nullptr;
}

void Simulator::Clear()
{
    StopSimulation();
    // The objects are collected before the lists are emptied, since afterwards nothing here would
    // lead to them. Pending ones are included because GetCurrentObjects leaves them out.
    std::vector<Object*> doomed = GetCurrentObjects();
    for (const ObjectHandle& handle : m_pending)
        if (Object* object = handle.Get())
            doomed.push_back(object);
    m_objects.clear();
    m_pending.clear();
    m_removals.clear();
    if (ObjectManager* manager = ObjectManager::GetInstance())
        for (Object* object : doomed)
            manager->RemoveObject(object);
    m_background.clear();
    m_foreground.clear();
    m_ambient.clear();
    m_theme = 0;
    m_paused = false;
    m_winFlag = false;
}

void Simulator::StartSimulation(std::shared_ptr<InputRecorder> recorder)
{
    m_recorder = std::move(recorder);
    // Merging first lets objects added since the last run save a start state as well.
    MergePendingObjects();
    for (Object* object : GetCurrentObjects())
        object->SaveStartState();
    m_simulating = true;
    m_paused = false;
    m_winFlag = false;
}

void Simulator::StopSimulation()
{
    // Lets Clear call this at any time, and keeps Reset from running when no run has begun.
    if (!m_simulating)
        return;
    for (Object* object : GetCurrentObjects())
        object->Reset();
    m_simulating = false;
    m_paused = false;
    m_winFlag = false;
    m_recorder.reset();
}

void Simulator::Step()
{
    if (!m_simulating || m_paused)
        return;
    DropDead(m_objects);
}

void Simulator::UpdateEditing(float) {}

void Simulator::SetBackgroundPicture(const std::string& name)
{
    m_background = name;
    m_theme = GetThemeFromName(name);
}

int Simulator::GetThemeFromName(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Keeps the part after the last slash of either kind. With no slash find_last_of gives npos,
    // and adding 1 wraps to 0, so the whole name is kept.
    const std::string base = lower.substr(lower.find_last_of("/\\") + 1);
    const char* prefixes[] = {"forest", "desert", "cave", "peak"};
    for (int i = 0; i < 4; ++i)
        if (base.rfind(prefixes[i], 0) == 0)
            return i + 1;
    return 0;
}

void Simulator::Render(float fraction)
{
    FXManager* effects = FXManager::GetInstance();
    if (!effects)
        return;
    // The layers are drawn from back to front, so the order of this list decides what covers what.
    for (int layer : {FXL_Background, FXL_Midground, FXL_Goal, FXL_Foreground})
        effects->Render(layer, fraction);
}

bool InitSimulatorModule()
{
    // A repeated call keeps the existing instance and its objects.
    if (!Simulator::s_instance)
        Simulator::s_instance = new Simulator;
    return true;
}

bool ShutdownSimulatorModule()
{
    delete Simulator::s_instance;
    // Cleared so that a later InitSimulatorModule creates a new instance.
    Simulator::s_instance = nullptr;
    return true;
}
