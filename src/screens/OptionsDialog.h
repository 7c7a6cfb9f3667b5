// OptionsDialog: switches music, sound and usage data on and off (saving the settings file each
// time) and leads to the credits. The main menu and the in-game menu each own one.
#pragma once

#include "gui/ModalDialog.h"

class GlobalSettings;

class OptionsDialog : public ModalDialog
{
public:
    // Results: 0 closed, 4 show the credits (the owner opens them).
    static constexpr int kResultCredits = 4;

    explicit OptionsDialog(GUIScreen* screen);
    void OnShow() override;

    // Each flips its setting, saves "settings.ini" and refreshes the switches.
    void OnMusicButton();
    void OnSoundButton();
    // Usage data: flips the player's saved choice (settings.ini), which the switch shows, and
    // applies it: on makes the install id and starts sending, unless this run was started with
    // "nometrics" (a line under the switch says so); off stops sending, forgets the id and a
    // configured endpoint.
    void OnMetricsButton();
    // Each setting shows its "On" switch or its "Off" switch, as it stands.
    void RefreshChecks();

private:
    // The switch holds for this run whatever happens; a settings file that cannot take it is
    // told to the player.
    void SaveSettings(GlobalSettings& settings);

    ProxyWidget m_musicCheck;
    ProxyWidget m_soundCheck;
    ProxyWidget m_musicOff;
    ProxyWidget m_soundOff;
    ProxyWidget m_metricsCheck;
    ProxyWidget m_metricsOff;
    ProxyWidget m_metricsNote;
};
