// The level editor's dialogs on its screen: the help box, the level properties dialog handing
// over to the image select dialog (live preview; cancel restores and reopens the properties),
// the platform picture dialog and the test play's win dialog, each telling the editor how it
// closed.
#pragma once

#include "creator/ui/LevelPropertiesDialog.h"
#include "creator/ui/PlatformPropertiesDialog.h"
#include "gui/ModalDialog.h"
#include "screens/WinDialog.h"

#include <memory>
#include <string>

class CollectiblesGroup;
class GUIScreen;

class LevelEditorDialogs
{
public:
    // What the dialogs tell the editor, and ask of it (the level properties dialog's questions
    // among them).
    class Host : public LevelPropertiesDialog::Host
    {
    public:
        // The test play's win dialog closed with a result.
        virtual void OnWinDialogClosed(int result) = 0;
        // The platform dialog closed: on OK (0) the selection takes the chosen picture.
        virtual void OnPlatformDialogClosed(int result, const std::string& image) = 0;
        // The help box's close button: it is not shown again at the next start.
        virtual void OnHelpBoxClosed() = 0;
        // The level's collectibles, which the test play's win dialog shows.
        virtual const CollectiblesGroup& Tray() const = 0;
    };

    // Both are borrowed; the host outlives this set.
    LevelEditorDialogs(GUIScreen* screen, Host& host);
    LevelEditorDialogs(const LevelEditorDialogs&) = delete;
    LevelEditorDialogs& operator=(const LevelEditorDialogs&) = delete;

    LevelPropertiesDialog& GetProperties() { return m_properties; }
    ImageSelectDialog& GetImages() { return m_images; }
    PlatformPropertiesDialog& GetPlatform() { return m_platform; }
    ModalDialog& GetHelpBox() { return m_help; }

    // The help box (the player's back request closes it as cancelled: it shows again at the
    // next start, as only its close button marks it as read).
    void ShowHelpBox();
    void ShowLevelProperties() { m_properties.Show(); }
    // The platform picture dialog, opened for a platform's current picture.
    void ShowPlatformProperties(const std::string& image);
    // The test play's win dialog; false when the screen has none.
    bool ShowWinDialog();

    // Null when the screen has no win dialog.
    WinDialog* GetWinDialog() const { return m_win.get(); }

private:
    // The test play's win dialog shows the level's collectibles; no campaign progress.
    class WinHost : public IWinDialogHost
    {
    public:
        explicit WinHost(Host& host) : m_host(host) {}
        bool IsCampaignBuilder() const override { return false; }
        std::vector<Collectible> GetCollectibles() const override;
        void HideCollectibles() override {}

    private:
        Host& m_host;
    };

    void OnImagesClosed(int result);

    Host& m_host;
    WinHost m_winHost;
    std::unique_ptr<WinDialog> m_win;
    LevelPropertiesDialog m_properties;
    PlatformPropertiesDialog m_platform;
    ImageSelectDialog m_images;
    ModalDialog m_help;
};
