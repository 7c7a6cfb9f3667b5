// The message box: its button sets and the back key.
#include "gui/MessageBoxDialog.h"

#include "gui/ButtonExt.h"
#include "gui/ModalExt.h"
#include "gui/TextExt.h"

namespace
{
// Runs a message box on four named layout widgets. The constructor records where the layout put OK
// and Cancel and derives the midpoint; SetButtons later arranges the buttons from these places, so
// they have to be read before any button is moved. Button clicks and the back key both end in
// Close with a result, which the modal extension reports to the close handlers once the close is
// finished. The widgets belong to the screen, so the destructor undoes the moves and takes back
// the callbacks.
void Place(Widget* w, const Vector2& place)
{
    w->ClearFlags(WF_Disabled | WF_Hidden);
    w->SetPosition(place);
}

void Hide(Widget* w)
{
    w->AddFlags(WF_Disabled | WF_Hidden);
}
} // namespace

MessageBoxDialog::MessageBoxDialog(GUIScreen* screen)
    : ModalDialog(screen, "MessageBox"), m_text(screen, "MessageBoxText"),
      m_cancel(screen, "MessageBoxCancel"), m_ok(screen, "MessageBoxOk"),
      m_retry(screen, "MessageBoxRetry")
{
    m_okPlace = m_ok.GetWidget()->GetPosition();
    m_cancelPlace = m_cancel.GetWidget()->GetPosition();
    // With OK at (100, 300) and Cancel at (200, 300) the centre is (150, 300).
    m_centrePlace =
        Vector2((m_okPlace.x + m_cancelPlace.x) * 0.5f, (m_okPlace.y + m_cancelPlace.y) * 0.5f);
    m_ok.GetButtonExt()->SetClickCallback([this](Widget*) { Close(ModalExt::MR_OK); });
    m_retry.GetButtonExt()->SetClickCallback([this](Widget*) { Close(ModalExt::MR_Retry); });
    m_cancel.GetButtonExt()->SetClickCallback([this](Widget*) { Close(ModalExt::MR_Cancel); });
    // With a back handler set, ModalExt::Cancel calls it instead of closing with MR_Cancel, so the
    // button set on show decides the result.
    m_proxy.GetModalExt()->SetBackHandler([this] { OnBack(); });
}

MessageBoxDialog::~MessageBoxDialog()
{
    // The buttons and the modal outlive the box: their callbacks must not reach it.
    if (Widget* ok = m_ok.GetBoundWidget())
    {
        // A later box on the same widgets reads its places from them; an OK left at the centre
        // would be taken for its laid-out place.
        ok->SetPosition(m_okPlace);
        if (ButtonExt* button = ok->GetExt<ButtonExt>())
            button->SetClickCallback(nullptr);
    }
    if (Widget* cancel = m_cancel.GetBoundWidget())
    {
        cancel->SetPosition(m_cancelPlace);
        if (ButtonExt* button = cancel->GetExt<ButtonExt>())
            button->SetClickCallback(nullptr);
    }
    // Retry needs no move back: SetButtons gives it a place whenever it shows it.
    if (ButtonExt* button = m_retry.FindBoundExt<ButtonExt>())
        button->SetClickCallback(nullptr);
    if (ModalExt* modal = m_proxy.FindBoundExt<ModalExt>())
        modal->SetBackHandler(nullptr);
}

void MessageBoxDialog::SetText(const char* utf8)
{
    m_text.GetTextExt()->SetText(utf8);
}

void MessageBoxDialog::SetButtons(int kind)
{
    Widget* ok = m_ok.GetWidget();
    Widget* cancel = m_cancel.GetWidget();
    Widget* retry = m_retry.GetWidget();
    // All three must exist before one is touched, so a button set is never applied in part.
    if (!ok || !cancel || !retry)
        return;
    switch (kind)
    {
    case MB_Ok:
        Place(ok, m_centrePlace), Hide(cancel), Hide(retry);
        break;
    case MB_OkCancel:
        Place(ok, m_okPlace), Place(cancel, m_cancelPlace), Hide(retry);
        break;
    case MB_RetryCancel:
        Hide(ok), Place(cancel, m_cancelPlace), Place(retry, m_okPlace);
        break;
    case MB_Cancel:
        Hide(ok), Place(cancel, m_centrePlace), Hide(retry);
        break;
    case MB_None:
        Hide(ok), Hide(cancel), Hide(retry);
        break;
    default:
        break;
    }
}

void MessageBoxDialog::OnBack()
{
    const Widget* ok = m_ok.GetWidget();
    const Widget* cancel = m_cancel.GetWidget();
    const Widget* retry = m_retry.GetWidget();
    if (!ok || !cancel || !retry)
        return;
    // The first visible button decides even while disabled: a disabled Cancel beside an enabled
    // Retry makes back do nothing, not fall through to Retry.
    if (!cancel->IsHidden())
    {
        if (!cancel->IsDisabled())
            Close(ModalExt::MR_Cancel);
    }
    else if (!retry->IsHidden())
    {
        if (!retry->IsDisabled())
            Close(ModalExt::MR_Retry);
    }
    else if (!ok->IsHidden() && !ok->IsDisabled())
        Close(ModalExt::MR_OK);
}
