// The Creator's side of the undo history: what a record and an undo do to the level's pictures,
// the selection and the radial menu.
#include "animation/MotionModel.h"
#include "creator/Creator.h"
#include "creator/CreatorPreload.h"
#include "object/Object.h"
#include "simulator/Simulator.h"

#include <set>

namespace
{
void ReloadModel(Object* object)
{
    if (Anim::MotionModel* model = object ? object->GetMotionModel() : nullptr)
        model->ReloadSprites(nullptr);
}
} // namespace

void Creator::ReloadAddedObjectSprites(Object* object)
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

void Creator::ReloadSpritesOfAdded(const CreatorAction& action)
{
    for (Object* object : action.GetObjects())
    {
        if (IsEditor())
            ReloadAddedObjectSprites(object);
        else
            ReloadModel(object);
    }
}

void Creator::RecordAction(std::unique_ptr<CreatorAction> action)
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

void Creator::Undo()
{
    // Nothing is taken back during a drag, nor under a running level (its objects are the
    // run's; the run's stop restores the level as it was built).
    if (m_currentAction || m_history.Empty() || GetSimulator().IsSimulating())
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

void Creator::ClearUndoHistory()
{
    m_history.Clear();
    m_currentAction.reset();
    m_cancelPending = false;
}
