// The extension registry: one configured prototype per extension class, cloned per object.
#pragma once

#include "object/ObjectHooks.h"
#include "util/Singleton.h"

#include <memory>
#include <string>
#include <unordered_map>

class Object;
class ObjectExtensionBase;

// Builds the prototype of one extension class (owner null, constructor defaults).
using ExtensionFactory = std::unique_ptr<ObjectExtensionBase> (*)();

class ExtensionRegistry : public Singleton<ExtensionRegistry>
{
public:
    // Null before the module "Object Extension Manager" starts and after it stops.

    ExtensionRegistry();
    ~ExtensionRegistry();

    // Takes ownership of the prototype, stores it under the name (replacing any earlier one)
    // and reads its defaults from "DATA:Extensions\<name>.lua".
    void Register(const std::string& name, std::unique_ptr<ObjectExtensionBase> prototype);
    template <class T> void Register(const std::string& name)
    {
        Register(name, std::make_unique<T>(nullptr));
    }

    // Second configuration layer: runs the default file and, when it defines a global table
    // named like the class, lets the prototype read it. Warnings only; never throws.
    void LoadDefaults(ObjectExtensionBase* prototype, const std::string& name);

    // A clone of the named prototype owned by owner; null with "%s is not a valid extension"
    // when no class has that name.
    std::unique_ptr<ObjectExtensionBase> MakeExtension(const std::string& name,
                                                       Object* owner) const;

    const ObjectExtensionBase* FindPrototype(const std::string& name) const;
    size_t GetCount() const { return m_prototypes.size(); }

    // What its classes answer the objects and the Object library (set as they register).
    const ObjectHooks& GetHooks() const { return m_hooks; }
    void SetHooks(ObjectHooks hooks) { m_hooks = std::move(hooks); }

private:
    std::unordered_map<std::string, std::unique_ptr<ObjectExtensionBase>> m_prototypes;
    ObjectHooks m_hooks;
};

// Init of the module "Register Extensions": registers the extension class of every kind
// (object/ExtensionType.h) in the list's order. A class with an installed factory gets its real
// prototype, any other a placeholder with the class's type id. Needs the registry; false
// without it.
bool InitializeRegisterExtensionsModule();
// The same into the given registry (a bench's or a test's own), with the factories given
// (index for index with ExtensionClasses) and their classes' hooks; without factories, the
// installed ones and hooks.
void RegisterExtensionClasses(ExtensionRegistry& registry);
void RegisterExtensionClasses(ExtensionRegistry& registry, const ExtensionFactory* factories,
                              const ObjectHooks& hooks);

// Lets the library that implements an extension class supply its prototype factory; call
// before the module "Register Extensions" runs. False for a name that is not an extension.
bool SetExtensionFactory(const char* name, ExtensionFactory factory);
// The hooks the installed classes answer with, given to the registry they register into.
void SetExtensionHooks(ObjectHooks hooks);
