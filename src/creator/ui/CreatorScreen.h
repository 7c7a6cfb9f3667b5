// The Creator's screen: the widget screen loaded from the mode's screen file (and the creator
// dialogs file), with the operations the Creator asks of it by widget name, the drawing of a
// creator frame over the level and the game menu. A widget the file lacks keeps the state the
// Creator last gave it, so the modes work with any layout (and with none, headless).
#pragma once

#include "creator/ui/Toolbar.h"
#include "gui/GUIScreen.h"
#include "math/Vector2.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class GameMenuDialog;
class ItemTooltip;
class ModalDialog;
class Object;
struct InputEvent;

class CreatorScreen
{
public:
    // The creator dialogs file every creator screen adds to its own.
    static constexpr const char* kDialogsFile = "DATA:gui/creator_dialogs.lua";
    // The virtual screen, for a screen file that gives no bounds.
    static constexpr float kDefaultWidth = 1024.0f;
    static constexpr float kDefaultHeight = 768.0f;

    // What the screen asks of the Creator to draw a frame and to give the level back its input.
    class Host
    {
    public:
        virtual ~Host() = default;
        // False while the level cannot be played (won, lost, or standing behind a new item's
        // box): the screen shows only its dialogs then.
        virtual bool IsPlayable() const = 0;
        // The mode's own drawing in pass 1 (under the interface) and pass 2 (over it).
        virtual void RenderModePass(int pass) = 0;
        // The objects in the player's hand: those of the action in progress.
        virtual std::vector<Object*> HeldObjects() const = 0;
        // The objects of the running level's current list.
        virtual std::vector<Object*> LevelObjects() const = 0;
        // The level script's own screen (its hints); null when the level has none.
        virtual GUIScreen* GetLevelScriptScreen() const = 0;
        // The tooltip of the level object under the cursor.
        virtual const ItemTooltip& GetItemTooltip() const = 0;
        // The cursor in virtual screen units, as the last input event left it.
        virtual Vector2 GetCursor() const = 0;
        // An input record for the level that no widget took.
        virtual void OnLevelInput(const InputEvent& event) = 0;
    };

    // Loads `screenFile` (may be null) and the dialogs file; a file that cannot be run is
    // logged and skipped. With `layoutFile`, the mode's file runs on top of that shared layout
    // (see GUIScreen::LoadScreen). The host outlives the screen.
    CreatorScreen(Host& host, const char* screenFile, const char* layoutFile = nullptr);
    ~CreatorScreen();
    CreatorScreen(const CreatorScreen&) = delete;
    CreatorScreen& operator=(const CreatorScreen&) = delete;

    // A screen file in the archives (DATA:) or on disk.
    static bool ScreenFileExists(const char* path);

    GUIScreen& GetGUI() { return *m_gui; }
    const GUIScreen& GetGUI() const { return *m_gui; }
    const std::string& GetFile() const { return m_file; }
    bool IsLoaded() const { return m_loaded; }

    // The screen's virtual size (1024 x 768 when its file gives none).
    Vector2 GetSize() const;

    void Update(float dt) { m_gui->Update(dt); }
    // Hands an input record to the widgets; true when one took it.
    bool HandleInput(const InputEvent& event);

    void ReloadResources() { m_gui->ReloadResources(); }
    void CloseAllModals();
    void RenderFade() { m_gui->RenderFade(); }

    // Dialogs by layout name: a registered dialog opens through its own class, any other name
    // through a plain dialog on that layout. The dialog is borrowed and outlives the screen's
    // use of it (its owner unregisters it or outlives the screen).
    void RegisterDialog(const std::string& name, ModalDialog* dialog);
    bool HasOpenModal() const;
    void OpenModal(const std::string& name);
    // Forgets the open dialog; a dialog still on show is closed with result 0.
    void CloseModal();

    // Widgets by name (children included): shown unless hidden.
    void SetVisible(const std::string& widget, bool visible);
    bool IsVisible(const std::string& widget) const;
    // The message box with a text id ("$01610") or plain text; every message is kept in
    // `messages`.
    void ShowMessage(const std::string& text);

    void FadeOut(float startAlpha);
    // The alpha of a dialog's dimming (255 without the dialog): a fade that follows the dialog
    // starts from it, so the screen does not flash.
    float GetDialogFadeAlpha(const std::string& dialog) const;
    void FadeIn(float startAlpha);
    // 0 once the last fade has run its course.
    float GetFadeValue() const { return m_gui->IsFading() ? 1.0f : 0.0f; }
    void SetInputEnabled(bool enabled) { m_gui->SetEnabled(enabled); }
    void Reset(bool full) { m_gui->Reset(full); }

    // ---- A creator frame, drawn over the level ----
    // Before the level is drawn: the objects in the player's hand and those sliding back to the
    // toolbar hide from the level's drawing, to be drawn over the interface in pass 2.
    void RefreshDragHighlights();
    // Pass 1 (after the level, under the interface) and pass 2 (over it): the mode's drawing,
    // then in pass 2 the objects the highlights took out of the level's drawing.
    void RenderLevelPass(int pass, float fraction);
    // The interface: the widgets, the level script's own, then the item tooltip; only the
    // dialogs while the level cannot be played.
    void RenderGUI();

    // ---- The game menu ----
    // Takes the screen's game menu (its "GameMenuDialog"), which opens through OpenModal.
    void SetGameMenu(std::unique_ptr<GameMenuDialog> menu);
    GameMenuDialog* GetGameMenu() const { return m_gameMenu.get(); }
    // Opens the game menu; the menu button and its badge hide until it closes.
    void OpenCreatorMenu();
    // The menu button's badge ("MenuButtonBadge").
    const CountBadge& GetMenuBadge() const { return m_menuBadge; }

    std::vector<std::string> messages;
    std::string openModal;

private:
    // The menu closed: the menu button comes back, and the hover is found anew where the
    // cursor rests.
    void OnGameMenuClosed();

    Host& m_host;
    std::unique_ptr<GUIScreen> m_gui;
    // Bound to the screen's widgets: they go before it.
    std::unique_ptr<GameMenuDialog> m_gameMenu;
    CountBadge m_menuBadge;
    // The objects hidden from the level's drawing this frame, drawn in pass 2.
    std::vector<Object*> m_dragHighlights;
    std::map<std::string, ModalDialog*> m_dialogs;
    std::map<std::string, std::unique_ptr<ModalDialog>> m_plainDialogs;
    std::map<std::string, bool> m_hidden;
    std::string m_file;
    bool m_loaded = false;
};
