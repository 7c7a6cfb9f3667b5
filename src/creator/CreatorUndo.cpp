// The Creator's undo history and its dirty tracking.
#include "animation/MotionModel.h"
#include "creator/Creator.h"
#include "object/Object.h"

void Creator::RecordAction(std::unique_ptr<CreatorAction> action)
{
    if (!action)
        return;
    if (m_dirty == 0)
        m_savedActionId = static_cast<int>(action->GetSequenceId());
    m_dirty = 1;
    if (action->GetKind() == CreatorAction::kAddObject)
        for (Object* object : action->GetObjects())
            if (Anim::MotionModel* model = object->GetMotionModel())
                model->ReloadSprites(nullptr);
    if (!IsEditor())
    {
        // Play mode keeps no history.
        action->Discard();
        return;
    }
    m_undoHistory.push_front(std::move(action));
    while (m_undoHistory.size() > kUndoLimit)
    {
        m_undoHistory.back()->Discard();
        m_undoHistory.pop_back();
    }
    if (!m_undoHistory.empty() && m_undoHistory.back()->DiscardWhenOldest())
    {
        m_undoHistory.back()->Discard();
        m_undoHistory.pop_back();
    }
}

void Creator::Undo()
{
    if (m_currentAction || m_undoHistory.empty())
        return;
    StopAllSlides();
    while (!m_undoHistory.empty())
    {
        std::unique_ptr<CreatorAction> action = std::move(m_undoHistory.front());
        m_undoHistory.pop_front();
        const bool stop = action->Undo();
        if (action->GetKind() == CreatorAction::kReturn)
            for (Object* object : action->GetObjects())
                if (Anim::MotionModel* model = object->GetMotionModel())
                    model->ReloadSprites(nullptr);
        if (!stop)
            continue;
        if (static_cast<int>(action->GetSequenceId()) == m_savedActionId)
        {
            m_dirty = 0;
            m_savedActionId = -1;
        }
        else
        {
            m_dirty = 1;
        }
        ClearSelection();
        for (Object* object : action->GetObjects())
            SelectObject(object);
        m_screen.SetVisible("RadialMenu", false);
        m_radialVisible = false;
        UpdateRadialMenu();
        return;
    }
}

void Creator::ClearUndoHistory()
{
    for (auto& action : m_undoHistory)
        action->Discard();
    m_undoHistory.clear();
    m_currentAction.reset();
    m_cancelPending = false;
}

const CreatorAction* Creator::GetUndoEntry(size_t newestFirst) const
{
    return newestFirst < m_undoHistory.size() ? m_undoHistory[newestFirst].get() : nullptr;
}
