// The base of every object extension and the template that fixes its type id.
#pragma once

#include "math/Fixed.h"
#include "util/WeakHandle.h"

#include <memory>

class LuaTable;
class Object;

// One behaviour of an object (walking, eating, physics ...). The object owns its extensions;
// an extension with a null owner is a registry prototype holding the default parameters.
// Every call into an extension happens inside its owner's random scope.
class ObjectExtensionBase
{
public:
    explicit ObjectExtensionBase(Object* owner) : m_owner(owner) {}
    // The copy takes nothing of the owner: a clone gets its owner through SetOwner.
    ObjectExtensionBase(const ObjectExtensionBase&) : m_owner(nullptr) {}
    ObjectExtensionBase& operator=(const ObjectExtensionBase&) = delete;
    virtual ~ObjectExtensionBase() = default;

    // The type id, also the slot of the owner's extension table (0 .. 29).
    virtual int GetType() const = 0;
    // Reads parameters from the table current in the cursor; missing keys keep their values.
    virtual void LoadParams(LuaTable& table) = 0;
    // A new extension of the same class, parameters and state, owned by newOwner.
    virtual std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const = 0;
    // One simulation step while the owner's update switch is on.
    virtual void Update(Fixed dt) = 0;
    // One step while the update switch is off. Does nothing unless overridden.
    virtual void UpdateInactive(Fixed dt) { (void)dt; }
    // True when Update never does anything, so the owner may skip extension updates.
    virtual bool DoesNotNeedUpdate() const { return false; }
    // Writes / reads this extension's entry in the owner's "Extensions" save table.
    virtual void Save(LuaTable& table) = 0;
    virtual void Load(LuaTable& table) = 0;
    // Back to the state saved by SaveStartState (level restart). Does nothing by default.
    virtual void Reset() {}
    // Copies the current state as the start state (simulation start). Nothing by default.
    virtual void SaveStartState() {}

    Object* GetOwner() const { return m_owner; }
    void SetOwner(Object* owner) { m_owner = owner; }
    // A handle that answers null once this extension is destroyed (what scripts hold).
    Util::WeakHandle<ObjectExtensionBase> GetHandle()
    {
        return Util::WeakHandle<ObjectExtensionBase>(this, m_life);
    }

private:
    Object* m_owner;
    Util::LifeToken m_life;
};

// Each extension class derives from the ObjectExtension of its id.
template <int N> class ObjectExtension : public ObjectExtensionBase
{
public:
    static constexpr int TypeId = N;
    explicit ObjectExtension(Object* owner) : ObjectExtensionBase(owner) {}
    int GetType() const override { return N; }
};

// An extension that marks its object, and answers when asked, without doing anything itself:
// no parameters, no update, nothing saved; its clone is a copy (Self is the class).
template <class Self, int N> class MarkerExtension : public ObjectExtension<N>
{
public:
    explicit MarkerExtension(Object* owner) : ObjectExtension<N>(owner) {}

    void LoadParams(LuaTable&) override {}
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override
    {
        auto copy = std::make_unique<Self>(static_cast<const Self&>(*this));
        copy->SetOwner(newOwner);
        return copy;
    }
    void Update(Fixed) override {}
    bool DoesNotNeedUpdate() const override { return true; }
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
};
