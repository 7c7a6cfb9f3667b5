// The options dialog.
#include "screens/OptionsDialog.h"

#include "gui/GUIScreen.h"
#include "platform/SoundInterpreter.h"
#include "screens/ScreenFlow.h"
#include "script/GlobalSettings.h"

namespace
{
void ShowIf(ProxyWidget& proxy, bool shown)
{
    Widget* widget = proxy.GetWidget();
    if (!widget)
        return;
    if (shown)
        widget->ClearFlags(WF_Hidden);
    else
        widget->AddFlags(WF_Hidden);
}
} // namespace

OptionsDialog::OptionsDialog(GUIScreen* screen)
    : ModalDialog(screen, "OptionsDialog"), m_musicCheck(screen, "OptionsDialogMusicCheck"),
      m_soundCheck(screen, "OptionsDialogSoundCheck"), m_musicOff(screen, "OptionsDialogMusicOff"),
      m_soundOff(screen, "OptionsDialogSoundOff")
{
    BindButtonCallback(screen, "OptionsDialogCloseButton", [this](Widget*) { Close(0); });
    BindButtonCallback(screen, "OptionsDialogMusicButton", [this](Widget*) { OnMusicButton(); });
    BindButtonCallback(screen, "OptionsDialogSoundButton", [this](Widget*) { OnSoundButton(); });
    BindButtonCallback(screen, "OptionsDialogCreditsButton",
                       [this](Widget*) { Close(kResultCredits); });
    RefreshChecks();
}

void OptionsDialog::OnShow()
{
    RefreshChecks();
}

void OptionsDialog::RefreshChecks()
{
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    const bool music = sound && sound->IsMusicEnabled();
    const bool effects = sound && sound->IsSoundEnabled();
    ShowIf(m_musicCheck, music);
    ShowIf(m_musicOff, !music);
    ShowIf(m_soundCheck, effects);
    ShowIf(m_soundOff, !effects);
}

void OptionsDialog::OnSoundButton()
{
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    if (!sound)
        return;
    const bool on = !sound->IsSoundEnabled();
    sound->SetSoundEnabled(on);
    if (GlobalSettings* settings = GlobalSettings::GetInstance())
    {
        settings->sound = on;
        settings->Save();
    }
    RefreshChecks();
}

void OptionsDialog::OnMusicButton()
{
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    if (!sound)
        return;
    const bool on = !sound->IsMusicEnabled();
    sound->SetMusicEnabled(on);
    if (GlobalSettings* settings = GlobalSettings::GetInstance())
    {
        settings->music = on;
        settings->Save();
    }
    RefreshChecks();
    if (!on)
        return;
    GetScreenFlow().PlayStateMusic();
}
