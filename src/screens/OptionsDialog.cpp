// The options dialog.
#include "screens/OptionsDialog.h"

#include "gui/GUIScreen.h"
#include "screens/ScreenFlow.h"
#include "screens/ScreenHelpers.h"
#include "script/GlobalSettings.h"
#include "sound/SoundInterpreter.h"
#include "web/Metrics.h"

namespace
{
// The settings file could not take a switch the player turned.
constexpr const char* kTextSettingsNotSaved = "$01410";

// A switch is drawn by two widgets, one for on and one for off, and RefreshChecks shows one of
// them by passing opposite values. A widget missing from the screen is passed over.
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
      m_soundOff(screen, "OptionsDialogSoundOff"),
      m_metricsCheck(screen, "OptionsDialogMetricsCheck"),
      m_metricsOff(screen, "OptionsDialogMetricsOff"),
      m_metricsNote(screen, "OptionsDialogMetricsNote")
{
    BindButtonCallback(screen, "OptionsDialogCloseButton", [this](Widget*) { Close(0); });
    // Each setting turns by a click on its button or on the switch beside it (either face).
    for (const char* name :
         {"OptionsDialogMusicButton", "OptionsDialogMusicCheck", "OptionsDialogMusicOff"})
        BindButtonCallback(screen, name, [this](Widget*) { OnMusicButton(); });
    for (const char* name :
         {"OptionsDialogSoundButton", "OptionsDialogSoundCheck", "OptionsDialogSoundOff"})
        BindButtonCallback(screen, name, [this](Widget*) { OnSoundButton(); });
    for (const char* name :
         {"OptionsDialogMetricsButton", "OptionsDialogMetricsCheck", "OptionsDialogMetricsOff"})
        BindButtonCallback(screen, name, [this](Widget*) { OnMetricsButton(); });
    // The result tells the owner's close handler to open the credits, which this dialog does not
    // hold itself.
    BindButtonCallback(screen, "OptionsDialogCreditsButton",
                       [this](Widget*) { Close(kResultCredits); });
    RefreshChecks();
}

// The settings may have changed while the dialog was closed, so the switches are read anew at each
// showing.
void OptionsDialog::OnShow()
{
    RefreshChecks();
}

void OptionsDialog::RefreshChecks()
{
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    // Without a sound interpreter both switches show as off, and their buttons do nothing.
    const bool music = sound && sound->IsMusicEnabled();
    const bool effects = sound && sound->IsSoundEnabled();
    ShowIf(m_musicCheck, music);
    ShowIf(m_musicOff, !music);
    ShowIf(m_soundCheck, effects);
    ShowIf(m_soundOff, !effects);
    // The switch is the player's saved choice; whether this run sends is another matter.
    const GlobalSettings* settings = GlobalSettings::GetInstance();
    const bool chosen = settings && Metrics::IsChosenIn(*settings);
    ShowIf(m_metricsCheck, chosen);
    ShowIf(m_metricsOff, !chosen);
    ShowIf(m_metricsNote, Metrics::IsOffForThisRun());
}

// A failed save is told to the player but undoes nothing: the callers carry on, and the new value
// stays in the settings object.
void OptionsDialog::SaveSettings(GlobalSettings& settings)
{
    if (!settings.Save())
        GetScreen()->ShowMessage(ResolveText(kTextSettingsNotSaved).c_str());
}

void OptionsDialog::OnMetricsButton()
{
    Metrics* metrics = Metrics::GetInstance();
    GlobalSettings* settings = GlobalSettings::GetInstance();
    if (!metrics || !settings)
        return;
    // Flips the saved choice, not whether this run sends, so that it matches what the switch
    // shows.
    const bool on = !Metrics::IsChosenIn(*settings);
    settings->metrics = on;
    // The endpoint is cleared before the save, so both the saved and the applied settings go
    // without it. Switching on again does not bring it back here.
    if (!on)
        settings->metrics_endpoint.clear();
    SaveSettings(*settings);
    metrics->ApplySettings(*settings);
    RefreshChecks();
}

void OptionsDialog::OnSoundButton()
{
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    if (!sound)
        return;
    const bool on = !sound->IsSoundEnabled();
    // The interpreter is switched first and does not depend on the settings, so the sound changes
    // even when there is no settings object to save.
    sound->SetSoundEnabled(on);
    if (GlobalSettings* settings = GlobalSettings::GetInstance())
    {
        settings->sound = on;
        SaveSettings(*settings);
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
        SaveSettings(*settings);
    }
    RefreshChecks();
    // Switching off needs no more than the call above. Switching on has to start the music that
    // belongs to the current state, and the screen flow knows which that is.
    if (!on)
        return;
    GetScreenFlow().PlayStateMusic();
}
