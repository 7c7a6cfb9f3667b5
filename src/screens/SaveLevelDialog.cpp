// The save-as dialog.
#include "screens/SaveLevelDialog.h"

#include "gui/TextExt.h"

SaveLevelDialog::SaveLevelDialog(GUIScreen* screen)
    : ModalDialog(screen, "SaveAsDialog"), m_editBox(screen, "SaveAsEditBox")
{
    BindButtonCallback(screen, "SaveAsCancelButton", [this](Widget*) { Close(1); });
    BindButtonCallback(screen, "SaveAsAcceptButton", [this](Widget*) { Accept(); });
}

void SaveLevelDialog::OnShow()
{
    if (TextExt* text = m_editBox.RequireTextExt())
    {
        text->BeginEditing(m_filterKind);
        text->SetSubmitCallback([this](Widget*) { Accept(); });
    }
}

void SaveLevelDialog::SetText(const std::u16string& text)
{
    if (TextExt* ext = m_editBox.RequireTextExt())
        ext->SetWideText(text);
}

std::u16string SaveLevelDialog::GetText()
{
    const TextExt* text = m_editBox.RequireTextExt();
    return text ? text->GetText() : std::u16string();
}

void SaveLevelDialog::Accept()
{
    TextExt* text = m_editBox.RequireTextExt();
    if (!text)
        return;
    text->TrimTrailingSpaces();
    if (!text->GetText().empty())
        Close(0);
}
