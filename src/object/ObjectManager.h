// The object manager: owns every game object, its blueprints and the drawing order.
#pragma once

#include "util/Singleton.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Object;
class ObjectBlueprint;

// Objects are created from blueprint scripts "DATA:Objects/<name>.lua" and owned here until
// RemoveObject. Main thread only.
class ObjectManager : public Singleton<ObjectManager>
{
public:
    // Null before the module "Object Manager" starts and after it stops.

    ~ObjectManager();

    // A new object of the named blueprint with the lowest free GUID, its script run and its
    // extensions made; OnInit is the caller's business. Null, with a warning and no GUID kept,
    // when the name is not a safe blueprint name, the script fails or no GUID is left.
    Object* CreateObject(const char* name);
    // The int is accepted for callers that pass one; it has no effect.
    Object* CreateObject(const char* name, int) { return CreateObject(name); }
    // A copy with a new GUID: same blueprint, script run again, cloned extensions, position,
    // facing and flip. Null when no GUID is left or the script fails.
    Object* CloneObject(const Object& source);
    // Removes the object from the manager, releases its GUID and deletes it. Null is ignored;
    // an object the manager does not own is left alone. An object whose own script or
    // extension is running (it is inside its random scope) is deleted once that call returns,
    // at the next create, clone, remove or DeletePending.
    void RemoveObject(Object* object);
    // Deletes removed objects whose calls have returned.
    void DeletePending();
    // The live object with that GUID, or null.
    Object* FindObjectByGUID(int guid) const;
    const std::vector<Object*>& GetObjects() const { return m_objects; }

    // The blueprint record for a name, or null when none was made yet.
    const ObjectBlueprint* FindBlueprint(const std::string& name) const;

    // Reads the table "DrawingOrder" of the script: entries with a text field "name" get the
    // indices 1, 2, ... in order. False when the file cannot be run.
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
    friend class Singleton<ObjectManager>;
    ObjectManager();
    ObjectBlueprint* GetOrCreateBlueprint(const std::string& name, bool& created);

    // Takes a new object in, last in the order of m_objects.
    Object* Adopt(std::unique_ptr<Object> object);

    // The live objects in creation order, and the same objects owned, index for index.
    std::vector<Object*> m_objects;
    std::vector<std::unique_ptr<Object>> m_owned;
    std::vector<std::unique_ptr<Object>> m_pendingDeletes;
    std::unordered_map<std::string, std::unique_ptr<ObjectBlueprint>> m_blueprints;
    std::unordered_map<std::string, int> m_drawingOrder;
    std::unordered_map<int, int> m_drawingOrderByHash;
};
