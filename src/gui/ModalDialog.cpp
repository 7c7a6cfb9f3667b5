// Modal dialogs and the button binding helpers.
#include "gui/ModalDialog.h"

#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"
#include "util/Log.h"

// Ties a dialog object to the modal extension of its layout widget and adds helpers for buttons.
// Show, Close and the state queries forward to that extension, which runs the slides and reports
// the result through its close signal to OnClose. The link runs both ways: the dialog keeps a
// connection to the signal, and the modal keeps a weak handle through which it calls the dialog's
// Update and Render.
ModalDialog::ModalDialog(GUIScreen* screen, const char* layoutName)
    : m_screen(screen), m_proxy(screen, layoutName)
{
    if (ModalExt* modal = m_proxy.GetModalExt())
    {
        // The dialog may go first: the connection ends with it.
        m_onClose = modal->ConnectCloseHandler([this](int result) { OnClose(result); }, 0, false);
        modal->SetDialog(this);
    }
}

// The modal holds the dialog weakly, so it forgets this dialog by itself.
ModalDialog::~ModalDialog()
{
    m_life.Kill();
    m_onClose.Disconnect();
}

void ModalDialog::AddCloseHandler(std::function<void(int)> handler, int position, bool oneShot)
{
    // The caller gets no connection back, so whatever the handler captures must stay valid for as
    // long as it can be called.
    if (ModalExt* modal = m_proxy.GetModalExt())
        modal->ConnectCloseHandler(std::move(handler), position, oneShot);
}

void ModalDialog::Show()
{
    if (!m_proxy.IsBound() || !m_proxy.FindBoundExt<ModalExt>())
    {
        Warning("Dialog '%s' has no layout widget with a modal_ext; not shown.",
                m_proxy.GetName().c_str());
        return;
    }
    GUIScreen::Guard guard(m_screen);
    // Buttons may still wear the look they had when the dialog last closed, often by a click on
    // one of them.
    ResetButtons(m_proxy.GetWidget());
    m_proxy.GetModalExt()->Open();
    // Runs on each Show that gets this far, even when the modal was already open and Open started
    // no new slide.
    OnShow();
}

// OnClose follows when the slide out ends, or already within this call when the modal is instant.
// On a modal that is not open nothing happens.
void ModalDialog::Close(int result)
{
    GUIScreen::Guard guard(m_screen);
    if (ModalExt* modal = m_proxy.GetModalExt())
        modal->Close(result);
}

bool ModalDialog::IsOpen()
{
    const ModalExt* modal = m_proxy.RequireModalExt();
    return modal && modal->IsOpen();
}

bool ModalDialog::IsOpening()
{
    const ModalExt* modal = m_proxy.RequireModalExt();
    return modal && modal->IsOpening();
}

bool ModalDialog::IsClosing()
{
    const ModalExt* modal = m_proxy.RequireModalExt();
    return modal && modal->IsClosing();
}

void ModalDialog::SetInstant(bool instant)
{
    if (ModalExt* modal = m_proxy.GetModalExt())
        modal->SetInstant(instant);
}

void ResetButtons(Widget* widget)
{
    if (!widget)
        return;
    if (ParentExt* parent = widget->GetExt<ParentExt>())
        for (const auto& child : parent->GetChildren())
            ResetButtons(child.get());
    if (ButtonExt* button = widget->GetExt<ButtonExt>())
        button->Reset();
}

bool BindButtonCallback(GUIScreen* screen, const char* widgetName,
                        std::function<void(Widget*)> callback)
{
    // A null screen or name counts as a widget that was not found.
    Widget* widget = screen && widgetName ? screen->FindWidget(widgetName) : nullptr;
    ButtonExt* button = widget ? widget->GetExt<ButtonExt>() : nullptr;
    if (!button)
        return false;
    button->SetClickCallback(std::move(callback));
    return true;
}
