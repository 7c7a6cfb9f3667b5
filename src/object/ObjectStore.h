// An owner of objects: the running level's, an interface maker's (an object widget, the toolbar)
// and the object manager's for objects that belong to no one.
#pragma once

#include <memory>
#include <vector>

class Object;

// Owns the objects adopted into it, in creation order, until they are removed or handed over
// to another store. Each object knows the store that owns it (Object::GetStore), so removing
// one needs no search of every store. GUIDs come from the one process-wide pool: an object's
// goes back when it is removed, or when the store ends with the object still in it. Main
// thread only.
class ObjectStore
{
public:
    ObjectStore();
    // Deletes what is left (releasing the GUIDs) and then the removed objects still pending.
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // Takes the object in, last in creation order, and makes this its store.
    Object* Adopt(std::unique_ptr<Object> object);
    // Hands the object out without deleting it or releasing its GUID (to adopt it into another
    // store). Null, with a warning, when this store does not own it.
    std::unique_ptr<Object> Release(Object* object);
    // Takes the object out, releases its GUID and deletes it. Null is ignored; an object of
    // another store is left alone (with a warning). An object whose own script or extension is
    // running (it is inside its random scope) is deleted once that call returns, at the next
    // remove or DeletePending (the object manager calls it before each create and clone).
    void Remove(Object* object);
    // Removes every object, oldest first, as Remove does.
    void Clear();
    // Deletes removed objects whose calls have returned.
    void DeletePending();

    bool Owns(const Object* object) const;
    // The live store that owns the object, or null. The pointer is compared, never read, so it
    // may be one of an object deleted before.
    static ObjectStore* OwnerOf(const Object* object);
    // The live object with that GUID in any store, or null. A live object's GUID is its own, so
    // for a level's object this is the level's answer, and one handed over is found in its new
    // store.
    static Object* FindLiveByGUID(int guid);
    // The live object with that GUID, or null.
    Object* FindByGUID(int guid) const;
    // The live objects in creation order.
    const std::vector<Object*>& GetObjects() const { return m_objects; }

private:
    // Takes the object out of the lists, owned; null when this store does not own it.
    std::unique_ptr<Object> TakeOut(Object* object);

    // The live stores, newest first (few: the manager's, the running levels', the interface
    // makers').
    ObjectStore* m_next = nullptr;
    // The live objects in creation order, and the same objects owned, index for index.
    std::vector<Object*> m_objects;
    std::vector<std::unique_ptr<Object>> m_owned;
    std::vector<std::unique_ptr<Object>> m_pendingDeletes;
};
