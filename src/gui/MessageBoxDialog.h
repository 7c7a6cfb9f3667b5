// MessageBoxDialog: the screen's general message box on the layout widget "MessageBox", with a
// text and up to two of the buttons OK, Cancel and Retry.
#pragma once

#include "gui/ModalDialog.h"

class MessageBoxDialog : public ModalDialog
{
public:
    // Button sets of SetButtons.
    enum Buttons
    {
        MB_Ok = 0,          // OK, centred
        MB_OkCancel = 1,    // OK and Cancel at their places
        MB_RetryCancel = 2, // Retry where OK was, Cancel at its place
        MB_Cancel = 3,      // Cancel, centred
        MB_None = 4,        // no button: only code closes the box
    };

    explicit MessageBoxDialog(GUIScreen* screen);
    // Puts OK and Cancel back at their laid-out places.
    ~MessageBoxDialog() override;

    void SetText(const char* utf8);
    // One of Buttons; any other value changes nothing.
    void SetButtons(int kind);
    // Escape: the visible Cancel (1), else the visible Retry (3), else the visible OK (0),
    // each only while enabled.
    void OnBack();

private:
    ProxyWidget m_text;
    ProxyWidget m_cancel;
    ProxyWidget m_ok;
    ProxyWidget m_retry;
    Vector2 m_okPlace{0.0f, 0.0f};
    Vector2 m_cancelPlace{0.0f, 0.0f};
    Vector2 m_centrePlace{0.0f, 0.0f};
};
