// The hover over the clickables while a run plays.
#include "creator/ui/PlayHover.h"

#include "extensions/ClickableExtension.h"
#include "fxengine/FXManager.h"
#include "gui/InputEvent.h"
#include "object/Object.h"
#include "sound/SoundInterpreter.h"

// Does nothing when neither flag is set, as on repeated events over empty ground. The clickable is
// looked up before the handle is reset, since the handle is the only way to it. Click effects play
// on.
void PlayHover::Clear()
{
    if (!m_pressed && !m_highlighted)
        return;
    if (ClickableExtension* hovered = GetHoveredClickable())
        hovered->SetHighlightNormal();
    m_hovered = ObjectHandle();
    m_pressed = false;
    m_highlighted = false;
}

ClickableExtension* PlayHover::GetHoveredClickable() const
{
    Object* owner = m_hovered.Get();
    return owner ? owner->GetExtension<ClickableExtension>() : nullptr;
}

void PlayHover::OnMouseEvent(const InputEvent& event)
{
    Object* picked = m_host.ObjectUnderCursor();
    ClickableExtension* clickable = picked ? picked->GetExtension<ClickableExtension>() : nullptr;
    if (!clickable)
    {
        Clear();
        return;
    }
    // A press leaves the highlight as it is; the release below lights the clickable again.
    if (event.type == IET_ButtonDown && event.button == 1)
    {
        m_pressed = true;
        m_highlighted = false;
        if (clickable->GetShowClickEffect())
            if (FXManager* effects = FXManager::GetInstance())
            {
                const Vector2 cursor = m_host.GetCursor();
                m_clickEffects.push_front(effects->TrySpawnEffect("world/click", nullptr, &cursor));
                // New effects go in at the front, so the back is the oldest: a fourth one stops
                // the first.
                if (m_clickEffects.size() > static_cast<size_t>(kMaxClickEffects))
                {
                    m_clickEffects.back().Stop(false);
                    m_clickEffects.pop_back();
                }
            }
        m_hovered = picked->GetHandle();
        return;
    }
    ClickableExtension* previous = GetHoveredClickable();
    // Moving within the same clickable changes nothing, but releasing button 1 goes on even there,
    // to turn the pressed state back into the highlighted one.
    if (clickable == previous && !(event.type == IET_ButtonUp && event.button == 1))
        return;
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
    {
        const Vector2 origin;
        sound->PlayPatch("vrik2/GUI/mouseOver", 0, 0.0f, &origin);
    }
    // Must come before SetHighlightActive: on a release, previous and clickable can be the same,
    // and the reverse order would leave it unlit.
    if (previous)
        previous->SetHighlightNormal();
    clickable->SetHighlightActive();
    m_pressed = false;
    m_highlighted = true;
    m_hovered = picked->GetHandle();
}

// Independent of the hover: m_hovered and its flags stay as they are.
void PlayHover::ShowClickables(bool show)
{
    for (Object* object : m_host.LevelObjects())
        if (auto* clickable = object->GetExtension<ClickableExtension>())
            clickable->SetShowHighlightEffect(show);
}
