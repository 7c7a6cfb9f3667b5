// The Creator's side of the undo history: what a record and an undo do to the level's pictures,
// the selection and the radial menu.
#include "animation/MotionModel.h"
#include "creator/Creator.h"
#include "object/Object.h"

namespace
{
// Objects that come back into the level show their own pictures again.
void ReloadSprites(const CreatorAction& action)
{
    for (Object* object : action.GetObjects())
        if (Anim::MotionModel* model = object->GetMotionModel())
            model->ReloadSprites(nullptr);
}

} // namespace

void Creator::RecordAction(std::unique_ptr<CreatorAction> action)
{
    if (!action)
        return;
    m_history.NoteChange(*action);
    ++m_edits;
    if (action->GetKind() == CreatorAction::kAddObject)
        ReloadSprites(*action);
    if (!IsEditor())
    {
        // Play mode keeps no history.
        action->Discard();
        return;
    }
    m_history.Push(std::move(action));
}

void Creator::Undo()
{
    if (m_currentAction || m_history.Empty())
        return;
    StopAllSlides();
    const std::unique_ptr<CreatorAction> action = m_history.Undo(
        [](CreatorAction& undone)
        {
            if (undone.GetKind() == CreatorAction::kReturn)
                ReloadSprites(undone);
        });
    ++m_edits;
    if (!action)
        return;
    ClearSelection();
    for (Object* object : action->GetObjects())
        SelectObject(object);
    m_screen.SetVisible("RadialMenu", false);
    m_radialVisible = false;
    UpdateRadialMenu();
}

void Creator::ClearUndoHistory()
{
    m_history.Clear();
    m_currentAction.reset();
    m_cancelPending = false;
}
