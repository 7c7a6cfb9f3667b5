#include "creator/LevelEditor.h"

#include "creator/EditControl.h"
#include "creator/LevelFiles.h"
#include "creator/LevelScriptHost.h"
#include "creator/PlayControl.h"
#include "creator/edit/CreatorActions.h"
#include "creator/edit/ItemKind.h"
#include "creator/edit/UndoHistory.h"
#include "creator/ui/CollectiblesGroup.h"
#include "creator/ui/CreatorScreen.h"
#include "creator/ui/LevelEditorDialogs.h"
#include "creator/ui/Toolbar.h"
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

ModeMaker LevelEditor::Maker()
{
    return {CreatorKind::kLevelEditor, kScreenFile, kLayoutFile,
            [](CreatorMode::Host& host) { return std::make_unique<LevelEditor>(host); }};
}

LevelEditor::LevelEditor(CreatorMode::Host& host) : m_host(host)
{
    m_host.Stock().SetEditorMode(true);
    m_dialogSet = std::make_unique<LevelEditorDialogs>(&m_host.Screen().GetGUI(), *this);
    m_dialogs = m_dialogSet.get();
    BindCommandButtons();
    RefreshSaveStatus();
}

void LevelEditor::BindCommandButtons()
{
    GUIScreen* gui = &m_host.Screen().GetGUI();
    BindButtonCallback(gui, "SaveButton", [this](Widget*) { OnSaveButton(); });
    BindButtonCallback(gui, "SelectAllButton", [this](Widget*) { SelectAll(); });
    BindButtonCallback(gui, "CopyButton", [this](Widget*) { CopySelection(); });
    BindButtonCallback(gui, "PasteButton", [this](Widget*) { PasteCommand(); });
    BindButtonCallback(gui, "UndoButton", [this](Widget*) { m_host.Edits().Undo(); });
    BindButtonCallback(gui, "PropertiesButton", [this](Widget*) { OnPropertiesButton(); });
    BindButtonCallback(gui, "HelpButton", [this](Widget*) { OnHelpButton(); });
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
        if (!m_host.Edits().GetCurrentAction())
            SelectAll();
        return true;
    }
    if (key == letter('S'))
    {
        if (!m_host.Edits().GetCurrentAction())
            OnSaveButton();
        return true;
    }
    return false;
}

void LevelEditor::OnSaveButton()
{
    Simulator& simulator = m_host.Level();
    if (simulator.IsSimulating() || m_host.Screen().HasOpenModal())
        return;
    m_host.Edits().StopAllSlides();
    if (SaveToFolder(m_host.Files().GetLevelFile(), GameUtil::LD_User))
    {
        Printf("LevelEditor: saved %s\n", m_host.Files().GetLevelFile().GetPath().c_str());
        if (!m_host.Hero())
            m_host.Screen().ShowMessage(kTextNoHero);
    }
    RefreshSaveStatus();
}

void LevelEditor::RefreshSaveStatus()
{
    const std::string status = m_host.History().IsDirty() ? "$2070" : "$2069";
    if (status == m_saveStatus)
        return;
    m_saveStatus = status;
    if (Widget* widget = m_host.Screen().GetGUI().FindWidget("SaveStatusText"))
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
}

EmotionManager* LevelEditor::GetEmotions()
{
    return SimulationQuery::Emotions();
}

// ---- What its dialogs tell it ----

EditSession& LevelEditor::Session()
{
    return m_host.Edits();
}

void LevelEditor::Record(std::unique_ptr<CreatorAction> change)
{
    m_host.Edits().RecordAction(std::move(change));
}

const CollectiblesGroup& LevelEditor::Tray() const
{
    return m_host.Tray();
}

// ---- The mode's decisions ----

bool LevelEditor::CheckReturnToToolbar(CreatorAction& action, std::unique_ptr<CreatorAction>* ret)
{
    const bool move =
        action.GetKind() == CreatorAction::kMove || action.GetKind() == CreatorAction::kAddObject;
    const InputManager* input = InputManager::GetInstance();
    const bool shift = input && input->IsKeyDown(KEY_LShift);
    if (!move || shift || !m_host.Edits().IsAnyObjectOverToolbar(action.GetObjects()))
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
            *ret = MakeReturnAction(&m_host.Edits(), action.GetObjects(), &m_host.Stock(), nullptr);
        return action.HasEffect();
    }
    // Objects already in the level go back only after a move that is a step of the history.
    // A move that is none (a click on an object left over the toolbar) is cancelled instead and
    // its slide ends over the toolbar: that return is a step of its own (ReturnObjectToToolbar),
    // so the older steps that name the objects find them alive.
    const bool effect = action.HasEffect();
    if (effect && ret)
        *ret = MakeReturnAction(&m_host.Edits(), action.GetObjects(), &m_host.Stock(), nullptr);
    return effect;
}

std::vector<RingButton> LevelEditor::RingButtons()
{
    using Objects = RingButton::Objects;
    const auto single = [](const Objects& objects) { return objects.size() == 1; };
    // A flag the author may change: not one the blueprint itself locks.
    const auto lockable = [single](const Objects& objects)
    {
        const auto* editor = objects.front()->GetExtension<LevelEditorExtension>();
        return single(objects) && !(editor && editor->IsLockedByBlueprint());
    };
    // The button shows the first selected object's flag, and the editor keeps the name.
    const auto flag = [](std::string& shown, bool (LevelEditorExtension::*isSet)() const,
                         const char* on, const char* off)
    {
        return [&shown, isSet, on, off](Widget* button, const Object& object)
        {
            const auto* editor = object.GetExtension<LevelEditorExtension>();
            shown = editor && (editor->*isSet)() ? on : off;
            if (AnimExt* anim = button ? button->GetExt<AnimExt>() : nullptr)
                anim->SetAnimation(shown.c_str());
        };
    };
    // A platform drawn from the level's own picture (not an emotion platform, no picture of
    // its own): its drawing order and, for a ledge, its picture may change.
    const auto plain = [single](const Objects& objects)
    {
        const Object* object = objects.front();
        const auto* platform = object->GetExtension<PlatformExtension>();
        return single(objects) && platform && !object->GetExtension<EmotionPlatformExtension>() &&
               platform->GetCustomBaseImage().empty();
    };
    const auto order = [](int kind) -> RingButton::Make
    {
        return [kind](EditSession& session, const Objects& objects)
        { return MakeDrawOrderAction(&session, objects, kind); };
    };
    return {
        {.widget = "RadialLockButton",
         .shown = lockable,
         .left = {.make = [](EditSession& session, const Objects& objects)
                  { return std::make_unique<LockAction>(&session, objects); },
                  .single = true},
         .look = flag(m_lockAnimation, &LevelEditorExtension::IsLocked,
                      "gui/in_game/radial_lock.anim", "gui/in_game/radial_unlock.anim")},
        {.widget = "RadialSetHintableButton",
         .shown = lockable,
         .left = {.make = [](EditSession& session, const Objects& objects)
                  { return std::make_unique<SetHintableAction>(&session, objects); },
                  .single = true},
         .look = flag(m_hintAnimation, &LevelEditorExtension::IsHintable,
                      "gui/in_game/radial_hint.anim", "gui/in_game/radial_hint_off.anim")},
        // The hero's start emotion: the next of the three, which then stands selected.
        {.widget = "RadialEmotionButton",
         .shown = [single](const Objects& objects)
         { return single(objects) && IsHero(objects.front()); },
         .left = {.make = [this](EditSession& session,
                                 const Objects& objects) -> std::unique_ptr<CreatorAction>
                  {
                      const EmotionManager* emotions = GetEmotions();
                      if (!emotions)
                          return nullptr;
                      const int next = (emotions->GetCurrentEmotion() + 1) % 3;
                      return std::make_unique<ChangeEmotionAction>(&session, objects, next);
                  },
                  .single = true,
                  .then =
                      [this]
                  {
                      EmotionManager* emotions = GetEmotions();
                      m_host.Edits().ClearSelection();
                      m_host.Edits().SelectObject(
                          emotions->GetObject(emotions->GetCurrentEmotion()));
                  }}},
        // The copy hangs on the cursor until it is let go; a selection with a hero has none.
        {.widget = "RadialCopyButton",
         .shown = [](const Objects& objects)
         { return std::none_of(objects.begin(), objects.end(), IsHero); },
         .left = {.make = [this](EditSession&, const Objects& objects)
                  { return MakeCopy(objects); },
                  .held = true}},
        // The picture dialog offers ledges; a piece whose picture is its own shape (a slope,
        // a cliff) would lose that shape to one, so only a ledge takes another.
        {.widget = "RadialPlatformPropertiesButton",
         .shown = [plain](const Objects& objects)
         { return plain(objects) && IsLedge(objects.front()); },
         .left = {.make = [this](EditSession&,
                                 const Objects& objects) -> std::unique_ptr<CreatorAction>
                  {
                      OpenPlatformDialog(*objects.front());
                      return nullptr;
                  },
                  .single = true}},
        // Right click: to the back or the front.
        {.widget = "RadialSendBackwardButton",
         .shown = plain,
         .left = {.make = order(3)},
         .right = {.make = order(2)}},
        {.widget = "RadialBringForwardButton",
         .shown = plain,
         .left = {.make = order(1)},
         .right = {.make = order(0)}},
    };
}

bool LevelEditor::FillToolbarFromCatalogue()
{
    Toolbar& toolbar = m_host.Stock();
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
    if (!m_host.Hero())
    {
        MakeHeroes();
        if (m_host.Hero())
        {
            m_host.History().MarkDirty();
            m_host.Screen().ShowMessage(kTextHeroRestored);
        }
    }
    FillToolbarFromCatalogue();
    for (Object* object : std::vector<Object*>(m_host.Level().GetCurrentObjects()))
        if (object->GetExtension<CollectibleExtension>())
            m_host.Stock().TakeItem(object->GetName().c_str());
    m_musicTheme = m_host.Level().GetTheme();
    ShowHelpUnlessSeen();
    return true;
}

void LevelEditor::OnSimulationEnded(bool)
{
    // The test play was won: the clickable lit under the cursor goes back to normal.
    m_host.Play().OnWinDialogOpened();
    if (!m_dialogs || !m_dialogs->ShowWinDialog())
        m_host.Screen().OpenModal("WinDialog");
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
    CollectiblesGroup& group = m_host.Tray();
    group.Clear();
    for (Object* object : std::vector<Object*>(m_host.Level().GetCurrentObjects()))
        if (object->GetExtension<CollectibleExtension>())
            group.AddItem(HashString(object->GetName().c_str()), object->GetName().c_str());
}

void LevelEditor::UpdateButtons()
{
    // The undo button is enabled (and highlighted) exactly while the history holds a step; the
    // screen file starts it disabled.
    const bool wanted = m_host.History().Size() > 0;
    m_undoEnabled = wanted;
    RefreshSaveStatus();
    if (Widget* undo = m_host.Screen().GetGUI().FindWidget("UndoButton");
        undo && undo->IsDisabled() == wanted)
    {
        if (ButtonExt* button = undo->GetExt<ButtonExt>())
            button->SetHighlighted(wanted);
        if (wanted)
            undo->ClearFlags(WF_Disabled);
        else
            undo->AddFlags(WF_Disabled);
    }
    if (m_pendingCommand == kCommandNone || m_host.Screen().GetFadeValue() != 0.0f)
        return;
    const int command = m_pendingCommand;
    m_pendingCommand = kCommandNone;
    m_host.Screen().SetInputEnabled(true);
    if (command == kCommandSaveAndLeave)
    {
        // A level that could not be saved keeps the editor open with the message of why:
        // leaving would lose the work.
        if (!SaveToFolder(m_host.Files().GetLevelFile(), m_host.Files().GetFolderKind()))
        {
            if (m_host.Level().IsSimulating())
                m_host.Play().StopSimulation();
            m_host.Screen().FadeIn(255);
            return;
        }
        if (IScreenFlow* game = m_host.GetGame())
            game->ShowPuzzleMap(game->GetSelectedHub().c_str());
    }
    else if (command == kCommandStopTest)
    {
        m_host.Play().EndRunBehindFade();
    }
}

void LevelEditor::OnStartSimulation()
{
    if (m_host.Level().GetTheme() != m_musicTheme)
    {
        m_host.Play().PlayBuildMusic();
        m_musicTheme = m_host.Level().GetTheme();
    }
    m_host.Screen().SetVisible("CreatorButtonsGroup", false);
    m_host.Screen().SetVisible("EditorButtonsGroup", false);
    RefreshCollectibles(nullptr);
}

void LevelEditor::OnStopSimulation()
{
    m_host.Screen().SetVisible("CreatorButtonsGroup", true);
    m_host.Screen().SetVisible("EditorButtonsGroup", true);
}

bool LevelEditor::CanTestLevel()
{
    if (!m_host.Hero())
    {
        Warning("This level has no hero! It cannot be played.\n");
        m_host.Screen().ShowMessage(kTextNoHero);
        return false;
    }
    if (m_host.History().IsDirty())
    {
        Warning("This level is dirty! Save first.\n");
        return false;
    }
    if (m_host.Files().GetLevelName().empty())
    {
        Warning("This level has not been saved yet. Ignoring...\n");
        return false;
    }
    return true;
}

// ---- Input: the selection rectangle ----

bool LevelEditor::TakeLevelInput(const InputEvent& event)
{
    const bool running = m_host.Level().IsSimulating();
    // Copy, paste, select all and save with Control held, while building.
    if (event.type == IET_KeyDown && !running && (event.modifiers & IEM_Control) &&
        OnCommandKey(event.button))
        return true;
    // Whether the press lands on empty space is decided before the Creator picks anything up.
    m_pressOnEmpty = event.type == IET_ButtonDown && event.button == 1 && !running &&
                     !m_host.Screen().HasOpenModal() && !m_host.Edits().GetObjectUnderMouse();
    return false;
}

void LevelEditor::AfterLevelInput(const InputEvent& event)
{
    // The Creator's handling starts and stops no run.
    const bool running = m_host.Level().IsSimulating();
    if (event.type == IET_ButtonDown && event.button == 1)
    {
        m_leftDown = true;
        // Any point, (0, 0) included, can start a rectangle.
        m_rectArmed = m_pressOnEmpty && !m_host.Edits().GetCurrentAction();
        m_rectActive = false;
        m_rectStart = m_rectCorner = m_host.Edits().GetCursor();
    }
    else if (event.type == IET_ButtonUp && event.button == 1)
    {
        m_leftDown = false;
        m_rectArmed = m_rectActive = false;
    }
    else if (event.type == IET_Motion && !running && !m_host.Edits().GetCurrentAction() &&
             m_leftDown && m_rectArmed)
    {
        m_rectActive = true;
        UpdateSelectionRect();
    }
}

void LevelEditor::UpdateSelectionRect()
{
    m_rectCorner = m_host.Edits().GetCursor();
    const std::vector<Object*> selected = m_host.Edits().GetSelection();
    for (Object* object : selected)
        if (!InRect(PositionOf(object), m_rectStart, m_rectCorner))
            m_host.Edits().DeselectObject(object);
    for (Object* object : std::vector<Object*>(m_host.Level().GetCurrentObjects()))
    {
        if (!object->IsVisible() || m_host.Edits().IsSelected(object) ||
            !InRect(PositionOf(object), m_rectStart, m_rectCorner))
            continue;
        m_host.Edits().SelectObject(object);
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
        heroes[i] = manager->CreateObject(kHeroBlueprints[i], m_host.Level().GetObjectStore());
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
    Simulator& simulator = m_host.Level();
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
    m_host.Files().ResetLevel();
    m_host.Files().SetLevelFile({});
    MakeHeroes();
    FillToolbarFromCatalogue();
    m_host.Edits().SetBackgroundPicture(kDefaultBackground);
    (void)m_host.Level().SetForegroundPicture(""); // no foreground: never refused
    (void)m_host.Level().SetAmbientPreset("");     // an empty preset is never refused
    m_musicTheme = m_host.Level().GetTheme();
    m_host.Play().PlayBuildMusic();
    m_host.History().MarkDirty();
    ShowHelpUnlessSeen();
    m_host.Screen().FadeIn(255);
}

void LevelEditor::SelectAll()
{
    Simulator& simulator = m_host.Level();
    if (simulator.IsSimulating())
        return;
    for (Object* object : std::vector<Object*>(m_host.Level().GetCurrentObjects()))
        m_host.Edits().SelectObject(object);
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
        m_host.Screen().OpenModal("LevelEditorHelpBox");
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
        m_host.Screen().CloseModal();
}

void LevelEditor::OnPropertiesButton()
{
    if (m_dialogs)
        m_dialogs->ShowLevelProperties();
}

void LevelEditor::OpenPlatformDialog(Object& object)
{
    std::string image;
    if (auto* platform = object.GetExtension<PlatformExtension>())
        image = platform->GetImageSystemPath();
    if (m_dialogs)
        m_dialogs->ShowPlatformProperties(image);
    else
        m_host.Screen().OpenModal("PlatformPropertiesDialog");
}

void LevelEditor::OnPlatformDialogClosed(int result, const std::string& image)
{
    if (result != 0 || m_host.Edits().GetSelection().empty())
        return;
    m_host.Edits().RecordAction(std::make_unique<ChangePlatformAction>(
        &m_host.Edits(), m_host.Edits().GetSelection(), image));
}

void LevelEditor::OnWinDialogClosed(int result)
{
    m_host.Play().OnWinDialogClosed();
    if (result == kWinCancel)
        m_pendingCommand = kCommandStopTest;
    else if (result == kWinMenu)
        m_pendingCommand = kCommandSaveAndLeave;
    else
        return;
    m_host.Screen().SetInputEnabled(false);
    m_host.Screen().FadeOut(0);
}

bool LevelEditor::SaveForTestRun()
{
    return SaveToFolder(m_host.Files().GetLevelFile(), GameUtil::LD_User);
}

bool LevelEditor::SaveToFolder(const Filepath::Path& level, int directory, bool updateIndex)
{
    if (m_host.Files().SaveLevelToFolder(level, directory, updateIndex))
        return true;
    // The old file is untouched (levels are written through a temporary file); say so.
    const StringPool* strings = StringPool::GetInstance();
    const char* text = strings ? strings->Resolve("$02050") : nullptr;
    m_host.Screen().ShowMessage(text && *text ? text : "The level could not be saved.");
    return false;
}
