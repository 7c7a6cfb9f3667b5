// The LevelEditor: the edit mode of the Creator. The author takes any object from the toolbar
// (the catalogue "DATA:AllObjects.lua"), edits the selection through the ring's buttons (its
// own rows: lock, hint, emotion, copy, platform picture, drawing order; beside the ring's turn
// and flip), selects with a rectangle, copies and pastes groups, test-plays the level and
// undoes.
#pragma once

#include "creator/CreatorMode.h"
#include "creator/ui/LevelEditorDialogs.h"
#include "extensions/EmotionManager.h"
#include "math/Vector2.h"
#include "object/ObjectHandle.h"
#include "util/Filepath.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class LevelEditor : public CreatorMode, public LevelEditorDialogs::Host
{
public:
    // What runs once the screen's fade is over (after the win dialog of a test play).
    enum PendingCommand
    {
        kCommandNone = 0,
        kCommandSaveAndLeave = 1,
        kCommandStopTest = 3,
    };
    // Results the win dialog closes with.
    static constexpr int kWinCancel = 1;
    static constexpr int kWinMenu = 7;
    static constexpr int kHeroGuidFirst = 1; // angry 1, happy 2, scared 3
    static constexpr const char* kCatalogue = "DATA:AllObjects.lua";
    static constexpr const char* kDefaultBackground = "forest1.png";
    // The editor's screen builds on the free Builder's layout and holds what it changes of it.
    static constexpr const char* kScreenFile = "DATA:GUI/LevelEditor_Screen.lua";
    static constexpr const char* kLayoutFile = "DATA:GUI/Builder_Screen.lua";
    // What the maker is told of a level without its hero: made again at the start when the
    // level is read; still missing (its blueprints could not be made) when it is saved or
    // tested.
    static constexpr const char* kTextHeroRestored = "$2071";
    static constexpr const char* kTextNoHero = "$2072";

    // How a Creator is made with a level editor.
    static ModeMaker Maker();
    // Binds its dialogs and buttons on the host's screen.
    explicit LevelEditor(CreatorMode::Host& host);
    ~LevelEditor() override;

    // ---- What the mode decides ----
    bool RefreshToolbarItems(LuaTable& level) override;
    void ClearPlacedItems() override {}
    void RefreshCollectibles(const char* levelName) override;
    bool CanSelectObject(Object*) override { return true; }
    // Lock, hint, emotion, copy, platform picture, send backward and bring forward.
    std::vector<RingButton> RingButtons() override;
    bool CheckReturnToToolbar(CreatorAction& action, std::unique_ptr<CreatorAction>* ret) override;
    // Control with C, V, A or S while building: copy, paste, select all, save.
    bool TakeLevelInput(const InputEvent& event) override;
    // The selection rectangle follows the left button from a press on empty space.
    void AfterLevelInput(const InputEvent& event) override;
    // False, saying why, for a level without its hero, one with unsaved changes or without a
    // name.
    bool CanTestLevel() override;
    // Saves the level into the player's folder; a failure is shown, and the run does not start.
    bool SaveForTestRun() override;
    void OnStartSimulation() override;
    void OnStopSimulation() override;
    void OnSimulationEnded(bool skip) override;
    void UpdateButtons() override;
    void RenderPass(int pass) override;

    // ---- Commands ----
    // A level with nothing but the hero (happy, GUID 2, locked, at (200, 200)) and the full
    // catalogue in the toolbar.
    void NewLevel();
    // Every object of the level joins the selection (nothing while the level runs).
    void SelectAll();
    // Fills the toolbar from the catalogue; false when it cannot be read.
    bool FillToolbarFromCatalogue();
    // The editor's buttons.
    void OnPropertiesButton();
    void OnHelpButton();
    int GetPendingCommand() const { return m_pendingCommand; }

    // ---- What its dialogs tell it ----
    EditSession& Session() override;
    void Record(std::unique_ptr<CreatorAction> change) override;
    void OnWinDialogClosed(int result) override;
    void OnPlatformDialogClosed(int result, const std::string& image) override;
    void OnHelpBoxClosed() override;
    const CollectiblesGroup& Tray() const override;

    // ---- Copy and paste (LevelEditorClipboard.cpp) ----
    // The selection's clones hang under the cursor as a "Copy" drag.
    void CopySelection();
    // The copy of the objects (remembered as the clipboard): their clones, made to hang under
    // the cursor; null when there is nothing to copy.
    std::unique_ptr<CreatorAction> MakeCopy(const std::vector<Object*>& objects);
    // While a copy is dragged: another set of clones is placed where the copies are and
    // recorded as a "Paste"; the drag goes on.
    void PasteItems();
    // The paste key and button: a paste while a copy is dragged; otherwise the objects last
    // copied (those still in the level) hang under the cursor again as a new copy.
    void PasteCommand();
    // The objects the last copy was made from, still in the level.
    std::vector<Object*> GetClipboard() const;

    // The save key and button: saves into the level's folder and says so.
    void OnSaveButton();
    // The save status shown beside the save button: "$2069" (saved) or "$2070" (changed).
    const std::string& GetSaveStatus() const { return m_saveStatus; }
    // The split of a list: its leading entries that are platforms met in the level's platform
    // block, in order; the index of the first entry that breaks this.
    size_t SplitPlatforms(const std::vector<Object*>& objects) const;

    // Saves into a folder kind (and the folder's index with `updateIndex`); a failure is shown
    // to the author. Returns success.
    [[nodiscard]] bool SaveToFolder(const Filepath::Path& level, int directory,
                                    bool updateIndex = true);

    // ---- State tests and the screen read ----
    // The level's heroes: the Simulator's emotion manager; null without a Simulator.
    EmotionManager* GetEmotions();
    bool IsSelectionRectActive() const { return m_rectActive; }
    Vector2 GetRectStart() const { return m_rectStart; }
    Vector2 GetRectCorner() const { return m_rectCorner; }
    const std::string& GetHintAnimation() const { return m_hintAnimation; }
    const std::string& GetLockAnimation() const { return m_lockAnimation; }
    bool IsUndoEnabled() const { return m_undoEnabled; }
    int GetMusicTheme() const { return m_musicTheme; }
    // The dialogs the editor's buttons open: its own set on its screen, unless UseDialogs
    // named another.
    LevelEditorDialogs* GetDialogSet() const { return m_dialogs; }
    // Borrowed, outliving its use; null goes back to the editor's own set.
    void UseDialogs(LevelEditorDialogs* dialogs)
    {
        m_dialogs = dialogs ? dialogs : m_dialogSet.get();
    }

private:
    void MakeHeroes();
    void ShowHelpUnlessSeen();
    // The platform picture dialog, opened for the platform's picture.
    void OpenPlatformDialog(Object& platform);
    void UpdateSelectionRect();
    // The platform part of a list of fresh clones: its leading platforms.
    static size_t SplitPlatformClones(const std::vector<Object*>& clones);
    // Clones an object (with its holder when it is attached) into the list.
    void CloneInto(Object* object, std::vector<Object*>& clones);
    // Clones `objects` into `clones` in order: its first `split` (the platforms) always, the rest
    // unless `leaveOut` (asked once per object, in order, just before its clone) says so. The
    // number of platform clones (the leading ones).
    size_t CloneList(const std::vector<Object*>& objects, size_t split,
                     const std::function<bool(Object*)>& leaveOut, std::vector<Object*>& clones);
    // The copy of a list of level objects: their clones, placed at the cursor; null when none.
    std::unique_ptr<CreatorAction> CopyOf(const std::vector<Object*>& sources);
    // The editor's keys with Control held (copy, paste, select all, save); true when taken.
    bool OnCommandKey(int key);
    void BindCommandButtons();
    void RefreshSaveStatus();

    CreatorMode::Host& m_host;
    int m_musicTheme = 0;
    int m_pendingCommand = kCommandNone;
    bool m_undoEnabled = false;
    std::string m_hintAnimation;
    std::string m_lockAnimation;
    // The selection rectangle: a left press on empty space arms it; it becomes active with the
    // first motion and ends with the release.
    bool m_leftDown = false;
    bool m_pressOnEmpty = false; // the last left press, before the Creator took it
    bool m_rectArmed = false;
    bool m_rectActive = false;
    Vector2 m_rectStart;
    Vector2 m_rectCorner;
    std::unique_ptr<LevelEditorDialogs> m_dialogSet;
    LevelEditorDialogs* m_dialogs = nullptr; // the set in use
    std::vector<ObjectHandle> m_clipboard;
    std::string m_saveStatus;
};
