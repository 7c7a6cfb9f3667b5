// A stand-in for an extension class whose behaviour is not built yet.
#pragma once

#include "object/ObjectExtension.h"

// Keeps its class's type id and does-not-need-update answer so that blueprints listing the
// class get a filled slot, the update order and flags come out right, and the real class can
// replace it later by registering under the same name. It reads, saves and does nothing.
class PlaceholderExtension final : public ObjectExtensionBase
{
public:
    PlaceholderExtension(Object* owner, int type, bool doesNotNeedUpdate)
        : ObjectExtensionBase(owner), m_type(type), m_doesNotNeedUpdate(doesNotNeedUpdate)
    {
    }
    PlaceholderExtension(const PlaceholderExtension&) = default;

    int GetType() const override { return m_type; }
    void LoadParams(LuaTable&) override {}
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override
    {
        auto copy = std::make_unique<PlaceholderExtension>(*this);
        copy->SetOwner(newOwner);
        return copy;
    }
    void Update(Fixed) override {}
    bool DoesNotNeedUpdate() const override { return m_doesNotNeedUpdate; }
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}

private:
    int m_type;
    bool m_doesNotNeedUpdate;
};
