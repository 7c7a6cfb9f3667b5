// The save-as dialog.
#include "screens/SaveLevelDialog.h"

#include "gui/TextExt.h"
#include "screens/ScreenHelpers.h"

namespace
{
// "Give the level a name."
constexpr const char* kTextNoName = "$1677";
} // namespace

// Asks for a level name and closes with 0 once one is accepted or 1 on cancel. The accept button
// and submitting the edit box both go through Accept, which either closes the dialog or shows a
// refusal. The caller sets the text before showing and reads it back after a 0.
SaveLevelDialog::SaveLevelDialog(GUIScreen* screen)
    : ModalDialog(screen, "SaveAsDialog"), m_editBox(screen, "SaveAsEditBox"),
      m_refusal(screen, "SaveAsRefusal")
{
    BindButtonCallback(screen, "SaveAsCancelButton", [this](Widget*) { Close(1); });
    BindButtonCallback(screen, "SaveAsAcceptButton", [this](Widget*) { Accept(); });
}

void SaveLevelDialog::OnShow()
{
    // Removes a refusal left from an earlier showing.
    SetRefusal(nullptr);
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
    // Trimming comes before the empty check, so a name of blanks alone is refused, while leading
    // blanks before other text stay.
    text->TrimTrailingSpaces();
    const std::u16string name = text->GetText();
    const char* refusal = name.empty() ? kTextNoName : nullptr;
    SetRefusal(refusal);
    if (!refusal)
        Close(0);
}

std::u16string SaveLevelDialog::GetRefusal()
{
    const TextExt* text = m_refusal.FindBoundExt<TextExt>();
    return text ? text->GetText() : std::u16string();
}

void SaveLevelDialog::SetRefusal(const char* id)
{
    if (TextExt* text = m_refusal.FindBoundExt<TextExt>())
        text->SetText(id ? ResolveText(id).c_str() : "");
}
