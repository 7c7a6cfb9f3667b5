// The Builder: the play mode of the Creator. The level's loose items wait in the toolbar, the
// player places them and presses Play; the Builder offers hints, sees the win, records
// progress and offers what comes next.
#pragma once

#include "creator/CreatorMode.h"
#include "fxengine/FXHandle.h"
#include "math/Vector2.h"
#include "screens/WinDialog.h"

#include <cstdint>
#include <string>

class NewItemDialog;

class Builder : public CreatorMode, private IWinDialogHost
{
public:
    // The choices after a win, run once the screen has faded out.
    enum WinChoice
    {
        kChoiceNone = 0,
        kChoiceNextLevel = 1,
        kChoiceNextHub = 2,
        kChoiceHubMap = 3,
        kChoiceRestart = 5,
    };
    // Results the win dialog closes with.
    enum WinResult
    {
        kWinRestart = 1,
        kWinNext = 4,
        kWinMenu = 7,
    };
    static constexpr float kWinDelay = 0.3f; // seconds before a story level's win dialog
    // The free Builder's screen; the story Builder's file holds only what it changes of it.
    static constexpr const char* kScreenFile = "DATA:GUI/Builder_Screen.lua";
    static constexpr const char* kStoryScreenFile = "DATA:GUI/Story_Builder_Screen.lua";

    // How a Creator is made with a Builder: a custom (free) Builder plays a level of the
    // player's own, the workshop or the editor's test run; the other one plays a level of the
    // game's story hubs.
    static ModeMaker Maker(bool custom);
    // Binds its dialogs and buttons on the host's screen.
    Builder(Host& host, bool custom);
    ~Builder() override;

    bool IsCustom() const { return m_freeLevel; }

    // ---- What the mode decides ----
    bool RefreshToolbarItems(LuaTable& level) override;
    void ClearPlacedItems() override;
    bool CanSelectObject(Object* object) override;
    bool CheckReturnToToolbar(CreatorAction& action, std::unique_ptr<CreatorAction>* ret) override;
    bool OnDialogKey(int key) override;
    bool CanTestLevel() override { return true; }
    // A level played is not changed on its file: nothing to save.
    bool SaveForTestRun() override { return true; }
    void OnStartSimulation() override;
    void OnStopSimulation() override;
    void OnSimulationEnded(bool skip) override;
    void OnLevelFailed() override;
    void UpdateButtons() override;
    void RenderPass(int pass) override;
    void ShowNewItem(const char* item, const char* title, const char* text) override;

    WinDialog* GetWinDialog() const { return m_winDialog.get(); }
    NewItemDialog* GetNewItemDialog() const { return m_newItemDialog.get(); }
    // Credits the last story win earned (shown by the win dialog).
    int GetEarnedCredits() const { return m_earnedCredits; }

    // The hint button.
    void ShowHints();
    // The win dialog closed with a result (kWin...).
    void OnWinDialogClosed(int result);
    void RunWinChoice(int choice);
    int GetPendingWinChoice() const { return m_pendingWinChoice; }
    bool IsWinDialogOpen() const { return m_winDialogOpen; }
    bool IsWinDelayActive() const { return m_winDelayActive; }
    size_t GetHintCount() const { return m_hints.size(); }
    // Seconds played after a win.
    int64_t GetPlayedSeconds() const { return m_startTime; }

private:
    struct HintRecord
    {
        float wiggle = 0.0f;
        float glow = 0.0f;
        Object* ghost = nullptr; // owned: destroyed with the hints
        FXHandle effect;
    };

    // What the win dialog asks of its host.
    bool IsCampaignBuilder() const override { return !m_freeLevel; }
    std::vector<Collectible> GetCollectibles() const override;
    void HideCollectibles() override;
    void BindDialogs();
    void OnNewItemDialogClosed();
    // The level was read and its loose items went into the toolbar: the clock starts, the
    // buttons show for the level's kind and hints.
    void OnLevelStarted();

    void SendCompletedMetrics();
    void SendFailedMetrics();
    void UnlockWinAchievements();
    void OpenWinDialog();
    void BeginWinChoice(int choice);

    Host& m_host;
    bool m_freeLevel;
    // "CreatorButtonsGroup"'s place: as laid out, and when the level has hints.
    Vector2 m_buttonsDefaultPos{0.0f, 0.0f};
    Vector2 m_buttonsAltPos{0.0f, 0.0f};
    std::vector<HintRecord> m_hints;
    bool m_winDelayActive = false;
    float m_winDelay = 0.0f;
    int64_t m_startTime = 0;
    int m_pendingWinChoice = kChoiceNone;
    bool m_winDialogOpen = false;
    int m_earnedCredits = 0;
    bool m_pausedBeforeNewItem = false;
    bool m_playableBeforeNewItem = true;
    std::unique_ptr<WinDialog> m_winDialog;
    std::unique_ptr<NewItemDialog> m_newItemDialog;
};
