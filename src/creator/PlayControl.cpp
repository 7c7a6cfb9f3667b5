// The run of a Creator's level: play and stop, speed, the lost hero, the fades around a run.
#include "creator/PlayControl.h"

#include "creator/CreatorMode.h"
#include "creator/ui/CreatorScreen.h"
#include "extensions/LevelEditorExtension.h"
#include "gui/AnimExt.h"
#include "gui/GUIScreen.h"
#include "gui/ModalDialog.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "screens/ScreenFlow.h"
#include "simulator/InputRecorder.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"
#include "util/Log.h"
#include "web/Metrics.h"

#include <string>

namespace
{
// Runs a level and ends it again, coordinating the simulator, the screen and the host. A run
// starts at once, but ending one from the stop button or the lost hero's dialog, or starting a
// test run, goes through a fade: the handler stores a pending action and UpdateFade carries it out
// when the screen is dark. Before and after each step, UpdateRun and CheckWin look for a dead hero
// or a win flag and pause the level when they act. The shared m_playable flag holds back the stop
// button, the loss and the win while a result's dialog is open.
const char* const kSpeedButtons[] = {"SpeedSlowButton", "SpeedMediumButton", "SpeedFastButton"};
// Each speed button's look, by speed: at rest, and while its speed is the game's.
const char* const kSpeedLooks[] = {"GUI/in_game/button_speed_slow.anim",
                                   "GUI/in_game/button_speed_medium.anim",
                                   "GUI/in_game/button_speed_fast.anim"};
const char* const kSpeedActiveLooks[] = {"GUI/in_game/button_speed_slow_active.anim",
                                         "GUI/in_game/button_speed_medium_active.anim",
                                         "GUI/in_game/button_speed_fast_active.anim"};

void SetMusicMode(int mode)
{
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
        sound->SetMusicMode(mode);
}
} // namespace

Object* LevelHero(Simulator& level)
{
    // A running level whose simulator knows no hero falls through to the search below, where the
    // first object marked as main character wins.
    if (level.IsSimulating())
        if (Object* hero = level.GetHero())
            return hero;
    for (Object* object : level.GetCurrentObjects())
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
            if (editor->IsMainCharacter())
                return object;
    return nullptr;
}

PlayControl::PlayControl(Host& host, Simulator& level, CreatorScreen& screen)
    : m_host(host), m_level(level), m_screen(screen),
      m_inputRecorder(std::make_shared<InputRecorder>())
{
}

void PlayControl::BindButtons(GUIScreen* gui)
{
    // Play and Stop share one handler, which chooses by whether the level is simulating and not by
    // which button was pressed.
    BindButtonCallback(gui, "PlayButton", [this](Widget*) { OnPlayStopButton(); });
    BindButtonCallback(gui, "StopButton", [this](Widget*) { OnPlayStopButton(); });
    BindButtonCallback(gui, "TestButton", [this](Widget*) { OnTestButton(); });
    for (int i = 0; i < 3; ++i)
        BindButtonCallback(gui, kSpeedButtons[i], [this, i](Widget*) { SetGameSpeed(i); });
    BindButtonCallback(gui, "VrikDeadDialogTryAgain",
                       [this](Widget*)
                       {
                           // Without this test a press outside the dialog would queue the fade
                           // that ends the run.
                           if (m_screen.openModal == "VrikDeadDialog")
                               OnVrikDeadDialogClosed();
                       });
}

// ---- Play and stop ----

void PlayControl::StartSimulation()
{
    // This comes before any other change, so a refused start leaves the recorder, the screen and
    // the play count as they were.
    if (!m_host.BeginRun())
    {
        Warning("Trying to start the simulation while in action! Ignoring...");
        return;
    }
    for (Object* object : m_level.GetCurrentObjects())
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
            editor->ResetState();
    // One recorder serves every run, so it is reset before the simulator receives it.
    m_inputRecorder->Reset();
    m_level.StartSimulation(m_inputRecorder);
    m_host.ShowRun(true);
    m_screen.SetVisible("StopButton", true);
    m_screen.SetVisible("PlayButton", false);
    m_screen.Reset(true);
    m_host.SendScriptEvent("OnStartSimulation");
    m_host.Mode().OnStartSimulation();
    ++m_playCount;
    SetMusicMode(1);
}

void PlayControl::StopSimulation()
{
    m_host.ClearHover();
    // The level may have stopped already; the screen, countdown and music are still put back to
    // their editing state.
    if (m_level.IsSimulating())
        m_level.StopSimulation();
    m_host.ShowRun(false);
    m_screen.SetVisible("StopButton", false);
    m_screen.SetVisible("PlayButton", true);
    m_screen.Reset(true);
    // CheckHeroAliveShort or CheckHeroAliveLong may have left 2 or 30 here, or the countdown may
    // have run to 0. Refilling it gives the next run the full 90 updates.
    m_heroDeadCountdown = kHeroDeadDelay;
    m_host.SendScriptEvent("OnStopSimulation");
    m_host.Mode().OnStopSimulation();
    SetMusicMode(0);
}

void PlayControl::SendPressMetric(const char* action)
{
    Metrics* metrics = Metrics::GetInstance();
    if (!metrics || !metrics->IsEnabled())
        return;
    metrics->SetField("action", action);
    metrics->SetField("level", m_host.LevelName());
    metrics->Flush();
}

void PlayControl::OnPlayStopButton()
{
    if (!m_level.IsSimulating())
    {
        if (m_host.HasItemsToPlace())
        {
            m_screen.ShowMessage("$01610");
            m_host.SendScriptEvent("OnPlayRefused");
            return;
        }
        SendPressMetric("pressstart");
        StartSimulation();
        return;
    }
    // The pause set below makes a second press during the fade end here, so the fade is not
    // started twice.
    if (!m_playable || m_level.IsPaused())
        return;
    // UpdateRun and CheckWin both skip a paused level, so neither a loss nor a win can come up
    // while the fade is under way.
    m_level.SetPaused(true);
    SendPressMetric("pressstop");
    m_screen.FadeOut(0.0f);
    m_pendingFadeAction = kFadeEndRun;
}

void PlayControl::OnTestButton()
{
    // The save comes before the mode is asked, so a changed level is saved even when the mode then
    // refuses the test.
    if (!m_host.SaveTestedLevel(false) || !m_host.Mode().CanTestLevel())
        return;
    m_screen.FadeOut(0.0f);
    m_pendingFadeAction = kFadeTestLevel;
}

void PlayControl::SetGameSpeed(int speed)
{
    m_host.Game().SetRunSpeed(speed);
    // The chosen speed's button shows its active look, the others theirs at rest.
    for (int i = 0; i < 3; ++i)
        if (Widget* widget = m_screen.GetGUI().FindWidget(kSpeedButtons[i]))
            if (AnimExt* anim = widget->GetExt<AnimExt>())
                anim->SetAnimation(i == speed ? kSpeedActiveLooks[i] : kSpeedLooks[i]);
}

void PlayControl::OnWindowMinimized()
{
    if (m_level.IsSimulating() && !m_level.IsPaused() && !m_screen.HasOpenModal())
    {
        m_screen.Reset(false);
        m_host.OpenMenu();
    }
}

void PlayControl::PlayBuildMusic()
{
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    if (!sound)
        return;
    static const char* const kThemes[] = {"", "_forest", "_desert", "_cave", "_peaks"};
    const int theme = m_level.GetTheme();
    // The range check keeps an unknown theme from indexing past the table. Theme 2, for example,
    // gives PlayBuildMusic_desert.
    const std::string name =
        std::string("PlayBuildMusic") + (theme >= 1 && theme <= 4 ? kThemes[theme] : "");
    sound->PlayMusic(name.c_str(), m_level.IsSimulating() ? 1 : 0);
}

// ---- Each update ----

bool PlayControl::UpdateRun()
{
    if (!m_level.IsSimulating() || m_level.IsPaused())
        return true;
    // The flag is only set here; CheckWin acts on it after the step.
    if (!m_inputRecorder->NextFrame())
        m_level.SetWinFlag();
    Object* hero = m_host.Hero();
    if (m_screen.HasOpenModal() || !hero || !hero->IsDead())
        return true;
    // Counts only updates with a dead hero and no open modal. From 90, the first such update
    // leaves 89 and the ninetieth reaches 0. It then stays at 0 while collectibles are tallied, so
    // the loss follows as soon as the tally is over.
    if (m_heroDeadCountdown > 0)
        --m_heroDeadCountdown;
    if (m_heroDeadCountdown != 0 || m_host.IsTallying())
        return true;
    if (m_playable)
    {
        m_host.SendScriptEvent("OnVrikDead");
        OnHeroDied();
    }
    return false;
}

void PlayControl::CheckWin()
{
    if (m_playable && m_level.IsSimulating() && m_level.IsWinFlagSet() && !m_level.IsPaused() &&
        !m_host.IsTallying())
    {
        // The pause makes this condition fail on the next update, so the mode hears of a win once.
        m_level.SetPaused(true);
        m_host.Mode().OnSimulationEnded(false);
    }
}

bool PlayControl::UpdateFade()
{
    if (m_pendingFadeAction == kFadeNothing || m_screen.GetFadeValue() != 0.0f)
        return false;
    const int action = m_pendingFadeAction;
    // Cleared before the call, so that the action runs once and the call is free to queue another.
    m_pendingFadeAction = kFadeNothing;
    OnFadeOutDone(action);
    return true;
}

void PlayControl::OnFadeOutDone(int action)
{
    if (action == kFadeTestLevel)
    {
        // A level that could not be saved is not tested: the run would play the old file.
        if (!m_host.SaveTestedLevel(true))
        {
            m_screen.FadeIn(255.0f);
            return;
        }
        m_host.Game().ReloadCurrentLevel();
    }
    else if (action == kFadeEndRun)
    {
        StopSimulation();
        // OnHeroDied cleared the playable flag and OnVrikDeadDialogClosed switched input off; both
        // are undone here, once the run has really stopped.
        m_playable = true;
        m_screen.SetInputEnabled(true);
        m_screen.FadeIn(255.0f);
    }
}

// ---- The win's dialog ----

void PlayControl::OnWinDialogOpened()
{
    m_playable = false;
    m_host.ClearHover();
}

void PlayControl::OnWinDialogClosed()
{
    m_playable = true;
    // If the flag stayed set, CheckWin would report the same win again as soon as the level ran
    // unpaused.
    m_level.ClearWinFlag();
}

void PlayControl::EndRunBehindFade()
{
    StopSimulation();
    m_screen.FadeIn(255.0f);
}

// ---- The hero ----

bool PlayControl::CheckHeroAliveShort()
{
    // While the hero lives, each call sets the countdown back to 2. Once he is dead the value is
    // left alone and UpdateRun counts it down, so a call has to come before the death to shorten
    // the wait. Without a hero the answer is false.
    Object* hero = m_host.Hero();
    if (hero && !hero->IsDead())
        m_heroDeadCountdown = kHeroDeadDelayShort;
    return hero && hero->IsDead();
}

bool PlayControl::CheckHeroAliveLong()
{
    Object* hero = m_host.Hero();
    if (hero && !hero->IsDead())
        m_heroDeadCountdown = kHeroDeadDelayLong;
    return hero && hero->IsDead();
}

void PlayControl::OnHeroDied()
{
    Printf("Creator: the hero is lost\n");
    m_host.Mode().OnLevelFailed();
    m_playable = false;
    m_host.ClearHover();
    m_screen.OpenModal("VrikDeadDialog");
    // With the level paused UpdateRun returns early, so one death is counted and shown once.
    m_level.SetPaused(true);
    ++m_deathCount;
}

void PlayControl::OnVrikDeadDialogClosed()
{
    // Read while the dialog is still open, then handed to the fade that follows it.
    const float alpha = m_screen.GetDialogFadeAlpha("VrikDeadDialog");
    m_screen.CloseModal();
    // Input stays off until the kFadeEndRun action turns it on again.
    m_screen.SetInputEnabled(false);
    m_screen.FadeOut(alpha);
    m_pendingFadeAction = kFadeEndRun;
}
