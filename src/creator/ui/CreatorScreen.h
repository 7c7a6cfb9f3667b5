// The Creator's screen: the widget screen loaded from the mode's screen file (and the creator
// dialogs file), with the operations the Creator asks of it by widget name. A widget the file
// lacks keeps the state the Creator last gave it, so the modes work with any layout (and with
// none, headless).
#pragma once

#include "gui/GUIScreen.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ModalDialog;
struct InputEvent;

class CreatorScreen
{
public:
    // The creator dialogs file every creator screen adds to its own.
    static constexpr const char* kDialogsFile = "DATA:gui/creator_dialogs.lua";

    // Loads `screenFile` (may be null) and the dialogs file; a file that cannot be run is
    // logged and skipped. With `layoutFile`, the mode's file runs on top of that shared layout
    // (see GUIScreen::LoadScreen).
    explicit CreatorScreen(const char* screenFile, const char* layoutFile = nullptr);
    ~CreatorScreen();
    CreatorScreen(const CreatorScreen&) = delete;
    CreatorScreen& operator=(const CreatorScreen&) = delete;

    // A screen file in the archives (DATA:) or on disk.
    static bool ScreenFileExists(const char* path);

    GUIScreen& GetGUI() { return *m_gui; }
    const GUIScreen& GetGUI() const { return *m_gui; }
    const std::string& GetFile() const { return m_file; }
    bool IsLoaded() const { return m_loaded; }

    void Update(float dt) { m_gui->Update(dt); }
    void Render() { m_gui->Render(false, false); }
    // Only the dialogs (the whole screen when none is open).
    void RenderDialogsOnly() { m_gui->Render(false, true); }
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

    std::vector<std::string> messages;
    std::string openModal;

private:
    std::unique_ptr<GUIScreen> m_gui;
    std::map<std::string, ModalDialog*> m_dialogs;
    std::map<std::string, std::unique_ptr<ModalDialog>> m_plainDialogs;
    std::map<std::string, bool> m_hidden;
    std::string m_file;
    bool m_loaded = false;
};
