// The Creator's input: routing, picking up, nudging, the selection, the drop line and the
// action in progress.
#include "creator/Creator.h"
#include "creator/CreatorMode.h"
#include "creator/edit/CreatorActions.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PlatformExtension.h"
#include "fxengine/FXManager.h"
#include "gui/GUIScreen.h"
#include "gui/InputEvent.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "progress/GameUtil.h"
#include "screens/ScreenFlow.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"

#include <algorithm>

namespace
{
// Key indices of key-down events (the input manager's key table).
enum CreatorKey
{
    kKeyLeft = 4,
    kKeyRight = 5,
    kKeyUp = 6,
    kKeyDown = 7,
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

// The level's line height of a platform: taller platforms reach further below the line.
float PlatformAllowance(const Object& object)
{
    const float height = object.GetHeight().ToFloat();
    if (height >= 512.0f)
        return 128.0f;
    if (height >= 256.0f)
        return 64.0f;
    if (height >= 128.0f)
        return 32.0f;
    return 0.0f;
}

// Platforms of every kind (locked terrain, ledges, emotion platforms) carry a platform
// extension, whatever their blueprint is called.
bool IsPlatform(const Object& object)
{
    return object.GetExtension<PlatformExtension>() != nullptr;
}

// The event's cursor lies outside a screen of that size (the pointer outside the window).
bool IsOffScreen(const InputEvent& event, const Vector2& size)
{
    return event.x < 0 || event.y < 0 || float(event.x) >= size.x || float(event.y) >= size.y;
}
} // namespace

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
        taken = m_mode.OnDialogKey(event.button);
    if (taken)
        m_hover.Clear();
    return taken;
}

void Creator::OnInputEvent(const InputEvent& event)
{
    if (event.type == IET_Motion || event.type == IET_ButtonDown || event.type == IET_ButtonUp)
        m_cursor = Vector2(static_cast<float>(event.x), static_cast<float>(event.y));
    const bool dialogOpen = m_screen.HasOpenModal();
    if (dialogOpen)
    {
        m_hover.Clear();
        return;
    }
    // Escape or a right click lets go of a copy hanging on the cursor: its clones leave and
    // nothing is recorded.
    if (m_currentAction && m_currentAction->GetKind() == CreatorAction::kAddObject &&
        m_currentAction->GetAddKind() == CreatorAction::AddKind::kCopy &&
        ((event.type == IET_KeyDown && event.button == kKeyEscape) ||
         (event.type == IET_ButtonDown && event.button == 2)))
    {
        AbandonCurrentAction();
        return;
    }
    if (event.type == IET_KeyDown && m_play.IsPlayable() && !m_currentAction)
    {
        const int key = event.button;
        const int speed = Game().GetRunSpeed().value_or(1);
        // Escape is the menu button's key, whatever is selected.
        const Widget* menu = m_screen.GetGUI().FindWidget("MenuButton");
        if (key == kKeyEscape && m_screen.IsVisible("MenuButton") && !(menu && menu->IsDisabled()))
        {
            m_screen.Reset(false);
            m_screen.OpenCreatorMenu();
            return;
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
            return;
        }
    }
    if (m_mode.TakeLevelInput(event))
        return;
    OnMouseEvent(event);
    m_mode.AfterLevelInput(event);
}

void Creator::OnMouseEvent(const InputEvent& event)
{
    Simulator& simulator = GetSimulator();
    if (simulator.IsSimulating())
    {
        // The clicks themselves reach the clickables through the Simulator's recorded input;
        // here the cursor only lights them up.
        m_hover.OnMouseEvent(event);
        return;
    }
    switch (event.type)
    {
    case IET_KeyDown:
        switch (event.button)
        {
        case kKeyLeft:
            NudgeSelection(-1, 0);
            break;
        case kKeyRight:
            NudgeSelection(1, 0);
            break;
        case kKeyUp:
            NudgeSelection(0, -1);
            break;
        case kKeyDown:
            NudgeSelection(0, 1);
            break;
        default:
            break;
        }
        break;
    case IET_Motion:
        if (m_currentAction)
            m_currentAction->Update();
        break;
    case IET_ButtonDown:
        if (event.button == 1)
            PickUpObject();
        break;
    case IET_ButtonUp:
        // Every release ends the press, whatever took it. A drag let go outside the window
        // (the cursor off the screen) ends where it began.
        if (event.button == 1)
        {
            if (m_currentAction && IsOffScreen(event, m_screen.GetSize()))
                AbandonCurrentAction();
            else
                FinishCurrentAction();
            m_pressStart = m_pressCurrent = Vector2();
            m_pressActive = false;
        }
        break;
    default:
        break;
    }
}

Object* Creator::GetObjectUnderMouse() const
{
    if (m_screen.HasOpenModal())
        return nullptr;
    return GetSimulator().PickObjectAt(Vector2F(Fixed(m_cursor.x), Fixed(m_cursor.y)));
}

void Creator::PickUpObject()
{
    FinishCurrentAction();
    m_pressStart = m_pressCurrent = m_cursor;
    Object* picked = GetObjectUnderMouse();
    if (!picked)
    {
        ClearSelection();
        return;
    }
    std::vector<Object*> candidates =
        IsSelected(picked) ? m_selection : std::vector<Object*>{picked};
    Simulator& simulator = GetSimulator();
    std::vector<Object*> accepted;
    for (Object* object : candidates)
    {
        auto* editor = object->GetExtension<LevelEditorExtension>();
        const bool refused = (simulator.IsPendingRemoval(object)) || !editor ||
                             editor->IsImmobile() || (editor->IsLocked() && m_pickupRespectsLocks);
        if (!refused)
        {
            accepted.push_back(object);
            continue;
        }
        if (IsPlatform(*object))
            continue;
        if (FXManager* effects = FXManager::GetInstance())
        {
            const Vector2 at(object->GetPosition().x.ToFloat(), object->GetPosition().y.ToFloat());
            effects->TrySpawnEffect("world/item_locked", nullptr, &at);
        }
        if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
        {
            const Vector2 origin;
            sound->PlayPatch("vrik2/GUI/click_no", 0, 0.0f, &origin);
        }
    }
    if (accepted.empty())
        return;
    m_script.SendEvent("OnObjectPickedUp", static_cast<unsigned>(accepted.front()->GetID()));
    BeginAction(MakeMoveAction(this, accepted));
    m_ring.Rebuild();
}

void Creator::BeginAction(std::unique_ptr<CreatorAction> action)
{
    m_currentAction.reset();
    if (!action)
        return;
    m_currentAction = std::move(action);
    ClearSelection();
    StopAllSlides();
    for (Object* object : m_currentAction->GetObjects())
        SelectObject(object);
}

void Creator::FinishCurrentAction()
{
    if (!m_currentAction || m_cancelPending)
        return;
    std::unique_ptr<CreatorAction> ret;
    const bool hasEffect = m_mode.CheckReturnToToolbar(*m_currentAction, &ret);
    if (hasEffect)
    {
        if (!m_currentAction->GetObjects().empty())
            m_script.SendEvent("OnObjectAction",
                               static_cast<unsigned>(m_currentAction->GetObjects()[0]->GetID()));
        RecordAction(std::move(m_currentAction));
        // The return is newer than the move that brought the objects to the toolbar.
        RecordAction(std::move(ret));
    }
    else
    {
        if (m_currentAction->GetKind() == CreatorAction::kFlip)
        {
            for (Object* object : m_currentAction->GetObjects())
            {
                object->SetBlockedMark(1);
                if (auto* editor = object->GetExtension<LevelEditorExtension>())
                    editor->ShowXMark(true);
            }
            m_cancelPending = true;
            m_cancelCountdown = kRefusedFlipFrames;
        }
        else
        {
            std::unique_ptr<CreatorAction> action = std::move(m_currentAction);
            if (action->Cancel())
                RecordAction(std::move(action));
        }
        if (ret)
            ret->Discard();
    }
    if (!m_selection.empty())
        m_ring.ShowFlipState(m_selection.front());
    m_pressStart = m_pressCurrent = Vector2();
    m_pressActive = false;
}

void Creator::AbandonCurrentAction()
{
    if (!m_currentAction || m_cancelPending)
        return;
    std::unique_ptr<CreatorAction> action = std::move(m_currentAction);
    for (Object* object : action->GetObjects())
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
            editor->ShowMoveGhost(false, Vector2F(), Vector2F());
    action->Undo();
    ClearSelection();
    m_pressStart = m_pressCurrent = Vector2();
    m_pressActive = false;
}

void Creator::NudgeSelection(int dx, int dy)
{
    if (m_currentAction || m_selection.empty() || (dx == 0 && dy == 0))
        return;
    std::unique_ptr<CreatorAction> nudge =
        MakeNudgeAction(this, m_selection, Vector2F(Fixed(dx), Fixed(dy)));
    if (!nudge)
        return;
    nudge->Update();
    if (nudge->HasEffect() && !IsAnyObjectOverToolbar(m_selection))
    {
        CreatorAction* previous = m_history.Newest();
        if (previous && previous->GetKind() == CreatorAction::kMove &&
            MergeNudge(*nudge, *previous))
            m_history.PopNewest();
        RecordAction(std::move(nudge));
        m_ring.MoveBy(Vector2(static_cast<float>(dx), static_cast<float>(dy)));
        return;
    }
    for (Object* object : m_selection)
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
            editor->ShowMoveGhost(false, Vector2F(), Vector2F());
    nudge->Undo();
}

void Creator::SelectObject(Object* object)
{
    if (!object || IsSelected(object) || !m_mode.CanSelectObject(object))
        return;
    m_selection.push_back(object);
    const Simulator& simulator = GetSimulator();
    std::stable_sort(m_selection.begin(), m_selection.end(),
                     [&simulator](const Object* a, const Object* b)
                     { return simulator.GetObjectIndex(a) < simulator.GetObjectIndex(b); });
    if (auto* editor = object->GetExtension<LevelEditorExtension>())
        editor->SetSelected(true);
    m_ring.MarkDirty();
}

void Creator::DeselectObject(Object* object)
{
    const auto it = std::find(m_selection.begin(), m_selection.end(), object);
    if (it == m_selection.end())
        return;
    m_selection.erase(it);
    if (auto* editor = object->GetExtension<LevelEditorExtension>())
        editor->SetSelected(false);
    m_ring.MarkDirty();
}

void Creator::ClearSelection()
{
    for (Object* object : CurrentObjects())
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
            editor->SetSelected(false);
    m_selection.clear();
}

bool Creator::IsSelected(const Object* object) const
{
    return std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end();
}

bool Creator::IsAnyObjectOverToolbar(const std::vector<Object*>& objects) const
{
    const float line = GetToolbarEdge();
    for (const Object* object : objects)
    {
        if (!object)
            continue;
        const float limit = line + (IsPlatform(*object) ? PlatformAllowance(*object) : 0.0f);
        if (object->GetPosition().y.ToFloat() >= limit)
            return true;
    }
    return false;
}

void Creator::StopAllSlides()
{
    for (Object* object : CurrentObjects())
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
        {
            editor->StopSlide();
            editor->CheckDropOnToolbar();
        }
}

void Creator::AddObjectFromToolbar(Object* object, const Vector2F& returnPosition)
{
    if (!object)
        return;
    ApplyCreatorShape(object);
    BeginAction(MakeAddAction(this, object, returnPosition));
    m_script.SendEvent("OnObjectAdded", object->GetName().c_str());
}

void Creator::ReturnObjectToToolbar(Object* object)
{
    if (!object)
        return;
    // The hero is the level's own, made with it: it never becomes a toolbar item, wherever a
    // slide leaves it.
    const auto* editor = object->GetExtension<LevelEditorExtension>();
    if ((editor && editor->IsMainCharacter()) || GetSimulator().GetEmotions().IsHero(object))
        return;
    // The object leaves the level: the selection (which the radial menu reads) lets it go
    // first.
    DeselectObject(object);
    // In the editor the return is a step of the history, which keeps the object for its undo:
    // older steps name it too, and undoing them must find it alive. It is a step of its own
    // (the move that left the object over the toolbar is an older one): one undo takes back
    // the return alone.
    if (IsEditor())
    {
        RecordAction(MakeReturnStep(this, object, &m_toolbar));
        return;
    }
    ReturnToToolbar(&GetSimulator(), object, &m_toolbar, nullptr, true, true);
}
