// The hover while a run plays: the clickable object under the cursor lights up (its active
// highlight, a sound), a press on it shows a click effect, and the light goes when the cursor
// leaves it. The clicks themselves reach the clickables through the run's recorded input; the
// hover only shows them. A level script may also light every clickable at once.
#pragma once

#include "fxengine/FXHandle.h"
#include "math/Vector2.h"
#include "object/ObjectHandle.h"

#include <deque>
#include <vector>

class ClickableExtension;
class Object;
struct InputEvent;

// Main thread only. Borrows the host, which outlives it.
class PlayHover
{
public:
    // Click effects alive at once; a new one stops the oldest.
    static constexpr int kMaxClickEffects = 3;

    // What the hover asks of the Creator.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The level object under the cursor; null when none (or while a dialog is open).
        virtual Object* ObjectUnderCursor() const = 0;
        // The cursor in virtual screen units, as the last input event left it.
        virtual Vector2 GetCursor() const = 0;
        // The objects of the running level's current list.
        virtual std::vector<Object*> LevelObjects() const = 0;
    };

    explicit PlayHover(Host& host) : m_host(host) {}
    PlayHover(const PlayHover&) = delete;
    PlayHover& operator=(const PlayHover&) = delete;

    // A cursor event of a run that no widget took.
    void OnMouseEvent(const InputEvent& event);
    // The clickable object lit up (or pressed) under the cursor; null when none.
    Object* GetHoveredObject() const { return m_hovered.Get(); }
    // The hovered clickable returns to its normal highlight and is forgotten (a dialog opens,
    // the run ends or is won).
    void Clear();
    // Every clickable of the level shows (true) or hides its highlight effect.
    void ShowClickables(bool show);

private:
    ClickableExtension* GetHoveredClickable() const;

    Host& m_host;
    // The clickable under the cursor (by its owner), and how it shows.
    ObjectHandle m_hovered;
    bool m_pressed = false;
    bool m_highlighted = false;
    // Live click effects, newest first.
    std::deque<FXHandle> m_clickEffects;
};
