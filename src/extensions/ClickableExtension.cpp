// Clicks, hot keys and the clickable's highlight and pointer effects.
#include "extensions/ClickableExtension.h"

#include "extensions/ExtensionServices.h"
#include "extensions/SimulationView.h"
#include "object/Object.h"
#include "script/LuaTable.h"
#include "util/Log.h"

namespace
{
// Turns clicks and hot key presses into calls of the owner's script function "OnClick1", and keeps
// a highlight and a pointer effect at the owner's position plus an offset. Update does the
// recurring work: it polls the key, then spawns, moves or stops each effect according to its show
// flag. The hover calls store their state as well as tinting at once, because Update applies the
// tint again.
const char* const kZoneNames[3] = {"one", "two", "three"};
} // namespace

// The hot key, key state, hover state and effect handles are deliberately not copied, so a clone
// never drives the source's effects. The owner stays null until Clone sets it. A new member that
// clones should inherit has to be added here by hand.
ClickableExtension::ClickableExtension(const ClickableExtension& other)
    : ObjectExtension(nullptr), m_highlightOffset(other.m_highlightOffset),
      m_showHighlight(other.m_showHighlight), m_showPointer(other.m_showPointer),
      m_showClickEffect(other.m_showClickEffect)
{
    for (int i = 0; i < 3; ++i)
    {
        m_useZone[i] = other.m_useZone[i];
        m_zones[i] = other.m_zones[i];
    }
}

void ClickableExtension::LoadParams(LuaTable& table)
{
    for (int i = 0; i < 3; ++i)
    {
        const std::string zone = std::string("zone_") + kZoneNames[i] + "_";
        // For i = 0 the keys are "use_zone_one", "zone_one_top" and so on.
        table.GetBool((std::string("use_zone_") + kZoneNames[i]).c_str(), &m_useZone[i]);
        table.GetFixed((zone + "top").c_str(), &m_zones[i].top);
        table.GetFixed((zone + "left").c_str(), &m_zones[i].left);
        table.GetFixed((zone + "bottom").c_str(), &m_zones[i].bottom);
        table.GetFixed((zone + "right").c_str(), &m_zones[i].right);
    }
    Fixed x, y;
    // The offset changes only when both coordinates are present; one alone is ignored.
    if (table.GetFixed("highlight_offset_x", &x) && table.GetFixed("highlight_offset_y", &y))
        m_highlightOffset = Vector2F(x, y);
}

std::unique_ptr<ObjectExtensionBase> ClickableExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<ClickableExtension>(*this);
    copy->SetOwner(newOwner);
    return copy;
}

// Only these four modifier keys have a picture; for others, null tells Update to leave the
// pointer's animation alone.
const char* ClickableExtension::KeyPicture(int key)
{
    switch (key)
    {
    case KEY_LShift:
        return "DATA:animations/gui/tooltip/keyboard/key_shift_l.anim";
    case KEY_RShift:
        return "DATA:animations/gui/tooltip/keyboard/key_shift_r.anim";
    case KEY_LControl:
        return "DATA:animations/gui/tooltip/keyboard/key_ctrl_l.anim";
    case KEY_RControl:
        return "DATA:animations/gui/tooltip/keyboard/key_ctrl_r.anim";
    default:
        return nullptr;
    }
}

bool ClickableExtension::SetHotkey(int key)
{
    // A refused key leaves the previous hot key in place.
    if (key < 0 || key >= KeyCount)
    {
        Warning("SetHotkey: %d is not a key (0 to %d)", key, KeyCount - 1);
        return false;
    }
    m_hotKey = key;
    return true;
}

void ClickableExtension::StopEffects()
{
    if (m_highlight.IsValid())
        m_highlight.Stop(false);
    if (m_pointer.IsValid())
        m_pointer.Stop(false);
}

void ClickableExtension::Reset()
{
    m_hotKeyDown = false;
    StopEffects();
}

void ClickableExtension::OnClick()
{
    // Only the first zone's flag enables the script call, here and for the hot key.
    if (m_useZone[0] && GetOwner())
        GetOwner()->CallScriptFunction("OnClick1");
}

void ClickableExtension::SetHighlightActive()
{
    m_hovered = true;
    if (m_showHighlight && m_highlight.IsValid())
        m_highlight.SetModulate(ActiveTint);
}

void ClickableExtension::SetHighlightNormal()
{
    m_hovered = false;
    if (m_showHighlight && m_highlight.IsValid())
        m_highlight.SetModulate(NormalTint);
}

void ClickableExtension::Update(Fixed dt)
{
    (void)dt;
    Object* owner = GetOwner();
    if (!owner)
        return;
    if (!owner->IsVisible())
    {
        // Forgetting the key state means that a key still held when the owner reappears counts as
        // a new press.
        m_hotKeyDown = false;
        StopEffects();
        return;
    }
    if (m_hotKey != KEY_Null)
    {
        const bool down = SimulationQuery::IsKeyDown(m_hotKey);
        // Acts only on a change, so the sequence up, down, down, up calls the script once.
        if (down != m_hotKeyDown)
        {
            m_hotKeyDown = down;
            if (down && m_useZone[0])
                owner->CallScriptFunction("OnClick1");
        }
    }
    const Vector2 at = (owner->GetPosition() + m_highlightOffset).ToFloats();
    if (m_showHighlight)
    {
        // A newly spawned highlight gets its position from the spawn and its tint from the next
        // Update.
        if (m_highlight.IsValid())
        {
            m_highlight.SetEffectPosition(at);
            m_highlight.SetModulate(m_hovered ? ActiveTint : NormalTint);
        }
        else
            m_highlight = ExtensionServices::SpawnEffect("world/clickable_highlight", at);
    }
    else if (m_highlight.IsValid())
        m_highlight.Stop(false);
    if (m_showPointer)
    {
        if (m_pointer.IsValid())
        {
            m_pointer.SetEffectPosition(at);
            // Leaves Update altogether, so a step added after the pointer block would not run
            // while the pointer is shown.
            return;
        }
        m_pointer = ExtensionServices::SpawnEffect("world/clickable_pointer", at);
        // The picture is chosen only when the pointer is spawned.
        if (const char* picture = KeyPicture(m_hotKey))
            m_pointer.SetParticleAnim(picture);
    }
    else if (m_pointer.IsValid())
        m_pointer.Stop(false);
}
