// What a Creator's mode and parts ask of it, answered by one object: the mode's narrow host
// (CreatorMode::Host) and each part's own (the edits, the files, the run, the level script, the
// toolbar, the screen, the item tooltip, the selection's ring, the run's hover, the game menu).
// Where two parts ask the same (the level, the hero, the game, the mode, the object under the
// cursor), one answer serves both.
#pragma once

#include "creator/CreatorMode.h"
#include "creator/EditControl.h"
#include "creator/LevelFiles.h"
#include "creator/LevelScriptHost.h"
#include "creator/PlayControl.h"
#include "creator/ui/CreatorScreen.h"
#include "creator/ui/GameMenuDialog.h"
#include "creator/ui/ItemTooltip.h"
#include "creator/ui/PlayHover.h"
#include "creator/ui/SelectionRing.h"
#include "creator/ui/Toolbar.h"

#include <functional>
#include <memory>

class CollectiblesGroup;
class CreatorProgress;
class IScreenFlow;
class UndoHistory;

// Main thread only. The Creator makes it first and it outlives every part it answers.
class CreatorHost final : public CreatorMode::Host,
                          public EditControl::Host,
                          public LevelFiles::Host,
                          public PlayControl::Host,
                          public LevelScriptHost::Host,
                          public Toolbar::Host,
                          public CreatorScreen::Host,
                          public ItemTooltip::Host,
                          public SelectionRing::Host,
                          public PlayHover::Host,
                          public GameMenuDialog::Host
{
public:
    // What the host answers from: the Creator's parts and mode, borrowed. The Creator makes
    // the host before them (each part takes it), so it hands them over as they will stand.
    struct Parts
    {
        CreatorKind kind;
        Simulator& level;
        IScreenFlow* game; // null: no game
        CreatorProgress& progress;
        CreatorScreen& screen;
        ItemTooltip& tooltip;
        PlayHover& hover;
        LevelScriptHost& script;
        Toolbar& toolbar;
        CollectiblesGroup& tray;
        UndoHistory& history;
        EditControl& edits;
        SelectionRing& ring;
        PlayControl& play;
        LevelFiles& files;
        const std::unique_ptr<CreatorMode>& mode;
        // The Creator's routing of the input no widget took.
        std::function<void(const InputEvent&)> levelInput;
    };

    explicit CreatorHost(Parts parts) : m_parts(std::move(parts)) {}
    CreatorHost(const CreatorHost&) = delete;
    CreatorHost& operator=(const CreatorHost&) = delete;

    // ---- The level, the hero, the game and the mode (asked by several) ----
    Simulator& Level() const override;
    Object* Hero() const override;
    IScreenFlow& Game() override;
    IScreenFlow* GetGame() const override;
    CreatorMode& Mode() override;
    CreatorKind GetKind() const override;
    std::string LevelName() const override;
    Object* ObjectUnderCursor() const override;
    Vector2 GetCursor() const override;
    std::vector<Object*> LevelObjects() const override;

    // ---- The mode's parts ----
    LevelFiles& Files() override;
    LevelScriptHost& Script() override;
    EditControl& Edits() override;
    UndoHistory& History() override;
    Toolbar& Stock() override;
    CollectiblesGroup& Tray() const override;
    CreatorScreen& Screen() override;
    PlayControl& Play() override;
    CreatorProgress& Progress() override;

    // ---- The files ----
    void OnLevelReading() override;
    void OnLevelClearing() override;
    void OnLevelCleared() override;
    void PrepareObject(Object* object) override;
    void PlayBuildMusic() override;
    void StopAllSlides() override;
    const InputRecorder* GetCurrentRun() const override;
    void ShowLevel() override;

    // ---- The run ----
    bool BeginRun() override;
    void ShowRun(bool running) override;
    void ClearHover() override;
    void SendScriptEvent(const char* name) override;
    bool HasItemsToPlace() override;
    bool SaveTestedLevel(bool always) override;
    bool IsTallying() override;
    void OpenMenu() override;

    // ---- The level script ----
    // A level script that meets a bound refuses the level (the player told, back to the map)
    // unless it is being read (the read refuses it then).
    void RefuseLevel(const std::string& reason) override;

    // ---- The toolbar ----
    bool IsUnlocked(const std::string& blueprint) const override;
    void ShowMessage(const char* text) override;
    ObjectStore* LevelStore() override;
    void GiveOut(Object* clone, const Vector2F& from) override;
    void HintEffect(Object* object) override;
    void PlaySound(const char* event) override;
    Vector2F Cursor() const override;
    int Theme() const override;

    // ---- The screen, the item tooltip, the ring ----
    bool IsPlayable() const override;
    void RenderModePass(int pass) override;
    std::vector<Object*> HeldObjects() const override;
    GUIScreen* GetLevelScriptScreen() const override;
    const ItemTooltip& GetItemTooltip() const override;
    void OnLevelInput(const InputEvent& event) override;
    bool WearsRing(const Object* object) const override;
    const std::vector<Object*>& GetSelection() const override;
    void RunCommand(std::unique_ptr<CreatorAction> action, bool finish) override;
    void OnRingHidden() override;
    void OnRingShown(const Object& object) override;

    // ---- The game menu ----
    bool SaveEditedLevel() override;

private:
    Parts m_parts;
};
