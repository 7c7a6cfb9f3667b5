// The editing of a Creator's level: the selection, the action in progress (a drag, a turn, a copy
// hanging on the cursor) and how it ends, picking up, nudging and dropping, an object's way back
// into the toolbar, and the record and undo of the history. It is the session the actions are
// made over: they ask it, and nothing else of the Creator (EditSession).
#pragma once

#include "creator/edit/CreatorAction.h"
#include "creator/edit/EditSession.h"
#include "math/Vector2.h"
#include "math/Vector2F.h"

#include <cstdint>
#include <memory>
#include <vector>

class CreatorLinks;
class CreatorMode;
class CreatorPreload;
class CreatorScreen;
class LevelScriptHost;
class Object;
class SelectionRing;
class Simulator;
class Toolbar;
class UndoHistory;
struct InputEvent;

// The object takes its editing collision shape (its "creator" alternative, when it has one).
void ApplyCreatorShape(Object* object);

// Main thread only. The Creator holds one for its life.
class EditControl final : public EditSession
{
public:
    static constexpr int kRefusedFlipFrames = 10;      // creator updates a refused flip is shown
    static constexpr float kToolbarDropOffset = 80.0f; // below the bottom group's top
    static constexpr float kBottomGroupTop = 608.0f;   // screen y of the toolbar's group

    // What the edits ask of the Creator beyond the parts they borrow.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The mode whose rules the edits follow: what may be selected, what a drop returns.
        virtual CreatorMode& Mode() = 0;
    };

    // The Creator's parts the edits borrow; they outlive the edits.
    struct Parts
    {
        CreatorKind kind;
        Simulator& level;
        CreatorLinks& links;
        CreatorScreen& screen;
        SelectionRing& ring;
        LevelScriptHost& script;
        Toolbar& toolbar;
        UndoHistory& history;
        const CreatorPreload& preload;
    };

    EditControl(const Parts& parts, Host& host);
    ~EditControl() override;
    EditControl(const EditControl&) = delete;
    EditControl& operator=(const EditControl&) = delete;

    // ---- What an action asks (EditSession) ----
    CreatorKind GetKind() const override { return m_kind; }
    Simulator& GetSimulator() const override { return m_level; }
    CreatorLinks& GetLinks() const override { return m_links; }
    // Fires the level script's "OnObjectReturned" with the blueprint name.
    void NotifyObjectReturned(const char* blueprint) override;
    // The names come from the editor: its default, the picture dialog's list of the game's own
    // pictures, or the name an undo restores. One the level refuses is warned, and the picture
    // stays as it was.
    void SetBackgroundPicture(const char* name) override;
    ItemStock& GetStock() override;
    // True as soon as one object lies at or below the toolbar's line.
    bool IsAnyObjectOverToolbar(const std::vector<Object*>& objects) const override;
    float GetToolbarEdge() const override { return m_toolbarTop + kToolbarDropOffset; }
    // The cursor in virtual screen units, as the last pointer event left it.
    Vector2 GetCursor() const override { return m_cursor; }
    CreatorAction* GetCurrentAction() const override { return m_currentAction.get(); }
    void ClearSelection() override;

    // ---- The selection ----
    void SelectObject(Object* object);
    // Takes one object out of the selection (the level editor's selection rectangle).
    void DeselectObject(Object* object);
    bool IsSelected(const Object* object) const;
    const std::vector<Object*>& GetSelection() const { return m_selection; }

    // ---- The cursor and the level's input while building ----
    // The toolbar's top on the screen (its line lies kToolbarDropOffset below).
    void SetToolbarTop(float top) { m_toolbarTop = top; }
    // A pointer event moves the cursor.
    void FollowCursor(const InputEvent& event);
    // The object under the cursor; null while a dialog is open.
    Object* GetObjectUnderMouse() const;
    // Escape or a right click lets go of a copy hanging on the cursor: its clones leave and
    // nothing is recorded. True when it did.
    bool DropCopy(const InputEvent& event);
    // Input that no widget took while building: the arrow keys nudge, the left button picks up
    // and drops, a motion drags.
    void OnLevelInput(const InputEvent& event);
    void PickUpObject();
    // Arrow keys: whole level units.
    void NudgeSelection(int dx, int dy);

    // ---- The action in progress ----
    // Takes the action as the one in progress; the selection becomes its objects.
    void BeginAction(std::unique_ptr<CreatorAction> action);
    void FinishCurrentAction();
    // The action in progress ends where it began: undone, nothing recorded, the selection
    // emptied (a copy let go, a drag released outside the window).
    void AbandonCurrentAction();
    // Each creator update: a refused flip shows its cross for kRefusedFlipFrames updates, then
    // is undone. True while it shows: the update goes no further.
    bool HoldsUpdate();
    void StopAllSlides();
    // A clone given out by the toolbar becomes an add in progress.
    void AddObjectFromToolbar(Object* object, const Vector2F& returnPosition);
    // The object leaves the level into the toolbar (a drop at the end of a slide).
    void ReturnObjectToToolbar(Object* object);

    // ---- The history ----
    void RecordAction(std::unique_ptr<CreatorAction> action);
    // Takes back the newest step; nothing during a drag or while the level runs.
    void Undo();
    // Discards the history and the action in progress.
    void ClearUndoHistory();
    // The level changed outside the history (emptied). A run begins on the level as it
    // stands; while nothing changes after it, the recorder holds a run of this level.
    void NoteLevelChange() { ++m_edits; }
    void NoteRunStart() { m_runEdits = m_edits; }
    bool IsRunOfThisLevel() const { return m_runEdits == m_edits; }

private:
    // An object added to the level (or given back by an undo) in the editor: its own pictures
    // become resident, and so do those of the toolbar's items of the blueprints it depends on
    // (what it spawns or holds, by the preload list), of which the editor's preload made only
    // the icons resident.
    void ReloadAddedObjectSprites(Object* object);
    // What an add or a return's undo brings into the level shows its pictures at once.
    void ReloadSpritesOfAdded(const CreatorAction& action);

    const CreatorKind m_kind;
    Simulator& m_level;
    CreatorLinks& m_links;
    CreatorScreen& m_screen;
    SelectionRing& m_ring;
    LevelScriptHost& m_script;
    Toolbar& m_toolbar;
    UndoHistory& m_history;
    const CreatorPreload& m_preload;
    Host& m_host;
    std::vector<Object*> m_selection;
    std::unique_ptr<CreatorAction> m_currentAction;
    bool m_cancelPending = false;
    int m_cancelCountdown = 0;
    // Changes of the level (recorded or undone actions, level resets) so far, and their count
    // when the last run began (never equal without a run).
    uint64_t m_edits = 0;
    uint64_t m_runEdits = UINT64_MAX;
    Vector2 m_cursor;
    float m_toolbarTop = kBottomGroupTop;
};
