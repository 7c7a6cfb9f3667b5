// The run of a Creator's level: Play and Stop, the game speed, the input a run records, the lost
// hero's countdown and dialog, the fades that end a run or start a test run, and the counts of
// runs and losses. The Creator holds one and asks it through Creator::Play().
#pragma once

#include <memory>
#include <string>

class CreatorMode;
class CreatorScreen;
class GUIScreen;
class IScreenFlow;
class InputRecorder;
class Object;
class Simulator;

// The hero of the level as it stands: while a run goes, the Simulator's (the emotion manager's
// current hero, which changes with the emotion); otherwise, or for a level whose hero is not
// filed there, the object the level marks as its main character. Null when it has none.
Object* LevelHero(Simulator& level);

// Main thread only. Borrows its host, level and screen for its whole life.
class PlayControl
{
public:
    static constexpr int kHeroDeadDelay = 90;     // creator updates before a dead hero ends a run
    static constexpr int kHeroDeadDelayShort = 2; // a hero that fell off the level
    static constexpr int kHeroDeadDelayLong = 30; // a hero that was eaten

    // What to do when the screen has faded out.
    enum FadeAction
    {
        kFadeNothing = 0,
        kFadeTestLevel = 1,
        kFadeEndRun = 2,
    };

    // What a run asks of the Creator around it.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The game the run belongs to (speed, reload); one that does nothing without a game.
        virtual IScreenFlow& Game() = 0;
        // The hero of the level as it stands; null when it has none.
        virtual Object* Hero() const = 0;
        // The mode that hears of a run's start, stop, win and loss, and decides a test run.
        virtual CreatorMode& Mode() = 0;
        // Before a run: false while an action is in progress (no run starts); otherwise the
        // editing stops (tooltip, selection, slides) and the run is of the level's edits so far.
        virtual bool BeginRun() = 0;
        // The level started (true) or stopped running: the toolbar or the collectibles show,
        // and a stopped level's objects take their editing shapes again.
        virtual void ShowRun(bool running) = 0;
        // The clickable under the cursor forgets its hover (a dialog opens, the run ends).
        virtual void ClearHover() = 0;
        // Fires the level script's event of that name, when it defines one.
        virtual void SendScriptEvent(const char* name) = 0;
        // A story level's items must all be placed before it runs: true while some are left.
        virtual bool HasItemsToPlace() = 0;
        // The editor saves its level before a test run (only when changed: `always` false);
        // false when it could not, and the run must not play the old file.
        virtual bool SaveTestedLevel(bool always) = 0;
        // The collectibles are still being counted (a run ends after them).
        virtual bool IsTallying() = 0;
        // The creator's menu opens over a run (the window was minimised).
        virtual void OpenMenu() = 0;
        // The level's name, for the metrics.
        virtual std::string LevelName() const = 0;
    };

    PlayControl(Host& host, Simulator& level, CreatorScreen& screen);
    PlayControl(const PlayControl&) = delete;
    PlayControl& operator=(const PlayControl&) = delete;

    // The screen's play, stop, test and speed buttons and the lost hero's "try again".
    void BindButtons(GUIScreen* gui);

    // ---- Play and stop ----
    void StartSimulation();
    void StopSimulation();
    // The play/stop button and the space key: a run starts at once, a run in progress fades out
    // into its end.
    void OnPlayStopButton();
    // The level can be played now: not won, lost, or standing behind a new item's box.
    bool IsPlayable() const { return m_playable; }
    void SetPlayable(bool playable) { m_playable = playable; }
    // The test button: the editor's level (saved when changed) plays in a Builder once the
    // screen has faded out, when the mode lets it.
    void OnTestButton();
    // Game speed 0 slow, 1 medium, 2 fast (the game's).
    void SetGameSpeed(int speed);
    // The window was minimised: a run in progress opens the menu.
    void OnWindowMinimized();
    // The music of the level's theme, in the building or the running mode.
    void PlayBuildMusic();

    // ---- Each update ----
    // The creator update of a running level, before the step: the recorder's next frame (its
    // end wins a replayed run) and the dead hero's countdown. False when the countdown has
    // ended the run, and the update stops there.
    bool UpdateRun();
    // After the step: a won run pauses, and the mode hears of it.
    void CheckWin();
    // The interface update: once the screen has faded out, the pending fade action runs; true
    // when one ran.
    bool UpdateFade();
    void OnFadeOutDone(int action);

    // ---- The win's dialog (the Builder's and the LevelEditor's) ----
    // A won run's dialog opens: the level cannot be played behind it, and the hover goes.
    void OnWinDialogOpened();
    // The win's dialog closed: the level can be played again, and the win is forgotten.
    void OnWinDialogClosed();
    // A run ends behind the faded-out screen (the dialog's choice to play again), which fades
    // back in.
    void EndRunBehindFade();

    // ---- The hero ----
    // A hero not yet dead ends the run after 2 (short) or 30 (long) updates; they return the
    // hero's dead flag.
    bool CheckHeroAliveShort();
    bool CheckHeroAliveLong();
    // The lost hero's dialog opens over the paused run.
    void OnHeroDied();
    // The lost hero's dialog closed: the run ends once the screen has faded out.
    void OnVrikDeadDialogClosed();
    int GetHeroDeadCountdown() const { return m_heroDeadCountdown; }
    int GetDeathCount() const { return m_deathCount; }
    int GetPlayCount() const { return m_playCount; }
    // A level read afresh: no run and no loss counted yet.
    void ResetCounts()
    {
        m_deathCount = 0;
        m_playCount = 0;
    }

    // The input of the current (or last) run, as the level saw it.
    const std::shared_ptr<InputRecorder>& GetInputRecorder() const { return m_inputRecorder; }

private:
    // Sends a play or stop metric when metrics are on.
    void SendPressMetric(const char* action);

    Host& m_host;
    Simulator& m_level;
    CreatorScreen& m_screen;
    std::shared_ptr<InputRecorder> m_inputRecorder;
    bool m_playable = true;
    int m_pendingFadeAction = kFadeNothing;
    int m_heroDeadCountdown = kHeroDeadDelay;
    int m_deathCount = 0;
    int m_playCount = 0;
};
