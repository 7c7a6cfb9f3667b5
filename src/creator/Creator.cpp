// The Creator: construction, what its parts ask of it (their hosts, the run's PlayHost among
// them), the creator and interface updates, the hero and the pictures.
#include "creator/Creator.h"

#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "creator/CreatorMode.h"
#include "creator/CreatorProgress.h"
#include "creator/edit/CreatorActions.h"
#include "creator/edit/CreatorLinks.h"
#include "creator/ui/GameMenuDialog.h"
#include "extensions/AltCollisionExtension.h"
#include "extensions/EmotionManager.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PhysicsExtension.h"
#include "fxengine/FXManager.h"
#include "graphicsengine/ResourceAccess.h"
#include "gui/GUIScreen.h"
#include "gui/InputManager.h"
#include "gui/ModalDialog.h"
#include "gui/ModalExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "progress/GameUtil.h"
#include "progress/StoreWrappers.h"
#include "screens/ScreenFlow.h"
#include "simulator/InputRecorder.h"
#include "simulator/RunningLevel.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"
#include "util/Log.h"

#include <algorithm>

namespace
{
constexpr int kDimmedMusic = -1500; // millibels while a dialog asks for quiet
constexpr int kNormalMusic = -300;
constexpr int kMusicStep = 50;
} // namespace

CreatorProgress& CreatorProgress::Neutral()
{
    static CreatorProgress neutral;
    return neutral;
}

// What the toolbar asks of its Creator.
class Creator::ToolbarHost : public Toolbar::Host
{
public:
    explicit ToolbarHost(Creator& creator) : m_creator(creator) {}

    bool IsUnlocked(const std::string& blueprint) const override
    {
        return m_creator.GetProgress().IsItemUnlocked(blueprint);
    }
    void ShowMessage(const char* text) override { m_creator.m_screen.ShowMessage(text); }
    ObjectStore* LevelStore() override { return &m_creator.GetSimulator().GetObjectStore(); }
    void GiveOut(Object* clone, const Vector2F& from) override
    {
        m_creator.AddObjectFromToolbar(clone, from);
    }
    void HintEffect(Object* object) override
    {
        FXManager* effects = FXManager::GetInstance();
        if (!object || !effects)
            return;
        const Vector2 at(object->GetPosition().x.ToFloat(), object->GetPosition().y.ToFloat());
        effects->TrySpawnEffect("World/hint", nullptr, &at);
    }
    void PlaySound(const char* event) override
    {
        if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
        {
            const Vector2 origin;
            sound->PlayPatch(event, 0, 0.0f, &origin);
        }
    }
    Vector2F Cursor() const override
    {
        return Vector2F(Fixed(m_creator.m_cursor.x), Fixed(m_creator.m_cursor.y));
    }
    int Theme() const override { return m_creator.GetSimulator().GetTheme(); }

private:
    Creator& m_creator;
};

// What the interface parts (the screen, the item tooltip, the selection's ring, the hover of a
// run) ask of their Creator.
class Creator::InterfaceHost final : public CreatorScreen::Host,
                                     public ItemTooltip::Host,
                                     public SelectionRing::Host,
                                     public PlayHover::Host
{
public:
    explicit InterfaceHost(Creator& creator) : m_creator(creator) {}

    bool IsPlayable() const override { return m_creator.m_play.IsPlayable(); }
    void RenderModePass(int pass) override { m_creator.m_mode.RenderPass(pass); }
    std::vector<Object*> HeldObjects() const override
    {
        const CreatorAction* action = m_creator.m_currentAction.get();
        return action ? action->GetObjects() : std::vector<Object*>();
    }
    std::vector<Object*> LevelObjects() const override { return m_creator.CurrentObjects(); }
    GUIScreen* GetLevelScriptScreen() const override { return m_creator.m_script.GetScreen(); }
    const ItemTooltip& GetItemTooltip() const override { return m_creator.m_tooltip; }
    Vector2 GetCursor() const override { return m_creator.m_cursor; }
    void OnLevelInput(const InputEvent& event) override { m_creator.OnInputEvent(event); }

    Object* ObjectUnderCursor() const override { return m_creator.GetObjectUnderMouse(); }
    bool WearsRing(const Object* object) const override
    {
        return m_creator.m_ring.IsShown() && m_creator.IsSelected(object);
    }

    const std::vector<Object*>& GetSelection() const override { return m_creator.m_selection; }
    void RunCommand(std::unique_ptr<CreatorAction> action, bool finish) override
    {
        m_creator.BeginAction(std::move(action));
        if (finish)
            m_creator.FinishCurrentAction();
    }
    void ShowModeButtons() override { m_creator.m_mode.OnSelectionChanged(); }
    void OnRingHidden() override { m_creator.m_script.SendEvent("OnHideRadial"); }
    void OnRingShown(const Object& object) override
    {
        m_creator.m_script.SendEvent("OnCreateRadial", static_cast<unsigned>(object.GetID()));
    }

private:
    Creator& m_creator;
};

class Creator::ScriptRefusal : public LevelScriptHost::Host
{
public:
    explicit ScriptRefusal(Creator& creator) : m_creator(creator) {}

    void RefuseLevel(const std::string& reason) override
    {
        m_creator.m_files.Refuse(reason);
        if (m_creator.m_files.IsReading())
            return;
        // Nothing of the level moves on behind the message.
        m_creator.GetSimulator().SetPaused(true);
        m_creator.Game().RefuseCurrentLevel();
    }

private:
    Creator& m_creator;
};

// What the level's files ask of their Creator.
class Creator::FilesHost : public LevelFiles::Host
{
public:
    explicit FilesHost(Creator& creator) : m_creator(creator) {}

    void OnLevelReading() override { m_creator.m_play.ResetCounts(); }
    void OnLevelClearing() override
    {
        if (m_creator.GetSimulator().IsSimulating())
            m_creator.m_play.StopSimulation();
        // The history goes before the level's objects: its actions borrow raw pointers to them
        // (undone strictly newest first), so none may outlive the objects it names.
        m_creator.ClearUndoHistory();
    }
    void OnLevelCleared() override
    {
        m_creator.ClearSelection();
        ++m_creator.m_edits;
    }
    void PrepareObject(Object* object) override { m_creator.ApplyCreatorShape(object); }
    void PlayBuildMusic() override { m_creator.m_play.PlayBuildMusic(); }
    void StopAllSlides() override { m_creator.StopAllSlides(); }
    const InputRecorder* GetCurrentRun() const override
    {
        return m_creator.m_runEdits == m_creator.m_edits ? m_creator.m_play.GetInputRecorder().get()
                                                         : nullptr;
    }
    void ShowLevel() override { m_creator.m_screen.FadeIn(255.0f); }

private:
    Creator& m_creator;
};

// What a run asks of its Creator.
class Creator::PlayHost : public PlayControl::Host
{
public:
    explicit PlayHost(Creator& creator) : m_creator(creator) {}

    IScreenFlow& Game() override { return m_creator.Game(); }
    Object* Hero() override { return m_creator.GetCurrentHero(); }
    bool BeginRun() override
    {
        Creator& c = m_creator;
        c.m_tooltip.Clear();
        if (c.m_currentAction)
            return false;
        c.ClearSelection();
        c.m_ring.Update();
        c.StopAllSlides();
        c.m_runEdits = c.m_edits;
        c.m_files.OnRunStarted();
        return true;
    }
    void ShowRun(bool running) override
    {
        Creator& c = m_creator;
        if (!running)
            for (Object* object : c.CurrentObjects())
                c.ApplyCreatorShape(object);
        c.m_toolbar.SetVisible(!running);
        c.m_collectibles.SetVisible(running);
        if (!running)
            c.m_collectibles.Reset();
    }
    void ClearHover() override { m_creator.m_hover.Clear(); }
    void SendScriptEvent(const char* name) override { m_creator.m_script.SendEvent(name); }
    bool HasItemsToPlace() override
    {
        return !m_creator.IsEditor() && m_creator.m_toolbar.CountAvailable() > 0 &&
               GameUtil::IsHubLevel();
    }
    bool SaveTestedLevel(bool always) override
    {
        return (!always && !m_creator.m_history.IsDirty()) || m_creator.m_mode.SaveForTestRun();
    }
    bool IsTallying() override { return m_creator.m_collectibles.IsAnimating(); }
    void OpenMenu() override { m_creator.m_screen.OpenCreatorMenu(); }
    std::string LevelName() override { return m_creator.m_files.GetLevelName(); }

private:
    Creator& m_creator;
};

Creator::Creator(CreatorKind kind, const char* screenFile, const char* layoutFile,
                 const CreatorContext& context, CreatorMode& mode)
    : m_interfaceHost(std::make_unique<InterfaceHost>(*this)),
      m_screen(*m_interfaceHost, screenFile, layoutFile), m_tooltip(m_screen, *m_interfaceHost),
      m_ring(m_screen, *this, *m_interfaceHost), m_hover(*m_interfaceHost), m_mode(mode),
      m_simulator(context.level.GetSimulator()), m_game(context.game),
      m_progress(context.progress ? context.progress : &CreatorProgress::Neutral()),
      m_ownLinks(context.links ? nullptr
                               : std::make_unique<CreatorLinks>(&m_screen.GetGUI(),
                                                                kind == CreatorKind::kLevelEditor)),
      m_links(context.links ? context.links : m_ownLinks.get()),
      m_scriptRefusal(std::make_unique<ScriptRefusal>(*this)), m_script(*m_scriptRefusal),
      m_playHost(std::make_unique<PlayHost>(*this)),
      m_play(*m_playHost, m_simulator, m_screen, mode),
      m_toolbarHost(std::make_unique<ToolbarHost>(*this)), m_toolbar(m_toolbarHost.get()),
      m_filesHost(std::make_unique<FilesHost>(*this)),
      m_files({kind, m_simulator, mode, m_toolbar, m_collectibles, m_history, m_script},
              *m_filesHost),
      m_kind(kind)
{
    gfx::TickLoadingScreen();
    BindScreen();
    m_screen.SetVisible("StopButton", false);
    m_screen.SetVisible("RadialMenu", false);
    m_collectibles.SetVisible(false);
    if (const std::optional<int> speed = Game().GetRunSpeed())
        m_play.SetGameSpeed(*speed);
    m_preload.LoadFile(m_kind, GameUtil::IsStoryHub(), GameUtil::IsBonusHub());
    gfx::TickLoadingScreen();
    InstallServices();
}

Creator::~Creator()
{
    GetSimulator().Clear();
    ClearUndoHistory();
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
    services.isOverToolbar = [this](Object* object) { return IsAnyObjectOverToolbar({object}); };
    services.returnToToolbar = [this](Object* object) { ReturnObjectToToolbar(object); };
}

IScreenFlow& Creator::Game() const
{
    return m_game ? *m_game : NoScreenFlow();
}

void Creator::BindScreen()
{
    GUIScreen* gui = &m_screen.GetGUI();
    m_toolbar.BindList(gui, kToolbarList);
    m_collectibles.Bind(gui, "CollectiblesGroup");
    if (const Widget* bottom = gui->FindWidget("BottomGroup"))
        m_toolbarTop = bottom->GetPosition().y;
    m_play.BindButtons(gui);
    BindButtonCallback(gui, "MenuButton",
                       [this](Widget*)
                       {
                           if (!m_screen.HasOpenModal() && !m_currentAction)
                               m_screen.OpenCreatorMenu();
                       });
    if (gui->FindWidget("GameMenuDialog"))
        m_screen.SetGameMenu(std::make_unique<GameMenuDialog>(gui, this));
}

void Creator::HandleInput(const InputEvent& event)
{
    const Simulator& simulator = GetSimulator();
    const bool running = simulator.IsSimulating() && !simulator.IsPaused();
    if (event.type == IET_Motion || event.type == IET_ButtonDown || event.type == IET_ButtonUp)
        m_cursor = Vector2(static_cast<float>(event.x), static_cast<float>(event.y));
    const CreatorAction* before = m_currentAction.get();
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
    const bool follows = before && before == m_currentAction.get() &&
                         (event.type == IET_Motion || event.type == IET_ButtonUp);
    if (!taken || follows)
        OnInputEvent(event);
    if (running && !taken)
        m_play.GetInputRecorder()->RecordEvent(event);
}

std::vector<Object*> Creator::CurrentObjects() const
{
    Simulator& simulator = GetSimulator();
    return simulator.GetCurrentObjects();
}

void Creator::ApplyCreatorShape(Object* object)
{
    if (!object)
        return;
    auto* alt = object->GetExtension<AltCollisionExtension>();
    Anim::MotionModel* model = object->GetMotionModel();
    Anim::Motion* motion = model ? model->GetMotion("alt_collision") : nullptr;
    if (!alt || !motion || !motion->HasAnimation("creator"))
        return;
    alt->SetAltCollision("creator");
    if (auto* physics = object->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
}

// ---- The creator update ----

void Creator::Update()
{
    m_script.ReleaseDropped();
    Simulator& simulator = GetSimulator();
    if (m_cancelPending)
    {
        if (--m_cancelCountdown <= 0)
        {
            m_cancelPending = false;
            if (m_currentAction)
            {
                for (Object* object : m_currentAction->GetObjects())
                {
                    object->SetBlockedMark(0);
                    if (auto* editor = object->GetExtension<LevelEditorExtension>())
                        editor->ShowXMark(false);
                }
                m_currentAction->Undo();
                m_currentAction.reset();
            }
        }
        return;
    }

    if (InputManager* input = InputManager::GetInstance())
    {
        InputEvent event;
        while (input->PollEvent(event))
            HandleInput(event);
    }

    if (!m_play.UpdateRun())
        return;

    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
    {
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

    simulator.Step();

    const bool simulating = simulator.IsSimulating();
    if (!simulating)
    {
        for (Object* object : CurrentObjects())
            if (auto* editor = object->GetExtension<LevelEditorExtension>())
                editor->CheckDropOnToolbar();
    }
    else
        m_play.CheckWin();

    if (!simulating)
        for (Object* object : CurrentObjects())
            if (!simulator.IsPendingRemoval(object))
                object->CallScriptFunctionIfDefined("OnCreatorUpdate");

    m_mode.UpdateButtons();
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

// ---- The interface update ----

void Creator::UpdateGUI(float dt)
{
    m_script.Update(dt);
    m_screen.Update(dt);
    GetSimulator().UpdateEditing(dt);
    m_script.SendEvent("OnUpdateGUI", dt);
    if (m_play.UpdateFade())
        return;
    Simulator& simulator = GetSimulator();
    if (!simulator.IsSimulating())
        m_tooltip.Update();
}

// ---- The hero ----

Object* Creator::GetCurrentHero() const
{
    // While a run goes the hero is the Simulator's (the emotion manager's current hero, which
    // changes with the emotion); otherwise, or for a level whose hero is not filed there, the
    // object the level marks as its main character.
    if (GetSimulator().IsSimulating())
        if (Object* hero = GetSimulator().GetHero())
            return hero;
    for (Object* object : CurrentObjects())
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
            if (editor->IsMainCharacter())
                return object;
    return nullptr;
}

// ---- Pictures ----

// The names come from the editor: its default, the picture dialog's list of the game's own
// pictures, or the name an undo restores. One the Simulator refuses is warned, and the picture
// stays as it was.
void Creator::SetBackgroundPicture(const char* name)
{
    (void)GetSimulator().SetBackgroundPicture(name ? name : "");
    // The background names the theme, whose ledge the platform item shows.
    m_toolbar.RefreshPlatformIcon();
}
