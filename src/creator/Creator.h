// The Creator: the play and edit context of one level. It reads and writes the level file
// (LevelFiles), holds the run that switches the level between building (objects moved by hand)
// and playing (the Simulator runs; PlayControl.h), routes the creator's input to the selection
// and the action in progress, and keeps the undo history. Builder.h and LevelEditor.h hold its
// two modes, each the Creator and the CreatorMode that decides for it.
#pragma once

#include "creator/CreatorPreload.h"
#include "creator/LevelFiles.h"
#include "creator/LevelScriptHost.h"
#include "creator/PlayControl.h"
#include "creator/edit/CreatorAction.h"
#include "creator/edit/EditSession.h"
#include "creator/edit/UndoHistory.h"
#include "creator/ui/CollectiblesGroup.h"
#include "creator/ui/CreatorScreen.h"
#include "creator/ui/ItemTooltip.h"
#include "creator/ui/PlayHover.h"
#include "creator/ui/SelectionRing.h"
#include "creator/ui/Toolbar.h"
#include "math/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CreatorLinks;
class CreatorMode;
class CreatorProgress;
class IScreenFlow;
class EmotionManager;
class LuaTable;
class Object;
class RunningLevel;
class Simulator;
struct InputEvent;

// What a Creator works with besides the engine's services, borrowed for its life.
struct CreatorContext
{
    // The running level the Creator plays and edits (its owner's: the World's in the game).
    RunningLevel& level;
    // The game the Creator runs in (the World's flow: speed, reload, the win's navigation);
    // null: no game, those requests do nothing and answer empty.
    IScreenFlow* game = nullptr;
    // What the actions ask of the objects and the screen; null: the Creator's own, over its
    // screen. Tests pass a subclass.
    CreatorLinks* links = nullptr;
    // The player's progress (item unlocks, a win's record and what follows it); null: the
    // neutral answers (every item usable, nothing recorded or next).
    CreatorProgress* progress = nullptr;
};

// Main thread only. The World creates one mode, loads a level into it and drives it from its
// frame scheduler: Update on the simulation timer, UpdateGUI and the drawing calls on the
// interface timer.
class Creator : public EditSession
{
public:
    static constexpr int kRefusedFlipFrames = 10; // creator updates a refused flip is shown
    static constexpr float kToolbarDropOffset = 80.0f; // below the bottom group's top
    static constexpr float kBottomGroupTop = 608.0f;   // screen y of the toolbar's group

    // The LevelEditor edits a level, the Builder plays one; each is its own `mode`. The screen
    // file may build on a layout file shared with the other kind (see CreatorScreen).
    Creator(CreatorKind kind, const char* screenFile, const char* layoutFile,
            const CreatorContext& context, CreatorMode& mode);
    ~Creator() override;
    Creator(const Creator&) = delete;
    Creator& operator=(const Creator&) = delete;

    // What the mode decides (the Builder's or the LevelEditor's rules).
    CreatorMode& GetMode() const { return m_mode; }
    CreatorKind GetKind() const override { return m_kind; }

    // ---- The level file ----
    // The level's file: load, read, save, reload, reset (LevelFiles.h).
    LevelFiles& Files() { return m_files; }
    const LevelFiles& Files() const { return m_files; }

    // ---- Building and playing ----
    // Play and stop, speed, the lost hero and the counts of the level's runs.
    PlayControl& Play() { return m_play; }
    // The simulation tick: input, death countdown, win check, editing updates.
    virtual void Update();
    // The interface tick.
    virtual void UpdateGUI(float dt);
    // A key pressed while a dialog is open, for the dialogs that take keys; true when taken.
    bool AnswerDialogKey(const InputEvent& event);

    // ---- The hero ----
    Object* GetCurrentHero() const;

    // ---- Input, selection and the action in progress ----
    // An input record of the frame: the screen's widgets first, then (unless a widget took it)
    // the level; a run records what reached the level.
    void HandleInput(const InputEvent& event);
    void OnInputEvent(const InputEvent& event);
    void PickUpObject();
    // Arrow keys: whole level units.
    void NudgeSelection(int dx, int dy);
    // Takes the action as the one in progress; the selection becomes its objects.
    void BeginAction(std::unique_ptr<CreatorAction> action);
    void FinishCurrentAction();
    // The action in progress ends where it began: undone, nothing recorded, the selection
    // emptied (a copy let go, a drag released outside the window).
    void AbandonCurrentAction();
    CreatorAction* GetCurrentAction() const override { return m_currentAction.get(); }
    void SelectObject(Object* object);
    // Takes one object out of the selection (the level editor's selection rectangle).
    void DeselectObject(Object* object);
    void ClearSelection() override;
    bool IsSelected(const Object* object) const;
    const std::vector<Object*>& GetSelection() const { return m_selection; }
    // True as soon as one object lies at or below the toolbar's line.
    bool IsAnyObjectOverToolbar(const std::vector<Object*>& objects) const override;
    float GetToolbarEdge() const override { return m_toolbarTop + kToolbarDropOffset; }
    void StopAllSlides();
    void AddObjectFromToolbar(Object* object, const Vector2F& returnPosition);
    // The object under the cursor; null while a dialog is open.
    Object* GetObjectUnderMouse() const;
    // The cursor in virtual screen units, as the last input event left it.
    Vector2 GetCursor() const override { return m_cursor; }
    // Fires the level script's "OnObjectReturned" with the blueprint name.
    void NotifyObjectReturned(const char* blueprint) override
    {
        m_script.SendEvent("OnObjectReturned", blueprint);
    }
    // The object leaves the level into the toolbar (a drop at the end of a slide).
    void ReturnObjectToToolbar(Object* object);

    // ---- Undo history ----
    void RecordAction(std::unique_ptr<CreatorAction> action);
    // Takes back the newest step; nothing during a drag or while the level runs.
    void Undo();
    // Discards the history and the action in progress.
    void ClearUndoHistory();
    UndoHistory& GetHistory() { return m_history; }
    const UndoHistory& GetHistory() const { return m_history; }

    // ---- Level script, music, pictures ----
    // The level script (a game level's ".lua" loaded as a screen file over the creator screen).
    LevelScriptHost& Script() { return m_script; }
    void SetBackgroundPicture(const char* name) override;

    // ---- Preload ----
    // The preload list of this kind of Creator (PreloadResources makes the level resident).
    const CreatorPreload& GetPreload() const { return m_preload; }

    // The interface: the screen (widgets, drawing, game menu), the item tooltip while
    // building, the selection's ring of buttons, the hover over clickables while playing.
    CreatorScreen& GetScreen() { return m_screen; }
    ItemTooltip& GetTooltip() { return m_tooltip; }
    SelectionRing& GetRing() { return m_ring; }
    PlayHover& GetHover() { return m_hover; }
    // The running level this Creator plays and edits.
    Simulator& GetSimulator() const override { return m_simulator; }
    // What the actions ask of the level's objects and the screen.
    CreatorLinks& GetLinks() const override { return *m_links; }
    // The game the Creator runs in; null without one.
    IScreenFlow* GetGame() const { return m_game; }
    // The player's progress, or the neutral answers without one.
    CreatorProgress& GetProgress() const { return *m_progress; }
    // The name of the toolbar's list box in the creator screens.
    static constexpr const char* kToolbarList = "ConveyerListBox";
    Toolbar& GetToolbar() { return m_toolbar; }
    ItemStock& GetStock() override { return m_toolbar; }
    CollectiblesGroup& GetCollectibles() { return m_collectibles; }

protected:
    // The game's flow, or one that does nothing without a game.
    IScreenFlow& Game() const;
    // The objects of the Simulator's current list.
    std::vector<Object*> CurrentObjects() const;
    void ApplyCreatorShape(Object* object);

    bool m_pickupRespectsLocks = false;

private:
    // An object added to the level (or given back by an undo) in the editor: its own pictures
    // become resident, and so do those of the toolbar's items of the blueprints it depends on
    // (what it spawns or holds, by the preload list), of which the editor's preload made only
    // the icons resident.
    void ReloadAddedObjectSprites(Object* object);
    // What an add or a return's undo brings into the level shows its pictures at once.
    void ReloadSpritesOfAdded(const CreatorAction& action);
    // Input that no widget took, for the level (between the mode's TakeLevelInput and
    // AfterLevelInput): the hover while playing; nudge, pick up, drag and drop while building.
    void OnMouseEvent(const InputEvent& event);
    void InstallServices();
    void BindScreen();

    // What the interface parts ask of the Creator; made before them, it outlives them.
    class InterfaceHost;
    std::unique_ptr<InterfaceHost> m_interfaceHost;
    CreatorScreen m_screen;
    ItemTooltip m_tooltip;
    SelectionRing m_ring;
    PlayHover m_hover;
    CreatorMode& m_mode;
    Simulator& m_simulator;
    IScreenFlow* m_game;
    CreatorProgress* m_progress;
    std::unique_ptr<CreatorLinks> m_ownLinks;
    CreatorLinks* m_links;
    // A level script that meets a bound refuses the level (the player told, back to the map)
    // unless it is being read (ReadLevel refuses it then).
    class ScriptRefusal;
    std::unique_ptr<ScriptRefusal> m_scriptRefusal;
    LevelScriptHost m_script;
    std::vector<Object*> m_selection;
    bool m_pressActive = false;
    Vector2 m_pressStart;
    Vector2 m_pressCurrent;
    class PlayHost;
    std::unique_ptr<PlayHost> m_playHost;
    PlayControl m_play;
    class ToolbarHost;
    std::unique_ptr<ToolbarHost> m_toolbarHost;
    Toolbar m_toolbar;
    CollectiblesGroup m_collectibles;
    UndoHistory m_history;
    class FilesHost;
    std::unique_ptr<FilesHost> m_filesHost;
    LevelFiles m_files;
    std::unique_ptr<CreatorAction> m_currentAction;
    // Changes of the level (recorded or undone actions, level resets) so far, and their count
    // when the last run began (never equal without a run): while they are equal the recorder
    // holds a run on the level as it stands, the one run a save writes into the level.
    uint64_t m_edits = 0;
    uint64_t m_runEdits = UINT64_MAX;
    const CreatorKind m_kind;
    bool m_cancelPending = false;
    int m_cancelCountdown = 0;
    CreatorPreload m_preload;
    Vector2 m_cursor;
    float m_toolbarTop = kBottomGroupTop;
};
