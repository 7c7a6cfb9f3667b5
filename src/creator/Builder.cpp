// The Builder: puzzle set-up, hints, the win and what follows it.
#include "creator/Builder.h"

#include "creator/CreatorProgress.h"
#include "creator/EditControl.h"
#include "creator/LevelFiles.h"
#include "creator/LevelScriptHost.h"
#include "creator/PlayControl.h"
#include "creator/edit/CreatorActions.h"
#include "creator/edit/CreatorLinks.h"
#include "creator/ui/CollectiblesGroup.h"
#include "creator/ui/CreatorScreen.h"
#include "creator/ui/Toolbar.h"
#include "extensions/LevelEditorExtension.h"
#include "fxengine/FXManager.h"
#include "graphicsengine/ResourceAccess.h"
#include "gui/ModalDialog.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "platform/InputKeys.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "screens/NewItemDialog.h"
#include "screens/ScreenFlow.h"
#include "script/LuaTable.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"
#include "util/FileSystem.h"
#include "util/Log.h"
#include "web/Metrics.h"

#include <ctime>

namespace
{
int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Folds "no metrics object" and "metrics switched off" into one null, so callers need a single
// test before they send.
Metrics* EnabledMetrics()
{
    Metrics* metrics = Metrics::GetInstance();
    return metrics && metrics->IsEnabled() ? metrics : nullptr;
}
} // namespace

// A custom level names one screen file; a story level names its own and gives the common one as
// the second. The factory captures `custom` by value because it may be called after this function
// has returned.
ModeMaker Builder::Maker(bool custom)
{
    return {CreatorKind::kBuilder, custom ? kScreenFile : kStoryScreenFile,
            custom ? nullptr : kScreenFile,
            [custom](Host& host) { return std::make_unique<Builder>(host, custom); }};
}

Builder::Builder(Host& host, bool custom) : m_host(host), m_freeLevel(custom)
{
    gfx::TickLoadingScreen();
    m_host.Stock().SetEditorMode(false);
    BindDialogs();
    // The buttons' place when the level has hints may differ ("CreatorButtonsAltPos" of the
    // screen file, both coordinates given), to make room for the hint button.
    GUIScreen& gui = m_host.Screen().GetGUI();
    // Both places start as the group's own, so a screen file without an alternative leaves the
    // buttons where they are, with or without hints.
    if (const Widget* group = gui.FindWidget("CreatorButtonsGroup"))
        m_buttonsDefaultPos = m_buttonsAltPos = group->GetPosition();
    LuaTable& table = gui.GetLuaTable();
    if (table.PushTable("CreatorButtonsAltPos"))
    {
        Vector2 alt;
        // Read into a local first, so a table with only one of the coordinates leaves the
        // alternative place untouched.
        if (table.GetFloat("1", &alt.x) && table.GetFloat("2", &alt.y))
            m_buttonsAltPos = alt;
        table.PopTable();
    }
}

Builder::~Builder()
{
    // A Builder left while its new-item dialog was open leaves the level drawn for the next.
    m_host.Level().SetDrawLevel(true);
    // The screen was given raw pointers to dialogs this object owns. They are withdrawn here
    // because the members are destroyed right after this body.
    m_host.Screen().RegisterDialog("WinDialog", nullptr);
    m_host.Screen().RegisterDialog("NewItemDialog", nullptr);
}

void Builder::BindDialogs()
{
    GUIScreen* gui = &m_host.Screen().GetGUI();
    BindButtonCallback(gui, "ShowHintablesButton", [this](Widget*) { ShowHints(); });
    if (gui->FindWidget("WinDialog"))
    {
        IWinDialogHost* host = this;
        m_winDialog = std::make_unique<WinDialog>(gui, "WinDialog", !m_freeLevel, host);
        m_winDialog->AddCloseHandler([this](int result) { OnWinDialogClosed(result); }, 0, false);
        m_host.Screen().RegisterDialog("WinDialog", m_winDialog.get());
    }
    // Custom levels get no such dialog, in line with ShowNewItem, which returns at once for them.
    if (!m_freeLevel && gui->FindWidget("NewItemDialog"))
    {
        m_newItemDialog = std::make_unique<NewItemDialog>(gui);
        m_newItemDialog->AddCloseHandler([this](int) { OnNewItemDialogClosed(); }, 0, false);
        m_host.Screen().RegisterDialog("NewItemDialog", m_newItemDialog.get());
    }
}

std::vector<IWinDialogHost::Collectible> Builder::GetCollectibles() const
{
    std::vector<Collectible> out;
    for (const auto& item : m_host.Tray().GetItems())
        out.push_back({item.name, item.collected});
    return out;
}

void Builder::HideCollectibles()
{
    m_host.Tray().SetVisible(false);
}

void Builder::ShowNewItem(const char* item, const char* title, const char* text)
{
    // Refused while a dialog is open. A second call during the first would save the paused,
    // unplayable state set below as the one to return to, and closing the dialog would then leave
    // the level stuck in it.
    if (m_freeLevel || m_host.Screen().HasOpenModal())
        return;
    Simulator& simulator = m_host.Level();
    // Both states are read before they are changed below; OnNewItemDialogClosed puts them back, so
    // a level that was already paused stays paused.
    m_pausedBeforeNewItem = simulator.IsPaused();
    m_playableBeforeNewItem = m_host.Play().IsPlayable();
    // The dialog stands for the level: only the background is drawn behind it, and of the
    // screen only the dialogs.
    simulator.SetDrawLevel(false);
    simulator.SetPaused(true);
    m_host.Play().SetPlayable(false);
    if (m_newItemDialog)
        m_newItemDialog->SetContent(item ? item : "", title ? title : "", text ? text : "");
    Printf("New item: %s\n", item ? item : "");
    m_host.Screen().OpenModal("NewItemDialog");
}

void Builder::OnNewItemDialogClosed()
{
    Printf("New item dialog closed\n");
    // Closes the modal only if it is still this one, so a different dialog opened in the meantime
    // is left alone.
    if (m_host.Screen().openModal == "NewItemDialog")
        m_host.Screen().CloseModal();
    m_host.Level().SetDrawLevel(true);
    m_host.Level().SetPaused(m_pausedBeforeNewItem);
    m_host.Play().SetPlayable(m_playableBeforeNewItem);
}

bool Builder::OnDialogKey(int key)
{
    // Space closes the new item's box as a click on it does.
    if (key != KEY_Space || m_host.Screen().openModal != "NewItemDialog" || !m_newItemDialog)
        return false;
    m_newItemDialog->OnClick();
    return true;
}

// Fills `ret` with an action that returns the objects to the toolbar when a move or an add has
// left one of them over it; otherwise `ret` is untouched. The result is a separate answer: whether
// the action itself has any effect.
bool Builder::CheckReturnToToolbar(CreatorAction& action, std::unique_ptr<CreatorAction>* ret)
{
    const bool move =
        action.GetKind() == CreatorAction::kMove || action.GetKind() == CreatorAction::kAddObject;
    if (move && m_host.Edits().IsAnyObjectOverToolbar(action.GetObjects()))
    {
        // Only an object dragged out of the toolbar has a return position to pass on; for a move,
        // or an add of another kind, it is null.
        const Vector2F* from = action.GetKind() == CreatorAction::kAddObject &&
                                       action.GetAddKind() == CreatorAction::AddKind::kFromToolbar
                                   ? action.GetReturnPosition()
                                   : nullptr;
        *ret = MakeReturnAction(&m_host.Edits(), action.GetObjects(), &m_host.Stock(), from);
    }
    return action.HasEffect();
}

// Turns the level as designed into a puzzle: every object that may be placed by the player is
// counted into the toolbar and taken out of the level, and the hintable ones leave a ghost at
// their place. The work goes in stages: collect, undo links, flush the simulator, remove the
// objects, then set up the screen.
bool Builder::RefreshToolbarItems(LuaTable&)
{
    Simulator& simulator = m_host.Level();
    ObjectManager* manager = ObjectManager::GetInstance();
    std::vector<Object*> doomed;
    std::vector<Object*> attached;
    CreatorLinks& links = m_host.Edits().GetLinks();
    Object* hero = m_host.Hero();
    // Walks a copy of the list, so changes made to the level's own list during the loop cannot
    // invalidate the iteration.
    for (Object* object : std::vector<Object*>(m_host.Level().GetCurrentObjects()))
    {
        auto* editor = object->GetExtension<LevelEditorExtension>();
        // Locked objects stay, and so does the hero: the game's level files carry no lock for
        // their heroes, and a hero handed out as a toolbar item would leave a level no run can
        // win. Every other object, one without the level-editor extension too, is an item.
        if ((editor && (editor->IsLocked() || editor->IsMainCharacter())) || object == hero)
            continue;
        // The ghost is cloned while the original still exists. It is kept in m_hints, and is what
        // RenderPass draws and ShowHints animates.
        if (editor && editor->IsHintable() && manager)
            if (Object* ghost = manager->CloneObject(*object, simulator.GetObjectStore()))
            {
                // A ghost only shows a place, so its body must not take part in the physics.
                if (Model* body = ghost->GetModel())
                    body->DisablePhysics();
                HintRecord hint;
                hint.ghost = ghost;
                m_hints.push_back(std::move(hint));
            }
        simulator.QueueRemoveObject(object);
        m_host.Stock().AddItem(object->GetName().c_str(), -1);
        doomed.push_back(object);
        // Remembers objects linked in either direction, those held by another and those holding
        // others. The links are undone in a second loop, when the whole set is known.
        if (links.AttachedTo(*object) != 0 || !links.AttachedIds(*object).empty())
            attached.push_back(object);
    }
    // Objects that go into the toolbar leave their holders, and what they held is let go, so
    // nothing in the level names an object that no longer exists.
    for (Object* object : attached)
    {
        links.AttachTo(*object, nullptr);
        for (int id : links.AttachedIds(*object))
        {
            // An id may no longer resolve to an object; its entry is dropped from the holder
            // either way. This lookup has to come before the removals are flushed.
            if (Object* held = simulator.GetObjectByID(id))
                links.AttachTo(*held, nullptr);
            links.RemoveAttached(*object, id);
        }
    }
    // The simulator lets go of the queued objects before the manager removes them. In the other
    // order it would still list objects that are gone.
    simulator.FlushPendingRemovals();
    if (manager)
        for (Object* object : doomed)
            manager->RemoveObject(object);
    // Called last because it decides the hint button and the buttons' place by whether m_hints is
    // empty.
    OnLevelStarted();
    return true;
}

void Builder::OnLevelStarted()
{
    m_startTime = Now();
    CreatorScreen& screen = m_host.Screen();
    // The test button is shown only for a custom level outside the workshop hub. The profile is
    // saved only in the last case, a level that is neither custom nor in that hub.
    if (GameUtil::IsWorkshopHub())
        screen.SetVisible("TestButton", false);
    else if (m_freeLevel)
        screen.SetVisible("TestButton", true);
    else
    {
        m_host.Progress().SaveProfile();
        screen.SetVisible("TestButton", false);
    }
    screen.SetVisible("ShowHintablesButton", !m_hints.empty());
    if (Widget* group = screen.GetGUI().FindWidget("CreatorButtonsGroup"))
        group->SetPosition(m_hints.empty() ? m_buttonsDefaultPos : m_buttonsAltPos);
}

// Refuses only what the extension marks as locked or immobile. A null object, or one without the
// extension, gets true, so callers must not take true as proof of an object.
bool Builder::CanSelectObject(Object* object)
{
    const auto* editor = object ? object->GetExtension<LevelEditorExtension>() : nullptr;
    return !editor || (!editor->IsLocked() && !editor->IsImmobile());
}

void Builder::ShowHints()
{
    for (HintRecord& hint : m_hints)
    {
        // Sets both phases back to their start, so pressing the button again replays the hint from
        // the beginning. The wiggle runs first: UpdateButtons takes 2/3 off 30 per call, about 45
        // calls. Then RenderPass fades the glow from 1 by 1/30 per draw, about 30 draws.
        hint.glow = 1.0f;
        hint.wiggle = 30.0f;
        // The earlier effect is stopped before its handle is overwritten, so repeated presses do
        // not pile up effects on one ghost.
        hint.effect.Stop(false);
        if (FXManager* effects = FXManager::GetInstance())
            hint.effect = effects->TrySpawnEffect("World/hint", hint.ghost);
    }
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
    {
        const Vector2 origin;
        sound->PlayPatch("vrik2/GUI/hint", 0, 0.0f, &origin);
    }
    if (!m_freeLevel)
        if (Metrics* metrics = EnabledMetrics())
            metrics->SendEvent("Level", "ShowHint", m_host.Files().GetLevelName(), 0);
    m_host.Script().SendEvent("OnGiveHelpButton");
}

void Builder::RenderPass(int pass)
{
    // The hints belong to one pass. Without this test a frame with several passes would draw each
    // ghost, and take a step off its glow, more than once.
    if (pass != 1)
        return;
    for (HintRecord& hint : m_hints)
    {
        if (!hint.ghost)
            continue;
        if (hint.wiggle > 0.0f)
            hint.ghost->Render(1.0f, 1.0f, 1.0f);
        else if (hint.glow > 0.0f)
        {
            // The fade advances with drawing, not with UpdateButtons, and starts only when the
            // wiggle has reached 0. Only the first value passed to Render falls; the other two
            // stay at 1.
            hint.glow -= 1.0f / 30.0f;
            hint.ghost->Render(hint.glow, 1.0f, 1.0f);
        }
    }
}

void Builder::UpdateButtons()
{
    // A choice made in the win dialog waits here until the fade-out begun by BeginWinChoice has
    // brought the fade value to 0, so the switch happens out of sight.
    if (m_pendingWinChoice != kChoiceNone && m_host.Screen().GetFadeValue() == 0.0f)
    {
        const int choice = m_pendingWinChoice;
        // Cleared before the choice is run, so that it runs once and a later choice set during the
        // run is not wiped out.
        m_pendingWinChoice = kChoiceNone;
        RunWinChoice(choice);
    }
    for (HintRecord& hint : m_hints)
    {
        if (hint.wiggle <= 0.0f || !hint.ghost)
            continue;
        if (auto* editor = hint.ghost->GetExtension<LevelEditorExtension>())
        {
            // The swing is as wide as the wiggle that is left, so it dies down instead of stopping
            // short.
            editor->SetHoverRotateExtent(hint.wiggle);
            editor->SetHoverRotateSpeed(15.0f);
            editor->UpdateInactive(Fixed(1) / Fixed(30));
        }
        // Held at 0 from below; reaching 0 is what lets RenderPass go on to the fading phase.
        hint.wiggle = std::max(0.0f, hint.wiggle - 2.0f / 3.0f);
    }
    if (m_winDelayActive)
    {
        // Each call counts as a thirtieth of a second, so a delay of 1 would take about 30 calls.
        // The flag is dropped before the dialog opens, which keeps it from opening again on the
        // next call.
        m_winDelay -= 1.0f / 30.0f;
        if (m_winDelay <= 0.0f)
        {
            m_winDelayActive = false;
            OpenWinDialog();
        }
    }
}

void Builder::OpenWinDialog()
{
    m_host.Play().OnWinDialogOpened();
    m_winDialogOpen = true;
    // The credits are handed over before the dialog opens. The dialog object is null when the
    // screen has no "WinDialog" widget.
    if (m_winDialog)
        m_winDialog->SetEarnedCredits(m_earnedCredits);
    m_host.Screen().OpenModal("WinDialog");
}

void Builder::ClearPlacedItems()
{
    ObjectManager* manager = ObjectManager::GetInstance();
    for (HintRecord& hint : m_hints)
    {
        // The effect was spawned on the ghost, so it is stopped before the ghost is removed. The
        // records go last, which leaves RenderPass and UpdateButtons no pointer to a removed
        // ghost.
        hint.effect.Stop(false);
        if (manager && hint.ghost)
            manager->RemoveObject(hint.ghost);
    }
    m_hints.clear();
}

void Builder::OnStartSimulation()
{
    m_host.Screen().SetVisible("CreatorButtonsGroup", false);
}

void Builder::OnStopSimulation()
{
    m_host.Screen().SetVisible("CreatorButtonsGroup", true);
}

void Builder::OnLevelFailed()
{
    SendFailedMetrics();
}

void Builder::SendCompletedMetrics()
{
    if (Metrics* metrics = EnabledMetrics())
    {
        metrics->SetField("action", "completed");
        metrics->SetIntField("stars", m_host.Tray().CountCollected());
        metrics->SetField("level", m_host.Files().GetLevelName());
        metrics->Flush();
    }
}

void Builder::SendFailedMetrics()
{
    if (Metrics* metrics = EnabledMetrics())
    {
        metrics->SetField("action", "failed");
        metrics->SetField("level", m_host.Files().GetLevelName());
        metrics->Flush();
    }
}

void Builder::UnlockWinAchievements()
{
    std::vector<std::string> achievements;
    if (GameUtil::IsStoryHub())
    {
        // The achievements add up: two items left unlock both, one unlocks only "OneUnusedItem",
        // and none unlocks nothing, in which case the progress is not called at all.
        const unsigned left = m_host.Stock().CountAvailable();
        if (left >= 2)
            achievements.push_back("TwoUnusedItems");
        if (left >= 1)
            achievements.push_back("OneUnusedItem");
    }
    else if (GameUtil::IsWorkshopHub())
        achievements.push_back("CompleteSharedLevel");
    if (!achievements.empty())
        m_host.Progress().UnlockAchievements(achievements);
}

// Runs when a level is won or skipped. A custom level stores its collectibles in the level library
// and opens the win dialog at once; any other level goes through the progress and opens it after a
// delay counted down in UpdateButtons. A skipped story level shows no dialog.
void Builder::OnSimulationEnded(bool skip)
{
    SendCompletedMetrics();
    IScreenFlow* game = m_host.GetGame();
    const std::string hub = game ? game->GetSelectedHub() : std::string();
    if (m_freeLevel)
    {
        // Only hub types 1 and 2 have a library here. For others the pointer stays null, nothing
        // is recorded, and the win dialog still opens.
        const int hubType = GameUtil::GetHubType(hub);
        CustomLevelLibrary* library = nullptr;
        if (hubType == 1)
            library = GameUtil::GetLevelLibrary(0);
        else if (hubType == 2)
            library = GameUtil::GetLevelLibrary(4);
        else
            Warning("Unsupported hub type");
        CustomLevelEntry* entry =
            library ? library->FindEntry(m_host.Files().GetLevelFile().GetBaseName()) : nullptr;
        if (entry)
        {
            const auto& items = m_host.Tray().GetItems();
            int entryCollected = 0;
            for (const CustomLevelCollectible& c : entry->collectibles)
                entryCollected += c.collected ? 1 : 0;
            bool differs = entry->collectibles.size() != items.size();
            // Stops at the first difference. Lists of unequal size never enter the loop, so `i` is
            // valid in both.
            for (size_t i = 0; !differs && i < items.size(); ++i)
                differs = entry->collectibles[i].blueprint != items[i].name;
            // A run replaces the stored result when it is at least as good: with 2 stored as
            // collected, a run with 1 changes nothing and one with 2 or 3 is written. When the
            // level's collectibles have changed, the old result no longer describes them and is
            // replaced whatever the count.
            if (differs || m_host.Tray().CountCollected() >= entryCollected)
            {
                entry->collectibles.clear();
                for (const auto& item : items)
                    entry->collectibles.push_back({item.collected, item.name});
                // An index that cannot be written keeps the treats in the library; the level
                // map's next listing writes them and tells the player when it still cannot.
                (void)library->Save();
            }
        }
        UnlockWinAchievements();
        m_host.Play().SetPlayable(false);
        OpenWinDialog();
        return;
    }
    if (GameUtil::IsStoryHub())
    {
        CreatorProgress& progress = m_host.Progress();
        if (skip)
        {
            // A skipped level is only marked complete: it gets no credits or achievements, and the
            // player goes straight back to the map.
            progress.MarkComplete(m_host.Files().GetLevelName());
            if (game)
                game->ShowPuzzleMap(hub.c_str());
            return;
        }
        // A wall clock that moved back counts as no time played.
        m_startTime = std::max<int64_t>(0, Now() - m_startTime);
        // Kept in a member because the win dialog that shows the credits opens only once the delay
        // has run out.
        m_earnedCredits = progress.CompleteLevel(m_host.Files().GetLevelName(),
                                                 m_host.Tray().CountCollected(), m_startTime);
        if (Metrics* metrics = EnabledMetrics())
        {
            metrics->SendEvent("Level", "PressPlay", m_host.Files().GetLevelName(),
                               m_host.Play().GetPlayCount());
            metrics->SendEvent("Level", "VrikDead", m_host.Files().GetLevelName(),
                               m_host.Play().GetDeathCount());
        }
        UnlockWinAchievements();
    }
    // A level that is neither custom nor in the story hub also comes here, without any progress
    // recorded.
    m_winDelayActive = true;
    m_winDelay = kWinDelay;
}

void Builder::OnWinDialogClosed(int result)
{
    m_winDialogOpen = false;
    if (m_host.Screen().openModal == "WinDialog")
        m_host.Screen().CloseModal();
    m_host.Play().OnWinDialogClosed();
    IScreenFlow* game = m_host.GetGame();
    const std::string hub = game ? game->GetSelectedHub() : std::string();
    CreatorProgress& progress = m_host.Progress();
    switch (result)
    {
    case kWinRestart:
        BeginWinChoice(kChoiceRestart);
        break;
    case kWinNext:
        // The next level comes first, if it is unlocked. Failing that, a completed hub leads to
        // the next hub, except from a bonus hub, and everything else falls back to the map of the
        // current one.
        if (progress.IsNextLevelUnlocked(m_host.Files().GetLevelName()))
            BeginWinChoice(kChoiceNextLevel);
        else if (progress.IsHubComplete(hub) && !GameUtil::IsBonusHub())
            BeginWinChoice(kChoiceNextHub);
        else
            BeginWinChoice(kChoiceHubMap);
        break;
    case kWinMenu:
        BeginWinChoice(kChoiceHubMap);
        break;
    default:
        break;
    }
}

void Builder::BeginWinChoice(int choice)
{
    // Input stays off until RunWinChoice turns it on again, so no click during the fade can start
    // something else or replace the pending choice.
    m_host.Screen().SetInputEnabled(false);
    m_host.Screen().FadeOut(m_host.Screen().GetDialogFadeAlpha("WinDialog"));
    m_pendingWinChoice = choice;
}

void Builder::RunWinChoice(int choice)
{
    // Done before the switch, so that no path, including an unknown choice or a missing game,
    // leaves the screen without input.
    m_host.Screen().SetInputEnabled(true);
    IScreenFlow* game = m_host.GetGame();
    CreatorProgress& progress = m_host.Progress();
    const std::string hub = game ? game->GetSelectedHub() : std::string();
    switch (choice)
    {
    case kChoiceNextLevel:
    {
        Filepath::Path next;
        std::string nextHub;
        const bool found = progress.FindNextLevel(m_host.Files().GetLevelName(), &next, &nextHub);
        // The hub is entered only when the next level lies in another one, and before PlayLevel,
        // so the level starts with its own hub selected.
        if (found && !nextHub.empty() && nextHub != hub)
            progress.EnterHub(nextHub);
        Filepath::Path folder;
        GameUtil::GetLevelDirectory(&folder, GameUtil::LD_Game);
        // The path from the progress is relative to the game's level folder. The file test is
        // skipped when no next level was found, as `next` is then not set to one.
        const bool exists =
            found && Filepath::FileExists(Filepath::Path(folder.ToString() + next.GetPath()));
        if (!game)
            break;
        if (exists)
        {
            game->PlayLevel(next, GameUtil::LD_Game);
            if (Metrics* metrics = EnabledMetrics())
                metrics->SendView("StartLevel/" + m_host.Files().GetLevelName(), "InGame");
        }
        else
        {
            // Without the next level's file the level just won plays again: its own file is
            // there, so this asks for nothing that cannot load.
            Warning("Next: the level after %s has no file (%s); it is played again",
                    m_host.Files().GetLevelName().c_str(), found ? next.GetPath().c_str() : "none");
            game->PlayLevel(m_host.Files().GetLevelFile(), GameUtil::LD_Game);
        }
        break;
    }
    case kChoiceNextHub:
        if (game)
        {
            const std::string next = progress.NextHub(hub);
            game->ShowPuzzleMap(next.c_str());
        }
        break;
    case kChoiceHubMap:
        if (game)
            game->ShowPuzzleMap(hub.c_str());
        break;
    case kChoiceRestart:
        // The screen is fully faded by now, so the player does not see the finished run being
        // taken down.
        m_host.Play().EndRunBehindFade();
        if (!m_freeLevel)
            if (Metrics* metrics = EnabledMetrics())
                metrics->SendView("RestartLevel/" + m_host.Files().GetLevelName(), "InGame");
        break;
    default:
        break;
    }
}
