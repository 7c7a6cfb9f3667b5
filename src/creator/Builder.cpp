// The Builder: puzzle set-up, hints, the win and what follows it.
#include "creator/Builder.h"

#include "creator/CreatorProgress.h"
#include "creator/edit/CreatorActions.h"
#include "creator/edit/CreatorLinks.h"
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

Metrics* EnabledMetrics()
{
    Metrics* metrics = Metrics::GetInstance();
    return metrics && metrics->IsEnabled() ? metrics : nullptr;
}
} // namespace

Builder::Builder(bool custom, const CreatorContext& context)
    : Creator(CreatorKind::kBuilder, custom ? kScreenFile : kStoryScreenFile,
              custom ? nullptr : kScreenFile, context, *this),
      m_freeLevel(custom)
{
    gfx::TickLoadingScreen();
    GetToolbar().SetEditorMode(false);
    m_pickupRespectsLocks = true;
    BindDialogs();
    // The buttons' place when the level has hints may differ ("CreatorButtonsAltPos" of the
    // screen file, both coordinates given), to make room for the hint button.
    GUIScreen& gui = GetScreen().GetGUI();
    if (const Widget* group = gui.FindWidget("CreatorButtonsGroup"))
        m_buttonsDefaultPos = m_buttonsAltPos = group->GetPosition();
    LuaTable& table = gui.GetLuaTable();
    if (table.PushTable("CreatorButtonsAltPos"))
    {
        Vector2 alt;
        if (table.GetFloat("1", &alt.x) && table.GetFloat("2", &alt.y))
            m_buttonsAltPos = alt;
        table.PopTable();
    }
}

Builder::~Builder()
{
    // A Builder left while its new-item dialog was open leaves the level drawn for the next.
    GetSimulator().SetDrawLevel(true);
    Files().ResetLevel();
    GetScreen().RegisterDialog("WinDialog", nullptr);
    GetScreen().RegisterDialog("NewItemDialog", nullptr);
}

void Builder::BindDialogs()
{
    GUIScreen* gui = &GetScreen().GetGUI();
    BindButtonCallback(gui, "ShowHintablesButton", [this](Widget*) { ShowHints(); });
    if (gui->FindWidget("WinDialog"))
    {
        IWinDialogHost* host = this;
        m_winDialog = std::make_unique<WinDialog>(gui, "WinDialog", !m_freeLevel, host);
        m_winDialog->AddCloseHandler([this](int result) { OnWinDialogClosed(result); }, 0, false);
        GetScreen().RegisterDialog("WinDialog", m_winDialog.get());
    }
    if (!m_freeLevel && gui->FindWidget("NewItemDialog"))
    {
        m_newItemDialog = std::make_unique<NewItemDialog>(gui);
        m_newItemDialog->AddCloseHandler([this](int) { OnNewItemDialogClosed(); }, 0, false);
        GetScreen().RegisterDialog("NewItemDialog", m_newItemDialog.get());
    }
}

std::vector<IWinDialogHost::Collectible> Builder::GetCollectibles() const
{
    std::vector<Collectible> out;
    for (const auto& item : const_cast<Builder*>(this)->Creator::GetCollectibles().GetItems())
        out.push_back({item.name, item.collected});
    return out;
}

void Builder::HideCollectibles()
{
    Creator::GetCollectibles().SetVisible(false);
}

void Builder::ShowNewItem(const char* item, const char* title, const char* text)
{
    if (m_freeLevel || GetScreen().HasOpenModal())
        return;
    Simulator& simulator = GetSimulator();
    m_pausedBeforeNewItem = simulator.IsPaused();
    m_playableBeforeNewItem = Play().IsPlayable();
    // The dialog stands for the level: only the background is drawn behind it, and of the
    // screen only the dialogs.
    simulator.SetDrawLevel(false);
    simulator.SetPaused(true);
    Play().SetPlayable(false);
    if (m_newItemDialog)
        m_newItemDialog->SetContent(item ? item : "", title ? title : "", text ? text : "");
    Printf("New item: %s\n", item ? item : "");
    GetScreen().OpenModal("NewItemDialog");
}

void Builder::OnNewItemDialogClosed()
{
    Printf("New item dialog closed\n");
    if (GetScreen().openModal == "NewItemDialog")
        GetScreen().CloseModal();
    GetSimulator().SetDrawLevel(true);
    GetSimulator().SetPaused(m_pausedBeforeNewItem);
    Play().SetPlayable(m_playableBeforeNewItem);
}

bool Builder::OnDialogKey(int key)
{
    // Space closes the new item's box as a click on it does.
    if (key != KEY_Space || GetScreen().openModal != "NewItemDialog" || !m_newItemDialog)
        return false;
    m_newItemDialog->OnClick();
    return true;
}

bool Builder::CheckReturnToToolbar(CreatorAction& action, std::unique_ptr<CreatorAction>* ret)
{
    const bool move =
        action.GetKind() == CreatorAction::kMove || action.GetKind() == CreatorAction::kAddObject;
    if (move && IsAnyObjectOverToolbar(action.GetObjects()))
    {
        const Vector2F* from = action.GetKind() == CreatorAction::kAddObject &&
                                       action.GetAddKind() == CreatorAction::AddKind::kFromToolbar
                                   ? action.GetReturnPosition()
                                   : nullptr;
        *ret = MakeReturnAction(this, action.GetObjects(), &GetToolbar(), from);
    }
    return action.HasEffect();
}

bool Builder::RefreshToolbarItems(LuaTable&)
{
    Simulator& simulator = GetSimulator();
    ObjectManager* manager = ObjectManager::GetInstance();
    std::vector<Object*> doomed;
    std::vector<Object*> attached;
    CreatorLinks& links = GetLinks();
    Object* hero = GetCurrentHero();
    for (Object* object : CurrentObjects())
    {
        auto* editor = object->GetExtension<LevelEditorExtension>();
        // Locked objects stay, and so does the hero: the game's level files carry no lock for
        // their heroes, and a hero handed out as a toolbar item would leave a level no run can
        // win. Every other object, one without the level-editor extension too, is an item.
        if ((editor && (editor->IsLocked() || editor->IsMainCharacter())) || object == hero)
            continue;
        if (editor && editor->IsHintable() && manager)
            if (Object* ghost = manager->CloneObject(*object, simulator.GetObjectStore()))
            {
                if (Model* body = ghost->GetModel())
                    body->DisablePhysics();
                HintRecord hint;
                hint.ghost = ghost;
                m_hints.push_back(std::move(hint));
            }
        simulator.QueueRemoveObject(object);
        GetToolbar().AddItem(object->GetName().c_str(), -1);
        doomed.push_back(object);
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
            if (Object* held = simulator.GetObjectByID(id))
                links.AttachTo(*held, nullptr);
            links.RemoveAttached(*object, id);
        }
    }
    simulator.FlushPendingRemovals();
    if (manager)
        for (Object* object : doomed)
            manager->RemoveObject(object);
    OnLevelStarted();
    return true;
}

void Builder::OnLevelStarted()
{
    m_startTime = Now();
    CreatorScreen& screen = GetScreen();
    if (GameUtil::IsWorkshopHub())
        screen.SetVisible("TestButton", false);
    else if (m_freeLevel)
        screen.SetVisible("TestButton", true);
    else
    {
        GetProgress().SaveProfile();
        screen.SetVisible("TestButton", false);
    }
    screen.SetVisible("ShowHintablesButton", !m_hints.empty());
    if (Widget* group = screen.GetGUI().FindWidget("CreatorButtonsGroup"))
        group->SetPosition(m_hints.empty() ? m_buttonsDefaultPos : m_buttonsAltPos);
}

bool Builder::CanSelectObject(Object* object)
{
    const auto* editor = object ? object->GetExtension<LevelEditorExtension>() : nullptr;
    return !editor || (!editor->IsLocked() && !editor->IsImmobile());
}

void Builder::ShowHints()
{
    for (HintRecord& hint : m_hints)
    {
        hint.glow = 1.0f;
        hint.wiggle = 30.0f;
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
            metrics->SendEvent("Level", "ShowHint", Files().GetLevelName(), 0);
    Script().SendEvent("OnGiveHelpButton");
}

void Builder::RenderPass(int pass)
{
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
            hint.glow -= 1.0f / 30.0f;
            hint.ghost->Render(hint.glow, 1.0f, 1.0f);
        }
    }
}

void Builder::UpdateButtons()
{
    if (m_pendingWinChoice != kChoiceNone && GetScreen().GetFadeValue() == 0.0f)
    {
        const int choice = m_pendingWinChoice;
        m_pendingWinChoice = kChoiceNone;
        RunWinChoice(choice);
    }
    for (HintRecord& hint : m_hints)
    {
        if (hint.wiggle <= 0.0f || !hint.ghost)
            continue;
        if (auto* editor = hint.ghost->GetExtension<LevelEditorExtension>())
        {
            editor->SetHoverRotateExtent(hint.wiggle);
            editor->SetHoverRotateSpeed(15.0f);
            editor->UpdateInactive(Fixed(1) / Fixed(30));
        }
        hint.wiggle = std::max(0.0f, hint.wiggle - 2.0f / 3.0f);
    }
    if (m_winDelayActive)
    {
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
    Play().OnWinDialogOpened();
    m_winDialogOpen = true;
    if (m_winDialog)
        m_winDialog->SetEarnedCredits(m_earnedCredits);
    GetScreen().OpenModal("WinDialog");
}

void Builder::ClearPlacedItems()
{
    ObjectManager* manager = ObjectManager::GetInstance();
    for (HintRecord& hint : m_hints)
    {
        hint.effect.Stop(false);
        if (manager && hint.ghost)
            manager->RemoveObject(hint.ghost);
    }
    m_hints.clear();
}

void Builder::OnStartSimulation()
{
    GetScreen().SetVisible("CreatorButtonsGroup", false);
}

void Builder::OnStopSimulation()
{
    GetScreen().SetVisible("CreatorButtonsGroup", true);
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
        metrics->SetIntField("stars", Creator::GetCollectibles().CountCollected());
        metrics->SetField("level", Files().GetLevelName());
        metrics->Flush();
    }
}

void Builder::SendFailedMetrics()
{
    if (Metrics* metrics = EnabledMetrics())
    {
        metrics->SetField("action", "failed");
        metrics->SetField("level", Files().GetLevelName());
        metrics->Flush();
    }
}

void Builder::UnlockWinAchievements()
{
    std::vector<std::string> achievements;
    if (GameUtil::IsStoryHub())
    {
        const unsigned left = GetToolbar().CountAvailable();
        if (left >= 2)
            achievements.push_back("TwoUnusedItems");
        if (left >= 1)
            achievements.push_back("OneUnusedItem");
    }
    else if (GameUtil::IsWorkshopHub())
        achievements.push_back("CompleteSharedLevel");
    if (!achievements.empty())
        GetProgress().UnlockAchievements(achievements);
}

void Builder::OnSimulationEnded(bool skip)
{
    SendCompletedMetrics();
    IScreenFlow* game = GetGame();
    const std::string hub = game ? game->GetSelectedHub() : std::string();
    if (m_freeLevel)
    {
        const int hubType = GameUtil::GetHubType(hub);
        CustomLevelLibrary* library = nullptr;
        if (hubType == 1)
            library = GameUtil::GetLevelLibrary(0);
        else if (hubType == 2)
            library = GameUtil::GetLevelLibrary(4);
        else
            Warning("Unsupported hub type");
        CustomLevelEntry* entry =
            library ? library->FindEntry(Files().GetLevelFile().GetBaseName()) : nullptr;
        if (entry)
        {
            const auto& items = Creator::GetCollectibles().GetItems();
            int entryCollected = 0;
            for (const CustomLevelCollectible& c : entry->collectibles)
                entryCollected += c.collected ? 1 : 0;
            bool differs = entry->collectibles.size() != items.size();
            for (size_t i = 0; !differs && i < items.size(); ++i)
                differs = entry->collectibles[i].blueprint != items[i].name;
            if (differs || Creator::GetCollectibles().CountCollected() >= entryCollected)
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
        Play().SetPlayable(false);
        OpenWinDialog();
        return;
    }
    if (GameUtil::IsStoryHub())
    {
        CreatorProgress& progress = GetProgress();
        if (skip)
        {
            progress.MarkComplete(Files().GetLevelName());
            if (game)
                game->ShowPuzzleMap(hub.c_str());
            return;
        }
        // A wall clock that moved back counts as no time played.
        m_startTime = std::max<int64_t>(0, Now() - m_startTime);
        m_earnedCredits = progress.CompleteLevel(
            Files().GetLevelName(), Creator::GetCollectibles().CountCollected(), m_startTime);
        if (Metrics* metrics = EnabledMetrics())
        {
            metrics->SendEvent("Level", "PressPlay", Files().GetLevelName(), Play().GetPlayCount());
            metrics->SendEvent("Level", "VrikDead", Files().GetLevelName(), Play().GetDeathCount());
        }
        UnlockWinAchievements();
    }
    m_winDelayActive = true;
    m_winDelay = kWinDelay;
}

void Builder::OnWinDialogClosed(int result)
{
    m_winDialogOpen = false;
    if (GetScreen().openModal == "WinDialog")
        GetScreen().CloseModal();
    Play().OnWinDialogClosed();
    IScreenFlow* game = GetGame();
    const std::string hub = game ? game->GetSelectedHub() : std::string();
    CreatorProgress& progress = GetProgress();
    switch (result)
    {
    case kWinRestart:
        BeginWinChoice(kChoiceRestart);
        break;
    case kWinNext:
        if (progress.IsNextLevelUnlocked(Files().GetLevelName()))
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
    GetScreen().SetInputEnabled(false);
    GetScreen().FadeOut(GetScreen().GetDialogFadeAlpha("WinDialog"));
    m_pendingWinChoice = choice;
}

void Builder::RunWinChoice(int choice)
{
    GetScreen().SetInputEnabled(true);
    IScreenFlow* game = GetGame();
    CreatorProgress& progress = GetProgress();
    const std::string hub = game ? game->GetSelectedHub() : std::string();
    switch (choice)
    {
    case kChoiceNextLevel:
    {
        Filepath::Path next;
        std::string nextHub;
        const bool found = progress.FindNextLevel(Files().GetLevelName(), &next, &nextHub);
        if (found && !nextHub.empty() && nextHub != hub)
            progress.EnterHub(nextHub);
        Filepath::Path folder;
        GameUtil::GetLevelDirectory(&folder, GameUtil::LD_Game);
        const bool exists =
            found && Filepath::FileExists(Filepath::Path(folder.ToString() + next.GetPath()));
        if (!game)
            break;
        if (exists)
        {
            game->PlayLevel(next, GameUtil::LD_Game);
            if (Metrics* metrics = EnabledMetrics())
                metrics->SendView("StartLevel/" + Files().GetLevelName(), "InGame");
        }
        else
        {
            // Without the next level's file the level just won plays again: its own file is
            // there, so this asks for nothing that cannot load.
            Warning("Next: the level after %s has no file (%s); it is played again",
                    Files().GetLevelName().c_str(), found ? next.GetPath().c_str() : "none");
            game->PlayLevel(Files().GetLevelFile(), GameUtil::LD_Game);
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
        Play().EndRunBehindFade();
        if (!m_freeLevel)
            if (Metrics* metrics = EnabledMetrics())
                metrics->SendView("RestartLevel/" + Files().GetLevelName(), "InGame");
        break;
    default:
        break;
    }
}
