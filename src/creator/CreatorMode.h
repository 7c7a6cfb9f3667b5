// What a Creator's mode decides: the Builder (a level played) and the LevelEditor (a level made)
// answer the same questions of their Creator, each by its own rules. The Creator asks at fixed
// points of its work (a level read or emptied, a selection, the end of an action, the input no
// widget took, a run's start, stop, win or loss, each update and drawing pass).
#pragma once

#include <memory>

class CreatorAction;
class LuaTable;
class Object;
struct InputEvent;

// Main thread only. The Creator borrows its mode for its whole life and asks it nothing while
// either is being made.
class CreatorMode
{
public:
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
    // The radial menu was rebuilt for a new selection: the mode's own items show.
    virtual void OnSelectionChanged() {}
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
