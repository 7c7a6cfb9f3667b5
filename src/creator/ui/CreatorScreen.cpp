// The Creator's screen: its files, dialogs by name, widget visibility, messages and fades, a
// creator frame's drawing and the game menu.
#include "creator/ui/CreatorScreen.h"

#include "creator/ui/GameMenuDialog.h"
#include "creator/ui/ItemTooltip.h"
#include "extensions/LevelEditorExtension.h"
#include "gui/InputEvent.h"
#include "gui/InputManager.h"
#include "gui/ModalDialog.h"
#include "gui/ModalExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "sound/SoundInterpreter.h"
#include "util/FileSystem.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"
#include "util/StringPool.h"

#include <algorithm>
#include <cmath>

bool CreatorScreen::ScreenFileExists(const char* path)
{
    if (!path || !*path)
        return false;
    const Filepath::Path file(path);
    if (RepoBrowser* repo = RepoBrowser::GetInstance(); repo && repo->Exists(file))
        return true;
    return Filepath::FileExists(file);
}

CreatorScreen::CreatorScreen(Host& host, const char* screenFile, const char* layoutFile)
    : m_host(host), m_gui(std::make_unique<GUIScreen>(SoundInterpreter::GetInstance())),
      m_file(screenFile ? screenFile : "")
{
    // The dialogs come first: the screen's message box binds to the "MessageBox" layout of the
    // first file. A headless Creator (tests, the replay runner) has no screen files.
    const bool dialogs = ScreenFileExists(kDialogsFile) && m_gui->LoadScreen(kDialogsFile);
    if (ScreenFileExists(screenFile))
    {
        m_loaded = m_gui->LoadScreen(screenFile, layoutFile);
        if (!m_loaded)
            Warning("The creator screen %s could not be loaded", screenFile);
    }
    // Each file runs in a fresh state: the dialogs' tuning keys are read into the state the
    // mode's file left, so the screen's table answers the keys of both.
    if (dialogs && m_loaded && !m_gui->GetLuaTable().RunFile(Filepath::Path(kDialogsFile)))
        Warning("The creator dialogs' keys could not be read");
    m_menuBadge.Bind(m_gui.get(), "MenuButtonBadge");
}

CreatorScreen::~CreatorScreen()
{
    // The plain dialogs are bound to the screen's widgets: they go first.
    m_plainDialogs.clear();
    m_dialogs.clear();
}

Vector2 CreatorScreen::GetSize() const
{
    const Vector2& size = m_gui->GetScreenBounds();
    return size.x > 0.0f && size.y > 0.0f ? size : Vector2(kDefaultWidth, kDefaultHeight);
}

bool CreatorScreen::HandleInput(const InputEvent& event)
{
    return m_gui->HandleInput(event);
}

void CreatorScreen::CloseAllModals()
{
    openModal.clear();
    m_gui->CloseAllModals();
}

void CreatorScreen::RegisterDialog(const std::string& name, ModalDialog* dialog)
{
    if (dialog)
        m_dialogs[name] = dialog;
    else
        m_dialogs.erase(name);
}

bool CreatorScreen::HasOpenModal() const
{
    return !openModal.empty() || m_gui->HasOpenModal();
}

void CreatorScreen::OpenModal(const std::string& name)
{
    openModal = name;
    ModalDialog* dialog = nullptr;
    if (const auto it = m_dialogs.find(name); it != m_dialogs.end())
        dialog = it->second;
    else if (m_gui->FindWidget(name))
    {
        auto& plain = m_plainDialogs[name];
        if (!plain)
            plain = std::make_unique<ModalDialog>(m_gui.get(), name.c_str());
        dialog = plain.get();
    }
    if (dialog && m_gui->FindWidget(name))
        dialog->Show();
}

void CreatorScreen::CloseModal()
{
    const std::string name = std::move(openModal);
    openModal.clear();
    ModalDialog* dialog = nullptr;
    if (const auto it = m_dialogs.find(name); it != m_dialogs.end())
        dialog = it->second;
    else if (const auto plain = m_plainDialogs.find(name); plain != m_plainDialogs.end())
        dialog = plain->second.get();
    if (dialog && m_gui->FindWidget(name) && dialog->IsOpen() && !dialog->IsClosing())
        dialog->Close(0);
}

void CreatorScreen::SetVisible(const std::string& name, bool visible)
{
    m_hidden[name] = !visible;
    if (Widget* widget = m_gui->FindWidget(name))
    {
        if (visible)
            widget->ClearFlags(WF_Hidden);
        else
            widget->AddFlags(WF_Hidden);
    }
}

bool CreatorScreen::IsVisible(const std::string& name) const
{
    if (const Widget* widget = m_gui->FindWidget(name))
        return !widget->IsHidden();
    const auto it = m_hidden.find(name);
    return it == m_hidden.end() || !it->second;
}

void CreatorScreen::ShowMessage(const std::string& text)
{
    messages.push_back(text);
    const StringPool* pool = StringPool::GetInstance();
    m_gui->ShowMessage(pool ? pool->Resolve(text.c_str()) : text.c_str());
}

void CreatorScreen::FadeOut(float startAlpha)
{
    m_gui->FadeOut(static_cast<uint32_t>(std::clamp(startAlpha, 0.0f, 255.0f)));
}

float CreatorScreen::GetDialogFadeAlpha(const std::string& dialog) const
{
    if (const Widget* widget = m_gui->FindWidget(dialog.c_str()))
        if (const ModalExt* modal = widget->GetExt<ModalExt>())
            return static_cast<float>(modal->GetFadeColour().a);
    return 255.0f;
}

void CreatorScreen::FadeIn(float startAlpha)
{
    m_gui->FadeIn(static_cast<uint32_t>(std::clamp(startAlpha, 0.0f, 255.0f)));
}

// ---- A creator frame ----

void CreatorScreen::RefreshDragHighlights()
{
    m_dragHighlights.clear();
    for (Object* object : m_host.HeldObjects())
        if (object->GetVisibility())
        {
            object->SetVisibility(false);
            m_dragHighlights.push_back(object);
        }
    if (HasOpenModal())
        return;
    for (Object* object : m_host.LevelObjects())
    {
        auto* editor = object->GetExtension<LevelEditorExtension>();
        if (editor && editor->IsSliding() && object->GetVisibility())
        {
            object->SetVisibility(false);
            m_dragHighlights.push_back(object);
        }
    }
}

void CreatorScreen::RenderLevelPass(int pass, float fraction)
{
    m_host.RenderModePass(pass);
    if (pass != 2)
        return;
    for (Object* object : m_dragHighlights)
    {
        object->SetVisibility(true);
        object->Render(1.0f, 1.0f, fraction);
    }
    m_dragHighlights.clear();
}

void CreatorScreen::RenderGUI()
{
    // A level that cannot be played now (won, lost, or standing behind a new item's box) shows
    // only the screen's dialogs: no button, toolbar or hint under them.
    if (!m_host.IsPlayable())
    {
        m_gui->Render(false, true);
        return;
    }
    m_gui->Render(false, false);
    // The level's own widgets (its hints) lie over the creator screen while the level can be
    // played; a lost or won run shows only the creator's dialogs.
    if (GUIScreen* script = m_host.GetLevelScriptScreen())
        script->Render(false, false);
    // The level object's tooltip stands at the object, over everything else: under the level's
    // hint panel a tooltip reaching it would be cut off mid-text.
    m_host.GetItemTooltip().Render();
}

// ---- The game menu ----

void CreatorScreen::SetGameMenu(std::unique_ptr<GameMenuDialog> menu)
{
    m_gameMenu = std::move(menu);
    if (!m_gameMenu)
    {
        RegisterDialog("GameMenuDialog", nullptr);
        return;
    }
    m_gameMenu->AddCloseHandler([this](int) { OnGameMenuClosed(); }, 0, false);
    RegisterDialog("GameMenuDialog", m_gameMenu.get());
}

void CreatorScreen::OpenCreatorMenu()
{
    SetVisible("MenuButton", false);
    m_menuBadge.SetEnabled(false);
    OpenModal("GameMenuDialog");
}

void CreatorScreen::OnGameMenuClosed()
{
    SetVisible("MenuButton", true);
    m_menuBadge.SetEnabled(true);
    CloseModal();
    // The cursor may rest on something else now: a motion at its place finds the hover anew.
    Vector2 cursor = m_host.GetCursor();
    if (const InputManager* input = InputManager::GetInstance())
        cursor = input->GetCursor();
    InputEvent motion;
    motion.type = IET_Motion;
    motion.x = static_cast<int>(cursor.x);
    motion.y = static_cast<int>(cursor.y);
    // Not recorded: a run's recording holds only what the player did.
    if (!HandleInput(motion))
        m_host.OnLevelInput(motion);
}
