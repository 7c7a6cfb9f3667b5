// SaveLevelDialog: the name entry of the level map, for a new level or a level's new name. It
// only edits a line of text: OK (0) with a name it takes, Cancel (1). A name it refuses (none at
// all, or one its check turns down) keeps it open, saying why under the name.
#pragma once

#include "gui/ModalDialog.h"

#include <functional>
#include <string>

class SaveLevelDialog : public ModalDialog
{
public:
    // Why a name cannot be taken, as a text id ("$n"); null when it can.
    using NameCheck = std::function<const char*(const std::u16string& name)>;

    explicit SaveLevelDialog(GUIScreen* screen);
    void OnShow() override;

    // Before showing.
    void SetText(const std::u16string& text);
    // The check a name must pass besides not being empty (none: every name passes).
    void SetNameCheck(NameCheck check) { m_check = std::move(check); }
    // The edit box's text; empty (logged) without an edit box.
    std::u16string GetText();
    // Trailing blanks go; a name left that the check takes closes with 0, else the dialog stays
    // open and says why.
    void Accept();
    // What the dialog says about the last name refused; empty while it has refused none.
    std::u16string GetRefusal();

private:
    void SetRefusal(const char* id);

    ProxyWidget m_editBox;
    ProxyWidget m_refusal;
    NameCheck m_check;
    int m_filterKind = 0;
};
