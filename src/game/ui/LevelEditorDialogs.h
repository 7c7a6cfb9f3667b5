// The level editor's dialogs on its screen, wired to the editor: the help box, the level
// properties dialog handing over to the image select dialog (live preview; cancel restores and
// reopens the properties), the platform picture dialog, and the editor's buttons.
#pragma once

#include "game/ui/LevelPropertiesDialog.h"
#include "game/ui/PlatformPropertiesDialog.h"
#include "gui/ModalDialog.h"

class GUIScreen;
class LevelEditor;

class LevelEditorDialogs
{
public:
    // Both are borrowed; the editor outlives this set (its hooks are cleared on destruction).
    LevelEditorDialogs(GUIScreen* screen, LevelEditor& editor);
    ~LevelEditorDialogs();
    LevelEditorDialogs(const LevelEditorDialogs&) = delete;
    LevelEditorDialogs& operator=(const LevelEditorDialogs&) = delete;

    LevelPropertiesDialog& GetProperties() { return m_properties; }
    ImageSelectDialog& GetImages() { return m_images; }
    PlatformPropertiesDialog& GetPlatform() { return m_platform; }
    ModalDialog& GetHelpBox() { return m_help; }

private:
    void OnImagesClosed(int result);

    LevelEditor& m_editor;
    LevelPropertiesDialog m_properties;
    PlatformPropertiesDialog m_platform;
    ImageSelectDialog m_images;
    ModalDialog m_help;
};
