// The Creator: the play and edit context of one level. It holds its parts: the level's file
// (LevelFiles), the run that switches the level between building (objects moved by hand) and
// playing (the Simulator runs; PlayControl), the editing of the level (EditControl: the
// selection, the action in progress, the undo history), the level script and the interface; and
// its mode, the Builder or the LevelEditor (CreatorMode), which decides for it. One host answers
// what the mode and the parts ask (CreatorHost). The Creator routes its input and drives its
// parts each frame.
#pragma once

#include "creator/CreatorMode.h"
#include "creator/CreatorPreload.h"
#include "creator/EditControl.h"
#include "creator/LevelFiles.h"
#include "creator/LevelScriptHost.h"
#include "creator/PlayControl.h"
#include "creator/edit/UndoHistory.h"
#include "creator/ui/CollectiblesGroup.h"
#include "creator/ui/CreatorScreen.h"
#include "creator/ui/ItemTooltip.h"
#include "creator/ui/PlayHover.h"
#include "creator/ui/SelectionRing.h"
#include "creator/ui/Toolbar.h"

#include <memory>

class CreatorHost;
class CreatorLinks;
class CreatorProgress;
class IScreenFlow;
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

// Main thread only. The World creates one with its mode, loads a level into it and drives it
// from its frame scheduler: Update on the simulation timer, UpdateGUI and the drawing calls on
// the interface timer.
class Creator
{
public:
    // Makes the parts over the mode's screen files, then the mode over the host.
    Creator(const CreatorContext& context, const ModeMaker& mode);
    virtual ~Creator();
    Creator(const Creator&) = delete;
    Creator& operator=(const Creator&) = delete;

    // ---- The mode ----
    CreatorKind GetKind() const { return m_kind; }
    bool IsEditor() const { return m_kind == CreatorKind::kLevelEditor; }
    // What the mode decides (the Builder's or the LevelEditor's rules).
    CreatorMode& GetMode() const { return *m_mode; }
    // The mode as its own class; null when it is another.
    template <class Mode> Mode* ModeAs() const { return dynamic_cast<Mode*>(m_mode.get()); }

    // ---- Each frame ----
    // The simulation tick: input, death countdown, win check, editing updates.
    virtual void Update();
    // The interface tick.
    virtual void UpdateGUI(float dt);
    // An input record of the frame: the screen's widgets first, then (unless a widget took it)
    // the level; a run records what reached the level.
    void HandleInput(const InputEvent& event);
    // Input for the level that no widget took: the keys of play (speed, menu, play and stop),
    // then the mode's, the hover while playing, the edits while building.
    void OnInputEvent(const InputEvent& event);

    // ---- The parts ----
    // The level's file: load, read, save, reload, reset.
    LevelFiles& Files() { return m_files; }
    const LevelFiles& Files() const { return m_files; }
    // Play and stop, speed, the lost hero and the counts of the level's runs.
    PlayControl& Play() { return m_play; }
    // The selection, the action in progress; the session the actions are made over.
    EditControl& Edits() { return m_edits; }
    const EditControl& Edits() const { return m_edits; }
    UndoHistory& GetHistory() { return m_history; }
    const UndoHistory& GetHistory() const { return m_history; }
    // The level script (a game level's ".lua" loaded as a screen file over the creator screen).
    LevelScriptHost& Script() { return m_script; }
    // The preload list of this kind of Creator.
    const CreatorPreload& GetPreload() const { return m_preload; }
    // The interface: the screen (widgets, drawing, game menu), the item tooltip while
    // building, the selection's ring of buttons, the hover over clickables while playing, the
    // toolbar and the tray of collectibles.
    CreatorScreen& GetScreen() { return m_screen; }
    ItemTooltip& GetTooltip() { return m_tooltip; }
    SelectionRing& GetRing() { return m_ring; }
    PlayHover& GetHover() { return m_hover; }
    // The name of the toolbar's list box in the creator screens.
    static constexpr const char* kToolbarList = "ConveyerListBox";
    Toolbar& GetToolbar() { return m_toolbar; }
    CollectiblesGroup& GetCollectibles() { return m_collectibles; }
    const CollectiblesGroup& GetCollectibles() const { return m_collectibles; }

    // ---- The level and the game ----
    // The running level this Creator plays and edits.
    Simulator& GetSimulator() const { return m_simulator; }
    // What the actions ask of the level's objects and the screen.
    CreatorLinks& GetLinks() const { return *m_links; }
    // The game the Creator runs in; null without one.
    IScreenFlow* GetGame() const { return m_game; }
    // The player's progress, or the neutral answers without one.
    CreatorProgress& GetProgress() const { return *m_progress; }
    // While a run goes, the Simulator's hero (the emotion manager's current one); otherwise,
    // or for a level whose hero is not filed there, the object the level marks as its main
    // character. Null when the level has none.
    Object* GetCurrentHero() const;

private:
    // A key pressed while a dialog is open, for the dialogs that take keys; true when taken.
    bool AnswerDialogKey(const InputEvent& event);
    // The keys of play while the level can be played: true when one was taken.
    bool TakePlayKey(const InputEvent& event);
    // The music dims while a dialog asks for quiet, and comes back after.
    void FollowDialogMusic();
    void InstallServices();
    void BindScreen();

    const CreatorKind m_kind;
    Simulator& m_simulator;
    IScreenFlow* m_game;
    CreatorProgress* m_progress;
    // Made first, it outlives every part it answers.
    std::unique_ptr<CreatorHost> m_host;
    CreatorScreen m_screen;
    std::unique_ptr<CreatorLinks> m_ownLinks;
    CreatorLinks* m_links;
    ItemTooltip m_tooltip;
    PlayHover m_hover;
    LevelScriptHost m_script;
    Toolbar m_toolbar;
    CollectiblesGroup m_collectibles;
    UndoHistory m_history;
    CreatorPreload m_preload;
    EditControl m_edits;
    SelectionRing m_ring;
    PlayControl m_play;
    LevelFiles m_files;
    // Made last, over the host; it goes first.
    std::unique_ptr<CreatorMode> m_mode;
};

// Makes resident what the Creator's level and toolbar show, by its preload list (see
// CreatorPreload.h).
void PreloadResources(Creator& creator);
