// The selection's ring of buttons (the screen's "RadialMenu", a ring widget): centred on the
// selected objects' mean position while building, with the buttons that apply to them (flip and
// turn here, the mode's own after them) laid out by the ring widget itself. Its buttons start
// their actions on the selection.
#pragma once

#include "math/Vector2.h"

#include <memory>
#include <string>
#include <vector>

class CreatorAction;
class CreatorScreen;
class EditSession;
class Object;

// Main thread only. Borrows the screen, the session and the host, which outlive it.
class SelectionRing
{
public:
    // What the ring asks of the Creator beyond its edit session.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The selected objects, in the level's order.
        virtual const std::vector<Object*>& GetSelection() const = 0;
        // A button's action on the selection becomes the one in progress; `finish` ends it at
        // once (an interactive turn stays in progress while the button is held).
        virtual void RunCommand(std::unique_ptr<CreatorAction> action, bool finish) = 0;
        // The ring was rebuilt for the selection: the mode shows its own buttons.
        virtual void ShowModeButtons() = 0;
        // The level script hears that the ring went ("OnHideRadial") or came round one object
        // ("OnCreateRadial" with its id).
        virtual void OnRingHidden() = 0;
        virtual void OnRingShown(const Object& object) = 0;
    };

    // Binds the ring's buttons on the screen: rotate (held: turns; right click: upright), flip,
    // bring forward and send backward (right click: to the front or the back).
    SelectionRing(CreatorScreen& screen, EditSession& session, Host& host);
    SelectionRing(const SelectionRing&) = delete;
    SelectionRing& operator=(const SelectionRing&) = delete;

    // Shows the ring round the selection (built anew when the selection changed), or hides it
    // when nothing is selected or an action is in progress.
    void Update();
    // The selection changed: the next Update builds the ring anew.
    void MarkDirty() { m_dirty = true; }
    // Takes the ring away without a word to the level script and builds it anew for the
    // selection as it stands (after a pick-up or an undo).
    void Rebuild();
    bool IsShown() const { return m_visible; }
    // The flip button's picture for the object (mirrored while it is not flipped).
    void ShowFlipState(const Object* object);
    // Shows or hides one of the ring's buttons; the ring lays its shown buttons out again.
    void ShowButton(const std::string& name, bool visible);
    // The selection was nudged: the ring goes with it (px).
    void MoveBy(const Vector2& offset);

private:
    void BindCommands();
    // A ring whose buttons would reach past the screen's edges, under the toolbar or under the
    // buttons along the top (round an object near them) moves in just far enough that each of
    // its buttons can be seen and clicked.
    void KeepInView();

    CreatorScreen& m_screen;
    EditSession& m_session;
    Host& m_host;
    bool m_dirty = false;
    bool m_visible = false;
};
