// Extension registry: prototypes by class name, their default files, and the module functions.
#include "object/ExtensionRegistry.h"

#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"
#include "object/PlaceholderExtension.h"
#include "script/LuaTable.h"
#include "util/Log.h"

namespace
{
// Indexed by position in ExtensionClasses, not by type id: Physics is entry 3 although its type id
// is 0. A null entry leads to a PlaceholderExtension.
ExtensionFactory s_factories[ExtensionClassCount] = {};
// The local static is built on first use, so SetExtensionHooks works however early it is called.
ObjectHooks& InstalledHooks()
{
    static ObjectHooks hooks;
    return hooks;
}
} // namespace

ExtensionRegistry::ExtensionRegistry() = default;
ExtensionRegistry::~ExtensionRegistry() = default;

void ExtensionRegistry::Register(const std::string& name,
                                 std::unique_ptr<ObjectExtensionBase> prototype)
{
    if (!prototype)
        return;
    // The raw pointer stays valid after the move, which hands over ownership without relocating
    // the prototype.
    ObjectExtensionBase* stored = prototype.get();
    // Replacing an entry destroys the earlier prototype, so pointers FindPrototype gave out for
    // that name become invalid.
    m_prototypes[name] = std::move(prototype);
    LoadDefaults(stored, name);
}

// Either failure returns early and leaves the prototype registered with the values it already had.
void ExtensionRegistry::LoadDefaults(ObjectExtensionBase* prototype, const std::string& name)
{
    const std::string path = "DATA:Extensions\\" + name + ".lua";
    LuaTable table;
    // Default files are data (a table of parameters): they run in the data sandbox.
    if (!table.LoadDataResource(path))
    {
        Warning("%s does not have a default file!", name.c_str());
        return;
    }
    if (!table.PushTable(name.c_str()))
    {
        Warning("%s is not a valid extension file", name.c_str());
        return;
    }
    prototype->LoadParams(table);
    // Balances the successful PushTable; the failure path above returns without popping.
    table.PopTable();
}

std::unique_ptr<ObjectExtensionBase> ExtensionRegistry::MakeExtension(const std::string& name,
                                                                      Object* owner) const
{
    auto it = m_prototypes.find(name);
    if (it == m_prototypes.end())
    {
        Warning("%s is not a valid extension", name.c_str());
        return nullptr;
    }
    // The clone comes from the prototype LoadDefaults has configured, so changes to a prototype
    // affect later clones through this call.
    return it->second->Clone(owner);
}

const ObjectExtensionBase* ExtensionRegistry::FindPrototype(const std::string& name) const
{
    auto it = m_prototypes.find(name);
    return it == m_prototypes.end() ? nullptr : it->second.get();
}

// Only stores the factory: prototypes already registered stay until RegisterExtensionClasses runs
// again. A null factory brings the placeholder back.
bool SetExtensionFactory(const char* name, ExtensionFactory factory)
{
    for (int i = 0; i < ExtensionClassCount; ++i)
    {
        // Null is tested first because a string_view must not be built from a null pointer.
        if (name && std::string_view(name) == ExtensionClasses[i].name)
        {
            s_factories[i] = factory;
            return true;
        }
    }
    return false;
}

bool InitializeRegisterExtensionsModule()
{
    ExtensionRegistry* registry = ExtensionRegistry::GetInstance();
    if (!registry)
        return false;
    RegisterExtensionClasses(*registry);
    return true;
}

// Call before registering: a registry receives its own copy of the hooks, so later changes here do
// not reach it.
void SetExtensionHooks(ObjectHooks hooks)
{
    InstalledHooks() = std::move(hooks);
}

void RegisterExtensionClasses(ExtensionRegistry& registry)
{
    RegisterExtensionClasses(registry, s_factories, InstalledHooks());
}

// The factories array must hold ExtensionClassCount entries, since the loop reads each index
// without a bounds check; individual entries may be null.
void RegisterExtensionClasses(ExtensionRegistry& registry, const ExtensionFactory* factories,
                              const ObjectHooks& hooks)
{
    registry.SetHooks(hooks);
    for (int i = 0; i < ExtensionClassCount; ++i)
    {
        const ExtensionClassInfo& info = ExtensionClasses[i];
        std::unique_ptr<ObjectExtensionBase> prototype =
            factories[i] ? factories[i]()
                         : std::make_unique<PlaceholderExtension>(nullptr, info.type,
                                                                  info.doesNotNeedUpdate);
        registry.Register(info.name, std::move(prototype));
    }
}
