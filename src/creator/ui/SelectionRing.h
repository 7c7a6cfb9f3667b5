// The selection's ring of buttons (the screen's "RadialMenu", a ring widget): centred on the
// selected objects' mean position while building, with the buttons that apply to them laid out
// by the ring widget itself. Each button is one row (RingButton): the ring's own (turn and flip,
// SelectionRing.cpp) and those its Creator's mode hands it. A click makes the row's action of
// the selection.
#pragma once

#include "math/Vector2.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CreatorAction;
class CreatorScreen;
class EditSession;
class Object;
class Widget;

// One button of the ring: the widget of the screen's layout, when it shows for a selection,
// what a click on it makes, and how it shows the selection.
struct RingButton
{
    using Objects = std::vector<Object*>;
    // The action a click makes of the selection; null makes nothing to run (a button that opens
    // a dialog, whose answer makes the action).
    using Make = std::function<std::unique_ptr<CreatorAction>(EditSession&, const Objects&)>;
    struct Click
    {
        Make make = nullptr; // null: the button does not take this click
        bool held = false;   // the action stays in progress while the button is held (a turn,
                             // a copy hanging on the cursor); else it ends at once
        bool single = false; // only for exactly one selected object
        // After the action ran.
        std::function<void()> then = nullptr;
    };

    std::string widget;
    // Shows for this selection (never empty).
    std::function<bool(const Objects&)> shown = nullptr;
    Click left = {};
    Click right = {};
    // How the button shows the first selected object (its picture), whenever the ring is built
    // or a click ran; the button is null on a screen without it. Null: as laid out.
    std::function<void(Widget* button, const Object& first)> look = nullptr;
};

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
        // The level script hears that the ring went ("OnHideRadial") or came round one object
        // ("OnCreateRadial" with its id).
        virtual void OnRingHidden() = 0;
        virtual void OnRingShown(const Object& object) = 0;
    };

    // Binds the ring's own buttons on the screen: turn (held: turns; right click: upright) and
    // flip.
    SelectionRing(CreatorScreen& screen, EditSession& session, Host& host);
    SelectionRing(const SelectionRing&) = delete;
    SelectionRing& operator=(const SelectionRing&) = delete;

    // Binds more rows (the mode's), shown after the ring's own.
    void AddButtons(std::vector<RingButton> buttons);

    // Shows the ring round the selection (built anew when the selection changed), or hides it
    // when nothing is selected or an action is in progress.
    void Update();
    // The selection changed: the next Update builds the ring anew.
    void MarkDirty() { m_dirty = true; }
    // Takes the ring away without a word to the level script and builds it anew for the
    // selection as it stands (after a pick-up or an undo).
    void Rebuild();
    bool IsShown() const { return m_visible; }
    // Every button shows the first selected object as its row says (the flip button mirrored
    // while the object is not flipped).
    void RefreshLooks();
    // The selection was nudged: the ring goes with it (px).
    void MoveBy(const Vector2& offset);
    // A click on the button of that row (right: its right click), as the button's own click
    // runs it, with or without the button on the screen; nothing for a widget no row names.
    void Press(const std::string& widget, bool right = false);

private:
    void Bind(size_t index);
    // What the row's click does: its action on the selection, when one may begin.
    void Run(const RingButton::Click& click);
    // Shows or hides one of the ring's buttons; the ring lays its shown buttons out again.
    void ShowButton(const std::string& name, bool visible);
    // A ring whose buttons would reach past the screen's edges, under the toolbar or under the
    // buttons along the top (round an object near them) moves in just far enough that each of
    // its buttons can be seen and clicked.
    void KeepInView();

    CreatorScreen& m_screen;
    EditSession& m_session;
    Host& m_host;
    std::vector<RingButton> m_rows;
    bool m_dirty = false;
    bool m_visible = false;
};
