// The win dialog: its staged reveal, the unlock progress panel and the chest.
#include "screens/WinDialog.h"

#include "fxengine/FXManager.h"
#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ModalExt.h"
#include "gui/ObjectExt.h"
#include "gui/TextExt.h"
#include "progress/GameUtil.h"
#include "screens/ScreenFlow.h"
#include "screens/ScreenHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// One row per sixtieth of a second of the chest's shake: x offset, y offset and facing in degrees.
// The sway alternates and widens, with x peaks of 3.9, -4.9, 5.9, -6.85 and 7.85, then dies down.
// UpdateChest plays rows 0 to 33, so a change in the row count must be matched there.
const float kShake[WinDialog::kShakeRows][3] = {
    {0, 0, 0.02f},
    {0.25f, 0, 0.27f},
    {0.55f, 0.05f, 0.56f},
    {1.25f, 0.1f, 1.26f},
    {2.0f, 0.2f, 2.01f},
    {2.75f, 0.3f, 2.80f},
    {3.9f, 0.35f, 4.00f},
    {2.4f, 0.2f, 2.50f},
    {0.95f, 0.1f, 1.00f},
    {-0.3f, 0, -0.31f},
    {-1.8f, 0, -1.81f},
    {-3.3f, -0.05f, -3.31f},
    {-4.9f, 0.05f, -5.00f},
    {-2.7f, 0, -2.76f},
    {-0.5f, 0.1f, -0.53f},
    {1.55f, 0.2f, 1.52f},
    {3.7f, 0.45f, 3.76f},
    {5.9f, 0.7f, 6.00f},
    {3.3f, 0.35f, 3.29f},
    {0.8f, 0.1f, 0.76f},
    {-1.7f, 0.05f, -1.76f},
    {-4.2f, 0, -4.29f},
    {-6.85f, 0.15f, -7.00f},
    {-3.7f, 0.05f, -3.82f},
    {-0.75f, 0.05f, -0.81f},
    {2.0f, 0.3f, 2.00f},
    {4.85f, 0.65f, 5.00f},
    {7.85f, 1.0f, 8.00f},
    {4.45f, 0.4f, 4.50f},
    {1.1f, 0.05f, 1.00f},
    {-2.15f, -0.05f, -2.31f},
    {-5.85f, 0.05f, -6.00f},
    {-2.9f, 0, -3.02f},
    {-0.95f, -0.05f, -1.02f},
};
// Indexed by slot as the reveals come one by one; a bonus goal and a fully skipped set of three
// use the last entry.
const char* const kStarSounds[3] = {"vrik2/GUI/completeStar_1st", "vrik2/GUI/completeStar_2nd",
                                    "vrik2/GUI/completeStar_3rd"};
// Indexed by m_pointSoundIndex, which climbs by one per credit spent and stays at 2.
const char* const kPointSounds[3] = {"vrik2/GUI/collectPoint_1st", "vrik2/GUI/collectPoint_2nd",
                                     "vrik2/GUI/collectPoint_3rd"};
const Colour kOutlineColour(24, 43, 60, 255);
// The chest sequence lasts 64 frames at 60 per second: the shake takes the first 34, and the lid
// stays open for the rest before the items are shown.
constexpr float kChestSeconds = 64.0f / 60.0f;
Vector2 Direction(float degrees)
{
    return Vector2(std::cos(degrees * kDegreesToRadians), std::sin(degrees * kDegreesToRadians));
}

// Also sets or clears WF_Disabled, so a hidden button cannot be used; this is what enables the
// buttons again after Finish disabled them. SetVisible leaves that flag alone.
void SetShown(Widget* widget, bool shown)
{
    if (!widget)
        return;
    if (shown)
        widget->ClearFlags(WF_Hidden | WF_Disabled);
    else
        widget->AddFlags(WF_Hidden | WF_Disabled);
}

void SetVisible(Widget* widget, bool visible)
{
    if (!widget)
        return;
    if (visible)
        widget->ClearFlags(WF_Hidden);
    else
        widget->AddFlags(WF_Hidden);
}

// Blends each channel, alpha included, and rounds to nearest. t must stay within 0 to 1, since the
// result is narrowed to eight bits. Halfway from red 24 to 255 is 139.5, which gives 140.
Colour Lerp(const Colour& a, const Colour& b, float t)
{
    auto mix = [t](int x, int y)
    { return uint8_t(std::lround(float(x) + (float(y) - float(x)) * t)); };
    return Colour(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
}
} // namespace

// Clamps c, so a frame past either end gets the first or last row instead of reading outside the
// table.
void WinDialog::GetShakeRow(int c, float* x, float* y, float* degrees)
{
    c = std::clamp(c, 0, kShakeRows - 1);
    *x = kShake[c][0];
    *y = kShake[c][1];
    *degrees = kShake[c][2];
}

// Binds widgets by name and remembers their layout positions, because OnShow, UpdatePanel and the
// chest move them later and need a fixed point to return to. Without withProgress the panel
// pointers stay null, and the other methods use that as the test for having no panel.
WinDialog::WinDialog(GUIScreen* screen, const char* layoutName, bool withProgress,
                     IWinDialogHost* host)
    : ModalDialog(screen, layoutName), m_host(host), m_nextButton(screen, "WinDialogNextButton"),
      m_restartButton(screen, "WinDialogRestartButton"), m_menuButton(screen, "WinDialogMenuButton")
{
    if (Widget* restart = m_restartButton.GetBoundWidget())
        m_restartPos = restart->GetPosition();
    BindButtonCallback(screen, "WinDialogNextButton", [this](Widget*) { OnNext(); });
    BindButtonCallback(screen, "WinDialogRestartButton", [this](Widget*) { Finish(kRestart); });
    BindButtonCallback(screen, "WinDialogMenuButton", [this](Widget*) { Finish(kMenu); });
    if (ModalExt* modal = GetProxy().FindBoundExt<ModalExt>())
        modal->SetBackHandler([this] { OnBack(); });

    Widget* dialog = GetProxy().GetBoundWidget();
    for (int i = 0; i < kSlots; ++i)
    {
        // Widget names count from 1 while slots count from 0: slot 0 is "Collectible1" with
        // "Collectible1Outline".
        const std::string name = "Collectible" + std::to_string(i + 1);
        Slot& slot = m_slots[i];
        slot.icon.Bind(screen, name.c_str());
        slot.outline.Bind(screen, (name + "Outline").c_str());
        if (Widget* icon = slot.icon.GetBoundWidget())
            slot.position = icon->GetPosition();
    }
    if (withProgress)
    {
        m_progressGroup = std::make_unique<ProxyWidget>(screen, "WinDialogProgressGroup");
        m_progressChest = std::make_unique<ProxyWidget>(screen, "WinDialogProgressChest");
        m_progressText = std::make_unique<ProxyWidget>(screen, "WinDialogProgressText");
        m_progressCostText = std::make_unique<ProxyWidget>(screen, "WinDialogProgressCostText");
        m_progressItem = std::make_unique<ProxyWidget>(screen, "WinDialogProgressItem");
        m_unlockItemDialog = std::make_unique<UnlockItemDialog>(screen);
        m_bonusDialog = std::make_unique<ModalDialog>(screen, "UnlockBonusDialog");
        BindButtonCallback(screen, "UnlockBonusOk", [this](Widget*) { m_bonusDialog->Close(0); });
        if (Widget* chest = m_progressChest->GetBoundWidget())
            m_chestPos = chest->GetPosition();
        if (Widget* text = m_progressText->GetBoundWidget())
            m_textPos = text->GetPosition();
        if (Widget* group = m_progressGroup->GetBoundWidget())
        {
            // Both ends of the panel's slide share one x, so it moves only vertically. The
            // dialog's screen y is taken off the hidden end: with the dialog at y 100 and a panel
            // 80 high, that end is 768 - 100 + 40 = 708.
            m_panelShownPos = group->GetPosition();
            const float dialogY = dialog ? dialog->GetScreenPosition().y : 0.0f;
            m_panelHiddenPos =
                Vector2(m_panelShownPos.x, 768.0f - dialogY + group->GetHeight() / 2.0f);
        }
    }
    ReadTuning(withProgress);
}

WinDialog::~WinDialog() = default;

// Reads the tuning values from the screen's Lua table. The unlock values are read only for a
// dialog with a progress panel.
void WinDialog::ReadTuning(bool withProgress)
{
    LuaTable& t = m_screen->GetLuaTable();
    t.GetFloat("CollectibleScaleStart", &m_collectibleScaleStart);
    t.GetFloat("CollectibleScaleEnd", &m_collectibleScaleEnd);
    t.GetFloat("CollectibleScaleTime", &m_collectibleScaleTime);
    t.GetFloat("CollectibleDelay", &m_collectibleDelay);
    t.GetFloat("WinMusicDelay", &m_winMusicDelay);
    if (!withProgress)
        return;
    t.GetFloat("UnlockDelay", &m_unlockDelay);
    t.GetFloat("UnlockPanelSpeed", &m_unlockPanelSpeed);
    t.GetFloat("UnlockProgressSpeed", &m_unlockProgressSpeed);
    t.GetFloat("UnlockProgressGrowthPart", &m_growthPart);
    t.GetFloat("UnlockProgressShrinkPart", &m_shrinkPart);
    t.GetFloat("UnlockProgressTextGrowth", &m_textGrowth);
    t.GetFloat("UnlockProgressTextShrink", &m_textShrink);
    t.GetFloat("UnlockProgressAnimGrowth", &m_animGrowth);
    t.GetFloat("UnlockProgressAnimShrink", &m_animShrink);
    // StepProgress lowers its timer by speed times dt. A speed of zero or less would never let a
    // step end, and the dialog would stay in kProgress.
    if (m_unlockProgressSpeed <= 0.0f)
        m_unlockProgressSpeed = 1.0f;
}

void WinDialog::SpawnEffect(const char* name, const Vector2& at)
{
    if (FXManager* effects = FXManager::GetInstance())
        effects->TrySpawnEffect(name, nullptr, &at);
}

void WinDialog::PlaySound(const char* name)
{
    if (SoundInterpreter* sound = m_screen->GetSound())
        sound->PlayPatch(name, 0, 1.0f, nullptr);
}

bool WinDialog::IsMusicEnabled() const
{
    const SoundInterpreter* sound = m_screen->GetSound();
    return sound && sound->IsMusicEnabled();
}

// Builds "name/name" plus the suffix, for instance "goal/goal_win_empty.anim" in a bonus hub.
// Elsewhere i must be a valid index into m_collectibles; callers keep to slots below the shown or
// collected count.
std::string WinDialog::SlotAnimation(int i, const char* suffix) const
{
    const std::string name = m_bonusHub ? "goal" : m_collectibles[size_t(i)].blueprint;
    return name + "/" + name + suffix;
}

// ---- Showing ----

void WinDialog::OnShow()
{
    IScreenFlow& flow = GetScreenFlow();
    // The run speed is put back by OnClose, so each showing has to end there. With no speed
    // reported, 1 is what gets restored.
    m_savedGameSpeed = flow.GetRunSpeed().value_or(1);
    flow.SetRunSpeed(1);
    if (SoundInterpreter* sound = m_screen->GetSound())
        sound->PauseMusic();

    m_collectibles =
        m_host ? m_host->GetCollectibles() : std::vector<IWinDialogHost::Collectible>();
    // A bonus level is won by its goal: its one slot shows the goal, whatever treats it has.
    m_bonusHub = GameUtil::IsBonusHub();
    // The number of slots in use, capped at kSlots however many collectibles the host lists.
    const int n = m_bonusHub ? 1 : std::min(int(m_collectibles.size()), int(kSlots));

    if (m_host && m_host->IsCampaignBuilder() && GameUtil::IsStoryHub())
    {
        // All three buttons are offered, so the restart button returns to its layout place and
        // size, which an earlier showing may have changed.
        m_restartOnly = false;
        SetShown(m_nextButton.GetBoundWidget(), true);
        SetShown(m_menuButton.GetBoundWidget(), true);
        SetShown(m_restartButton.GetBoundWidget(), true);
        if (Widget* restart = m_restartButton.GetBoundWidget())
            restart->SetPosition(m_restartPos);
        if (ButtonExt* button = m_restartButton.FindBoundExt<ButtonExt>())
            button->SetAdditionalScale(1.0f);
    }
    else
    {
        // Only restart is offered. m_restartOnly also makes OnNext do nothing, should its callback
        // still be called.
        m_restartOnly = true;
        SetShown(m_nextButton.GetBoundWidget(), false);
        SetShown(m_menuButton.GetBoundWidget(), false);
        Widget* restart = m_restartButton.GetBoundWidget();
        SetShown(restart, true);
        ButtonExt* button = m_restartButton.FindBoundExt<ButtonExt>();
        if (restart && n > 0)
        {
            const Widget* next = m_nextButton.GetBoundWidget();
            // With slots on show, restart takes the height of the hidden next button and keeps its
            // own x.
            restart->SetPosition(
                Vector2(m_restartPos.x, next ? next->GetPosition().y : m_restartPos.y));
            if (button)
                button->SetAdditionalScale(1.0f);
        }
        else if (restart)
        {
            // With no slots to show, restart moves to y 10 and is drawn 1.2 times as large.
            restart->SetPosition(Vector2(m_restartPos.x, 10.0f));
            if (button)
                button->SetAdditionalScale(1.2f);
        }
    }

    m_collectedCount = 0;
    for (int i = 0; i < kSlots; ++i)
    {
        Slot& slot = m_slots[i];
        AnimExt* icon = slot.icon.FindBoundExt<AnimExt>();
        Widget* iconWidget = slot.icon.GetBoundWidget();
        const Vector2 scale(m_collectibleScaleEnd, m_collectibleScaleEnd);
        // Undoes what the last showing left behind: the transfer to the panel changes both scale
        // and alpha.
        if (icon)
        {
            icon->SetScale(scale);
            icon->SetAlpha(1.0f);
        }
        // Starts from the stored layout position, not the widget's current one, so repeated
        // showings do not add up their shifts.
        Vector2 position = slot.position;
        Vector2 direction = slot.direction;
        if (i < n)
        {
            if (icon)
                icon->SetAnimation(SlotAnimation(i, "_win_empty.anim").c_str());
            SetVisible(iconWidget, true);
            if (n == 1)
            {
                // A single collectible takes the place and facing of the middle slot.
                position = m_slots[1].position;
                direction = m_slots[1].direction;
            }
            else if (n == 2)
            {
                // Two collectibles sit midway between neighbouring slots: with slots at x 0, 100
                // and 200 they land at 50 and 150. Here i is 0 or 1, so i + 1 stays inside the
                // three slots.
                const Slot& a = m_slots[i];
                const Slot& b = m_slots[i + 1];
                position = (a.position + b.position) * 0.5f;
                Vector2 mean = (a.direction + b.direction) * 0.5f;
                const float length = std::sqrt(mean.x * mean.x + mean.y * mean.y);
                // An average of two directions is shorter than one unit unless they agree, so it
                // is scaled back to length 1. Opposite directions cancel to zero, and the fallback
                // avoids dividing by it.
                direction = length > 0.0f ? mean * (1.0f / length) : Vector2(1.0f, 0.0f);
            }
            if (iconWidget)
                iconWidget->SetPosition(position);
            if (icon)
                icon->SetFacing(direction);
            // Only the count is kept, and it decides which slots get filled: with two collected,
            // slots 0 and 1 are revealed, whichever list entries they came from.
            if (!m_bonusHub && m_collectibles[size_t(i)].collected)
                ++m_collectedCount;
        }
        else
        {
            if (icon)
                icon->SetAnimation("world/blank.anim");
            SetVisible(iconWidget, false);
        }
        if (AnimExt* outline = slot.outline.FindBoundExt<AnimExt>())
        {
            outline->SetScale(scale);
            outline->SetColour(kOutlineColour);
            outline->SetAnimation("world/blank.anim");
            outline->SetFacing(direction);
        }
        if (Widget* outlineWidget = slot.outline.GetBoundWidget())
        {
            // The outline stays hidden until RevealCollectible or Finish shows it, and it follows
            // the icon, which may just have been moved.
            outlineWidget->AddFlags(WF_Hidden);
            outlineWidget->SetPosition(iconWidget ? iconWidget->GetPosition() : position);
        }
        slot.scaleTimer = 0.0f;
        slot.revealed = false;
    }
    // The goal counts as one collected item, so the reveal stages run once for it.
    if (m_bonusHub)
        m_collectedCount = 1;
    m_skipSoundPlayed = false;

    if (m_progressGroup)
    {
        m_unlockActive = m_progressFull = false;
        m_pendingEffect = m_pendingSound = nullptr;
        m_stepTimer = 0.0f;
        m_transferSlot = -1;
        // Picks the first point sound so that the earned credits end on the last sound reached by
        // the collected count: 3 collected and 2 earned start at 1 and play 1, then 2. With
        // nothing earned, the last sound is used from the start. m_earnedCredits must be set
        // before the dialog is shown, as OnClose zeroes it.
        m_pointSoundIndex =
            m_earnedCredits == 0 ? 2 : std::max(0, m_collectedCount - m_earnedCredits);
        m_completedUnlocks.clear();
        m_result = 0;
        // ShowPanel below works from these two values: a hidden panel with nothing left to slide
        // gets a full slide of 1.
        m_panelShown = false;
        m_panelRemaining = m_panelDelay = 0.0f;
        SetVisible(m_progressGroup->GetBoundWidget(), false);
        m_chestTimer = 0.0f;
        m_chestSoundPlayed = false;
        // The chest must be closed before UpdateProgressDisplay runs, which would otherwise close
        // it with a poof effect and sound.
        CloseChest();
        IMenuProgress& progress = GetMenuProgress();
        const MenuUnlockable* u = GameUtil::IsStoryHub() ? progress.GetUnlockInProgress() : nullptr;
        // Credits are spent only here, and the win that pays an unlockable off shows it in the
        // chest: one at the cursor paid already (saved with the chest, the game closed before
        // the cursor moved on) was shown then. The count goes on with the next one.
        if (u && u->progress >= u->cost)
        {
            progress.ObtainUnlockable(0);
            u = progress.GetUnlockInProgress();
        }
        // With no unlockable at the cursor the flag stays false, and Finish then goes straight to
        // closing.
        if (u)
            m_unlockActive = progress.GetUnlockCredits() > 0;
        // A bonus hub shows the panel only when there are credits to spend; elsewhere it appears
        // whenever an unlockable is in progress.
        if (m_unlockActive || !m_bonusHub)
        {
            if (u)
            {
                ShowPanel(0.0f);
                UpdateProgressDisplay(*u);
            }
        }
    }
    m_delay = 0.0f;
    m_stage = kStart;
}

void WinDialog::OnClose(int)
{
    if (m_progressGroup)
        SetVisible(m_progressGroup->GetBoundWidget(), false);
    // Credits count for one showing only; the next one needs them set anew.
    m_earnedCredits = 0;
    GetScreenFlow().SetRunSpeed(m_savedGameSpeed);
    // Stops each jingle before dropping its handle. The empty list is also what lets PlayWinJingle
    // play again next time.
    for (SoundHandle& jingle : m_jingles)
        jingle.StopPatch();
    m_jingles.clear();
    m_delay = 0.0f;
    m_stage = kIdle;
    if (SoundInterpreter* sound = m_screen->GetSound())
        sound->ResumeMusic();
}

// ---- Stages ----

void WinDialog::SetStage(int stage)
{
    // Sets the wait that Update counts down before the new stage acts. m_stage must still hold the
    // old stage here, because kProgress needs no pause when it follows kStart directly: nothing
    // was revealed that the player should see first.
    switch (stage)
    {
    case kReveal2:
    case kReveal3:
        m_delay = m_collectibleDelay;
        break;
    case kProgress:
        m_delay = m_stage == kStart ? 0.0f : m_unlockDelay;
        break;
    case kJingle:
        // The pause before the jingle is skipped when nothing was collected or music is off.
        m_delay = m_collectedCount > 0 && IsMusicEnabled() ? m_winMusicDelay : 0.0f;
        break;
    default:
        m_delay = 0.0f;
        break;
    }
    m_stage = stage;
}

// Runs the stages kStart, up to three reveals, kProgress, kJingle and kIdle, one action per call.
// A button moves it to kFastProgress or kClosing instead. The panel keeps sliding and the icons
// keep scaling while m_delay counts down.
void WinDialog::Update(float dt)
{
    if (!IsOpen())
        return;
    if (IsOpening())
    {
        // Once the dialog has slid down to y 0 or beyond, the host is told to hide its
        // collectibles. This repeats each tick until opening ends, so the host must accept
        // repeated calls.
        Widget* dialog = GetProxy().GetBoundWidget();
        if (dialog && dialog->GetPosition().y >= 0.0f && m_host)
            m_host->HideCollectibles();
        return;
    }
    // While the item or bonus dialog lies on top, everything here stands still, and it resumes
    // where it was when that dialog closes.
    if (m_screen->GetTopModal() != GetProxy().GetBoundWidget())
        return;
    UpdatePanel(dt);
    if (m_delay > 0.0f)
    {
        m_delay -= dt;
        UpdateCollectibleScales(dt);
        return;
    }
    switch (m_stage)
    {
    case kStart:
        // Waits for the panel to arrive before the first reveal.
        if (!IsPanelMoving())
            SetStage(m_collectedCount > 0 ? kReveal1 : NextAfterReveal());
        break;
    case kReveal1:
        RevealCollectible(0);
        SetStage(m_collectedCount > 1 ? kReveal2 : NextAfterReveal());
        break;
    case kReveal2:
        RevealCollectible(1);
        SetStage(m_collectedCount > 2 ? kReveal3 : NextAfterReveal());
        break;
    case kReveal3:
        RevealCollectible(2);
        SetStage(NextAfterReveal());
        break;
    case kProgress:
        // The order of the tests matters: no credit is spent while the panel slides, and a full
        // chest plays out before the next step. Only when StepProgress has nothing left does the
        // jingle follow.
        if (!IsPanelMoving() && !UpdateChest(dt) && !StepProgress(dt))
            SetStage(kJingle);
        break;
    case kFastProgress:
        // Spends the remaining credits within one tick by zeroing the step timer before each step.
        // An unlockable completed on the way makes UpdateChest return true, which leaves the loop
        // so that the chest plays over the next ticks; the loop then picks up again.
        for (;;)
        {
            if (UpdateChest(dt))
            {
                m_panelRemaining = 0.0f;
                return;
            }
            m_stepTimer = 0.0f;
            if (!StepProgress(0.0f))
                break;
        }
        HidePanel(0.5f);
        m_delay = 0.0f;
        m_stage = kClosing;
        break;
    case kJingle:
        PlayWinJingle();
        m_delay = 0.0f;
        m_stage = kIdle;
        break;
    case kClosing:
        if (!IsPanelMoving())
        {
            // The bonus dialog is shown at most once per count: the stage stays kClosing, and
            // after that dialog closes the count is zero, so the next pass closes this one with
            // the chosen result.
            if (ShowPendingBonusUnlock())
                PlayWinJingle();
            else
                Close(m_result);
        }
        break;
    default:
        break;
    }
    UpdateCollectibleScales(dt);
}

// Fills slot i and starts its scaling; UpdateCollectibleScales ends it with the effects. Slots
// beyond the collected count are left empty.
void WinDialog::RevealCollectible(int i)
{
    if (i >= m_collectedCount || i >= kSlots)
        return;
    Slot& slot = m_slots[i];
    if (AnimExt* icon = slot.icon.FindBoundExt<AnimExt>())
        icon->SetAnimation(SlotAnimation(i, "_win_filled.anim").c_str());
    if (AnimExt* outline = slot.outline.FindBoundExt<AnimExt>())
        outline->SetAnimation(SlotAnimation(i, "_win_white.anim").c_str());
    SetVisible(slot.outline.GetBoundWidget(), true);
    slot.scaleTimer = m_collectibleScaleTime;
    slot.revealed = true;
    PlaySound(kStarSounds[m_bonusHub ? 2 : i]);
}

// Scales each revealed icon from the start to the end size, slowly at first since progress is
// squared. From 3 to 1, halfway through the time the weight is 0.25 and the scale 2.5. The timer
// starts at m_collectibleScaleTime, so a time of zero never reaches the division.
void WinDialog::UpdateCollectibleScales(float dt)
{
    for (Slot& slot : m_slots)
    {
        if (slot.scaleTimer <= 0.0f)
            continue;
        slot.scaleTimer -= dt;
        float scale;
        if (slot.scaleTimer <= 0.0f)
        {
            // Exactly zero marks the slot as finished, so the landing effects are spawned once.
            slot.scaleTimer = 0.0f;
            scale = m_collectibleScaleEnd;
            SpawnEffect("world/screen_shake", Vector2(0.0f, 0.0f));
            if (Widget* icon = slot.icon.GetBoundWidget())
                SpawnEffect("world/hint", icon->GetScreenPosition());
        }
        else
        {
            const float t = 1.0f - slot.scaleTimer / m_collectibleScaleTime;
            const float b = t * t;
            scale = (1.0f - b) * m_collectibleScaleStart + b * m_collectibleScaleEnd;
        }
        if (AnimExt* icon = slot.icon.FindBoundExt<AnimExt>())
            icon->SetScale(Vector2(scale, scale));
    }
}

// ---- Panel ----

void WinDialog::ShowPanel(float delay)
{
    // m_panelRemaining is the part of the slide still to go. Turning round in mid-slide takes the
    // complement, so the panel does not jump: hiding with 0.3 left gives showing 0.7 to go, the
    // same place on the path.
    if (!m_progressGroup || m_panelShown)
        return;
    m_panelShown = true;
    m_panelRemaining = std::clamp(1.0f - m_panelRemaining, 0.0f, 1.0f);
    m_panelDelay = delay;
}

void WinDialog::HidePanel(float delay)
{
    if (!m_progressGroup || !m_panelShown)
        return;
    m_panelShown = false;
    Widget* group = m_progressGroup->GetBoundWidget();
    // A panel not yet made visible has nothing to slide out, so the pending slide is dropped at
    // once.
    if (!group || group->IsHidden())
    {
        m_panelRemaining = m_panelDelay = 0.0f;
        return;
    }
    m_panelRemaining = std::clamp(1.0f - m_panelRemaining, 0.0f, 1.0f);
    m_panelDelay = delay;
}

// Moves the panel along its slide after the delay has run out. Nothing moves in a tick where the
// delay is still longer than dt.
void WinDialog::UpdatePanel(float dt)
{
    if (!m_progressGroup || m_panelRemaining == 0.0f)
        return;
    float step = 0.0f;
    if (m_panelDelay > dt)
        m_panelDelay -= dt;
    else
    {
        m_panelDelay = 0.0f;
        step = m_unlockPanelSpeed * dt;
    }
    Widget* group = m_progressGroup->GetBoundWidget();
    if (step >= m_panelRemaining)
    {
        // The last step sets the exact end position and an exact zero, which the test at the top
        // relies on, and hides a panel that has left.
        m_panelRemaining = 0.0f;
        if (group)
        {
            group->SetPosition(m_panelShown ? m_panelShownPos : m_panelHiddenPos);
            SetVisible(group, m_panelShown);
        }
        return;
    }
    m_panelRemaining -= step;
    // f is 0 at the shown place and 1 at the hidden one, for both directions. It is squared, so
    // the panel slows as it arrives and gathers speed as it leaves: at 0.5 it is a quarter of the
    // way out.
    const float f = m_panelShown ? m_panelRemaining : 1.0f - m_panelRemaining;
    if (group)
    {
        group->SetPosition(m_panelShownPos * (1.0f - f * f) + m_panelHiddenPos * (f * f));
        SetVisible(group, true);
    }
}

// ---- Progress ----

bool WinDialog::StepProgress(float dt)
{
    // Spends one credit per step and animates it while m_stepTimer runs from 1 to 0; at speed 2 a
    // step takes half a second. Returns false once ObtainUnlockable reports no further progress,
    // and saves the profile then.
    IMenuProgress& progress = GetMenuProgress();
    const MenuUnlockable* u = progress.GetUnlockInProgress();
    bool result = true;
    m_stepTimer -= m_unlockProgressSpeed * dt;
    if (m_stepTimer > 0.0f)
        result = true;
    else if (!m_progressFull && u && u->progress >= u->cost)
    {
        // The counter has just filled up: a copy goes to UpdateChest, which plays from the next
        // call on. UpdateProgressDisplay then sets m_progressFull, so the same unlockable is not
        // queued twice and the next step moves past it.
        m_completedUnlocks.push_back(*u);
        // When skipping, the chest waits half a second before it shakes.
        if (m_stage == kFastProgress && m_delay == 0.0f)
            m_chestTimer = -0.5f;
    }
    else
    {
        // The name is copied before the call so that it can be compared after the cursor may have
        // moved; a changed name means another unlockable is now in progress.
        const std::string before = u ? u->name : std::string();
        result = progress.ObtainUnlockable(1);
        const MenuUnlockable* u2 = progress.GetUnlockInProgress();
        const std::string after = u2 ? u2->name : std::string();
        if (after != before)
        {
            m_stepTimer = 0.0f;
            if (u2)
            {
                m_pendingEffect = "world/hint";
                m_pendingSound = "vrik2/GUI/poof";
                // With credits left, the new item is shown for a moment before counting goes on.
                if (progress.GetUnlockCredits() > 0)
                    m_delay = m_unlockDelay;
            }
            m_transferSlot = -1;
            u = u2;
        }
        else if (!result)
        {
            m_stepTimer = 0.0f;
            m_transferSlot = -1;
        }
        else
        {
            m_stepTimer = 1.0f;
            const int credits = progress.GetUnlockCredits();
            if (m_stage == kFastProgress)
            {
                // In a skip only the step that fills the unlockable or uses the last credit gets
                // the effect, so many steps in one tick do not all fire. The sound is dropped if
                // Finish already played a star sound.
                if (m_delay == 0.0f && !(u && u->progress < u->cost && credits > 0))
                {
                    m_pendingEffect = "new_item/spark_shower";
                    m_pendingSound = m_skipSoundPlayed ? nullptr : kPointSounds[m_pointSoundIndex];
                }
                else
                    m_pendingEffect = m_pendingSound = nullptr;
                m_transferSlot = -1;
            }
            else
            {
                m_pendingEffect = "new_item/spark_shower";
                m_pendingSound = kPointSounds[m_pointSoundIndex];
                // Credits saved from earlier wins are spent first and touch no icon. The earned
                // ones then take the slots from the last one down: with 3 collected and 3 earned,
                // 2 credits left gives slot 2, then 1, then 0.
                m_transferSlot =
                    credits < m_earnedCredits ? credits + m_collectedCount - m_earnedCredits : -1;
            }
            m_pointSoundIndex = std::min(2, m_pointSoundIndex + 1);
        }
    }
    // Cleared here so that only the display of the current state can set it again.
    m_progressFull = false;
    if (u)
        UpdateProgressDisplay(*u);
    else
    {
        // Nothing is left to unlock, so the chest closes with its effect here, as
        // UpdateProgressDisplay is not called, and the panel leaves.
        if (m_chestOpen)
        {
            CloseChest();
            SpawnEffect("world/hint", ChestEffectPoint());
            PlaySound("vrik2/GUI/poof");
        }
        HidePanel(0.5f);
    }
    if (!result)
        (void)progress.SaveProfile(); // a failure is told by the profile guard
    return result;
}

void WinDialog::ShowNextItem(const MenuUnlockable& u)
{
    // The item the treats are counted towards, as the toolbar shows it, in the chest.
    ObjectExt* ext = m_progressItem ? m_progressItem->FindBoundExt<ObjectExt>() : nullptr;
    const std::string item = u.items.empty() ? std::string() : u.items.front();
    if (!ext || item == m_progressItemShown)
        return;
    // Remembered even if the object cannot be made, so that a failing name is not tried again each
    // tick.
    m_progressItemShown = item;
    if (item.empty())
        ext->SetObject(nullptr);
    else if (ext->MakeObject(item.c_str()))
        ext->SetDefaultMotion("toolbar");
}

// Draws one step at progress p: text and icon grow, then shrink, then the new number appears and
// pending effects fire. A step timer of zero or less counts as p 1, which is how the resting state
// is drawn.
void WinDialog::UpdateProgressDisplay(const MenuUnlockable& u)
{
    const float p = m_stepTimer <= 0.0f ? 1.0f : std::clamp(1.0f - m_stepTimer, 0.0f, 1.0f);
    const float g = m_growthPart;
    const float s = m_shrinkPart;
    float textScale = 1.0f;
    float animScale = 1.0f;
    float fade = 0.0f;
    // ObtainUnlockable has already raised the progress, so the old number is shown until the final
    // phase.
    int shown = u.progress - 1;
    bool soundPhase = false;
    m_progressFull = p == 1.0f && u.progress >= u.cost;
    // The two halves of the growth form one smooth curve: e reaches 0.5 at the midpoint from
    // either side, so scale and fade meet there without a jump.
    if (p < g / 2.0f)
    {
        const float v = 2.0f * p / g;
        const float e = v * v / 2.0f;
        textScale = 1.0f + (m_textGrowth - 1.0f) * e;
        animScale = 1.0f + (m_animGrowth - 1.0f) * e;
        fade = e;
    }
    else if (p < g)
    {
        const float v = 2.0f - 2.0f * p / g;
        const float e = v * v / 2.0f;
        textScale = m_textGrowth - (m_textGrowth - 1.0f) * e;
        animScale = m_animGrowth - (m_animGrowth - 1.0f) * e;
        fade = 1.0f - e;
    }
    else if (p < g + s)
    {
        const float v = (p - g) / s;
        const float e = v * v;
        textScale = m_textGrowth + (m_textShrink - m_textGrowth) * e;
        animScale = m_animGrowth + (m_animShrink - m_animGrowth) * e;
        fade = 1.0f;
    }
    else
    {
        shown = u.progress;
        soundPhase = true;
        if (p < 1.0f)
        {
            // Reaching this line needs g + s at or below p and p below 1, so the divisor is above
            // zero.
            const float v = (1.0f - p) / (1.0f - g - s);
            animScale = 1.0f - m_animShrink * v * v;
            fade = v * v;
        }
    }
    // The point sound starts once p passes 65% of the growth part, ahead of its effect.
    // m_pendingSound is cleared when played, so the final phase does not repeat it.
    const bool earlySound = !soundPhase && m_pendingEffect &&
                            std::string(m_pendingEffect) == "new_item/spark_shower" &&
                            p > 0.65f * g;

    ShowNextItem(u);
    if (m_progressText)
        if (TextExt* text = m_progressText->FindBoundExt<TextExt>())
        {
            char digits[8];
            // The size of 4 leaves room for three characters and the terminator.
            std::snprintf(digits, 4, "%d", shown);
            text->SetText(digits);
            text->SetScale(Vector2(textScale, textScale));
            const float w = text->GetTextWidth();
            // Keeps the number centred on the same spot while it scales, taking w as the scaled
            // width. With the stored x at 100, a width of 20 puts it at 80; at scale 2 the width
            // is 40 and it moves to 70, so the centre stays at 90.
            m_progressText->GetWidget()->SetPosition(
                Vector2(m_textPos.x - w + (w - w / textScale) / 2.0f, m_textPos.y));
        }
    if (m_progressCostText)
        if (TextExt* cost = m_progressCostText->FindBoundExt<TextExt>())
        {
            // "/ 10" after the credits shown: the meter reads "3 / 10".
            char digits[16];
            std::snprintf(digits, sizeof digits, "/ %d", std::min(u.cost, 999));
            cost->SetText(digits);
        }
    // Only a slot that exists takes part in the transfer.
    if (m_transferSlot >= 0 && m_transferSlot < kSlots)
    {
        Slot& slot = m_slots[m_transferSlot];
        if (AnimExt* icon = slot.icon.FindBoundExt<AnimExt>())
        {
            icon->SetScale(Vector2(animScale, animScale));
            // The icon fades out as its outline turns white; in the final phase both return to
            // normal.
            icon->SetAlpha(1.0f - fade);
        }
        if (AnimExt* outline = slot.outline.FindBoundExt<AnimExt>())
        {
            outline->SetScale(Vector2(animScale, animScale));
            outline->SetColour(Lerp(kOutlineColour, Colour(255, 255, 255, 255), fade));
        }
    }
    bool poofPlayed = false;
    if (soundPhase && m_pendingEffect)
    {
        Vector2 at(0.0f, 0.0f);
        if (m_progressText)
            if (Widget* text = m_progressText->GetBoundWidget())
            {
                const TextExt* ext = text->GetExt<TextExt>();
                at = text->GetScreenPosition() +
                     Vector2(ext ? ext->GetTextWidth() / 2.0f : 0.0f, 0.0f);
            }
        // Spawned once per step at the middle of the number; clearing the pointer keeps later
        // ticks from repeating it.
        SpawnEffect(m_pendingEffect, at);
        m_pendingEffect = nullptr;
    }
    // The chest stays open from UpdateChest until the next state is drawn at rest, then closes.
    if (soundPhase && m_chestOpen)
    {
        CloseChest();
        SpawnEffect("world/hint", ChestEffectPoint());
        PlaySound("vrik2/GUI/poof");
        poofPlayed = true;
    }
    if ((soundPhase || earlySound) && m_pendingSound)
    {
        // A newly shown unlockable asks for the same poof as the closing chest, so it is played
        // only once.
        if (!(poofPlayed && std::string(m_pendingSound) == "vrik2/GUI/poof"))
            PlaySound(m_pendingSound);
        m_pendingSound = nullptr;
    }
}

// ---- Chest ----

Vector2 WinDialog::ChestEffectPoint()
{
    Widget* chest = m_progressChest ? m_progressChest->GetBoundWidget() : nullptr;
    return (chest ? chest->GetScreenPosition() : Vector2(0.0f, 0.0f)) + Vector2(11.0f, -12.0f);
}

// Frame 1 is the open chest and frame 0 the closed one. m_chestOpen must change with the frame, as
// UpdateChest and the display decide by it.
void WinDialog::OpenChest()
{
    m_chestOpen = true;
    if (AnimExt* chest = m_progressChest ? m_progressChest->FindBoundExt<AnimExt>() : nullptr)
        chest->SetCurrentFrame(1);
    const Vector2 at = ChestEffectPoint();
    SpawnEffect("world/hint", at);
    SpawnEffect("new_item/spark_shower", at);
    SpawnEffect("world/screen_shake", Vector2(0.0f, 0.0f));
}

void WinDialog::CloseChest()
{
    m_chestOpen = false;
    if (AnimExt* chest = m_progressChest ? m_progressChest->FindBoundExt<AnimExt>() : nullptr)
        chest->SetCurrentFrame(0);
}

// Plays the chest for a completed unlockable and returns true as long as it is busy, including the
// tick that opens the item dialog. With nothing completed it returns false and the caller may go
// on.
bool WinDialog::UpdateChest(float dt)
{
    if (m_completedUnlocks.empty())
        return false;
    // The time before adding dt is used, so the first tick starts at frame 0. Negative time is the
    // wait set when skipping.
    const float t = m_chestTimer;
    m_chestTimer += dt;
    if (t < 0.0f)
        return true;
    Widget* chest = m_progressChest ? m_progressChest->GetBoundWidget() : nullptr;
    AnimExt* chestAnim = m_progressChest ? m_progressChest->FindBoundExt<AnimExt>() : nullptr;
    if (t < kChestSeconds)
    {
        // Frame number at 60 per second: 0.25 s is frame 15. The lid opens at frame 33, about 0.55
        // s in, while the last shake row is still applied.
        const int c = int(t * 60.0f);
        Vector2 position = m_chestPos;
        Vector2 direction(1.0f, 0.0f);
        if (c <= 33)
        {
            float x, y, degrees;
            GetShakeRow(c, &x, &y, &degrees);
            position = position + Vector2(x, y);
            direction = Direction(degrees);
        }
        if (chest)
            chest->SetPosition(position);
        if (chestAnim)
            chestAnim->SetFacing(direction);
        if (c > 32 && !m_chestOpen)
            OpenChest();
        if (!m_chestSoundPlayed)
        {
            m_chestSoundPlayed = true;
            PlaySound("vrik2/GUI/chest_open");
        }
        return true;
    }
    // Puts the chest back at rest. A long tick may have jumped over the opening frame, so the lid
    // and the sound are caught up on below.
    if (chest)
        chest->SetPosition(m_chestPos);
    if (chestAnim)
        chestAnim->SetFacing(Vector2(1.0f, 0.0f));
    if (!m_chestOpen)
        OpenChest();
    if (!m_chestSoundPlayed)
        PlaySound("vrik2/GUI/chest_open");
    // Reset before the item dialog shows, so the next completed unlockable starts its chest from
    // the beginning.
    m_chestTimer = 0.0f;
    m_chestSoundPlayed = false;
    (void)GetMenuProgress().SaveProfile(); // a failure is told by the profile guard
    // A copy is needed, since clearing the list on the next line destroys the element these items
    // belong to.
    const std::vector<std::string> items = m_completedUnlocks.front().items;
    m_completedUnlocks.clear();
    if (m_unlockItemDialog)
    {
        m_unlockItemDialog->SetItems(items);
        m_unlockItemDialog->Show();
    }
    return true;
}

// ---- Buttons ----

void WinDialog::Finish(int result)
{
    // Handles a press on any button. Once closing has begun, further presses are ignored and the
    // first result stands. Otherwise it completes the reveals at once, then leaves the closing to
    // Update.
    if (m_stage == kFastProgress || m_stage == kClosing)
        return;
    bool starPlayed = false;
    for (int i = 0; i < std::min(m_collectedCount, int(kSlots)); ++i)
    {
        Slot& slot = m_slots[i];
        if (AnimExt* icon = slot.icon.FindBoundExt<AnimExt>())
        {
            icon->SetScale(Vector2(m_collectibleScaleEnd, m_collectibleScaleEnd));
            icon->SetAlpha(1.0f);
            if (!slot.revealed)
                icon->SetAnimation(SlotAnimation(i, "_win_filled.anim").c_str());
        }
        if (AnimExt* outline = slot.outline.FindBoundExt<AnimExt>())
        {
            outline->SetScale(Vector2(m_collectibleScaleEnd, m_collectibleScaleEnd));
            outline->SetColour(kOutlineColour);
            if (!slot.revealed)
                outline->SetAnimation(SlotAnimation(i, "_win_white.anim").c_str());
        }
        if (!slot.revealed)
            SetVisible(slot.outline.GetBoundWidget(), true);
        // Also covers a slot whose icon is still scaling. Zeroing the timer keeps
        // UpdateCollectibleScales from spawning the landing effect a second time.
        if (!slot.revealed || slot.scaleTimer > 0.0f)
        {
            slot.scaleTimer = 0.0f;
            slot.revealed = true;
            if (Widget* icon = slot.icon.GetBoundWidget())
                SpawnEffect("world/hint", icon->GetScreenPosition());
            // One star sound stands for all skipped slots, chosen by the count: three collected
            // play the third.
            if (!starPlayed)
            {
                starPlayed = true;
                PlaySound(kStarSounds[m_bonusHub ? 2 : std::clamp(m_collectedCount - 1, 0, 2)]);
                m_skipSoundPlayed = true;
            }
        }
    }
    // Disabled but left visible; the next OnShow enables the ones it offers.
    for (ProxyWidget* button : {&m_nextButton, &m_restartButton, &m_menuButton})
        if (Widget* widget = button->GetBoundWidget())
            widget->AddFlags(WF_Disabled);
    m_result = result;
    // Credits are still to be spent, so they are run through quickly before closing. In kJingle or
    // kIdle the spending is over, although m_unlockActive is still set.
    if (m_unlockActive && m_stage != kJingle && m_stage != kIdle)
    {
        m_panelRemaining = 0.0f;
        m_stage = kFastProgress;
    }
    else
    {
        // The panel lingers half a second if something was just revealed.
        HidePanel(m_skipSoundPlayed ? 0.5f : 0.0f);
        m_stage = kClosing;
    }
    // Drops any wait of the interrupted stage. StepProgress also tests for a delay of zero to
    // choose effects while skipping.
    m_delay = 0.0f;
}

void WinDialog::OnNext()
{
    if (!m_restartOnly)
        Finish(kNext);
}

// Going back counts as a restart, whichever buttons are shown.
void WinDialog::OnBack()
{
    Finish(kRestart);
}

// Clearing the count is what makes the next call return false and lets kClosing finish. A dialog
// without a progress panel has no bonus dialog and returns false at once.
bool WinDialog::ShowPendingBonusUnlock()
{
    IMenuProgress& progress = GetMenuProgress();
    if (!m_bonusDialog || progress.GetNewBonusLevelCount() == 0)
        return false;
    m_bonusDialog->Show();
    progress.ClearNewBonusLevelCount();
    return true;
}

// Plays at most once per showing: a handle in m_jingles blocks a second jingle, for instance when
// the bonus dialog follows after kJingle.
void WinDialog::PlayWinJingle()
{
    SoundInterpreter* sound = m_screen->GetSound();
    if (!m_jingles.empty() || !sound || !sound->IsMusicEnabled())
        return;
    const Vector2 origin(0.0f, 0.0f);
    m_jingles.push_back(sound->CreateSound("vrik2/Items/Goal/Level Complete", 0, 0.0f, &origin));
}
