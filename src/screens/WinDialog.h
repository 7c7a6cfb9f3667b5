// WinDialog: the level-complete dialog of the Creator's screen. It pulses the collected
// collectibles in (a bonus level: its goal), counts the credits just earned into the unlockable
// in progress (story levels), opens a chest and shows the unlock-item dialog for a paid
// unlockable, and plays the jingle. Next (4), Restart (1) and Menu (7) close it, after the news
// of a bonus level the win opened; Escape is Restart. Outside the campaign only Restart is
// offered, in Restart's own place.
#pragma once

#include "gui/ModalDialog.h"
#include "progress/MenuProgress.h"
#include "screens/UnlockItemDialog.h"
#include "sound/SoundInterpreter.h"

#include <memory>
#include <string>
#include <vector>

// What the win dialog needs of its owner (the Builder or the level editor).
class IWinDialogHost
{
public:
    struct Collectible
    {
        std::string blueprint;
        bool collected = false;
    };
    virtual ~IWinDialogHost() = default;
    // The campaign Builder (Next and Menu are offered on story hubs).
    virtual bool IsCampaignBuilder() const = 0;
    // The level's collectibles, in order.
    virtual std::vector<Collectible> GetCollectibles() const = 0;
    // Hides the level's collectibles and their running effects (once the dialog is in).
    virtual void HideCollectibles() = 0;
};

class WinDialog : public ModalDialog
{
public:
    enum Result
    {
        kRestart = 1,
        kNext = 4,
        kMenu = 7,
    };
    enum Stage
    {
        kIdle = 0,
        kStart = 1,
        kReveal1 = 2,
        kReveal2 = 3,
        kReveal3 = 4,
        kProgress = 5,
        kFastProgress = 6,
        kJingle = 7,
        kClosing = 8,
    };
    static constexpr int kSlots = 3;
    static constexpr int kShakeRows = 34;

    // withProgress: the campaign Builder's dialog, with the unlock panel and its dialogs. The
    // host is borrowed and outlives the dialog.
    WinDialog(GUIScreen* screen, const char* layoutName, bool withProgress, IWinDialogHost* host);
    ~WinDialog() override;

    void SetEarnedCredits(int earned) { m_earnedCredits = earned; }
    void OnShow() override;
    void OnClose(int result) override;
    void Update(float dt) override;
    void OnNext();
    // Escape / back: Restart.
    void OnBack();
    void Finish(int result);

    int GetStage() const { return m_stage; }
    float GetDelay() const { return m_delay; }
    int GetCollectedCount() const { return m_collectedCount; }
    bool IsRestartOnly() const { return m_restartOnly; }
    bool IsUnlockActive() const { return m_unlockActive; }
    int GetResult() const { return m_result; }
    UnlockItemDialog* GetUnlockItemDialog() { return m_unlockItemDialog.get(); }
    ModalDialog* GetBonusDialog() { return m_bonusDialog.get(); }
    bool IsChestOpen() const { return m_chestOpen; }
    // The shake of the chest at frame c (0..33): offset and angle in degrees.
    static void GetShakeRow(int c, float* x, float* y, float* degrees);

protected:
    // Effects at a point of the screen (tests record them).
    virtual void SpawnEffect(const char* name, const Vector2& at);
    void PlaySound(const char* name);

private:
    struct Slot
    {
        ProxyWidget icon;
        ProxyWidget outline;
        Vector2 position{0.0f, 0.0f};
        Vector2 direction{1.0f, 0.0f};
        float scaleTimer = 0.0f;
        bool revealed = false;
    };

    void ReadTuning(bool withProgress);
    void SetStage(int stage);
    int NextAfterReveal() const { return m_unlockActive ? kProgress : kJingle; }
    void RevealCollectible(int i);
    void UpdateCollectibleScales(float dt);
    void ShowPanel(float delay);
    void HidePanel(float delay);
    void UpdatePanel(float dt);
    bool IsPanelMoving() const { return m_panelRemaining != 0.0f; }
    bool StepProgress(float dt);
    // The progress panel shows the first item of the unlockable being paid for.
    void ShowNextItem(const MenuUnlockable& u);

public:
    // The blueprint the progress panel shows (empty: none).
    const std::string& GetNextItemShown() const { return m_progressItemShown; }

private:
    void UpdateProgressDisplay(const MenuUnlockable& u);
    bool UpdateChest(float dt);
    void OpenChest();
    void CloseChest();
    bool ShowPendingBonusUnlock();
    void PlayWinJingle();
    bool IsMusicEnabled() const;
    std::string SlotAnimation(int i, const char* suffix) const;
    Vector2 ChestEffectPoint();

    IWinDialogHost* m_host;
    bool m_restartOnly = false;
    ProxyWidget m_nextButton;
    ProxyWidget m_restartButton;
    ProxyWidget m_menuButton;
    Vector2 m_restartPos{0.0f, 0.0f};
    std::unique_ptr<ProxyWidget> m_progressGroup;
    std::unique_ptr<ProxyWidget> m_progressChest;
    std::unique_ptr<ProxyWidget> m_progressText;
    std::unique_ptr<ProxyWidget> m_progressCostText;
    std::unique_ptr<ProxyWidget> m_progressItem; // the next item's picture, in the chest
    std::string m_progressItemShown;             // its blueprint
    std::unique_ptr<UnlockItemDialog> m_unlockItemDialog;
    std::unique_ptr<ModalDialog> m_bonusDialog;
    Slot m_slots[kSlots];
    std::vector<IWinDialogHost::Collectible> m_collectibles;
    bool m_bonusHub = false; // one slot, the goal's, whatever treats the level has
    int m_collectedCount = 0;
    int m_earnedCredits = 0;
    bool m_unlockActive = false;
    bool m_progressFull = false;
    bool m_skipSoundPlayed = false;
    bool m_chestSoundPlayed = false;
    bool m_chestOpen = false;
    const char* m_pendingEffect = nullptr;
    const char* m_pendingSound = nullptr;
    float m_stepTimer = 0.0f;
    int m_transferSlot = -1;
    int m_pointSoundIndex = 0;
    std::vector<MenuUnlockable> m_completedUnlocks;
    int m_result = 0;
    int m_stage = kIdle;
    float m_delay = 0.0f;
    float m_collectibleScaleStart = 1.0f;
    float m_collectibleScaleEnd = 1.0f;
    float m_collectibleScaleTime = 0.0f;
    float m_collectibleDelay = 0.0f;
    float m_unlockDelay = 0.0f;
    float m_unlockPanelSpeed = 1.0f;
    float m_unlockProgressSpeed = 1.0f;
    float m_growthPart = 0.0f;
    float m_shrinkPart = 0.0f;
    float m_textGrowth = 1.0f;
    float m_textShrink = 1.0f;
    float m_animGrowth = 1.0f;
    float m_animShrink = 1.0f;
    float m_panelRemaining = 0.0f;
    float m_panelDelay = 0.0f;
    float m_chestTimer = 0.0f;
    float m_winMusicDelay = 0.0f;
    Vector2 m_chestPos{0.0f, 0.0f};
    Vector2 m_textPos{0.0f, 0.0f};
    Vector2 m_panelShownPos{0.0f, 0.0f};
    Vector2 m_panelHiddenPos{0.0f, 0.0f};
    bool m_panelShown = false;
    std::vector<SoundHandle> m_jingles;
    int m_savedGameSpeed = 1;
};
