// The editing of a Creator's level: the selection, picking up, nudging, the drop line, the
// action in progress and the history's record and undo.
#include "creator/EditControl.h"

#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "creator/CreatorMode.h"
#include "creator/CreatorPreload.h"
#include "creator/LevelScriptHost.h"
#include "creator/edit/CreatorActions.h"
#include "creator/edit/UndoHistory.h"
#include "creator/ui/CreatorScreen.h"
#include "creator/ui/SelectionRing.h"
#include "creator/ui/Toolbar.h"
#include "extensions/AltCollisionExtension.h"
#include "extensions/EmotionManager.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PlatformExtension.h"
#include "fxengine/FXManager.h"
#include "gui/InputEvent.h"
#include "object/Object.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"

#include <algorithm>
#include <set>

namespace
{
// Key indices of key-down events (the input manager's key table).
enum EditKey
{
    kArrowLeft = 4,
    kArrowRight = 5,
    kArrowUp = 6,
    kArrowDown = 7,
    kEscape = 9,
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

void ReloadModel(Object* object)
{
    if (Anim::MotionModel* model = object ? object->GetMotionModel() : nullptr)
        model->ReloadSprites(nullptr);
}
} // namespace

void ApplyCreatorShape(Object* object)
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

EditControl::EditControl(const Parts& parts, Host& host)
    : m_kind(parts.kind), m_level(parts.level), m_links(parts.links), m_screen(parts.screen),
      m_ring(parts.ring), m_script(parts.script), m_toolbar(parts.toolbar),
      m_history(parts.history), m_preload(parts.preload), m_host(host)
{
}

EditControl::~EditControl() = default;

// ---- What an action asks ----

void EditControl::NotifyObjectReturned(const char* blueprint)
{
    m_script.SendEvent("OnObjectReturned", blueprint);
}

void EditControl::SetBackgroundPicture(const char* name)
{
    (void)m_level.SetBackgroundPicture(name ? name : "");
    // The background names the theme, whose ledge the ledge item shows.
    m_toolbar.RefreshPlatformIcon();
}

ItemStock& EditControl::GetStock()
{
    return m_toolbar;
}

bool EditControl::IsAnyObjectOverToolbar(const std::vector<Object*>& objects) const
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

// ---- The selection ----

void EditControl::SelectObject(Object* object)
{
    if (!object || IsSelected(object) || !m_host.Mode().CanSelectObject(object))
        return;
    m_selection.push_back(object);
    const Simulator& simulator = m_level;
    std::stable_sort(m_selection.begin(), m_selection.end(),
                     [&simulator](const Object* a, const Object* b)
                     { return simulator.GetObjectIndex(a) < simulator.GetObjectIndex(b); });
    if (auto* editor = object->GetExtension<LevelEditorExtension>())
        editor->SetSelected(true);
    m_ring.MarkDirty();
}

void EditControl::DeselectObject(Object* object)
{
    const auto it = std::find(m_selection.begin(), m_selection.end(), object);
    if (it == m_selection.end())
        return;
    m_selection.erase(it);
    if (auto* editor = object->GetExtension<LevelEditorExtension>())
        editor->SetSelected(false);
    m_ring.MarkDirty();
}

void EditControl::ClearSelection()
{
    for (Object* object : std::vector<Object*>(m_level.GetCurrentObjects()))
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
            editor->SetSelected(false);
    m_selection.clear();
}

bool EditControl::IsSelected(const Object* object) const
{
    return std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end();
}

// ---- The cursor and the level's input while building ----

void EditControl::FollowCursor(const InputEvent& event)
{
    if (event.type == IET_Motion || event.type == IET_ButtonDown || event.type == IET_ButtonUp)
        m_cursor = Vector2(static_cast<float>(event.x), static_cast<float>(event.y));
}

Object* EditControl::GetObjectUnderMouse() const
{
    if (m_screen.HasOpenModal())
        return nullptr;
    return m_level.PickObjectAt(Vector2F(Fixed(m_cursor.x), Fixed(m_cursor.y)));
}

bool EditControl::DropCopy(const InputEvent& event)
{
    if (!m_currentAction || m_currentAction->GetKind() != CreatorAction::kAddObject ||
        m_currentAction->GetAddKind() != CreatorAction::AddKind::kCopy ||
        !((event.type == IET_KeyDown && event.button == kEscape) ||
          (event.type == IET_ButtonDown && event.button == 2)))
        return false;
    AbandonCurrentAction();
    return true;
}

void EditControl::OnLevelInput(const InputEvent& event)
{
    switch (event.type)
    {
    case IET_KeyDown:
        switch (event.button)
        {
        case kArrowLeft:
            NudgeSelection(-1, 0);
            break;
        case kArrowRight:
            NudgeSelection(1, 0);
            break;
        case kArrowUp:
            NudgeSelection(0, -1);
            break;
        case kArrowDown:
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
        }
        break;
    default:
        break;
    }
}

void EditControl::PickUpObject()
{
    FinishCurrentAction();
    Object* picked = GetObjectUnderMouse();
    if (!picked)
    {
        ClearSelection();
        return;
    }
    std::vector<Object*> candidates =
        IsSelected(picked) ? m_selection : std::vector<Object*>{picked};
    // The level editor picks up locked objects too; play mode leaves them where they are.
    const bool locksHold = !IsEditor();
    std::vector<Object*> accepted;
    for (Object* object : candidates)
    {
        auto* editor = object->GetExtension<LevelEditorExtension>();
        const bool refused = (m_level.IsPendingRemoval(object)) || !editor ||
                             editor->IsImmobile() || (editor->IsLocked() && locksHold);
        if (!refused)
        {
            accepted.push_back(object);
            continue;
        }
        if (IsPlatform(*object))
            continue;
        if (FXManager* effects = m_level.GetEffects())
        {
            const Vector2 at(object->GetPosition().x.ToFloat(), object->GetPosition().y.ToFloat());
            effects->TrySpawnEffect("world/item_locked", nullptr, &at);
        }
        if (SoundInterpreter* sound = m_level.GetSound())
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

void EditControl::NudgeSelection(int dx, int dy)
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

// ---- The action in progress ----

void EditControl::BeginAction(std::unique_ptr<CreatorAction> action)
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

void EditControl::FinishCurrentAction()
{
    if (!m_currentAction || m_cancelPending)
        return;
    std::unique_ptr<CreatorAction> ret;
    const bool hasEffect = m_host.Mode().CheckReturnToToolbar(*m_currentAction, &ret);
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
    m_ring.RefreshLooks();
}

void EditControl::AbandonCurrentAction()
{
    if (!m_currentAction || m_cancelPending)
        return;
    std::unique_ptr<CreatorAction> action = std::move(m_currentAction);
    for (Object* object : action->GetObjects())
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
            editor->ShowMoveGhost(false, Vector2F(), Vector2F());
    action->Undo();
    ClearSelection();
}

bool EditControl::HoldsUpdate()
{
    if (!m_cancelPending)
        return false;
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
    return true;
}

void EditControl::StopAllSlides()
{
    // A copy of the list: a slide that ends over the toolbar takes its object out of it.
    for (Object* object : std::vector<Object*>(m_level.GetCurrentObjects()))
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
        {
            editor->StopSlide();
            editor->CheckDropOnToolbar();
        }
}

void EditControl::AddObjectFromToolbar(Object* object, const Vector2F& returnPosition)
{
    if (!object)
        return;
    ApplyCreatorShape(object);
    BeginAction(MakeAddAction(this, object, returnPosition));
    m_script.SendEvent("OnObjectAdded", object->GetName().c_str());
}

void EditControl::ReturnObjectToToolbar(Object* object)
{
    if (!object)
        return;
    // The hero is the level's own, made with it: it never becomes a toolbar item, wherever a
    // slide leaves it.
    const auto* editor = object->GetExtension<LevelEditorExtension>();
    if ((editor && editor->IsMainCharacter()) || m_level.GetEmotions().IsHero(object))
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
    ReturnToToolbar(&m_level, object, &m_toolbar, nullptr, true, true);
}

// ---- The history ----

void EditControl::ReloadAddedObjectSprites(Object* object)
{
    std::set<uint32_t> present, dependencies;
    m_preload.CollectBlueprints(present, dependencies, object->GetName());
    ReloadModel(object);
    if (dependencies.empty())
        return;
    for (unsigned i = 0; i < m_toolbar.GetItemCount(); ++i)
    {
        Object* item = m_toolbar.GetItemObject(static_cast<int>(i));
        if (item && dependencies.count(PreloadBlueprintHash(item->GetName())))
            ReloadModel(item);
    }
}

void EditControl::ReloadSpritesOfAdded(const CreatorAction& action)
{
    for (Object* object : action.GetObjects())
    {
        if (IsEditor())
            ReloadAddedObjectSprites(object);
        else
            ReloadModel(object);
    }
}

void EditControl::RecordAction(std::unique_ptr<CreatorAction> action)
{
    if (!action)
        return;
    m_history.NoteChange(*action);
    ++m_edits;
    if (action->GetKind() == CreatorAction::kAddObject)
        ReloadSpritesOfAdded(*action);
    if (!IsEditor())
    {
        // Play mode keeps no history.
        action->Discard();
        return;
    }
    m_history.Push(std::move(action));
}

void EditControl::Undo()
{
    // Nothing is taken back during a drag, nor under a running level (its objects are the
    // run's; the run's stop restores the level as it was built).
    if (m_currentAction || m_history.Empty() || m_level.IsSimulating())
        return;
    StopAllSlides();
    const std::unique_ptr<CreatorAction> action = m_history.Undo(
        [this](CreatorAction& undone)
        {
            if (undone.GetKind() == CreatorAction::kReturn)
                ReloadSpritesOfAdded(undone);
        });
    ++m_edits;
    if (!action)
        return;
    ClearSelection();
    for (Object* object : action->GetObjects())
        SelectObject(object);
    m_ring.Rebuild();
}

void EditControl::ClearUndoHistory()
{
    m_history.Clear();
    m_currentAction.reset();
    m_cancelPending = false;
}
