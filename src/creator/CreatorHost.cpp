// What a Creator's mode and parts ask of it, answered from its other parts.
#include "creator/CreatorHost.h"

#include "creator/CreatorProgress.h"
#include "creator/edit/UndoHistory.h"
#include "creator/ui/CollectiblesGroup.h"
#include "fxengine/FXManager.h"
#include "object/Object.h"
#include "progress/GameUtil.h"
#include "screens/ScreenFlow.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"
#include "util/Log.h"

// ---- The level, the hero, the game and the mode ----

Simulator& CreatorHost::Level() const
{
    return m_parts.level;
}

Object* CreatorHost::Hero() const
{
    return LevelHero(m_parts.level);
}

// Callers can use the result without a null test: with no game, requests go to the object
// NoScreenFlow() returns. GetGame() below gives the raw pointer instead, for callers that must
// tell the two cases apart.
IScreenFlow& CreatorHost::Game()
{
    IScreenFlow* game = m_parts.game;
    return game ? *game : NoScreenFlow();
}

IScreenFlow* CreatorHost::GetGame() const
{
    return m_parts.game;
}

// Usable only once the Creator has made its mode. The parts hold a reference to the Creator's own
// pointer, which is still empty while the parts are constructed, so nothing may call this from a
// part's constructor. GetKind() has no such limit, since the kind is held by value.
CreatorMode& CreatorHost::Mode()
{
    return *m_parts.mode;
}

CreatorKind CreatorHost::GetKind() const
{
    return m_parts.kind;
}

std::string CreatorHost::LevelName() const
{
    return m_parts.files.GetLevelName();
}

Object* CreatorHost::ObjectUnderCursor() const
{
    return m_parts.edits.GetObjectUnderMouse();
}

Vector2 CreatorHost::GetCursor() const
{
    return m_parts.edits.GetCursor();
}

// Returned by value, so a caller's loop is not upset when the level's own list changes; the
// objects themselves are still borrowed from the level.
std::vector<Object*> CreatorHost::LevelObjects() const
{
    return Level().GetCurrentObjects();
}

// ---- The mode's parts ----

LevelFiles& CreatorHost::Files()
{
    return m_parts.files;
}

LevelScriptHost& CreatorHost::Script()
{
    return m_parts.script;
}

EditControl& CreatorHost::Edits()
{
    return m_parts.edits;
}

UndoHistory& CreatorHost::History()
{
    return m_parts.history;
}

Toolbar& CreatorHost::Stock()
{
    return m_parts.toolbar;
}

CollectiblesGroup& CreatorHost::Tray() const
{
    return m_parts.tray;
}

CreatorScreen& CreatorHost::Screen()
{
    return m_parts.screen;
}

PlayControl& CreatorHost::Play()
{
    return m_parts.play;
}

CreatorProgress& CreatorHost::Progress()
{
    return m_parts.progress;
}

// ---- The files ----

void CreatorHost::OnLevelReading()
{
    // Reset as the reading starts, so the counts of earlier runs do not carry over.
    Play().ResetCounts();
}

void CreatorHost::OnLevelClearing()
{
    // A run still going is stopped first, while the level's objects are all still there.
    if (Level().IsSimulating())
        Play().StopSimulation();
    // The history goes before the level's objects: its actions borrow raw pointers to them
    // (undone strictly newest first), so none may outlive the objects it names.
    Edits().ClearUndoHistory();
}

void CreatorHost::OnLevelCleared()
{
    // The selection is a list of raw object pointers too, so it must not be kept past the
    // clearing.
    Edits().ClearSelection();
    Edits().NoteLevelChange();
}

void CreatorHost::PrepareObject(Object* object)
{
    // ShowRun(false) applies the same shape to all the level's objects, so a newly prepared object
    // and one coming back from a run are treated alike.
    ApplyCreatorShape(object);
}

void CreatorHost::PlayBuildMusic()
{
    Play().PlayBuildMusic();
}

void CreatorHost::StopAllSlides()
{
    Edits().StopAllSlides();
}

const InputRecorder* CreatorHost::GetCurrentRun() const
{
    // The recorder is lent, not handed over, and only while the run belongs to this level; callers
    // must expect null.
    return m_parts.edits.IsRunOfThisLevel() ? m_parts.play.GetInputRecorder().get() : nullptr;
}

void CreatorHost::ShowLevel()
{
    Screen().FadeIn(255.0f);
}

// ---- The run ----

bool CreatorHost::BeginRun()
{
    m_parts.tooltip.Clear();
    EditControl& edits = Edits();
    // An action in progress refuses the run. The test comes before the selection, the slides and
    // the files are touched, so a refusal leaves them as they were; only the tooltip is already
    // gone.
    if (edits.GetCurrentAction())
        return false;
    edits.ClearSelection();
    // Updated after the selection is emptied, so that the ring follows the empty selection before
    // the run starts.
    m_parts.ring.Update();
    edits.StopAllSlides();
    edits.NoteRunStart();
    Files().OnRunStarted();
    return true;
}

// The toolbar and the tray swap places: the toolbar shows while building, the tray while running.
// The tray is reset only on the way back to building, so starting a run does not reset it here.
void CreatorHost::ShowRun(bool running)
{
    if (!running)
        for (Object* object : LevelObjects())
            ApplyCreatorShape(object);
    Stock().SetVisible(!running);
    Tray().SetVisible(running);
    if (!running)
        Tray().Reset();
}

void CreatorHost::ClearHover()
{
    m_parts.hover.Clear();
}

void CreatorHost::SendScriptEvent(const char* name)
{
    Script().SendEvent(name);
}

bool CreatorHost::HasItemsToPlace()
{
    // All three must hold: with 0 items available, outside a hub level or in the level editor the
    // answer is false.
    return m_parts.kind != CreatorKind::kLevelEditor && Stock().CountAvailable() > 0 &&
           GameUtil::IsHubLevel();
}

bool CreatorHost::SaveTestedLevel(bool always)
{
    // True means the test may go on. With always false and a clean history nothing is saved and
    // the answer is true at once; with a dirty history, or always true, the mode saves and its
    // result is the answer.
    return (!always && !m_parts.history.IsDirty()) || Mode().SaveForTestRun();
}

bool CreatorHost::IsTallying()
{
    return Tray().IsAnimating();
}

void CreatorHost::OpenMenu()
{
    Screen().OpenCreatorMenu();
}

// ---- The level script ----

void CreatorHost::RefuseLevel(const std::string& reason)
{
    // The reason is filed in both cases, before the check for a read in progress, because a read
    // returns early below and relies on it.
    Files().Refuse(reason);
    if (Files().IsReading())
        return;
    // Nothing of the level moves on behind the message.
    Level().SetPaused(true);
    Game().RefuseCurrentLevel();
}

// ---- The toolbar ----

bool CreatorHost::IsUnlocked(const std::string& blueprint) const
{
    return m_parts.progress.IsItemUnlocked(blueprint);
}

void CreatorHost::ShowMessage(const char* text)
{
    Screen().ShowMessage(text);
}

ObjectStore* CreatorHost::LevelStore()
{
    return &Level().GetObjectStore();
}

void CreatorHost::GiveOut(Object* clone, const Vector2F& from)
{
    Edits().AddObjectFromToolbar(clone, from);
}

// The toolbar's items are the interface's, not the level's: their effects and sounds are the
// process's.
void CreatorHost::HintEffect(Object* object)
{
    FXManager* effects = FXManager::GetInstance();
    if (!object || !effects)
        return;
    const Vector2 at(object->GetPosition().x.ToFloat(), object->GetPosition().y.ToFloat());
    effects->TrySpawnEffect("World/hint", nullptr, &at);
}

void CreatorHost::PlaySound(const char* event)
{
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
    {
        const Vector2 origin;
        sound->PlayPatch(event, 0, 0.0f, &origin);
    }
}

Vector2F CreatorHost::Cursor() const
{
    // The same point as GetCursor(), turned from floats into the level's Fixed coordinates.
    const Vector2 cursor = GetCursor();
    return Vector2F(Fixed(cursor.x), Fixed(cursor.y));
}

int CreatorHost::Theme() const
{
    return Level().GetTheme();
}

// ---- The screen, the item tooltip, the ring ----

bool CreatorHost::IsPlayable() const
{
    return m_parts.play.IsPlayable();
}

void CreatorHost::RenderModePass(int pass)
{
    Mode().RenderPass(pass);
}

std::vector<Object*> CreatorHost::HeldObjects() const
{
    // With no action in progress the list is empty, so callers need no separate check.
    const CreatorAction* action = m_parts.edits.GetCurrentAction();
    return action ? action->GetObjects() : std::vector<Object*>();
}

GUIScreen* CreatorHost::GetLevelScriptScreen() const
{
    return m_parts.script.GetScreen();
}

const ItemTooltip& CreatorHost::GetItemTooltip() const
{
    return m_parts.tooltip;
}

void CreatorHost::OnLevelInput(const InputEvent& event)
{
    m_parts.levelInput(event);
}

bool CreatorHost::WearsRing(const Object* object) const
{
    // Being selected is not enough: while the ring is hidden, no object wears it.
    return m_parts.ring.IsShown() && m_parts.edits.IsSelected(object);
}

const std::vector<Object*>& CreatorHost::GetSelection() const
{
    return m_parts.edits.GetSelection();
}

void CreatorHost::RunCommand(std::unique_ptr<CreatorAction> action, bool finish)
{
    // Ownership of the action passes to the edits. With finish true it is begun and ended in one
    // call; otherwise it stays the action in progress, and BeginRun() refuses to start until it
    // ends.
    Edits().BeginAction(std::move(action));
    if (finish)
        Edits().FinishCurrentAction();
}

void CreatorHost::OnRingHidden()
{
    Script().SendEvent("OnHideRadial");
}

void CreatorHost::OnRingShown(const Object& object)
{
    // The script gets the object's ID rather than a pointer, so it holds nothing that could
    // dangle.
    Script().SendEvent("OnCreateRadial", static_cast<unsigned>(object.GetID()));
}

// ---- The game menu ----

bool CreatorHost::SaveEditedLevel()
{
    LevelFiles& files = Files();
    if (files.SaveLevelToFolder(files.GetLevelFile(), GameUtil::LD_User, true))
        return true;
    // A failed save is only logged here; the false result leaves it to the caller to react.
    Warning("The level %s could not be saved", files.GetLevelFile().GetPath().c_str());
    return false;
}
