// The object manager: the blueprints, the drawing order and the making of objects.
#pragma once

#include "object/ObjectServices.h"
#include "object/ObjectStore.h"
#include "util/Singleton.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class Object;
class ObjectBlueprint;

// Objects are created from blueprint scripts "DATA:Objects/<name>.lua" into a store that owns
// them: a running level's for the level's objects; a maker's own for the interface's (an object
// widget's picture, the toolbar's items, the creator preload's temporaries), so they go with
// their maker; the manager's own for objects that belong to no one: tests' loose objects, and
// objects made with no level to go into (a level read by a sink without a store, a script's
// object or a toolbar clone with no level). GUIDs come from the one pool (GuidPool). Main
// thread only.
class ObjectManager : public Singleton<ObjectManager>
{
public:
    // Objects made with the process's services as they stand when each is made (the game's
    // module "Object Manager", which starts before the extension classes are registered).
    ObjectManager();
    // Objects made with the services given (a bench's or a test's own), which outlive it.
    explicit ObjectManager(const ObjectServices& services);
    ~ObjectManager();
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    // What the next object is made with.
    ObjectServices GetServices() const { return m_handed ? *m_handed : ObjectServices::Process(); }

    // A new object of the named blueprint with the lowest free GUID, its script run and its
    // extensions made; OnInit is the caller's business. Null, with a warning and no GUID kept,
    // when the name is not a safe blueprint name, the script fails or no GUID is left.
    // Made into the given store, whose removed objects still pending are deleted first.
    Object* CreateObject(const char* name, ObjectStore& into);
    // The same into the manager's own store.
    Object* CreateObject(const char* name) { return CreateObject(name, m_loose); }
    // A copy with a new GUID: same blueprint, script run again, cloned extensions, position,
    // facing and flip. Null when no GUID is left or the script fails.
    Object* CloneObject(const Object& source, ObjectStore& into);
    Object* CloneObject(const Object& source) { return CloneObject(source, m_loose); }
    // Removes the object from the store that owns it (ObjectStore::Remove). Null is ignored; an
    // object no store owns is left alone with a warning.
    void RemoveObject(Object* object);
    // The manager's own store: objects of no level.
    ObjectStore& GetLooseObjects() { return m_loose; }
    // The given store, or the manager's own one for null.
    ObjectStore& StoreOr(ObjectStore* store) { return store ? *store : m_loose; }
    void DeletePending() { m_loose.DeletePending(); }
    Object* FindObjectByGUID(int guid) const { return m_loose.FindByGUID(guid); }
    const std::vector<Object*>& GetObjects() const { return m_loose.GetObjects(); }

    // The blueprint record for a name, or null when none was made yet.
    const ObjectBlueprint* FindBlueprint(const std::string& name) const;

    // Reads the table "DrawingOrder" of the script: entries with a text field "name" get the
    // indices 1, 2, ... in order; an entry with "with_previous" set takes the index of the named
    // entry before it (objects of the two draw alike). False when the file cannot be run.
    [[nodiscard]] bool LoadDrawingOrder(const char* path);
    bool HasDrawingOrder(const char* name) const;
    // The drawing index of a blueprint name (0 when it has none).
    int GetDrawingOrder(const std::string& name) const;
    // The same by name hash, for callers that keep only the hash.
    int GetDrawingOrder(int nameHash) const;
    // Sorts [first, last) by the drawing order of the objects' blueprints, keeping the order of
    // objects that draw alike (a null entry draws alike with any object).
    void SortByDrawingOrder(std::vector<Object*>::iterator first,
                            std::vector<Object*>::iterator last) const;

private:
    ObjectBlueprint* GetOrCreateBlueprint(const std::string& name, bool& created);

    std::optional<ObjectServices> m_handed;
    std::unordered_map<std::string, std::unique_ptr<ObjectBlueprint>> m_blueprints;
    std::unordered_map<std::string, int> m_drawingOrder;
    std::unordered_map<int, int> m_drawingOrderByHash;
    // Declared last: its objects go before the blueprints they name.
    ObjectStore m_loose;
};
