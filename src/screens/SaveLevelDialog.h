// SaveLevelDialog: the name entry of the level map, for a new level or a level's new name. It
// only edits a line of text: OK (0) with a name, Cancel (1). No name at all keeps it open, saying
// so under the name.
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
    // Trailing blanks go; a name left closes with 0, else the dialog stays open and says why.
    void Accept();
    // What the dialog says about the last name refused; empty while it has refused none.
    std::u16string GetRefusal();

private:
    void SetRefusal(const char* id);

    ProxyWidget m_editBox;
    ProxyWidget m_refusal;
    int m_filterKind = 0;
};
