#include "creator/LevelEditor.h"

#include "creator/edit/CreatorActions.h"
#include "creator/ui/LevelEditorDialogs.h"
#include "extensions/CollectibleExtension.h"
#include "extensions/EmotionExtension.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PlatformExtension.h"
#include "extensions/SimulationView.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ResourceAccess.h"
#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/InputEvent.h"
#include "gui/InputKey.h"
#include "gui/InputManager.h"
#include "gui/ModalDialog.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "progress/GameUtil.h"
#include "screens/ScreenFlow.h"
#include "script/GlobalSettings.h"
#include "script/LuaTable.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"
#include "util/HashString.h"
#include "util/Log.h"
#include "util/StringPool.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr const char* kHeroBlueprints[3] = {"vrik_angry", "vrik_happy", "vrik_scared"};
constexpr float kHeroStart = 200.0f;

bool IsHero(Object* object)
{
    return object && object->GetExtension<EmotionExtension>() != nullptr;
}

void PlaySound(const char* name)
{
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
    {
        const Vector2 origin;
        sound->PlayPatch(name, 0, 0.0f, &origin);
    }
}

bool InRect(const Vector2& at, const Vector2& a, const Vector2& b)
{
    return at.x >= std::min(a.x, b.x) && at.x <= std::max(a.x, b.x) && at.y >= std::min(a.y, b.y) &&
           at.y <= std::max(a.y, b.y);
}

Vector2 PositionOf(const Object* object)
{
    return Vector2(object->GetPosition().x.ToFloat(), object->GetPosition().y.ToFloat());
}
} // namespace

LevelEditor::LevelEditor(const CreatorContext& context)
    : Creator(CreatorKind::kLevelEditor, kScreenFile, kLayoutFile, context, *this)
{
    GetToolbar().SetEditorMode(true);
    m_dialogSet = std::make_unique<LevelEditorDialogs>(&GetScreen().GetGUI(), *this);
    m_dialogs = m_dialogSet.get();
    BindCommandButtons();
    RefreshSaveStatus();
}

void LevelEditor::BindCommandButtons()
{
    GUIScreen* gui = &GetScreen().GetGUI();
    BindButtonCallback(gui, "SaveButton", [this](Widget*) { OnSaveButton(); });
    BindButtonCallback(gui, "SelectAllButton", [this](Widget*) { SelectAll(); });
    BindButtonCallback(gui, "CopyButton", [this](Widget*) { CopySelection(); });
    BindButtonCallback(gui, "PasteButton", [this](Widget*) { PasteCommand(); });
}

bool LevelEditor::OnCommandKey(int key)
{
    // Letters follow KEY_A in the key table.
    const auto letter = [](char c) { return KEY_A + (c - 'A'); };
    if (key == letter('C'))
    {
        CopySelection();
        return true;
    }
    if (key == letter('V'))
    {
        PasteCommand();
        return true;
    }
    if (key == letter('A'))
    {
        if (!GetCurrentAction())
            SelectAll();
        return true;
    }
    if (key == letter('S'))
    {
        if (!GetCurrentAction())
            OnSaveButton();
        return true;
    }
    return false;
}

void LevelEditor::OnSaveButton()
{
    Simulator& simulator = GetSimulator();
    if (simulator.IsSimulating() || GetScreen().HasOpenModal())
        return;
    StopAllSlides();
    if (SaveToFolder(Files().GetLevelFile(), GameUtil::LD_User))
    {
        Printf("LevelEditor: saved %s\n", Files().GetLevelFile().GetPath().c_str());
        if (!GetCurrentHero())
            GetScreen().ShowMessage(kTextNoHero);
    }
    RefreshSaveStatus();
}

void LevelEditor::RefreshSaveStatus()
{
    const std::string status = GetHistory().IsDirty() ? "$2070" : "$2069";
    if (status == m_saveStatus)
        return;
    m_saveStatus = status;
    if (Widget* widget = GetScreen().GetGUI().FindWidget("SaveStatusText"))
        if (TextExt* text = widget->GetExt<TextExt>())
        {
            const StringPool* strings = StringPool::GetInstance();
            text->SetText(strings ? strings->Resolve(status.c_str()) : status.c_str());
        }
}

LevelEditor::~LevelEditor()
{
    m_dialogs = nullptr;
    m_dialogSet.reset();
    Files().ResetLevel();
}

EmotionManager* LevelEditor::GetEmotions()
{
    return SimulationQuery::Emotions();
}

// ---- The mode's decisions ----

bool LevelEditor::CheckReturnToToolbar(CreatorAction& action, std::unique_ptr<CreatorAction>* ret)
{
    const bool move =
        action.GetKind() == CreatorAction::kMove || action.GetKind() == CreatorAction::kAddObject;
    const InputManager* input = InputManager::GetInstance();
    const bool shift = input && input->IsKeyDown(KEY_LShift);
    if (!move || shift || !IsAnyObjectOverToolbar(action.GetObjects()))
        return action.HasEffect();
    for (Object* object : action.GetObjects())
    {
        auto* editor = object->GetExtension<LevelEditorExtension>();
        // The hero never goes into the toolbar: dropped over it, the drag has no effect and is
        // cancelled, so the hero slides back to the last place it could stand.
        const EmotionManager* emotions = GetEmotions();
        if (IsHero(object) || (emotions && emotions->IsHero(object)) ||
            (editor && editor->IsMainCharacter()))
        {
            action.HasEffect();
            return false;
        }
    }
    // Objects new to the level (from the toolbar, copied, pasted) go back at once; a drop that
    // is no step of the history throws that return away with them, as nothing else names them.
    if (action.GetKind() == CreatorAction::kAddObject)
    {
        if (ret)
            *ret = MakeReturnAction(this, action.GetObjects(), &GetToolbar(), nullptr);
        return action.HasEffect();
    }
    // Objects already in the level go back only after a move that is a step of the history.
    // A move that is none (a click on an object left over the toolbar) is cancelled instead and
    // its slide ends over the toolbar: that return is a step of its own (ReturnObjectToToolbar),
    // so the older steps that name the objects find them alive.
    const bool effect = action.HasEffect();
    if (effect && ret)
        *ret = MakeReturnAction(this, action.GetObjects(), &GetToolbar(), nullptr);
    return effect;
}

void LevelEditor::OnSelectionChanged()
{
    ShowRadialItems();
}

void LevelEditor::ShowRadialItems()
{
    const std::vector<Object*>& selection = GetSelection();
    SelectionRing& ring = GetRing();
    if (selection.size() == 1)
    {
        Object* object = selection.front();
        const bool hero = IsHero(object);
        auto* editor = object->GetExtension<LevelEditorExtension>();
        ring.ShowButton("RadialEmotionButton", hero);
        RefreshFlagAnimations();
        const bool lockable = !(editor && editor->IsLockedByBlueprint());
        ring.ShowButton("RadialLockButton", lockable);
        ring.ShowButton("RadialSetHintableButton", lockable);
        ring.ShowButton("RadialCopyButton", !hero);
        auto* platform = object->GetExtension<PlatformExtension>();
        const bool plain = platform && !object->GetExtension<EmotionPlatformExtension>() &&
                           platform->GetCustomBaseImage().empty();
        // The picture dialog offers ledges; a piece whose picture is its own shape (a slope,
        // a cliff) would lose that shape to one, so only a ledge takes another.
        const bool ledge =
            plain && HashString(object->GetName().c_str()) == HashString(Toolbar::kPlatform);
        ring.ShowButton("RadialPlatformPropertiesButton", ledge);
        ring.ShowButton("RadialSendBackwardButton", plain);
        ring.ShowButton("RadialBringForwardButton", plain);
        return;
    }
    if (selection.size() > 1)
    {
        const bool withHero = std::any_of(selection.begin(), selection.end(), IsHero);
        ring.ShowButton("RadialCopyButton", !withHero);
    }
}

void LevelEditor::RefreshFlagAnimations()
{
    if (GetSelection().empty())
        return;
    auto* editor = GetSelection().front()->GetExtension<LevelEditorExtension>();
    const bool hintable = editor && editor->IsHintable();
    const bool locked = editor && editor->IsLocked();
    m_hintAnimation =
        hintable ? "gui/in_game/radial_hint.anim" : "gui/in_game/radial_hint_off.anim";
    m_lockAnimation = locked ? "gui/in_game/radial_lock.anim" : "gui/in_game/radial_unlock.anim";
    GUIScreen& gui = GetScreen().GetGUI();
    for (const auto& [name, animation] : {std::pair{"RadialSetHintableButton", &m_hintAnimation},
                                          std::pair{"RadialLockButton", &m_lockAnimation}})
        if (Widget* button = gui.FindWidget(name))
            if (AnimExt* anim = button->GetExt<AnimExt>())
                anim->SetAnimation(animation->c_str());
}

bool LevelEditor::FillToolbarFromCatalogue()
{
    Toolbar& toolbar = GetToolbar();
    toolbar.Clear();
    LuaTable table;
    if (!table.LoadDataResource(kCatalogue) || !table.PushTable("allobjects"))
    {
        Warning("LevelEditor: cannot read the object catalogue %s\n", kCatalogue);
        return false;
    }
    for (int index = 1; table.PushTable(index); ++index)
    {
        char name[255] = {};
        if (table.GetStringBuffer("object", name, sizeof name) && name[0])
            toolbar.AddItem(name, -1);
        table.PopTable();
    }
    table.PopTable();
    return true;
}

bool LevelEditor::RefreshToolbarItems(LuaTable&)
{
    // A level read without its hero (saved while the hero could still be lost, or made
    // elsewhere) gets the editor's three heroes at the start, and the maker is told.
    if (!GetCurrentHero())
    {
        MakeHeroes();
        if (GetCurrentHero())
        {
            GetHistory().MarkDirty();
            GetScreen().ShowMessage(kTextHeroRestored);
        }
    }
    FillToolbarFromCatalogue();
    for (Object* object : CurrentObjects())
        if (object->GetExtension<CollectibleExtension>())
            GetToolbar().TakeItem(object->GetName().c_str());
    m_musicTheme = GetSimulator().GetTheme();
    ShowHelpUnlessSeen();
    return true;
}

void LevelEditor::OnSimulationEnded(bool)
{
    // The test play was won: the clickable lit under the cursor goes back to normal.
    Play().OnWinDialogOpened();
    if (!m_dialogs || !m_dialogs->ShowWinDialog())
        GetScreen().OpenModal("WinDialog");
}

void LevelEditor::RenderPass(int pass)
{
    IGraphicsEngine* engine = IGraphicsEngine::GetInstance();
    if (pass != 1 || !m_rectActive || !engine)
        return;
    const Colour black(0, 0, 0, 255);
    const Vector2 a = m_rectStart, b = m_rectCorner;
    engine->DrawLine(a, Vector2(b.x, a.y), black, 1.0f);
    engine->DrawLine(Vector2(b.x, a.y), b, black, 1.0f);
    engine->DrawLine(b, Vector2(a.x, b.y), black, 1.0f);
    engine->DrawLine(Vector2(a.x, b.y), a, black, 1.0f);
}

void LevelEditor::RefreshCollectibles(const char*)
{
    CollectiblesGroup& group = GetCollectibles();
    group.Clear();
    for (Object* object : CurrentObjects())
        if (object->GetExtension<CollectibleExtension>())
            group.AddItem(HashString(object->GetName().c_str()), object->GetName().c_str());
}

void LevelEditor::UpdateButtons()
{
    // The undo button is enabled (and highlighted) exactly while the history holds a step; the
    // screen file starts it disabled.
    const bool wanted = GetHistory().Size() > 0;
    m_undoEnabled = wanted;
    RefreshSaveStatus();
    if (Widget* undo = GetScreen().GetGUI().FindWidget("UndoButton");
        undo && undo->IsDisabled() == wanted)
    {
        if (ButtonExt* button = undo->GetExt<ButtonExt>())
            button->SetHighlighted(wanted);
        if (wanted)
            undo->ClearFlags(WF_Disabled);
        else
            undo->AddFlags(WF_Disabled);
    }
    if (m_pendingCommand == kCommandNone || GetScreen().GetFadeValue() != 0.0f)
        return;
    const int command = m_pendingCommand;
    m_pendingCommand = kCommandNone;
    GetScreen().SetInputEnabled(true);
    if (command == kCommandSaveAndLeave)
    {
        // A level that could not be saved keeps the editor open with the message of why:
        // leaving would lose the work.
        if (!SaveToFolder(Files().GetLevelFile(), Files().GetFolderKind()))
        {
            if (GetSimulator().IsSimulating())
                Play().StopSimulation();
            GetScreen().FadeIn(255);
            return;
        }
        IScreenFlow& game = Game();
        game.ShowPuzzleMap(game.GetSelectedHub().c_str());
    }
    else if (command == kCommandStopTest)
    {
        Play().EndRunBehindFade();
    }
}

void LevelEditor::OnStartSimulation()
{
    if (GetSimulator().GetTheme() != m_musicTheme)
    {
        Play().PlayBuildMusic();
        m_musicTheme = GetSimulator().GetTheme();
    }
    GetScreen().SetVisible("CreatorButtonsGroup", false);
    GetScreen().SetVisible("EditorButtonsGroup", false);
    RefreshCollectibles(nullptr);
}

void LevelEditor::OnStopSimulation()
{
    GetScreen().SetVisible("CreatorButtonsGroup", true);
    GetScreen().SetVisible("EditorButtonsGroup", true);
}

bool LevelEditor::CanTestLevel()
{
    if (!GetCurrentHero())
    {
        Warning("This level has no hero! It cannot be played.\n");
        GetScreen().ShowMessage(kTextNoHero);
        return false;
    }
    if (GetHistory().IsDirty())
    {
        Warning("This level is dirty! Save first.\n");
        return false;
    }
    if (Files().GetLevelName().empty())
    {
        Warning("This level has not been saved yet. Ignoring...\n");
        return false;
    }
    return true;
}

// ---- Input: the selection rectangle ----

bool LevelEditor::TakeLevelInput(const InputEvent& event)
{
    const bool running = GetSimulator().IsSimulating();
    // Copy, paste, select all and save with Control held, while building.
    if (event.type == IET_KeyDown && !running && (event.modifiers & IEM_Control) &&
        OnCommandKey(event.button))
        return true;
    // Whether the press lands on empty space is decided before the Creator picks anything up.
    m_pressOnEmpty = event.type == IET_ButtonDown && event.button == 1 && !running &&
                     !GetScreen().HasOpenModal() && !GetObjectUnderMouse();
    return false;
}

void LevelEditor::AfterLevelInput(const InputEvent& event)
{
    // The Creator's handling starts and stops no run.
    const bool running = GetSimulator().IsSimulating();
    if (event.type == IET_ButtonDown && event.button == 1)
    {
        m_leftDown = true;
        // Any point, (0, 0) included, can start a rectangle.
        m_rectArmed = m_pressOnEmpty && !GetCurrentAction();
        m_rectActive = false;
        m_rectStart = m_rectCorner = GetCursor();
    }
    else if (event.type == IET_ButtonUp && event.button == 1)
    {
        m_leftDown = false;
        m_rectArmed = m_rectActive = false;
    }
    else if (event.type == IET_Motion && !running && !GetCurrentAction() && m_leftDown &&
             m_rectArmed)
    {
        m_rectActive = true;
        UpdateSelectionRect();
    }
}

void LevelEditor::UpdateSelectionRect()
{
    m_rectCorner = GetCursor();
    const std::vector<Object*> selected = GetSelection();
    for (Object* object : selected)
        if (!InRect(PositionOf(object), m_rectStart, m_rectCorner))
            DeselectObject(object);
    for (Object* object : CurrentObjects())
    {
        if (!object->IsVisible() || IsSelected(object) ||
            !InRect(PositionOf(object), m_rectStart, m_rectCorner))
            continue;
        SelectObject(object);
        PlaySound("vrik2/GUI/pickup");
    }
}

// ---- Commands ----

void LevelEditor::MakeHeroes()
{
    ObjectManager* manager = ObjectManager::GetInstance();
    EmotionManager* levelHeroes = GetEmotions();
    if (!manager || !levelHeroes)
        return;
    EmotionManager& emotions = *levelHeroes;
    Object* heroes[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        heroes[i] = manager->CreateObject(kHeroBlueprints[i], GetSimulator().GetObjectStore());
        if (!heroes[i])
        {
            Warning("LevelEditor: cannot make the hero %s\n", kHeroBlueprints[i]);
            continue;
        }
        Object::SetGUID(heroes[i], kHeroGuidFirst + i);
        ApplyCreatorShape(heroes[i]);
        if (auto* editor = heroes[i]->GetExtension<LevelEditorExtension>())
            editor->SetLocked(true);
    }
    // The manager files them as angry, happy, scared.
    for (Object* hero : heroes)
        if (hero)
            emotions.AddObject(hero);
    emotions.SetPosition(Vector2F(Fixed(200), Fixed(200)));
    emotions.SetEmotion(EMOTION_Happy);
    Simulator& simulator = GetSimulator();
    if (heroes[1])
    {
        simulator.AddObject(heroes[1]);
        simulator.MergePendingObjects();
    }
    (void)kHeroStart;
}

void LevelEditor::NewLevel()
{
    gfx::TickLoadingScreen();
    Files().ResetLevel();
    Files().SetLevelFile({});
    MakeHeroes();
    FillToolbarFromCatalogue();
    SetBackgroundPicture(kDefaultBackground);
    (void)GetSimulator().SetForegroundPicture(""); // no foreground: never refused
    (void)GetSimulator().SetAmbientPreset("");     // an empty preset is never refused
    m_musicTheme = GetSimulator().GetTheme();
    Play().PlayBuildMusic();
    GetHistory().MarkDirty();
    ShowHelpUnlessSeen();
    GetScreen().FadeIn(255);
}

void LevelEditor::SelectAll()
{
    Simulator& simulator = GetSimulator();
    if (simulator.IsSimulating())
        return;
    for (Object* object : CurrentObjects())
        SelectObject(object);
}

void LevelEditor::ShowHelpUnlessSeen()
{
    // Without the settings there is nowhere to remember the help was read: it stays closed.
    const GlobalSettings* settings = GlobalSettings::GetInstance();
    if (!settings || settings->leveleditor_help_shown)
        return;
    OnHelpButton();
}

void LevelEditor::OnHelpButton()
{
    if (m_dialogs)
        m_dialogs->ShowHelpBox();
    else
        GetScreen().OpenModal("LevelEditorHelpBox");
}

void LevelEditor::OnHelpBoxClosed()
{
    if (GlobalSettings* settings = GlobalSettings::GetInstance())
    {
        settings->leveleditor_help_shown = true;
        // A settings file that cannot be written is warned by Save; the help then opens once
        // more on the next start.
        (void)settings->Save();
    }
    if (!m_dialogs)
        GetScreen().CloseModal();
}

void LevelEditor::OnPropertiesButton()
{
    if (m_dialogs)
        m_dialogs->ShowLevelProperties();
}

void LevelEditor::RunRadialCommand(std::unique_ptr<CreatorAction> action)
{
    if (!action || GetCurrentAction())
        return;
    BeginAction(std::move(action));
    FinishCurrentAction();
}

void LevelEditor::OnLockButton()
{
    if (GetSelection().empty())
        return;
    RunRadialCommand(std::make_unique<LockAction>(this, GetSelection()));
    RefreshFlagAnimations();
}

void LevelEditor::OnHintButton()
{
    if (GetSelection().empty())
        return;
    RunRadialCommand(std::make_unique<SetHintableAction>(this, GetSelection()));
    RefreshFlagAnimations();
}

void LevelEditor::OnEmotionButton()
{
    EmotionManager* emotions = GetEmotions();
    if (GetSelection().empty() || !emotions)
        return;
    const int next = (emotions->GetCurrentEmotion() + 1) % 3;
    RunRadialCommand(std::make_unique<ChangeEmotionAction>(this, GetSelection(), next));
    ClearSelection();
    SelectObject(emotions->GetObject(emotions->GetCurrentEmotion()));
}

void LevelEditor::OnPlatformButton()
{
    if (GetSelection().empty())
        return;
    std::string image;
    if (auto* platform = GetSelection().front()->GetExtension<PlatformExtension>())
        image = platform->GetImageSystemPath();
    if (m_dialogs)
        m_dialogs->ShowPlatformProperties(image);
    else
        GetScreen().OpenModal("PlatformPropertiesDialog");
}

void LevelEditor::OnPlatformDialogClosed(int result, const std::string& image)
{
    if (result != 0 || GetSelection().empty())
        return;
    RecordAction(std::make_unique<ChangePlatformAction>(this, GetSelection(), image));
}

void LevelEditor::OnWinDialogClosed(int result)
{
    Play().OnWinDialogClosed();
    if (result == kWinCancel)
        m_pendingCommand = kCommandStopTest;
    else if (result == kWinMenu)
        m_pendingCommand = kCommandSaveAndLeave;
    else
        return;
    GetScreen().SetInputEnabled(false);
    GetScreen().FadeOut(0);
}

bool LevelEditor::SaveForTestRun()
{
    return SaveToFolder(Files().GetLevelFile(), GameUtil::LD_User);
}

bool LevelEditor::SaveToFolder(const Filepath::Path& level, int directory, bool updateIndex)
{
    if (Files().SaveLevelToFolder(level, directory, updateIndex))
        return true;
    // The old file is untouched (levels are written through a temporary file); say so.
    const StringPool* strings = StringPool::GetInstance();
    const char* text = strings ? strings->Resolve("$02050") : nullptr;
    GetScreen().ShowMessage(text && *text ? text : "The level could not be saved.");
    return false;
}
