// An owner of objects: adoption, hand-over, removal with deferred deletion, lookup by GUID.
#include "object/ObjectStore.h"

#include "object/GuidPool.h"
#include "object/Object.h"
#include "object/ObjectRandomScope.h"
#include "util/Log.h"

#include <algorithm>

namespace
{
ObjectStore* g_stores = nullptr;
} // namespace

ObjectStore::ObjectStore() : m_next(g_stores)
{
    g_stores = this;
}

ObjectStore::~ObjectStore()
{
    for (ObjectStore** link = &g_stores; *link; link = &(*link)->m_next)
        if (*link == this)
        {
            *link = m_next;
            break;
        }
    // Taken out first: deleting an object may run code that asks the store.
    std::vector<std::unique_ptr<Object>> leftovers;
    leftovers.swap(m_owned);
    m_objects.clear();
    for (std::unique_ptr<Object>& object : leftovers)
    {
        GuidPool::Release(object->GetID());
        object.reset();
    }
    m_pendingDeletes.clear();
}

Object* ObjectStore::Adopt(std::unique_ptr<Object> object)
{
    if (!object)
        return nullptr;
    object->m_store = this;
    m_objects.push_back(object.get());
    m_owned.push_back(std::move(object));
    return m_objects.back();
}

std::unique_ptr<Object> ObjectStore::TakeOut(Object* object)
{
    auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it == m_objects.end())
        return nullptr;
    const auto index = it - m_objects.begin();
    std::unique_ptr<Object> owned = std::move(m_owned[static_cast<size_t>(index)]);
    m_owned.erase(m_owned.begin() + index);
    m_objects.erase(it);
    owned->m_store = nullptr;
    return owned;
}

std::unique_ptr<Object> ObjectStore::Release(Object* object)
{
    std::unique_ptr<Object> owned = TakeOut(object);
    if (!owned)
        Warning("ObjectStore::Release: the object is not owned here");
    return owned;
}

void ObjectStore::Remove(Object* object)
{
    if (!object)
        return;
    std::unique_ptr<Object> owned = TakeOut(object);
    if (!owned)
    {
        // Not dereferenced: it may be a pointer to an object removed before.
        Warning("RemoveObject: the object is not managed here (removed twice?)");
        return;
    }
    GuidPool::Release(object->GetID());
    object->Destroy(false);
    if (ObjectRandomScope::GetDepth(object) > 0)
    {
        // Its own script or extension is running further up the stack: deleting it now would
        // close a Lua state that is executing. It is deleted once that call has returned.
        m_pendingDeletes.push_back(std::move(owned));
        return;
    }
    owned.reset();
    DeletePending();
}

void ObjectStore::Clear()
{
    while (!m_objects.empty())
        Remove(m_objects.front());
}

void ObjectStore::DeletePending()
{
    for (size_t i = 0; i < m_pendingDeletes.size();)
    {
        if (ObjectRandomScope::GetDepth(m_pendingDeletes[i].get()) > 0)
        {
            ++i;
            continue;
        }
        // Taken out first: deleting an object may run code that removes others.
        std::unique_ptr<Object> object = std::move(m_pendingDeletes[i]);
        m_pendingDeletes.erase(m_pendingDeletes.begin() + static_cast<std::ptrdiff_t>(i));
        object.reset();
    }
}

bool ObjectStore::Owns(const Object* object) const
{
    return object && std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

ObjectStore* ObjectStore::OwnerOf(const Object* object)
{
    for (ObjectStore* store = g_stores; store; store = store->m_next)
        if (store->Owns(object))
            return store;
    return nullptr;
}

Object* ObjectStore::FindLiveByGUID(int guid)
{
    for (ObjectStore* store = g_stores; store; store = store->m_next)
        if (Object* object = store->FindByGUID(guid))
            return object;
    return nullptr;
}

Object* ObjectStore::FindByGUID(int guid) const
{
    for (Object* object : m_objects)
        if (object->GetID() == guid)
            return object;
    return nullptr;
}
