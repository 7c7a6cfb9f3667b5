// Object manager: blueprint records by name, object creation, cloning, removal, drawing order.
#include "object/ObjectManager.h"

#include "object/BlueprintName.h"
#include "object/GuidPool.h"
#include "object/Object.h"
#include "object/ObjectBlueprint.h"
#include "script/LuaTable.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <algorithm>

// Makes objects from named blueprint scripts into a store that owns them, and ranks blueprint
// names for drawing. Creation and cloning take the same path: delete what the store has pending,
// claim a GUID, build the object and run its script, then hand it to the store. A failure on the
// way gives null and returns the GUID. Objects of one name share a single blueprint record, made
// when the name is first used. Ranks have to be loaded before a sort, since a name without one
// counts as 0.
int32_t HashBlueprintName(const char* text)
{
    return static_cast<int32_t>(HashString(text));
}

namespace
{
// A GUID taken from the pool for a new object; it goes back unless the object is kept.
class GuidClaim
{
public:
    explicit GuidClaim(int guid) : m_guid(guid) {}
    ~GuidClaim()
    {
        // Zero means there is nothing to give back: the pool had no GUID left, or Keep has passed
        // it on to the object.
        if (m_guid != 0)
            GuidPool::Release(m_guid);
    }
    GuidClaim(const GuidClaim&) = delete;
    GuidClaim& operator=(const GuidClaim&) = delete;
    int Get() const { return m_guid; }
    void Keep() { m_guid = 0; }

private:
    int m_guid;
};
} // namespace

ObjectManager::ObjectManager() = default;

ObjectManager::ObjectManager(const ObjectServices& services) : m_handed(services) {}

ObjectManager::~ObjectManager()
{
    // Leftovers are deleted by the store, so their GUIDs go back to the pool and nothing leaks.
    for (Object* object : m_loose.GetObjects())
        Warning("%s was not deleted!", object->GetName().c_str());
    if (!m_loose.GetObjects().empty())
        Warning("Not all objects were deleted!");
}

ObjectBlueprint* ObjectManager::GetOrCreateBlueprint(const std::string& name, bool& created)
{
    created = false;
    auto it = m_blueprints.find(name);
    if (it != m_blueprints.end())
        return it->second.get();
    auto blueprint = std::make_unique<ObjectBlueprint>(name, "DATA:Objects/" + name + ".lua",
                                                       HashBlueprintName(name.c_str()));
    // Taken before the move empties the pointer. The record lives on the heap, so its address
    // stays good for the objects when the map grows and rehashes.
    ObjectBlueprint* raw = blueprint.get();
    m_blueprints.emplace(name, std::move(blueprint));
    created = true;
    return raw;
}

const ObjectBlueprint* ObjectManager::FindBlueprint(const std::string& name) const
{
    auto it = m_blueprints.find(name);
    return it == m_blueprints.end() ? nullptr : it->second.get();
}

Object* ObjectManager::CreateObject(const char* name, ObjectStore& into)
{
    // Deletes only objects whose random scope has closed; one whose script is still running
    // further up the stack stays pending.
    into.DeletePending();
    const std::string text = name ? name : "";
    // Checked before the name is joined into a script path and before a blueprint record is made
    // for it.
    if (!IsSafeBlueprintName(text))
    {
        Warning("Refusing blueprint name \"%s\": not a plain object name", text.c_str());
        return nullptr;
    }
    bool created = false;
    ObjectBlueprint* blueprint = GetOrCreateBlueprint(text, created);

    // Declared before the object, so on a failed return the object is destroyed first and its GUID
    // is free only after that.
    GuidClaim guid(GuidPool::TakeHead());
    if (guid.Get() == 0)
        return nullptr;
    auto object = std::make_unique<Object>(guid.Get(), GetServices());
    if (!object->InitScript(blueprint, true))
    {
        Warning("error loading file");
        return nullptr;
    }
    // Help texts are read by the object that made the record; later objects of the name find them
    // there.
    if (created)
    {
        LuaTable& script = object->GetScript();
        script.GetString("help_text", &blueprint->helpText);
        script.GetString("help_text_header", &blueprint->helpTextHeader);
        script.GetString("help_text_tip", &blueprint->helpTextTip);
    }
    // From here the store releases the GUID when the object is removed; without this the claim
    // would free it while the object lives.
    guid.Keep();
    return into.Adopt(std::move(object));
}

Object* ObjectManager::CloneObject(const Object& source, ObjectStore& into)
{
    into.DeletePending();
    GuidClaim guid(GuidPool::TakeHead());
    if (guid.Get() == 0)
        return nullptr;
    // The clone gets the source's own services, which may differ from this manager's.
    auto made = std::make_unique<Object>(guid.Get(), source.GetServices());
    if (!made->CopyFrom(source))
    {
        Warning("error loading file");
        return nullptr;
    }
    guid.Keep();
    Object* object = into.Adopt(std::move(made));
    object->SetFacing(source.GetRawFacing());
    object->ForcePosition(source.GetPosition());
    object->SetFlipped(source.GetFlipped());
    return object;
}

void ObjectManager::RemoveObject(Object* object)
{
    if (!object)
        return;
    // Searches every live store, so an object of a level or a widget can be removed here too.
    ObjectStore* owner = ObjectStore::OwnerOf(object);
    if (!owner)
    {
        // Not dereferenced: it may be a pointer to an object removed before.
        Warning("RemoveObject: the object is not managed here (removed twice?)");
        return;
    }
    owner->Remove(object);
}

bool ObjectManager::LoadDrawingOrder(const char* path)
{
    LuaTable table;
    // The drawing order is a data table: it runs in the data sandbox, not as a script.
    if (!path || !table.LoadDataResource(path))
        return false;
    // A file that runs but has no such table still counts as loaded, and the order stays as it
    // was.
    if (!table.PushTable("DrawingOrder"))
        return true;
    int index = 0;
    if (table.BeginIteration())
    {
        do
        {
            std::string name;
            if (table.GetType() == LuaTable::VT_Table && table.GetRawString("name", &name))
            {
                if (name.size() > 255)
                    name.resize(255);
                // An entry "with_previous" draws alike with the named entry before it: the
                // level keeps the order the author gave such objects among themselves.
                bool withPrevious = false;
                // The first named entry moves to 1 even with the flag set, as 0 means no rank.
                // Entries A, B with the flag, C get 1, 1, 2.
                if (!table.GetBool("with_previous", &withPrevious) || !withPrevious || index == 0)
                    ++index;
                // A name listed twice keeps its later index.
                m_drawingOrder[name] = index;
                m_drawingOrderByHash[HashBlueprintName(name.c_str())] = index;
            }
        } while (table.NextIteration());
        table.EndIteration();
    }
    table.PopTable();
    return true;
}

bool ObjectManager::HasDrawingOrder(const char* name) const
{
    return name && m_drawingOrder.count(name) != 0;
}

int ObjectManager::GetDrawingOrder(const std::string& name) const
{
    auto it = m_drawingOrder.find(name);
    return it == m_drawingOrder.end() ? 0 : it->second;
}

int ObjectManager::GetDrawingOrder(int nameHash) const
{
    auto it = m_drawingOrderByHash.find(nameHash);
    return it == m_drawingOrderByHash.end() ? 0 : it->second;
}

void ObjectManager::SortByDrawingOrder(std::vector<Object*>::iterator first,
                                       std::vector<Object*>::iterator last) const
{
    std::stable_sort(first, last,
                     [this](const Object* a, const Object* b)
                     {
                         if (!a || !b)
                             return false;
                         // Unlisted names give 0 and so sort ahead of every listed one, which
                         // start at 1.
                         return GetDrawingOrder(a->GetName()) < GetDrawingOrder(b->GetName());
                     });
}
