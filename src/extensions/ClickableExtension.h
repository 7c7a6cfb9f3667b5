// The clickable extension: an object the player clicks, or presses a hot key for, in play.
#pragma once

#include "fxengine/FXHandle.h"
#include "math/Colour.h"
#include "math/Vector2F.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"
#include "platform/InputKeys.h"

#include <cstdint>

// Keys a clickable can answer to, as scripts name them (ClickableExtension.KEY_LShift and so
// on): indices of the engine's key table (platform/InputKeys.h). Only KEY_Null, the shifts and
// the controls are named.

// A click that picks the object, or a press of its hot key, calls the owner's script function
// "OnClick1" (only with "use_zone_one"). While the object is visible it shows a highlight
// effect over itself and a pointer effect that, for a hot key, carries the key's picture.
//
// Hot keys are read from the simulation view (the keys held during this step as the input
// recorder hands them to the step), never from the live keyboard, so a replay presses the same
// keys on the same steps.
class ClickableExtension final : public ObjectExtension<ET_Clickable>
{
public:
    // The InputKey table's size: hot keys are 0 .. KeyCount - 1 (0 is none).
    static constexpr int KeyCount = 101;
    // The highlight tint of the clickable under the creator's cursor, and of the others.
    static constexpr Colour ActiveTint = Colour(100, 255, 100, 255);
    static constexpr Colour NormalTint = Colour(255, 255, 255, 255);

    struct Zone
    {
        Fixed left, top, right, bottom;
    };

    explicit ClickableExtension(Object* owner) : ObjectExtension(owner) {}
    ClickableExtension(const ClickableExtension& other);
    ClickableExtension& operator=(const ClickableExtension&) = delete;

    // "use_zone_one", "zone_one_top", "zone_one_left", "zone_one_bottom", "zone_one_right" and
    // the same for "two" and "three", each when present; the highlight offset only when both
    // "highlight_offset_x" and "highlight_offset_y" are present.
    void LoadParams(LuaTable& table) override;
    // Zones, flags and offset copied; no hot key, no effects.
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    // The hot key, and the highlight and pointer effects following the owner.
    void Update(Fixed dt) override;
    void Save(LuaTable&) override {}
    void Load(LuaTable&) override {}
    // Hot key up; the effects stopped at once.
    void Reset() override;

    // A picked click: "OnClick1" when use_zone_one is set.
    void OnClick();
    // A key of the InputKey table (0 .. 100; 0 means none); false, with a warning and nothing
    // changed, for any other value.
    bool SetHotkey(int key);
    int GetHotkey() const { return m_hotKey; }
    void SetShowHighlightEffect(bool on) { m_showHighlight = on; }
    bool IsShowingHighlightEffect() const { return m_showHighlight; }
    void SetShowPointerEffect(bool on) { m_showPointer = on; }
    void SetShowClickEffect(bool on) { m_showClickEffect = on; }
    bool GetShowClickEffect() const { return m_showClickEffect; }
    void SetHighlightOffset(const Vector2F& offset) { m_highlightOffset = offset; }
    const Vector2F& GetHighlightOffset() const { return m_highlightOffset; }
    // The creator's hover: this is (or is no longer) the clickable under the cursor; a running
    // highlight is tinted at once and keeps the tint while it follows the object.
    void SetHighlightActive();
    void SetHighlightNormal();
    bool IsHovered() const { return m_hovered; }

    bool UsesZoneOne() const { return m_useZone[0]; }
    const Zone& GetZone(int index) const { return m_zones[index]; }
    bool IsHotkeyDown() const { return m_hotKeyDown; }
    const FXHandle& GetHighlightEffect() const { return m_highlight; }
    const FXHandle& GetPointerEffect() const { return m_pointer; }
    // The key picture of the hot keys 10 - 13; null for the others.
    static const char* KeyPicture(int key);

private:
    void StopEffects();

    bool m_useZone[3] = {false, false, false};
    Zone m_zones[3] = {};
    Vector2F m_highlightOffset;
    FXHandle m_highlight;
    FXHandle m_pointer;
    bool m_showHighlight = true;
    bool m_showPointer = true;
    bool m_showClickEffect = true;
    int32_t m_hotKey = KEY_Null;
    bool m_hotKeyDown = false;
    bool m_hovered = false;
};
