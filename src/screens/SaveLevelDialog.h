// SaveLevelDialog: the name entry of the level map, for a new level or a level's new name. It
// only edits a line of text: OK (0) with a non-empty name, Cancel (1).
#pragma once

#include "gui/ModalDialog.h"

#include <string>

class SaveLevelDialog : public ModalDialog
{
public:
    explicit SaveLevelDialog(GUIScreen* screen);
    void OnShow() override;

    // Before showing.
    void SetText(const std::u16string& text);
    // The edit box's text; empty (logged) without an edit box.
    std::u16string GetText();
    // Trailing blanks go; a name left closes with 0, an empty one keeps the dialog open.
    void Accept();

private:
    ProxyWidget m_editBox;
    int m_filterKind = 0;
};
