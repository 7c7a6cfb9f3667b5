// The Creator: its parts and mode made and taken down, its input routed, the creator and
// interface updates, the hero.
#include "creator/Creator.h"

#include "creator/CreatorHost.h"
#include "creator/CreatorProgress.h"
#include "creator/edit/CreatorLinks.h"
#include "creator/ui/GameMenuDialog.h"
#include "extensions/LevelEditorExtension.h"
#include "graphicsengine/ResourceAccess.h"
#include "gui/GUIScreen.h"
#include "gui/InputEvent.h"
#include "gui/InputManager.h"
#include "gui/ModalDialog.h"
#include "gui/ModalExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "progress/GameUtil.h"
#include "screens/ScreenFlow.h"
#include "simulator/InputRecorder.h"
#include "simulator/RunningLevel.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"

#include <algorithm>

namespace
{
constexpr int kDimmedMusic = -1500; // millibels while a dialog asks for quiet
constexpr int kNormalMusic = -300;
constexpr int kMusicStep = 50;

// Key indices of key-down events (the input manager's key table).
enum PlayKey
{
    kKeyEscape = 9,
    kKeyNum1 = 17,
    kKeyNum2 = 18,
    kKeyNum3 = 19,
    kKey1 = 27,
    kKey2 = 28,
    kKey3 = 29,
    kKeyMinus = 62,
    kKeyEquals = 63,
    kKeySpace = 67,
    kKeyNumPlus = 71,
    kKeyNumMinus = 72,
};
} // namespace

CreatorProgress& CreatorProgress::Neutral()
{
    static CreatorProgress neutral;
    return neutral;
}

Creator::Creator(const CreatorContext& context, const ModeMaker& mode)
    : m_kind(mode.kind), m_simulator(context.level.GetSimulator()), m_game(context.game),
      m_progress(context.progress ? context.progress : &CreatorProgress::Neutral()),
      m_host(std::make_unique<CreatorHost>(CreatorHost::Parts{
          m_kind, m_simulator, m_game, *m_progress, m_screen, m_tooltip, m_hover, m_script,
          m_toolbar, m_collectibles, m_history, m_edits, m_ring, m_play, m_files, m_mode,
          [this](const InputEvent& event) { OnInputEvent(event); }})),
      m_screen(*m_host, mode.screenFile, mode.layoutFile),
      m_ownLinks(context.links ? nullptr
                               : std::make_unique<CreatorLinks>(&m_screen.GetGUI(), IsEditor())),
      m_links(context.links ? context.links : m_ownLinks.get()), m_tooltip(m_screen, *m_host),
      m_hover(*m_host), m_script(*m_host), m_toolbar(m_host.get()),
      m_edits({m_kind, m_simulator, *m_links, m_screen, m_ring, m_script, m_toolbar, m_history,
               m_preload},
              *m_host),
      m_ring(m_screen, m_edits, *m_host), m_play(*m_host, m_simulator, m_screen),
      m_files({m_kind, m_simulator, m_toolbar, m_collectibles, m_history, m_script}, *m_host)
{
    gfx::TickLoadingScreen();
    BindScreen();
    m_screen.SetVisible("StopButton", false);
    m_screen.SetVisible("RadialMenu", false);
    m_collectibles.SetVisible(false);
    if (const std::optional<int> speed = m_host->Game().GetRunSpeed())
        m_play.SetGameSpeed(*speed);
    m_preload.LoadFile(m_kind, GameUtil::IsStoryHub(), GameUtil::IsBonusHub());
    gfx::TickLoadingScreen();
    InstallServices();
    m_mode = mode.make(*m_host);
    m_ring.AddButtons(m_mode->RingButtons());
}

Creator::~Creator()
{
    // The level goes while the mode still hears of it (a run stops, its placed items go); then
    // the mode, before the parts it works with.
    m_files.ResetLevel();
    m_mode.reset();
    GetSimulator().Clear();
    m_edits.ClearUndoHistory();
    if (LevelEditorServices::Get().owner == this)
        LevelEditorServices::Get() = LevelEditorServices();
}

void Creator::InstallServices()
{
    LevelEditorServices& services = LevelEditorServices::Get();
    // The newest Creator answers (the one its owner has just made); it withdraws them when it
    // goes.
    services.owner = this;
    services.creatorKind = [this] { return m_kind; };
    services.isOverToolbar = [this](Object* object)
    { return m_edits.IsAnyObjectOverToolbar({object}); };
    services.returnToToolbar = [this](Object* object) { m_edits.ReturnObjectToToolbar(object); };
}

void Creator::BindScreen()
{
    GUIScreen* gui = &m_screen.GetGUI();
    m_toolbar.BindList(gui, kToolbarList);
    m_collectibles.Bind(gui, "CollectiblesGroup");
    if (const Widget* bottom = gui->FindWidget("BottomGroup"))
        m_edits.SetToolbarTop(bottom->GetPosition().y);
    m_play.BindButtons(gui);
    BindButtonCallback(gui, "MenuButton",
                       [this](Widget*)
                       {
                           if (!m_screen.HasOpenModal() && !m_edits.GetCurrentAction())
                               m_screen.OpenCreatorMenu();
                       });
    if (gui->FindWidget("GameMenuDialog"))
        m_screen.SetGameMenu(std::make_unique<GameMenuDialog>(gui, m_host.get()));
}

void PreloadResources(Creator& creator)
{
    PreloadResources(creator.GetPreload(), creator.GetSimulator(), creator.GetToolbar(),
                     creator.IsEditor());
}

// ---- Input ----

void Creator::HandleInput(const InputEvent& event)
{
    const Simulator& simulator = GetSimulator();
    const bool running = simulator.IsSimulating() && !simulator.IsPaused();
    m_edits.FollowCursor(event);
    const CreatorAction* before = m_edits.GetCurrentAction();
    // The level script's own widgets lie over everything and see the input first. A drag in
    // progress still follows the cursor under them and ends at the release.
    if (m_script.TakeInput(event, before != nullptr))
    {
        m_hover.Clear();
        return;
    }
    // A key for an open dialog goes to it before the dialog's widgets, which sink every key.
    if (AnswerDialogKey(event))
        return;
    const bool taken = m_screen.HandleInput(event);
    // An action that was in progress before this event (a drag that began on a toolbar item)
    // follows every motion and ends at the release, whichever widget the cursor is over.
    const bool follows = before && before == m_edits.GetCurrentAction() &&
                         (event.type == IET_Motion || event.type == IET_ButtonUp);
    if (!taken || follows)
        OnInputEvent(event);
    if (running && !taken)
        m_play.GetInputRecorder()->RecordEvent(event);
}

bool Creator::AnswerDialogKey(const InputEvent& event)
{
    if (event.type != IET_KeyDown || !m_screen.HasOpenModal())
        return false;
    // Space answers the dialogs that wait for a click: the lost hero's, and the mode's own.
    bool taken = false;
    if (event.button == kKeySpace && m_screen.openModal == "VrikDeadDialog")
    {
        m_play.OnVrikDeadDialogClosed();
        taken = true;
    }
    else
        taken = m_mode->OnDialogKey(event.button);
    if (taken)
        m_hover.Clear();
    return taken;
}

void Creator::OnInputEvent(const InputEvent& event)
{
    m_edits.FollowCursor(event);
    if (m_screen.HasOpenModal())
    {
        m_hover.Clear();
        return;
    }
    if (m_edits.DropCopy(event))
        return;
    if (event.type == IET_KeyDown && m_play.IsPlayable() && !m_edits.GetCurrentAction() &&
        TakePlayKey(event))
        return;
    if (m_mode->TakeLevelInput(event))
        return;
    // The clicks of a run reach the clickables through the Simulator's recorded input; here
    // the cursor only lights them up.
    if (GetSimulator().IsSimulating())
        m_hover.OnMouseEvent(event);
    else
        m_edits.OnLevelInput(event);
    m_mode->AfterLevelInput(event);
}

bool Creator::TakePlayKey(const InputEvent& event)
{
    const int key = event.button;
    const int speed = m_host->Game().GetRunSpeed().value_or(1);
    // Escape is the menu button's key, whatever is selected.
    const Widget* menu = m_screen.GetGUI().FindWidget("MenuButton");
    if (key == kKeyEscape && m_screen.IsVisible("MenuButton") && !(menu && menu->IsDisabled()))
    {
        m_screen.Reset(false);
        m_screen.OpenCreatorMenu();
        return true;
    }
    if (key == kKey1 || key == kKeyNum1)
        m_play.SetGameSpeed(0);
    else if (key == kKey2 || key == kKeyNum2)
        m_play.SetGameSpeed(1);
    else if (key == kKey3 || key == kKeyNum3)
        m_play.SetGameSpeed(2);
    else if ((key == kKeyMinus || key == kKeyNumMinus) && speed > 0)
        m_play.SetGameSpeed(speed - 1);
    else if ((key == kKeyEquals || key == kKeyNumPlus) && speed < 2)
        m_play.SetGameSpeed(speed + 1);
    else if (key == kKeySpace &&
             (m_screen.IsVisible("PlayButton") || m_screen.IsVisible("StopButton")))
    {
        m_play.OnPlayStopButton();
        return true;
    }
    return false;
}

// ---- The creator update ----

void Creator::Update()
{
    m_script.ReleaseDropped();
    if (m_edits.HoldsUpdate())
        return;

    if (InputManager* input = InputManager::GetInstance())
    {
        InputEvent event;
        while (input->PollEvent(event))
            HandleInput(event);
    }

    if (!m_play.UpdateRun())
        return;

    FollowDialogMusic();

    Simulator& simulator = GetSimulator();
    simulator.Step();

    const bool simulating = simulator.IsSimulating();
    // A copy of the list each time: a drop on the toolbar or an object's script changes it.
    if (!simulating)
    {
        for (Object* object : std::vector<Object*>(simulator.GetCurrentObjects()))
            if (auto* editor = object->GetExtension<LevelEditorExtension>())
                editor->CheckDropOnToolbar();
    }
    else
        m_play.CheckWin();

    if (!simulating)
        for (Object* object : std::vector<Object*>(simulator.GetCurrentObjects()))
            if (!simulator.IsPendingRemoval(object))
                object->CallScriptFunctionIfDefined("OnCreatorUpdate");

    m_mode->UpdateButtons();
    if (!simulating)
        m_ring.Update();

    const float step = 1.0f / 30.0f;
    if (m_screen.HasOpenModal())
        m_script.SendEvent("OnUpdateInModal", step);
    else if (simulating)
        m_script.SendEvent("OnUpdatePlaying", step);
    else
        m_script.SendEvent("OnUpdateNotPlaying", step);
}

void Creator::FollowDialogMusic()
{
    SoundInterpreter* sound = SoundInterpreter::GetInstance();
    if (!sound)
        return;
    const int volume = sound->GetMusicVolume();
    const Widget* top = m_screen.GetGUI().GetTopModal();
    const ModalExt* modal = top ? top->GetExt<ModalExt>() : nullptr;
    if (modal && modal->GetFadeMusic())
    {
        if (volume != kDimmedMusic)
            sound->SetMusicVolume(kDimmedMusic);
    }
    else if (volume < kNormalMusic)
    {
        sound->SetMusicVolume(std::min(volume + kMusicStep, kNormalMusic));
    }
}

// ---- The interface update ----

void Creator::UpdateGUI(float dt)
{
    m_script.Update(dt);
    m_screen.Update(dt);
    GetSimulator().UpdateEditing(dt);
    m_script.SendEvent("OnUpdateGUI", dt);
    if (m_play.UpdateFade())
        return;
    if (!GetSimulator().IsSimulating())
        m_tooltip.Update();
}

// ---- The hero ----

Object* Creator::GetCurrentHero() const
{
    return LevelHero(m_simulator);
}
