// What a Creator's mode decides: the Builder (a level played) and the LevelEditor (a level made)
// answer the same questions of their Creator, each by its own rules. The Creator holds one mode
// and asks it at fixed points of its work (a level read or emptied, a selection, the end of an
// action, the input no widget took, a run's start, stop, win or loss, each update and drawing
// pass); the mode works with the Creator's parts through its Host.
#pragma once

#include "creator/ui/SelectionRing.h"
#include "extensions/CreatorKind.h"

#include <functional>
#include <memory>
#include <vector>

class CollectiblesGroup;
class CreatorAction;
class CreatorProgress;
class CreatorScreen;
class EditControl;
class IScreenFlow;
class LevelFiles;
class LevelScriptHost;
class LuaTable;
class Object;
class PlayControl;
class Simulator;
class Toolbar;
class UndoHistory;
struct InputEvent;

// Main thread only. The Creator makes its mode last, over its host, and asks it nothing while
// either is being made.
class CreatorMode
{
public:
    // What a mode may ask of its Creator: the parts it works with. The Creator's parts outlive
    // its mode.
    class Host
    {
    public:
        virtual ~Host() = default;
        // ---- The level ----
        // The running level the Creator plays and edits.
        virtual Simulator& Level() const = 0;
        // Its file: read, save, reset.
        virtual LevelFiles& Files() = 0;
        // Its script (a game level's ".lua").
        virtual LevelScriptHost& Script() = 0;
        // The hero of the level as it stands; null when it has none.
        virtual Object* Hero() const = 0;
        // ---- The selection, the action in progress and the history ----
        // Also the session the mode's actions are made over.
        virtual EditControl& Edits() = 0;
        virtual UndoHistory& History() = 0;
        // ---- The item stock, the tray and the screen ----
        virtual Toolbar& Stock() = 0;
        virtual CollectiblesGroup& Tray() const = 0;
        virtual CreatorScreen& Screen() = 0;
        // ---- Play and the game ----
        virtual PlayControl& Play() = 0;
        // The game the Creator runs in (the win's navigation, leaving the level); null without
        // one.
        virtual IScreenFlow* GetGame() const = 0;
        // The player's progress, or the neutral answers without one.
        virtual CreatorProgress& Progress() = 0;
    };

    virtual ~CreatorMode() = default;

    // ---- The level ----
    // After the level was read, with the "Level" table current; false fails the read.
    virtual bool RefreshToolbarItems(LuaTable& level) = 0;
    // At the end of every level reset, the level emptied.
    virtual void ClearPlacedItems() = 0;
    // Before a full save into a folder, with the level's file name.
    virtual void RefreshCollectibles(const char* levelName) { (void)levelName; }

    // ---- Building ----
    virtual bool CanSelectObject(Object* object) = 0;
    // The mode's own buttons of the selection's ring, handed to the ring once the mode is made.
    virtual std::vector<RingButton> RingButtons() { return {}; }
    // At the end of an action: may build a return to the toolbar into *ret; returns whether
    // the action has an effect.
    virtual bool CheckReturnToToolbar(CreatorAction& action,
                                      std::unique_ptr<CreatorAction>* ret) = 0;
    // Input that no widget took reaches the level: first here, where the mode may take it
    // (true: the Creator leaves it), ...
    virtual bool TakeLevelInput(const InputEvent& event)
    {
        (void)event;
        return false;
    }
    // ... then the Creator's own handling (the hover while playing; nudge, pick up, drag and
    // drop while building), then here.
    virtual void AfterLevelInput(const InputEvent& event) { (void)event; }
    // A key pressed while a dialog is open on the screen; true when one of the mode's own
    // dialogs took it.
    virtual bool OnDialogKey(int key)
    {
        (void)key;
        return false;
    }

    // ---- The run ----
    // The test button: false keeps the level as it is (the mode tells the player why).
    virtual bool CanTestLevel() = 0;
    // A test run plays the level's file: a mode that edits the level saves it first, showing
    // why when it cannot; false keeps the run from starting.
    virtual bool SaveForTestRun() = 0;
    virtual void OnStartSimulation() = 0;
    virtual void OnStopSimulation() = 0;
    // A run was won (the Creator passes false; true marks the level done and goes back to the
    // map without the win's dialog).
    virtual void OnSimulationEnded(bool skip) = 0;
    // The hero died.
    virtual void OnLevelFailed() {}

    // ---- Each update, drawing, the level script ----
    // Once per creator update.
    virtual void UpdateButtons() = 0;
    // Extra drawing of the mode in passes 1 and 2.
    virtual void RenderPass(int pass) { (void)pass; }
    // A level script presents an item met for the first time (campaign Builder only).
    virtual void ShowNewItem(const char* item, const char* title, const char* text)
    {
        (void)item;
        (void)title;
        (void)text;
    }
};

// How a Creator is made with its mode: the kind and the screen files the Creator loads, and the
// mode, made last over the Creator's host (Builder::Maker, LevelEditor::Maker).
struct ModeMaker
{
    CreatorKind kind;
    const char* screenFile;
    // A layout the screen file builds on (see CreatorScreen); null: none.
    const char* layoutFile = nullptr;
    std::function<std::unique_ptr<CreatorMode>(CreatorMode::Host&)> make;
};
