// The level editor's dialogs on its screen, wired to the editor: the help box, the level
// properties dialog handing over to the image select dialog (live preview; cancel restores and
// reopens the properties), the platform picture dialog, and the editor's buttons.
#pragma once

#include "creator/ui/LevelPropertiesDialog.h"
#include "creator/ui/PlatformPropertiesDialog.h"
#include "gui/ModalDialog.h"
#include "screens/WinDialog.h"

#include <memory>

class GUIScreen;
class LevelEditor;

class LevelEditorDialogs
{
public:
    // Both are borrowed; the editor outlives this set.
    LevelEditorDialogs(GUIScreen* screen, LevelEditor& editor);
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
        explicit WinHost(LevelEditor& editor) : m_editor(editor) {}
        bool IsCampaignBuilder() const override { return false; }
        std::vector<Collectible> GetCollectibles() const override;
        void HideCollectibles() override {}

    private:
        LevelEditor& m_editor;
    };

    void OnImagesClosed(int result);

    LevelEditor& m_editor;
    WinHost m_winHost;
    std::unique_ptr<WinDialog> m_win;
    LevelPropertiesDialog m_properties;
    PlatformPropertiesDialog m_platform;
    ImageSelectDialog m_images;
    ModalDialog m_help;
};
