// What an undoable action asks of the editing session it belongs to (the Creator): the level it
// edits, the cursor, the toolbar (its item stock and its line), the selection and the level script.
// The actions see nothing else of the Creator.
#pragma once

#include "extensions/CreatorKind.h"
#include "math/Vector2.h"

#include <vector>

class CreatorAction;
class CreatorLinks;
class Object;
class ItemStock;
class Simulator;

// Main thread only. The session outlives the actions made with it.
class EditSession
{
public:
    virtual ~EditSession() = default;

    // Which Creator edits: the level editor moves freely, the Builder keeps to the rules of play.
    virtual CreatorKind GetKind() const = 0;
    bool IsEditor() const { return GetKind() == CreatorKind::kLevelEditor; }

    // ---- The level ----
    // The running level whose objects the actions move, add, remove and reorder.
    virtual Simulator& GetSimulator() const = 0;
    // What the actions ask of the level's objects and the screen.
    virtual CreatorLinks& GetLinks() const = 0;
    // The level script hears that an object of this blueprint went back into the toolbar.
    virtual void NotifyObjectReturned(const char* blueprint) = 0;
    // The level's background picture by name (empty: none).
    virtual void SetBackgroundPicture(const char* name) = 0;

    // ---- The toolbar ----
    // Where objects taken from the level go back (the toolbar).
    virtual ItemStock& GetStock() = 0;
    // True as soon as one object lies at or below the toolbar's line.
    virtual bool IsAnyObjectOverToolbar(const std::vector<Object*>& objects) const = 0;
    // The screen y of the toolbar's top edge (its line): what lies below it is hidden under
    // the toolbar.
    virtual float GetToolbarEdge() const = 0;

    // ---- The cursor and the selection ----
    // The cursor in virtual screen units, as the last input event left it.
    virtual Vector2 GetCursor() const = 0;
    // The action in progress (a drag); null when none.
    virtual CreatorAction* GetCurrentAction() const = 0;
    virtual void ClearSelection() = 0;
};
