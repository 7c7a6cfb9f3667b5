// The level editor's dialogs and how each tells the editor it closed.
#include "creator/ui/LevelEditorDialogs.h"

#include "creator/ui/CollectiblesGroup.h"
#include "gui/GUIScreen.h"
#include "gui/ModalExt.h"
#include "gui/Widget.h"

// Connects the level editor's dialogs, so that closing one informs the host or opens the next. The
// properties dialog closing with 0 prepares and shows the image dialog, whose changes run back
// through the properties dialog as a preview and whose close ends in OnImagesClosed. The platform
// and win dialogs report straight to the host. The handlers capture this object, so it has to stay
// in place while the dialogs can call them.
LevelEditorDialogs::LevelEditorDialogs(GUIScreen* screen, Host& host)
    : m_host(host), m_winHost(host), m_properties(screen, &host), m_platform(screen),
      m_images(screen), m_help(screen, "LevelEditorHelpBox")
{
    if (screen && screen->FindWidget("WinDialog"))
    {
        m_win = std::make_unique<WinDialog>(screen, "WinDialog", false, &m_winHost);
        m_win->AddCloseHandler([this](int result) { m_host.OnWinDialogClosed(result); }, 0, false);
    }
    m_properties.AddCloseHandler(
        [this](int result)
        {
            // PrepareImageSelect fills in folder, extension and start value, so it has to run
            // before Show, which builds the list from them.
            if (result == 0 && m_properties.PrepareImageSelect(m_images))
                m_images.Show();
        },
        1, false);
    m_images.SetChangeHandler([this](const ImageSelectDialog& dialog)
                              { m_properties.OnChangeImage(dialog); });
    m_images.AddCloseHandler([this](int result) { OnImagesClosed(result); }, 1, false);
    m_platform.AddCloseHandler(
        [this](int result) { m_host.OnPlatformDialogClosed(result, m_platform.GetChosenImage()); },
        1, false);

    BindButtonCallback(screen, "LevelEditorHelpBoxCloseButton",
                       [this](Widget*)
                       {
                           m_host.OnHelpBoxClosed();
                           m_help.Close(0);
                       });
}

void LevelEditorDialogs::ShowHelpBox()
{
    if (Widget* box = m_help.GetProxy().GetBoundWidget())
        if (ModalExt* modal = box->GetExt<ModalExt>())
            modal->RegisterCancelCallback();
    m_help.Show();
}

void LevelEditorDialogs::ShowPlatformProperties(const std::string& image)
{
    m_platform.SelectHubForImage(image);
    m_platform.Show();
}

bool LevelEditorDialogs::ShowWinDialog()
{
    if (!m_win)
        return false;
    m_win->Show();
    return true;
}

void LevelEditorDialogs::OnImagesClosed(int result)
{
    if (result == 1)
    {
        // Cancel: the value the dialog opened with comes back, nothing is recorded, and the
        // properties dialog offers its choice again.
        m_images.SetChosen(m_images.GetStartValue());
        // With the start value chosen again, OnEndSelectImage applies the old picture and returns
        // before its Record call.
        m_properties.OnEndSelectImage(m_images);
        m_properties.Show();
        return;
    }
    // Accepted: the choice is applied, and recorded if it differs from the value the dialog opened
    // with.
    m_properties.OnEndSelectImage(m_images);
}

std::vector<IWinDialogHost::Collectible> LevelEditorDialogs::WinHost::GetCollectibles() const
{
    // A copy of the tray's state at the time of the call; later pickups do not show in it.
    std::vector<Collectible> out;
    for (const auto& item : m_host.Tray().GetItems())
        out.push_back({item.name, item.collected});
    return out;
}
