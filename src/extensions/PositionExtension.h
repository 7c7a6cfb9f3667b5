// The position extension: the layer (foreground, background or middle) an object lives on.
#pragma once

#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <memory>

// Background objects are drawn before the middle layer and foreground objects after it; the
// collision filter lets only objects sharing a layer touch. Neither flag: the middle layer.
class PositionExtension final : public ObjectExtension<ET_Position>
{
public:
    explicit PositionExtension(Object* owner) : ObjectExtension(owner) {}
    PositionExtension(const PositionExtension& other) = default;

    // "foreground" and "background" (Lua booleans), each when present.
    void LoadParams(LuaTable& table) override;
    // Copies the flags, not their start copies.
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    void Update(Fixed) override {}
    bool DoesNotNeedUpdate() const override { return true; }
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
    void Reset() override
    {
        m_foreground = m_startForeground;
        m_background = m_startBackground;
    }
    void SaveStartState() override
    {
        m_startForeground = m_foreground;
        m_startBackground = m_background;
    }

    bool IsForeground() const { return m_foreground; }
    bool IsBackground() const { return m_background; }
    // Each sets one flag and leaves the other, so an object may be on both layers.
    void SetIsForeground(bool on) { m_foreground = on; }
    void SetIsBackground(bool on) { m_background = on; }

private:
    bool m_startForeground = false;
    bool m_startBackground = false;
    bool m_foreground = false;
    bool m_background = false;
};
